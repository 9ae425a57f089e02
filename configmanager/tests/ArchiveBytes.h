#pragma once
// Backup archives written byte by byte from their layout, independently of
// the library's own writer: the tests compare against these.

#include <QByteArray>
#include <QString>

namespace korvo::test {

inline QByteArray le32(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// A version 11 header: the name in UTF-16LE, zero-filled to 256 bytes.
inline QByteArray archiveHeader(const QString& name)
{
    QByteArray field;
    for (QChar unit : name) {
        field.append(char(unit.unicode() & 0xFF));
        field.append(char(unit.unicode() >> 8));
    }
    return field + QByteArray(256 - int(field.size()), '\0') + le32(11);
}

// An entry head: the 8-bit name zero-filled to 256 bytes, the length.
inline QByteArray archiveEntryHead(const QByteArray& name, quint32 length)
{
    return name + QByteArray(256 - int(name.size()), '\0') + le32(length);
}

inline QByteArray archiveEntry(const QByteArray& name, const QByteArray& bytes)
{
    return archiveEntryHead(name, quint32(bytes.size())) + bytes;
}

} // namespace korvo::test
