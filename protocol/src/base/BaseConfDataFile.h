#pragma once
// The module's binary configuration file in the configuration folder: its
// name, its path and the two header values by which the module's own copy
// is recognised (the configuration file version and the configuration
// identifier).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// "EipConfData.BIN".
void GetConfDataFileName(QString& text);
// The configuration folder and the file name with one separator between.
void GetConfDataFilePath(QString& text);

// What ReadConfDataHeader gives for a file it cannot read.
inline constexpr quint32 kNoConfDataIdentifier = 0xFFFFFFFFu;
inline constexpr quint16 kNoConfDataVersion = 0xFFFFu;

// The version (u16 at byte 0) and the identifier (u32 at byte 8), both
// little-endian, of the file at the 8-bit path; all bits set in both when
// the file cannot be opened or holds fewer than 32 bytes.
void ReadConfDataHeader(const QByteArray& path, quint32& identifier, quint16& version);
