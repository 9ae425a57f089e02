#include "CAppVariant.h"

#include "CAppException.h"
#include "CAppLog.h"
#include "CAppTools.h"
#include "CAppVariantConvert.h"

namespace {
constexpr unsigned kChangeTypeErrorText = 13689;
constexpr unsigned kCannotConvertText = 57842;
} // namespace

void CAppVariant::ChangeTypeThrow(quint16 type, const CAppVariant* source, int align)
{
    // With a different source the value still has to be copied, even when the types already match.
    if ((!source || source == this) && m_vt == type)
        return;
    // A copy, since the source may be this variant.
    const CAppVariant from = source ? *source : *this;
    // Conversions write here, and this variant is assigned only after one succeeds, which keeps it
    // unchanged on a throw.
    CAppVariant result;
    if (CAppVariantConvert::Change(result, from, type)) {
        *this = result;
        return;
    }
    // The plain conversion refuses a text with anything after the number. ScanFloat ignores that
    // tail, so "1.5mm" becomes 1.5.
    if (type == VT_R4) {
        QString text;
        float value = 0.0f;
        if (CAppVariantConvert::ToText(from, text) && CAppVariantConvert::ScanFloat(text, value)) {
            *this = CAppVariant(value);
            return;
        }
        KEL_THROW(kCannotConvertText);
    }
    // The rest works on one 32-bit word, so a 64-bit or flag target that failed above ends here.
    if (!CAppVariantConvert::IsIntegerTarget(type))
        KEL_THROW(kCannotConvertText);
    const bool targetSigned = CAppVariantConvert::IsSignedType(type);
    quint32 word = 0;
    if (from.GetType() == VT_BSTR)
        word = CAppTools::StringToDwordThrow(from.RawText(), targetSigned, CAppTools::BASE_ALL_INTEGER);
    else if (!CAppVariantConvert::WordOf(from, word))
        KEL_THROW(kCannotConvertText);
    // Without align the word goes on at full width, so 300 for VT_UI1 fails the range check below,
    // whose limit is 255.
    if (align)
        word = CAppTools::AllignType(word, targetSigned, CAppVariantConvert::BitsOf(type));
    if (!CAppVariantConvert::Change(result, CAppVariantConvert::FromWord(word, targetSigned), type))
        KEL_THROW(kCannotConvertText);
    *this = result;
}

bool CAppVariant::ChangeType(quint16 type, const CAppVariant* source, int align)
{
    try {
        ChangeTypeThrow(type, source, align);
        return true;
    } catch (...) {
        CAppLog::DisplayErrorMessage(CAppTools::LoadStringW(kChangeTypeErrorText));
        return false;
    }
}

void CAppVariant::Clear()
{
    *this = CAppVariant();
}

QString CAppVariant::ToString() const
{
    QString text;
    if (!CAppVariantConvert::ToText(*this, text))
        KEL_THROW(kCannotConvertText);
    return text;
}

double CAppVariant::ToDouble() const
{
    if (m_vt == VT_R8)
        return m_value.realValue;
    CAppVariant converted;
    if (!CAppVariantConvert::Change(converted, *this, VT_R8))
        KEL_THROW(kCannotConvertText);
    return converted.m_value.realValue;
}

// Other types are range-checked and reals rounded, so 2.5 gives 2 and an empty variant gives 0.
qint32 CAppVariant::ToLong() const
{
    if (m_vt == VT_I4)
        return static_cast<qint32>(m_value.signedValue);
    CAppVariant converted;
    if (!CAppVariantConvert::Change(converted, *this, VT_I4))
        KEL_THROW(kCannotConvertText);
    return static_cast<qint32>(converted.m_value.signedValue);
}

quint32 CAppVariant::ToULong(bool* ok) const
{
    if (m_vt == VT_UI4) {
        if (ok)
            *ok = true;
        return static_cast<quint32>(m_value.unsignedValue);
    }
    return static_cast<quint32>(UnsignedThroughChangeType(VT_UI4, ok));
}

quint8 CAppVariant::ToByte(bool* ok) const
{
    if (m_vt == VT_UI1) {
        if (ok)
            *ok = true;
        return static_cast<quint8>(m_value.unsignedValue);
    }
    return static_cast<quint8>(UnsignedThroughChangeType(VT_UI1, ok));
}

quint64 CAppVariant::UnsignedThroughChangeType(quint16 type, bool* ok) const
{
    CAppVariant converted;
    // Passing this as the source puts the result in the temporary, so a const variant can be read.
    // Both callers ask for an unsigned type, which is why unsignedValue is the member to read.
    const bool changed = converted.ChangeType(type, this, 1);
    if (ok)
        *ok = changed;
    // A failed conversion gives 0, never what the temporary happened to hold.
    return changed ? converted.m_value.unsignedValue : 0;
}

void CAppVariant::AssignULong(quint32 value)
{
    // Clear runs only on a change of type, to drop an old text; a VT_UI4 variant just has its
    // number overwritten.
    if (m_vt != VT_UI4) {
        Clear();
        m_vt = VT_UI4;
    }
    m_value.unsignedValue = value;
}

void CAppVariant::AssignLong(qint32 value)
{
    if (m_vt != VT_I4) {
        Clear();
        m_vt = VT_I4;
    }
    m_value.signedValue = value;
}

void CAppVariant::AssignByte(quint8 value)
{
    Clear();
    m_vt = VT_UI1;
    m_value.unsignedValue = value;
}

void CAppVariant::AssignWString(const char16_t* text)
{
    Clear();
    m_vt = VT_BSTR;
    // A null pointer still leaves the type VT_BSTR, so IsEmpty answers false afterwards.
    m_text = text ? QString::fromUtf16(text) : QString();
}

void CAppVariant::AssignString(const QString& text)
{
    Clear();
    m_vt = VT_BSTR;
    m_text = text;
}

// The other operand is a copy, so converting it does not touch the caller's variant. After that
// the type of this variant picks the comparison: VT_I4 3 against VT_R8 3.4 compares 3 with 3 and
// gives false. Two texts are not ordered and also give false.
bool CAppVariant::IsLessThan(CAppVariant other)
{
    if (m_vt == VT_BSTR && other.m_vt != VT_BSTR)
        ChangeType(other.m_vt);
    else if (other.m_vt == VT_BSTR && m_vt != VT_BSTR)
        other.ChangeType(m_vt);
    switch (m_vt) {
    case VT_I2:
    case VT_I4:
    case VT_I1:
        return ToLong() < other.ToLong();
    case VT_R4:
    case VT_R8:
        return ToDouble() < other.ToDouble();
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return ToULong() < other.ToULong();
    default:
        return false;
    }
}
