#pragma once
// The backup archive (".apa"), little-endian, no compression, no checksum:
//
//   header  260 bytes: the configuration name in 256 bytes (UTF-16LE, at most
//           128 units, terminated when shorter, zero-filled), u32 version 11.
//           Version 10 held the name as 8-bit text in the ANSI code page.
//   entry   260-byte head: the relative file name in 256 bytes (8-bit text in
//           the ANSI code page, terminated, zero-filled), u32 length L;
//           then the L bytes of the file.
//
// Entries follow the header to the end of the file. A relative name is a file
// name of the configuration folder, or "EDS\" and a file name of its EDS
// folder.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace backup {

inline constexpr std::size_t kNameFieldBytes = 256;
inline constexpr std::size_t kHeaderBytes = 260;
inline constexpr std::size_t kEntryHeadBytes = 260;
inline constexpr std::uint32_t kVersion = 11;
inline constexpr std::uint32_t kVersionAnsiName = 10;
inline constexpr int kMaxNameUnits = 128;
inline constexpr std::size_t kMaxEntryNameBytes = 255;
// The prefix of the entries of the EDS folder.
inline constexpr char kEdsPrefix[] = "EDS\\";
inline constexpr char16_t kEdsFolder[] = u"EDS";

using Head = std::array<std::uint8_t, kEntryHeadBytes>;

// The header of a configuration name; nothing when the name has more than
// 128 UTF-16 units.
std::optional<Head> EncodeHeader(const QString& configName);
// The name a header holds: version 10 as 8-bit text (at most 128 bytes),
// every other version as UTF-16 (at most 128 units).
QString ReadArchiveName(const Head& header);
std::uint32_t ReadVersion(const Head& header);

// The head of an entry; nothing when the 8-bit name has more than 255 bytes.
std::optional<Head> EncodeEntryHead(const std::string& ansiName, std::uint32_t length);

struct EntryHead
{
    std::string ansiName;
    std::uint32_t length = 0;
};
// An entry head; nothing when its name has no terminator in the 256 bytes.
std::optional<EntryHead> DecodeEntryHead(const Head& head);

// The relative name of an entry, as 8-bit text in the ANSI code page.
std::string EntryName(const QString& relativeName);
// The relative name of an 8-bit entry name.
QString RelativeName(const std::string& ansiName);

// Where an entry may land: a plain file name of the configuration folder,
// or "EDS\" and one. A plain name is not "", "." or "..", and holds no
// separator ('\' or '/'), no ':' (drive or stream) and no control character.
// For an accepted name, eds tells which folder and fileName gives the name.
bool IsSafeEntryName(const QString& relativeName, bool* eds = nullptr, QString* fileName = nullptr);

} // namespace backup
