/*
 * Carries a change stated in Qt types over to the shared locked edit. The path goes in under the
 * file system's encoding, the change's answer is translated inside the callback, and the result
 * comes back as a bool with a message.
 */
#include "LockedFileChange.h"

#include "files/LockedEdit.h"

#include <QFile>

namespace korvo::platform {

bool changeFileLocked(const QString& path, const std::function<FileChange(bool exists)>& change,
                      QString* error)
{
    using korvo::files::EditDecision;
    std::string reason;
    const korvo::files::EditResult result = korvo::files::editLocked(
        QFile::encodeName(path).toStdString(),
        [&change](bool exists) {
            FileChange made = change(exists);
            const auto kind = made.kind == FileChange::Kind::Replace  ? EditDecision::Kind::Replace
                              : made.kind == FileChange::Kind::Refuse ? EditDecision::Kind::Refuse
                                                                      : EditDecision::Kind::Keep;
            return EditDecision{kind, made.bytes.toStdString()};
        },
        &reason);
    // A refusal also returns false but leaves *error as it was, since the change itself has given
    // the reason.
    if (result == korvo::files::EditResult::Failed && error)
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(reason));
    return result == korvo::files::EditResult::Done;
}

} // namespace korvo::platform
