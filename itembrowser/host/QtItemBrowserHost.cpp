// Qt's message box and file dialog.

#include "QtItemBrowserHost.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>

namespace {

// An outside caller without a Qt application gets the text on the error
// stream instead of a box.
bool HasWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QString QtNameFilters(const QString& platformFilter)
{
    const QStringList fields = platformFilter.split(u'|');
    QStringList names;
    for (qsizetype at = 0; at + 1 < fields.size(); at += 2)
        if (!fields.at(at).isEmpty())
            names.append(fields.at(at));
    return names.join(QStringLiteral(";;"));
}

int QtItemBrowserHost::ShowMessage(const QString& text, const QString& caption, unsigned style)
{
    if (!HasWidgets()) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return browserbox::kIdOk;
    }
    // A plain OK box carries no icon, as the platform's box does.
    const QMessageBox::Icon icon =
        (style & browserbox::kIconError) ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    return browserbox::kIdOk;
}

QString QtItemBrowserHost::OpenFileName(const QString& filter, const QString& defaultExtension)
{
    if (!HasWidgets())
        return QString();
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QtNameFilters(filter));
    dialog.setDefaultSuffix(defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
