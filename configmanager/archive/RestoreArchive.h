#pragma once
// Reading a backup archive back into a configuration folder. The whole
// archive is checked before anything is written; the files are written
// beside their targets and put in place together at the end, so that a
// failed restore leaves the folder as it was.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QFile;

struct ArchiveEntry
{
    QString relativeName;
    bool eds = false;  // in the EDS folder
    QString fileName;  // the file's name in its folder
    qint64 offset = 0; // of the file's bytes in the archive
    std::uint32_t length = 0;
};

struct ArchiveContents
{
    QString configName;
    std::vector<ArchiveEntry> entries;
};

// The archive's name and entries; nothing when it is shorter than its
// header, an entry head is cut short or has no terminator, an entry name
// would land outside the folder, or a length runs past the end.
std::optional<ArchiveContents> ScanArchive(QFile& archive);

// Writes the entries into the folder, which exists: every file the archive
// holds is replaced, the older forms of the channel files ("EipIOBinV2.10"
// for "EipIOBin.10", "ExtendParamConfV2.10" for "ExtendParamConf.10") are
// deleted, the EDS folder is made when needed. False when anything failed:
// the folder is then as it was.
bool RestoreEntries(QFile& archive, const ArchiveContents& contents, const QString& folder);
