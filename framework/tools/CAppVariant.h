#pragma once
// The variant value that crosses parameter, rule, control and stream
// boundaries: a type number of the platform's variant types and a value.

#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppVariant
{
public:
    // Variant type numbers; they are stored in files, so they keep the
    // numbers of the platform the files come from.
    enum VarType : quint16 {
        VT_EMPTY = 0,
        VT_NULL = 1,
        VT_I2 = 2,
        VT_I4 = 3,
        VT_R4 = 4,
        VT_R8 = 5,
        VT_CY = 6,
        VT_DATE = 7,
        VT_BSTR = 8,
        VT_DISPATCH = 9,
        VT_ERROR = 10,
        VT_BOOL = 11,
        VT_VARIANT = 12,
        VT_UNKNOWN = 13,
        VT_DECIMAL = 14,
        VT_I1 = 16,
        VT_UI1 = 17,
        VT_UI2 = 18,
        VT_UI4 = 19,
        VT_I8 = 20,
        VT_UI8 = 21,
        VT_INT = 22,
        VT_UINT = 23,
    };

    CAppVariant() = default;
    CAppVariant(const CAppVariant&) = default;
    CAppVariant& operator=(const CAppVariant&) = default;
    ~CAppVariant() = default;

    // A text value.
    CAppVariant(const QString& text) : m_vt(VT_BSTR), m_text(text) {}
    // (Without it a literal would pick the bool constructor.)
    CAppVariant(const char* text) : m_vt(VT_BSTR), m_text(QString::fromUtf8(text)) {}

    explicit CAppVariant(qint8 value) : m_vt(VT_I1) { m_value.signedValue = value; }
    explicit CAppVariant(quint8 value) : m_vt(VT_UI1) { m_value.unsignedValue = value; }
    explicit CAppVariant(qint16 value) : m_vt(VT_I2) { m_value.signedValue = value; }
    explicit CAppVariant(quint16 value) : m_vt(VT_UI2) { m_value.unsignedValue = value; }
    explicit CAppVariant(qint32 value) : m_vt(VT_I4) { m_value.signedValue = value; }
    explicit CAppVariant(quint32 value) : m_vt(VT_UI4) { m_value.unsignedValue = value; }
    explicit CAppVariant(qint64 value) : m_vt(VT_I8) { m_value.signedValue = value; }
    explicit CAppVariant(quint64 value) : m_vt(VT_UI8) { m_value.unsignedValue = value; }
    explicit CAppVariant(float value) : m_vt(VT_R4) { m_value.realValue = value; }
    explicit CAppVariant(double value) : m_vt(VT_R8) { m_value.realValue = value; }
    explicit CAppVariant(bool value) : m_vt(VT_BOOL) { m_value.signedValue = value ? -1 : 0; }

    quint16 GetType() const { return m_vt; }
    bool IsEmpty() const { return m_vt == VT_EMPTY; }

    // Changes the variant (or copies the source, when given) into the type.
    // Texts that users type are accepted beyond the plain conversion: for
    // integer targets hexadecimal (0X), binary (B), octal (leading 0) and
    // negative decimal; with align the value is cut to the target's width.
    // Raises "can't make this kind of convertion", or the number parser's
    // exception for bad text; the variant is unchanged on failure.
    void ChangeTypeThrow(quint16 type, const CAppVariant* source = nullptr, int align = 0);
    // The same; a failure is reported to the user and answers false.
    bool ChangeType(quint16 type, const CAppVariant* source = nullptr, int align = 0);

    void Clear();
    // Conversions that raise on failure.
    QString ToString() const;
    double ToDouble() const;
    qint32 ToLong() const;
    // Conversions that report a failure to the user and then give 0 (and
    // false in *ok).
    quint32 ToULong(bool* ok = nullptr) const;
    quint8 ToByte(bool* ok = nullptr) const;

    void AssignULong(quint32 value);
    void AssignLong(qint32 value);
    void AssignByte(quint8 value);
    // A null text stores a null text value.
    void AssignWString(const char16_t* text);
    void AssignString(const QString& text);

    // Compares after converting a text operand to the other's type (this
    // variant itself changes when it is the text).
    bool IsLessThan(CAppVariant other);

    // The stored value, without conversion.
    qint64 RawSigned() const { return m_value.signedValue; }
    quint64 RawUnsigned() const { return m_value.unsignedValue; }
    double RawReal() const { return m_value.realValue; }
    const QString& RawText() const { return m_text; }

private:
    friend class CAppVariantConvert;

    // The value converted (aligned) into an unsigned type, or 0.
    quint64 UnsignedThroughChangeType(quint16 type, bool* ok) const;

    quint16 m_vt = VT_EMPTY;
    union Value {
        qint64 signedValue;
        quint64 unsignedValue;
        double realValue;
    } m_value{0};
    QString m_text;
};
