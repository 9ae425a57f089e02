/*
 * Adds a list of named values to a numeric EDS parameter, so a value can be shown and entered by
 * name or as a number. Names and values sit in two parallel lists that AddEntry extends together,
 * and the same index links them. Values are held as 32 bits, whose meaning depends on IsReal, so
 * the value type must be settled before entries are added or looked up.
 */
#include "UserParamNumAndEnum.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "UserParamHelpers.h"
#include "UserParamProfile.h"
#include "UserNumberText.h"

#include <bit>

KEL_IMPLEMENT_DYNCREATE(CUserParamNumAndEnum, CUserParamNumericEIP)
KEL_IMPLEMENT_REGISTER(CUserParamNumAndEnum, u"Param NumAndEnum")

void CUserParamNumAndEnum::_ResourcesInit(CAppResources* resources)
{
    CreateEdsParamProfile(resources, QStringLiteral("CUserParamNumAndEnum"), QStringLiteral("NumAndEnum"),
                          QStringLiteral("Param NumAndEnum"), "src\\user\\userparamnumandenum", 27);
}

CUserParamNumAndEnum::CUserParamNumAndEnum() = default;

CUserParamNumAndEnum::CUserParamNumAndEnum(const QString& name) : CUserParamNumericEIP(name) {}

CUserParamNumAndEnum::~CUserParamNumAndEnum() = default;

int CUserParamNumAndEnum::SetEdsAttributes(quint16 dataSize, quint8 pathSize, const QString& path,
                                           quint16 descriptor, quint32 edsType, quint16 valueType,
                                           quint16 multiplier, quint16 divider, quint16 base, qint16 offset,
                                           quint8 precision, quint16 floatDigits)
{
    // Takes values that are already parsed, unlike LoadFromEds: a data size of 0 stays 0, and no
    // limits are set or descriptor bits reported.
    m_wDataSize = dataSize;
    m_byPathSize = pathSize;
    m_strCIPPath = path.trimmed();
    m_wDescriptor = descriptor;
    m_nEdsType = edsType;
    m_wScalingMultiplier = multiplier;
    m_wScalingDivider = divider;
    m_wScalingBase = base;
    m_nScalingOffset = offset;
    m_byDecimalPrecision = precision;
    m_wFloatDigits = floatDigits;
    SetType(valueType);
    return 1;
}

void CUserParamNumAndEnum::AddEntry(const CAppVariant& value, const QString& name)
{
    m_strValueArray.append(name);
    if (IsReal()) {
        // REAL entries go through text whatever type they arrive in, then are narrowed to float.
        // 1.5 is stored as the bits 0x3FC00000.
        const QString text = value.GetType() == CAppVariant::VT_BSTR ? value.RawText() : value.ToString();
        const auto real = static_cast<float>(usernumber::TextToDouble(text));
        m_dwValueArray.append(std::bit_cast<quint32>(real));
    } else {
        m_dwValueArray.append(VariantToUInt32(value));
    }
}

int CUserParamNumAndEnum::ValueToText(const CAppVariant& value, QString& name) const
{
    for (qsizetype index = 0; index < m_dwValueArray.size(); ++index) {
        // REAL values are compared as floats, not as bits, so 0.0 and -0.0 match and NaN matches
        // nothing. With duplicate values the entry added first wins.
        const bool equal = IsReal() ? VariantToFloat(value) == std::bit_cast<float>(m_dwValueArray.at(index))
                                    : VariantToUInt32(value) == m_dwValueArray.at(index);
        if (equal) {
            name = m_strValueArray.value(index);
            return 1;
        }
    }
    return 0;
}

int CUserParamNumAndEnum::TextToValue(const QString& name, CAppVariant& value) const
{
    for (qsizetype index = 0; index < m_strValueArray.size(); ++index) {
        if (m_strValueArray.at(index) != name)
            continue;
        const quint32 bits = m_dwValueArray.value(index);
        // The result is a float or a quint32, not the parameter's own type. An entry of -1 on a
        // signed type comes back as 4294967295, so the caller must convert it where the type
        // matters.
        value = IsReal() ? CAppVariant(std::bit_cast<float>(bits)) : CAppVariant(bits);
        return 1;
    }
    return 0;
}

CAppVariant CUserParamNumAndEnum::ParseValueText(const QString& text, int& error) const
{
    if (IsReal()) {
        const QString trimmed = text.trimmed();
        int used = 0;
        const double real = usernumber::TextToDouble(trimmed, &used);
        // The whole trimmed text has to be used up, so a number with other characters after it is
        // an error and not a shortened value.
        if (used != trimmed.size()) {
            error = 1;
            return CAppVariant();
        }
        error = 0;
        return CAppVariant(static_cast<float>(real));
    }
    const CAppVariant typed(text);
    try {
        CAppVariant converted;
        // The conversion throws when the text does not fit the parameter's type. The integer path
        // then returns the typed text with error 1, while the REAL path returns an empty variant.
        converted.ChangeTypeThrow(static_cast<quint16>(static_cast<quint32>(GetType())), &typed, 0);
        error = 0;
        return converted;
    } catch (...) {
        error = 1;
        return typed;
    }
}

int CUserParamNumAndEnum::_GetFmtValue(QString& text, CAppResources* resources)
{
    // A matching name takes precedence; only a value without a name is formatted as a number, with
    // the base class's scaling.
    if (ValueToText(GetVariant(), text))
        return 1;
    return CUserParamNumericEIP::_GetFmtValue(text, resources);
}

void CUserParamNumAndEnum::Serialize(CAppRecord* record)
{
    CUserParamNumericEIP::Serialize(record);
    record->SetName(QStringLiteral("m_strValueArray"));
    record->_Do(m_strValueArray);
    record->SetName(QStringLiteral("m_dwValueArray"));
    record->_Do(m_dwValueArray);
}
