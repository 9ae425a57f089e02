#pragma once
// A change of a store's file that two programs may make at once: read, change
// and write back under the file's advisory lock, so that neither writes over
// the other's change (common/files/LockedEdit.h says how).

#include <QByteArray>
#include <QString>

#include <functional>

namespace korvo::platform {

// What a change makes of the file it has read.
struct FileChange
{
    enum class Kind { Keep, Replace, Refuse };
    Kind kind = Kind::Keep;
    QByteArray bytes;

    static FileChange keep() { return {}; }
    static FileChange replace(QByteArray bytes) { return {Kind::Replace, std::move(bytes)}; }
    // The change has put its reason where the caller reads it.
    static FileChange refuse() { return {Kind::Refuse, {}}; }
};

// Runs change (told whether the file exists) with the file locked, and writes
// what it gives. False when the change refused, or with "<path>: <reason>" in
// *error when the lock, the file or the write failed.
bool changeFileLocked(const QString& path, const std::function<FileChange(bool exists)>& change,
                      QString* error);

} // namespace korvo::platform
