/*
 * Builds characters, strings and end tests on the raw reads and writes that a derived stream
 * supplies.
 */
#include "CAppToolsBinStream.h"

#include "wire/ByteOrder.h"

CAppToolsBin::Stream::~Stream() = default;

char16_t CAppToolsBin::Stream::GetChar()
{
    unsigned char bytes[2];
    // A lone last byte is consumed and gives 0, the same answer as a stored zero character.
    if (_Read(bytes, 2) < 2)
        return 0;
    return static_cast<char16_t>(korvo::wire::LoadU16Le(bytes));
}

char CAppToolsBin::Stream::GetChar_NonUnicode()
{
    unsigned char byte;
    if (_Read(&byte, 1) < 1)
        return 0;
    return static_cast<char>(byte);
}

void CAppToolsBin::Stream::Write(const QString& text)
{
    // The text goes out in a single raw write: "AB" becomes the six bytes 41 00 42 00 00 00.
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        unsigned char unit[2];
        korvo::wire::StoreU16Le(unit, c.unicode());
        bytes.append(reinterpret_cast<const char*>(unit), 2);
    }
    bytes.append('\0');
    bytes.append('\0');
    _Write(bytes.constData(), static_cast<quint32>(bytes.size()));
}

bool CAppToolsBin::Stream::Eof()
{
    return GetPosition() >= GetLength();
}

bool CAppToolsBin::Stream::IsEndOfLimit(quint32 limit)
{
    return GetPosition() >= limit;
}

void CAppToolsBin::Stream::SeekToEnd()
{
    Seek(GetLength());
}
