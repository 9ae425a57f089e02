// Starting the document viewer, detached from the caller.

#include "ShellOpen.h"

#include "NativePath.h"

#include <QFileInfo>
#include <QProcess>

namespace korvo::platform {

namespace {

// Turns a document path into a detached program start and a result code; openDocument and
// printDocument differ only in the environment variable and fallback program they pass on. The
// file is looked for first, so a missing document gives kShellFileNotFound whatever the state of
// the program. shellErrorText turns a code back into text.
int startWithDocument(const char* programVariable, const QString& fallback, const QString& path)
{
    QString nativePath = toNativePath(path);
    if (!QFileInfo::exists(nativePath))
        return kShellFileNotFound;
    QString program = qEnvironmentVariable(programVariable, fallback);
    // A list element needs no quoting for blanks in the path. True means only that the program
    // started, not that it could show the document.
    if (!QProcess::startDetached(program, {nativePath}))
        return kShellNoAssociation;
    return 0;
}

} // namespace

int openDocument(const QString& path)
{
    return startWithDocument("KORVO_OPEN_PROGRAM", QStringLiteral("xdg-open"), path);
}

QString shellErrorText(int code, const QString& path)
{
    const QString native = toNativePath(path);
    switch (code) {
    case 0:
        return QString();
    case kShellFileNotFound:
        return QStringLiteral("%1 cannot be opened: the file does not exist.").arg(native);
    case kShellNoAssociation:
        return QStringLiteral("%1 cannot be opened: no viewer could be started (%2).")
            .arg(native, qEnvironmentVariable("KORVO_OPEN_PROGRAM", QStringLiteral("xdg-open")));
    default:
        return QStringLiteral("%1 cannot be opened (error %2).").arg(native).arg(code);
    }
}

int printDocument(const QString& path)
{
    return startWithDocument("KORVO_PRINT_PROGRAM", QStringLiteral("lp"), path);
}

} // namespace korvo::platform
