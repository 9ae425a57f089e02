#pragma once
// The profile functions the programs use on their .ini files, with the
// platform's semantics: [section] key=value, names compared without regard to
// case, defaults for what is missing, numbers from the leading digits, a file
// kept in UTF-16LE when it begins with the byte-order mark FF FE and in the
// 8-bit ANSI code page otherwise (a file they create is 8-bit). Every read goes
// to the file; every write replaces the file atomically, read, changed and
// written under the file's advisory lock, so that programs writing one file at
// once keep each other's changes.

#include <QString>
#include <QStringList>

#include <optional>

namespace korvo::profile {

enum class ProfileEncoding {
    Utf16LittleEndian, // begins with FF FE
    EightBit,          // the ANSI code page
};

// Larger files are refused: no settings file of the system comes near it.
inline constexpr qint64 kMaximumProfileFileBytes = 16 * 1024 * 1024;

// [section] key, or defaultValue (its trailing blanks removed) when the file,
// the section or the key is missing. bufferUnits, when given, is the size of
// the buffer the value was read into, terminator included: the text is cut to
// bufferUnits - 1 units.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue, qsizetype bufferUnits = -1);

// The number of [section] key from its leading digits (blanks and a sign
// before them allowed, 0 without digits); defaultValue when the key is missing
// or empty.
int readProfileInt(const QString& path, const QString& section, const QString& key, int defaultValue);

// Section names of the file, and key names of one section, in file order.
QStringList readProfileSectionNames(const QString& path);
QStringList readProfileKeyNames(const QString& path, const QString& section);

// Writes [section] key=value, creating the file (8-bit) and the section when
// missing. Line breaks in the value become blanks, so that a value cannot
// break the file into other keys. False with a reason when the file is
// read-only, unreadable, locked by another program's write for too long, or
// cannot be replaced.
bool writeProfileString(const QString& path, const QString& section, const QString& key, const QString& value,
                        QString* error = nullptr);
bool deleteProfileKey(const QString& path, const QString& section, const QString& key,
                      QString* error = nullptr);
bool deleteProfileSection(const QString& path, const QString& section, QString* error = nullptr);

// The write with no section, key and value: the platform flushed its cache
// of the file. Reads here always go to the file, so it only succeeds.
bool flushProfile(const QString& path);

// Makes sure the file exists and is UTF-16LE with the byte-order mark: a
// missing file is created holding only FF FE; a file of more than 2 bytes
// without the mark is rewritten as FF FE and its bytes converted from the
// ANSI code page; files of 0 to 2 bytes and files with the mark stay as they are.
bool makeProfileUnicode(const QString& path, QString* error = nullptr);

// The encoding of an existing file; nothing when it cannot be read.
std::optional<ProfileEncoding> profileEncoding(const QString& path);

// The value of the leading digits of a text: leading blanks and one sign
// allowed, conversion stops at the first non-digit, 0 without digits; values
// beyond 32 bits are held at the nearest limit.
int leadingNumber(const QString& text);

} // namespace korvo::profile
