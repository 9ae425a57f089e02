/*
 * Writes a parameter tree in one pass into a byte stream of nested elements. An element is opened
 * with an empty header and closed once its contents are written, when its end is known. The
 * objects walk the tree themselves: a record calls Serialize, and a member needs GetField before
 * its elements and Validate after them; a parameter held by a member gets a record of its own.
 * Names and texts are turned into ids as they come up, so the name table is written last.
 */
#include "CAppStreamBinSave.h"

#include "CAppException.h"
#include "CAppParam.h"
#include "CAppRuleParam.h"
#include "CAppToolsBinStream.h"
#include "CAppVariant.h"

#include "wire/ByteOrder.h"

#include <cstring>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kInvalidDataText = 57858;
constexpr quint32 kHeaderBytes = 12;

void putWord(unsigned char* out, quint32 value)
{
    korvo::wire::StoreU32Le(out, value);
}

// Little-endian bytes of an integer of any width.
template <typename T> void putInteger(unsigned char* out, T value)
{
    korvo::wire::Store(out, value, korvo::wire::Order::Little);
}
} // namespace

CAppStreamBin::SaveStream::SaveStream(CAppToolsBin::Stream* buffer, CAppParam* root, CAppRuleParam* rule)
    : Stream(buffer), m_pRule(rule)
{
    GetBuffer()->Seek(0);
    WriteHeader();
    WriteParam(root);
    WriteStrings();
}

CAppStreamBin::SaveStream::~SaveStream() = default;

// Reserves 12 zero bytes at the end and returns their offset, which EndElement needs to fill them
// in.
quint32 CAppStreamBin::SaveStream::BeginElement()
{
    CAppToolsBin::Stream* buffer = GetBuffer();
    buffer->SeekToEnd();
    const quint32 offset = buffer->GetPosition();
    const unsigned char placeholder[kHeaderBytes] = {};
    buffer->_Write(placeholder, kHeaderBytes);
    return offset;
}

void CAppStreamBin::SaveStream::EndElement(quint32 id, quint32 offset, quint32 type)
{
    CAppToolsBin::Stream* buffer = GetBuffer();
    // The end is simply the length so far, so an element must be closed after everything inside it
    // and before its next sibling is opened.
    const quint32 end = buffer->GetLength();
    unsigned char header[kHeaderBytes];
    putWord(header, end);
    putWord(header + 4, id);
    putWord(header + 8, type);
    buffer->Seek(offset);
    buffer->_Write(header, kHeaderBytes);
    // Back to the end, as values are written wherever the stream stands.
    buffer->SeekToEnd();
}

quint32 CAppStreamBin::SaveStream::ClassId(Kind& kind, CAppParam* param)
{
    // The name is entered once per kind and the id reused for its other objects.
    if (!kind.hasClassId) {
        kind.classId = SetName(param->GetClassName());
        kind.hasClassId = true;
    }
    return kind.classId;
}

bool CAppStreamBin::SaveStream::IsSerializable(CAppParam* param)
{
    return !m_pRule || m_pRule->Run(param);
}

void CAppStreamBin::SaveStream::WriteWord(quint32 value)
{
    unsigned char bytes[4];
    putWord(bytes, value);
    GetBuffer()->_Write(bytes, 4);
}

void CAppStreamBin::SaveStream::WriteHeader()
{
    // In an empty buffer the section opens at 0 and the first field at 12, with its word from 24
    // to 28; the second field opens at 28 and its word ends at 44, so the section is closed with
    // end 44.
    const quint32 section = BeginElement();
    const quint32 ident = BeginElement();
    WriteWord(kIdentValue);
    EndElement(ID_IDENT_VALUE, ident, CAppVariant::VT_UI4);
    const quint32 version = BeginElement();
    WriteWord(kVersionValue);
    EndElement(ID_VERSION_VALUE, version, CAppVariant::VT_UI4);
    EndElement(ID_HEADER_SECTION, section, CAppRecord::TYPE_SECTION);
}

void CAppStreamBin::SaveStream::WriteParam(CAppParam* root)
{
    if (!root)
        KEL_THROW(kBadPointerText);
    // A root refused by the rule leaves the section without data, which the loader takes as no
    // root.
    const quint32 section = BeginElement();
    SaveRecord record(this, root);
    record.Write(root);
    EndElement(ID_DATA_SECTION, section, CAppRecord::TYPE_SECTION);
}

void CAppStreamBin::SaveStream::WriteStrings()
{
    const quint32 section = BeginElement();
    CAppToolsBin::Stream* buffer = GetBuffer();
    // Written in id order, because the loader numbers the names by their place in the section.
    for (quint32 i = 0; i < Names().GetCount(); ++i)
        buffer->Write(Names().GetString(i));
    EndElement(ID_STRING_SECTION, section, CAppRecord::TYPE_SECTION);
}

CAppStreamBin::SaveRecord::SaveRecord(SaveStream* stream, CAppParam* param)
{
    Init(stream, param);
}

CAppStreamBin::SaveRecord::SaveRecord(SaveRecord* parent, CAppParam* param)
{
    Init(parent->m_pStream, param);
}

// The element is closed by Write: a record given up by an exception leaves
// its placeholder, and the whole write fails anyway.
CAppStreamBin::SaveRecord::~SaveRecord() = default;

