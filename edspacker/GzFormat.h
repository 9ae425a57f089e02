#pragma once
// Constants of the gzip member layout (RFC 1952) as the EDS file encoding uses it,
// and the block size in which the program moves file data.

#include <cstddef>
#include <cstdint>

namespace edspacker {

inline constexpr unsigned char kGzipId1 = 0x1F;
inline constexpr unsigned char kGzipId2 = 0x8B;
inline constexpr unsigned char kMethodDeflate = 8;

// FLG bits (RFC 1952, 2.3.1).
inline constexpr unsigned char kFlagText = 0x01;
inline constexpr unsigned char kFlagHeaderCrc = 0x02;
inline constexpr unsigned char kFlagExtra = 0x04;
inline constexpr unsigned char kFlagName = 0x08;
inline constexpr unsigned char kFlagComment = 0x10;
inline constexpr unsigned char kFlagsReserved = 0xE0;

// OS 11: the file system of the machines the encoding was defined on (NTFS).
inline constexpr unsigned char kOperatingSystemNtfs = 11;

// The comment every member of the encoding carries; the program also prints it
// as its banner.
inline constexpr char kEncodingComment[] = "ODVA File Encoding V1.0";

// Fixed part of a member header: ID1 ID2 CM FLG MTIME(4) XFL OS.
inline constexpr std::size_t kFixedHeaderSize = 10;
// Member trailer: CRC-32 and ISIZE, four bytes each, little-endian.
inline constexpr std::size_t kTrailerSize = 8;

// Raw deflate (no zlib wrapper) with a 2^15-byte window, memory level 8.
inline constexpr int kRawWindowBits = -15;
inline constexpr int kMemoryLevel = 8;
inline constexpr int kDefaultLevel = 6;

// Source files, archives and outputs are moved in blocks of this size.
inline constexpr std::size_t kBlockSize = 16384;

// Stored texts kept in a member header record (extra field, name, comment).
inline constexpr std::size_t kKeptFieldLength = 255;

} // namespace edspacker
