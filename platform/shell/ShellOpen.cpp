// Starting the document viewer, detached from the caller.

#include "ShellOpen.h"

#include "NativePath.h"

#include <QFileInfo>
#include <QProcess>

namespace korvo::platform {

int openDocument(const QString& path)
{
    QString nativePath = toNativePath(path);
    if (!QFileInfo::exists(nativePath))
        return kShellFileNotFound;
    QString viewer = qEnvironmentVariable("KORVO_OPEN_PROGRAM", QStringLiteral("xdg-open"));
    if (!QProcess::startDetached(viewer, {nativePath}))
        return kShellNoAssociation;
    return 0;
}

} // namespace korvo::platform