void CAppStreamBin::SaveRecord::Init(SaveStream* stream, CAppParam* param)
{
    if (!stream || !param)
        KEL_THROW(kBadPointerText);
    m_pStream = stream;
    // Asked once and kept. For a refused parameter no element is opened and neither the offset nor
    // the kind is set, so Write and GetField test the flag before using them.
    m_bSelected = stream->IsSerializable(param);
    if (!m_bSelected)
        return;
    m_dwParamOffset = stream->BeginElement();
    m_pKind = &stream->KindOf(param);
}

void CAppStreamBin::SaveRecord::Write(CAppParam* param)
{
    if (!m_bSelected)
        return;
    param->Serialize(this);
    // Closed only after Serialize, when all fields are in.
    EndElement(m_pStream->ClassId(*m_pKind, param), m_dwParamOffset, TYPE_PARAM);
}

void CAppStreamBin::SaveRecord::EndElement(quint32 id, quint32 offset, quint32 type)
{
    m_pStream->EndElement(id, offset, type);
}

int CAppStreamBin::SaveRecord::GetField()
{
    if (!m_bSelected)
        return 0;
    m_dwFieldOffset = m_pStream->BeginElement();
    return 1;
}

void CAppStreamBin::SaveRecord::Validate()
{
    SaveStream* stream = m_pStream;
    const qint64 id = m_pKind->names.Find(m_nMember++, GetName(),
                                          [stream](const QString& name) { return stream->SetName(name); });
    // The type is read after the elements are written because WriteVariant may have replaced it.
    EndElement(static_cast<quint32>(id), m_dwFieldOffset, GetType());
}

void CAppStreamBin::SaveRecord::WriteBytes(const void* bytes, quint32 count)
{
    m_pStream->GetBuffer()->_Write(bytes, count);
}

void CAppStreamBin::SaveRecord::WriteVariant(const CAppVariant& value)
{
    const quint16 type = value.GetType();
    // The header must name the value's own type in place of VT_VARIANT; the loader decides by it
    // how to read the value.
    SetType(type);
    unsigned char bytes[8];
    switch (type) {
    case CAppVariant::VT_EMPTY:
        // No bytes follow the header, and the loader counts 0 elements.
        return;
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        putInteger(bytes, static_cast<quint8>(value.RawUnsigned()));
        return WriteBytes(bytes, 1);
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        putInteger(bytes, static_cast<quint16>(value.RawUnsigned()));
        return WriteBytes(bytes, 2);
    case CAppVariant::VT_I4:
    case CAppVariant::VT_UI4:
        putInteger(bytes, static_cast<quint32>(value.RawUnsigned()));
        return WriteBytes(bytes, 4);
    case CAppVariant::VT_R4: {
        const float real = static_cast<float>(value.RawReal());
        quint32 bits = 0;
        std::memcpy(&bits, &real, 4);
        putInteger(bytes, bits);
        return WriteBytes(bytes, 4);
    }
    case CAppVariant::VT_R8: {
        const double real = value.RawReal();
        quint64 bits = 0;
        std::memcpy(&bits, &real, 8);
        putInteger(bytes, bits);
        return WriteBytes(bytes, 8);
    }
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        putInteger(bytes, value.RawUnsigned());
        return WriteBytes(bytes, 8);
    case CAppVariant::VT_BSTR:
        // The loader has no width for VT_BSTR, so a text is stored as a string: its id in the name
        // table.
        SetType(TYPE_STRING);
        putInteger(bytes, m_pStream->SetName(value.RawText()));
        return WriteBytes(bytes, 4);
    default:
        KEL_THROW(kInvalidDataText);
    }
}

// Elements are appended in the order of the calls, so index plays no part.
void CAppStreamBin::SaveRecord::Serialize(void* element, unsigned index)
{
    (void)index;
    if (!element)
        KEL_THROW(kBadPointerText);
    unsigned char bytes[8];
    switch (GetType() & TYPE_ELEMENT_MASK) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        return WriteBytes(element, 1);
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        putInteger(bytes, *static_cast<const quint16*>(element));
        return WriteBytes(bytes, 2);
    case CAppVariant::VT_I4:
    case CAppVariant::VT_UI4:
        putInteger(bytes, *static_cast<const quint32*>(element));
        return WriteBytes(bytes, 4);
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        putInteger(bytes, *static_cast<const quint64*>(element));
        return WriteBytes(bytes, 8);
    case TYPE_STRING:
        putInteger(bytes, m_pStream->SetName(*static_cast<const QString*>(element)));
        return WriteBytes(bytes, 4);
    case TYPE_FLAGS:
        putInteger(bytes, static_cast<quint32>(*static_cast<const CAppTools::Flags*>(element)));
        return WriteBytes(bytes, 4);
    case TYPE_TYPE:
        putInteger(bytes, static_cast<quint32>(*static_cast<const CAppTools::Type*>(element)));
        return WriteBytes(bytes, 4);
    case TYPE_PARAM: {
        CAppParam* child = *static_cast<CAppParam**>(element);
        if (!child)
            KEL_THROW(kBadPointerText);
        // The child's element lands inside the field still open. A child refused by the rule
        // writes nothing, so the list read back is shorter.
        SaveRecord record(this, child);
        record.Write(child);
        return;
    }
    case CAppVariant::VT_VARIANT:
        return WriteVariant(*static_cast<const CAppVariant*>(element));
    default:
        KEL_THROW(kInvalidDataText);
    }
}
