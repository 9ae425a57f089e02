/*
 * Loads a numeric parameter from the fields of an EDS entry and converts between its raw value and
 * the scaled text a user sees. LoadFromEds fills the descriptor first, because its bits decide
 * whether the scaling and precision fields are read and later applied. FormatScaledValue computes
 * (raw + offset) * multiplier * base / divider, and ParseScaledValue solves the same formula for
 * the raw value. REAL values take their own path, in single precision and exponent form.
 */
#include "UserParamNumericEIP.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "ParseEdsNumber.h"
#include "BaseHostMessages.h"
#include "UserParamHelpers.h"
#include "UserParamProfile.h"
#include "UserServices.h"
#include "UserNumberText.h"

namespace {

constexpr const char* kSource = "src\\user\\UserParamNumericEIP";
constexpr unsigned kUnsupportedFieldText = 11502;
constexpr unsigned kFirstDescriptorBitText = 11503;

// Reads a number of the entry in the mode given; false with the error id.
template <typename Member>
bool ReadNumber(const QString& text, Member& member, int& errorId, int signedMode = 0)
{
    // The member is written only after a successful parse, so a failure leaves its earlier value
    // in place and hands the parser's error to the caller.
    int error = 0;
    const qint32 value = ParseEdsNumber(text, error, signedMode);
    if (error) {
        errorId = error;
        return false;
    }
    member = static_cast<Member>(value);
    return true;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamNumericEIP, CAppParamNumeric)
KEL_IMPLEMENT_REGISTER(CUserParamNumericEIP, u"Param NumEIP")

void CUserParamNumericEIP::_ResourcesInit(CAppResources* resources)
{
    CreateEdsParamProfile(resources, QStringLiteral("CUserParamNumericEIP"), QStringLiteral("NumEIP"),
                          QStringLiteral("Param NumEIP"), kSource, 29);
}

CUserParamNumericEIP::CUserParamNumericEIP() = default;

CUserParamNumericEIP::CUserParamNumericEIP(const QString& name)
{
    SetName(name);
}

CUserParamNumericEIP::~CUserParamNumericEIP() = default;

QString EdsField(const QStringList& fields, int index)
{
    // An entry may have fewer fields than the highest index asked for; a missing field reads as an
    // empty text.
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

bool CUserParamNumericEIP::LoadScaling(const QStringList& fields, int& errorId)
{
    // Needs m_wDescriptor to be set already. Without the scaling bit the four members keep their
    // earlier values, and a failed read stops the chain with the members before it already
    // changed.
    if (m_wDescriptor & DESC_SCALING) {
        if (!ReadNumber(EdsField(fields, 15), m_wScalingMultiplier, errorId) ||
            !ReadNumber(EdsField(fields, 16), m_wScalingDivider, errorId) ||
            !ReadNumber(EdsField(fields, 17), m_wScalingBase, errorId) ||
            !ReadNumber(EdsField(fields, 18), m_nScalingOffset, errorId, 1))
            return false;
    }
    if (m_wDescriptor & DESC_EXTENDED_PRECISION)
        return ReadNumber(EdsField(fields, 23), m_byDecimalPrecision, errorId);
    return true;
}

int CUserParamNumericEIP::LoadFromEds(const QStringList& fields, quint32 edsType, int& errorId)
{
    // The value type must be set before this call, as the data size and the REAL handling depend
    // on it. A failure returns 0 but does not undo the members already filled.
    m_nEdsType = edsType;
    errorId = 0;
    const QString pathSize = EdsField(fields, 4).trimmed();
    // A blank path size is allowed and leaves the member as it was; only a text that is present
    // but unreadable fails the load.
    if (!pathSize.isEmpty() && !ReadNumber(pathSize, m_byPathSize, errorId))
        return 0;
    if (!ReadNumber(EdsField(fields, 8), m_wDataSize, errorId))
        return 0;
    // A size of 0 is replaced by the type's own size in bytes, so a 32-bit type gives 4.
    if (m_wDataSize == 0)
        m_wDataSize = static_cast<quint16>(GetType().GetBitSize() / 8);
    m_strCIPPath = EdsField(fields, 5).trimmed();
    // The order matters: LoadScaling tests the descriptor that the first half of this condition
    // reads.
    if (!ReadNumber(EdsField(fields, 6), m_wDescriptor, errorId) || !LoadScaling(fields, errorId))
        return 0;
    if (IsReal()) {
        // The longest of the three texts sets how many digits an unscaled REAL shows: 8 characters
        // give 7 digits. FormatFloatValue caps the number at kMaxFloatDigits.
        const qsizetype longest =
            std::max({EdsField(fields, 12).size(), EdsField(fields, 13).size(), EdsField(fields, 14).size()});
        m_wFloatDigits = static_cast<quint16>(longest - 1);
    }
    if (edsType == 0xD1 || edsType == 0xD2) {
        SetMinValue(CAppVariant(qint32(0)));
        SetMaxValue(CAppVariant(qint32(edsType == 0xD1 ? 255 : 65535)));
    } else if (edsType == 0xD3) {
        SetMinValue(CAppVariant(qint32(0)));
        // This limit needs an unsigned variant because 0xFFFFFFFF does not fit the qint32 used for
        // the smaller ones.
        SetMaxValue(CAppVariant(quint32(0xFFFFFFFFu)));
    }
    ReportUnsupportedDescriptorBits(m_wDescriptor, this);
    return 1;
}

QString CUserParamNumericEIP::FormatScaledValue(const CAppVariant& value, int& scaled)
{
    scaled = 0;
    if (IsReal())
        return FormatFloatValue(value, scaled);
    // A zero divider turns scaling off even when the descriptor asks for it, which also keeps the
    // division below from dividing by zero.
    if (m_wScalingDivider == 0 || !(m_wDescriptor & DESC_SCALING))
        return value.ToString();
    scaled = 1;
    // The sign of the type decides the reading: the bits 0xFFFFFFFF count as -1 for a signed type
    // and as 4294967295 for an unsigned one.
    const double raw = GetType().IsSigned() ? static_cast<double>(VariantToInt32(value))
                                            : static_cast<double>(VariantToUInt32(value));
    double q = static_cast<double>(m_wScalingMultiplier) * static_cast<double>(m_wScalingBase);
    q = q / static_cast<double>(m_wScalingDivider);
    // With multiplier, base and divider 1, offset 5 and one extended-precision digit, a raw 20
    // becomes 25, then 2.5.
    double s = (raw + static_cast<double>(m_nScalingOffset)) * q;
    if (m_byDecimalPrecision > kMaxPrecision)
        m_byDecimalPrecision = kMaxPrecision;
    const int precision = m_byDecimalPrecision;
    if (m_wDescriptor & DESC_EXTENDED_PRECISION)
        for (int digit = 0; digit < precision; ++digit)
            s = s / 10.0;
    return usernumber::FormatFixed(s, precision);
}

QString CUserParamNumericEIP::FormatFloatValue(const CAppVariant& value, int& scaled)
{
    scaled = 0;
    const float v = VariantToFloat(value);
    if (m_wScalingDivider != 0 && (m_wDescriptor & DESC_SCALING)) {
        scaled = 1;
        float q = static_cast<float>(m_wScalingMultiplier) * static_cast<float>(m_wScalingBase);
        q = q / static_cast<float>(m_wScalingDivider);
        const float s = (v + static_cast<float>(m_nScalingOffset)) * q;
        if (m_byDecimalPrecision > kMaxPrecision)
            m_byDecimalPrecision = kMaxPrecision;
        // A precision of 0 means six digits here. The precision only sets the digits shown; no
        // power of ten is divided out as for integers.
        return usernumber::FormatExponent(static_cast<double>(s),
                                          m_byDecimalPrecision ? m_byDecimalPrecision : 6);
    }
    if (m_wFloatDigits > kMaxFloatDigits)
        m_wFloatDigits = kMaxFloatDigits;
    return usernumber::FormatExponent(static_cast<double>(v), m_wFloatDigits);
}

CAppVariant CUserParamNumericEIP::ParseScaledValue(const QString& text)
{
    const double x = usernumber::TextToDouble(text);
    double f = 1.0;
    // A REAL value is shown without powers of ten, so none is taken back.
    if ((m_wDescriptor & DESC_EXTENDED_PRECISION) && !IsReal())
        for (int digit = 0; digit < m_byDecimalPrecision; ++digit)
            f *= 10.0;
    // Widened to 64 bits before multiplying, since 65535 * 65535 is too large for a signed 32-bit
    // int.
    const quint64 k = static_cast<quint64>(m_wScalingMultiplier) * m_wScalingBase;
    double r = 0.0;
    // The inverse of the display formula: the text 2.5 with one precision digit, offset 5 and the
    // other factors 1 gives 2.5 * 10 - 5 = 20. A zero product cannot be inverted, so the raw value
    // stays 0.
    if (k != 0)
        r = static_cast<double>(m_wScalingDivider) * x * f / static_cast<double>(k) -
            static_cast<double>(m_nScalingOffset);
    if (IsReal())
        return CAppVariant(static_cast<float>(r));
    // Unsigned types read their full range, signed ones their own.
    const bool isSigned = GetType().IsSigned();
    int error = 0;
    // Formatting without decimals before parsing avoids the plain cast, which would cut a result
    // just below 1234 down to 1233.
    const qint32 number = ParseEdsNumber(usernumber::FormatFixed(r, 0), error, isSigned ? 1 : 0);
    const CAppVariant held = isSigned ? CAppVariant(number) : CAppVariant(static_cast<quint32>(number));
    try {
        CAppVariant converted;
        converted.ChangeTypeThrow(static_cast<quint16>(static_cast<quint32>(GetType())), &held, 0);
        return converted;
    } catch (...) {
        // When the value does not convert to the parameter's type, the 32-bit value is returned in
        // its place, so the result's type can differ from GetType.
        return held;
    }
}

int CUserParamNumericEIP::IsDecimalText(const QString& text)
{
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-')
            return 0;
    return 1;
}

int CUserParamNumericEIP::_GetFmtValue(QString& text, CAppResources* resources)
{
    int scaled = 0;
    text = FormatScaledValue(GetVariant(), scaled);
    // Scaled text is final in every base. Only an unscaled value in another base goes on to the
    // base class for formatting.
    if (GetBase(resources) == CAppTools::BASE_DECIMAL || scaled)
        return 1;
    return CAppParamNumeric::_GetFmtValue(text, resources);
}

unsigned CUserParamNumericEIP::GetAllowedBases(CAppResources* resources)
{
    // A scaled number is shown as decimal text, so a non-zero divider leaves decimal as the only
    // base on offer.
    if (m_wScalingDivider != 0)
        return CAppTools::BASE_DECIMAL;
    return CAppParamNumeric::GetAllowedBases(resources);
}

void CUserParamNumericEIP::Serialize(CAppRecord* record)
{
    // The base class's fields come first, and each SetName labels the value that the next _Do
    // handles, so the two calls must stay paired.
    CAppParamNumeric::Serialize(record);
    record->SetName(QStringLiteral("m_byPathSize"));
    record->_Do(m_byPathSize);
    record->SetName(QStringLiteral("m_strCIPPath"));
    record->_Do(m_strCIPPath);
    record->SetName(QStringLiteral("m_wDescriptor"));
    record->_Do(m_wDescriptor);
    record->SetName(QStringLiteral("m_wScalingMultiplier"));
    record->_Do(m_wScalingMultiplier);
    record->SetName(QStringLiteral("m_wScalingDivider"));
    record->_Do(m_wScalingDivider);
    record->SetName(QStringLiteral("m_wScalingBase"));
    record->_Do(m_wScalingBase);
    record->SetName(QStringLiteral("m_nScalingOffset"));
    record->_Do(m_nScalingOffset);
    record->SetName(QStringLiteral("m_byDecimalPrecision"));
    record->_Do(m_byDecimalPrecision);
    record->SetName(QStringLiteral("m_wDataSize"));
    record->_Do(m_wDataSize);
    record->SetName(QStringLiteral("m_nEdsType"));
    record->_Do(m_nEdsType);
}

void ReportUnsupportedDescriptorBits(quint16 descriptor, CAppParam* param)
{
    for (unsigned bit = 0; bit <= 13; ++bit) {
        // Of the bits 0 to 13 only 3 and 10 are reported, each with its own message. A descriptor
        // of 0x0408 has both set and gives two.
        if (!(descriptor & (1u << bit)) || (bit != 3 && bit != 10))
            continue;
        // The bit number is added to the first text id, so bit 3 uses text 11506 and bit 10 uses
        // 11513. A null parameter leaves the key in the message empty.
        const QString text =
            KelFormat(ProtocolString(kUnsupportedFieldText), ProtocolString(kFirstDescriptorBitText + bit),
                      param ? param->GetKey() : QString());
        OutputParamMessage(text, 1, param);
    }
}
