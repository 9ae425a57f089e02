#pragma once
// The abstract byte stream with zero-terminated strings and little-endian
// typed reads on top of raw reads and writes.

#include "CAppException.h"
#include "CAppToolsBin.h"
#include "KORVO_Kel_export.h"

#include <QString>

#include <cstring>
#include <type_traits>

class KORVO_KEL_EXPORT CAppToolsBin::Stream
{
public:
    virtual ~Stream();
    virtual void RemoveAll() = 0;
    virtual quint32 GetPosition() = 0;
    virtual quint32 GetLength() = 0;
    virtual void Seek(quint32 offset) = 0;
    // Returns the number of bytes actually read.
    virtual quint32 _Read(void* destination, quint32 count) = 0;
    virtual void _Write(const void* source, quint32 count) = 0;

    // Reads characters up to a zero character or the end of the data: 16-bit
    // little-endian units, or single bytes while the binary stream's 8-bit
    // string switch is on. Defined with that switch (CAppStreamBin.cpp).
    void Read(QString& text);
    // Writes the 16-bit characters and a 16-bit zero, whatever the switch.
    void Write(const QString& text);

    char16_t GetChar();
    char GetChar_NonUnicode();

    bool Eof();
    bool IsEndOfLimit(quint32 limit);
    void SeekToEnd();

    // Reads one little-endian value of sizeof(T) bytes; a short read raises
    // "Bad file size".
    template <typename T> void ReadValue(T* value)
    {
        static_assert(std::is_arithmetic_v<T>, "ReadValue reads numbers");
        if (!value)
            KEL_THROW(57811);
        unsigned char bytes[sizeof(T)];
        if (_Read(bytes, sizeof(T)) < sizeof(T))
            KEL_THROW(57841);
        using Bits =
            std::conditional_t<sizeof(T) == 1, quint8,
                               std::conditional_t<sizeof(T) == 2, quint16,
                                                  std::conditional_t<sizeof(T) == 4, quint32, quint64>>>;
        static_assert(sizeof(Bits) == sizeof(T), "unsupported value size");
        Bits bits = 0;
        for (unsigned i = 0; i < sizeof(T); ++i)
            bits = static_cast<Bits>(bits | (static_cast<Bits>(bytes[i]) << (8 * i)));
        std::memcpy(value, &bits, sizeof(T));
    }
};
