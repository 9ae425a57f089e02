// Message boxes, file dialogs and menus on the screen.

#include "QtConfigManagerHost.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

// Answers the host's requests on the screen through Qt's modal calls, which return once the user
// has finished. A message box style is split by mask into an icon and a button set, and Qt's
// button codes are turned back into the platform's ids, with OK for anything but Yes and No. File
// filters pass through QtFilter first.
int QtConfigManagerHost::ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                                     unsigned style)
{
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (style & cfgbox::kIconMask) {
    case cfgbox::kIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case cfgbox::kIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    if ((style & cfgbox::kButtonsMask) == cfgbox::kYesNo)
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else
        box.setStandardButtons(QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return cfgbox::kIdYes;
    case QMessageBox::No:
        return cfgbox::kIdNo;
    default:
        return cfgbox::kIdOk;
    }
}

int QtConfigManagerHost::RunDialog(QDialog& dialog)
{
    return dialog.exec();
}

QString QtConfigManagerHost::SaveFileName(QWidget* owner, const QString& initialName)
{
    // The dialog asks before an existing file is overwritten.
    return QFileDialog::getSaveFileName(owner, QString(), initialName);
}

QString QtConfigManagerHost::OpenFileName(QWidget* owner, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, QString(), QString(), QtFilter(filter));
}

QAction* QtConfigManagerHost::PopupMenu(QMenu& menu, const QPoint& globalPosition)
{
    return menu.exec(globalPosition);
}

QString QtConfigManagerHost::QtFilter(const QString& platformFilter)
{
    const QStringList parts = platformFilter.split(u'|');
    QStringList filters;
    // Name and patterns come in pairs. "a (*.x)|*.x||" splits into four parts, the last two empty,
    // so the second pair ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts.at(i).trimmed();
        const QString patterns = parts.at(i + 1);
        if (name.isEmpty() && patterns.isEmpty())
            break;
        QString pattern = patterns;
        pattern.replace(u';', u' ');
        // Qt reads the patterns from the brackets. "b" with "*.y;*.z" becomes "b (*.y *.z)", while
        // a name that already has a bracket is kept and its separate patterns are not used.
        filters.append(name.contains(u'(') ? name : name + QStringLiteral(" (") + pattern + u')');
    }
    return filters.join(QStringLiteral(";;"));
}
