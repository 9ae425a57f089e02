#pragma once
// Helpers for widget tests, which run in an offscreen QApplication created by
// the Qt test main before any test starts.

#include <QApplication>
#include <QString>
#include <QWidget>

namespace korvo::test {

// The widget below `root` whose objectName is the given control id, or null.
template <typename Widget = QWidget> Widget* findControl(QWidget* root, const QString& controlId)
{
    return root ? root->findChild<Widget*>(controlId) : nullptr;
}

// Runs pending events so queued signals and deferred layouts take effect.
inline void processEvents()
{
    QApplication::processEvents();
}

} // namespace korvo::test
