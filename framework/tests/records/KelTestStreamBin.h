#pragma once
// Helpers for the tests of the binary stream: the bytes of a tree, the
// message a load raises, and a writer of element files by hand, so that
// damaged and older files can be made byte by byte.
#include "CAppException.h"
#include "CAppParam.h"
#include "CAppStreamBin.h"
#include "CAppToolsBinStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

// The snapshot bytes of a tree (the same bytes a save writes).
inline QByteArray kelTreeBytes(CAppParam* param)
{
    std::unique_ptr<CAppToolsBin::Stream> stream(CAppStreamBin::CreateUndo(param));
    QByteArray bytes(static_cast<qsizetype>(stream->GetLength()), '\0');
    stream->Seek(0);
    stream->_Read(bytes.data(), stream->GetLength());
    return bytes;
}

// The message of the exception Load raises, or "" with the tree loaded
// (and deleted) or "null" when Load answers null.
inline std::string kelLoadOutcome(const QString& fileName)
{
    try {
        std::unique_ptr<CAppParamGroup> root(CAppStreamBin::Load(fileName));
        return root ? std::string() : std::string("null");
    } catch (const CAppException& error) {
        return error.GetMessageW().toStdString();
    }
}

// Builds element files: elements are opened, filled and closed in order,
// each close writing the header {end, id, type} at the element's start.
class KelElementWriter
{
public:
    int Open()
    {
        const int offset = static_cast<int>(m_bytes.size());
        m_bytes.append(12, '\0');
        return offset;
    }
    void Close(int offset, quint32 id, quint32 type)
    {
        Close(offset, id, type, static_cast<quint32>(m_bytes.size()));
    }
    void Close(int offset, quint32 id, quint32 type, quint32 end)
    {
        PutWord(offset, end);
        PutWord(offset + 4, id);
        PutWord(offset + 8, type);
    }
    void Word(quint32 value)
    {
        m_bytes.append(4, '\0');
        PutWord(static_cast<int>(m_bytes.size()) - 4, value);
    }
    void Bytes(const QByteArray& bytes) { m_bytes.append(bytes); }
    // A field of one 32-bit word.
    void WordField(quint32 id, quint32 type, quint32 value)
    {
        const int field = Open();
        Word(value);
        Close(field, id, type);
    }
    // The header section with the given identification and version.
    void Header(quint32 ident = 0x12345678u, quint32 version = 0x07082001u)
    {
        const int section = Open();
        WordField(CAppStreamBin::ID_IDENT_VALUE, 19, ident);
        WordField(CAppStreamBin::ID_VERSION_VALUE, 19, version);
        Close(section, CAppStreamBin::ID_HEADER_SECTION, 0x803);
    }
    // The name table, in 16-bit or 8-bit characters.
    void Names(const QStringList& names, bool eightBit = false)
    {
        const int section = Open();
        for (const QString& name : names) {
            if (eightBit) {
                m_bytes.append(name.toLatin1());
                m_bytes.append('\0');
            } else {
                for (QChar c : name) {
                    m_bytes.append(static_cast<char>(c.unicode() & 0xFF));
                    m_bytes.append(static_cast<char>(c.unicode() >> 8));
                }
                m_bytes.append(2, '\0');
            }
        }
        Close(section, CAppStreamBin::ID_STRING_SECTION, 0x803);
    }
    void PutWord(int offset, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
    const QByteArray& Data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
