/*
 * Keeps a number of a chosen type within a minimum and a maximum, with a default, and shows it in
 * one of several formats. SetVariant brings each new value to the type, and _Check later does the
 * same for the bounds and the default, fills in what is empty and then tests the range. For
 * display, FormatList finds the profile's list of formats and m_dwBase is an index into it, so the
 * number base depends on the resources passed in. The comparison helpers at the top decide the
 * range tests.
 */
#include "CAppParamNumeric.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParamListKey.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"
#include "CAppResources.h"

#include <limits>

namespace {

constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadIndexText = 57833;
constexpr unsigned kValueBelowMinText = 57843;
constexpr unsigned kCannotConvertText = 57844;
constexpr unsigned kMinAboveMaxText = 57845;
constexpr unsigned kValueAboveMaxText = 57846;
constexpr unsigned kDefaultBelowMinText = 57847;
constexpr unsigned kDefaultAboveMaxText = 57848;

const QString kFormatListKey = QStringLiteral("SYS_FORMAT_VALUE");

bool isRealType(quint32 type)
{
    return type == CAppVariant::VT_R4 || type == CAppVariant::VT_R8;
}

bool isUnsignedType(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_UI8:
    case CAppVariant::VT_UINT:
        return true;
    default:
        return false;
    }
}

bool isSignedIntegerType(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_I8:
    case CAppVariant::VT_INT:
        return true;
    default:
        return false;
    }
}

template <typename Number> int orderOf(Number left, Number right)
{
    // Uses only "less than", so 3 and 5 give -1, and a pair where neither is less, such as one
    // with a NaN, gives 0.
    return left < right ? -1 : (right < left ? 1 : 0);
}

// The order of two integers of one type up to 32 bits by their stored
// values: what compareValues' 32-bit readings give, without a variant copy
// or conversion. False when a narrow type's stored value lies outside the
// 32-bit range, which only the conversions handle.
bool compareIntegersOfOneType(const CAppVariant& left, const CAppVariant& right, int& order)
{
    // A false result leaves the order untouched, and orderOfValues then falls back to
    // compareValues.
    if (left.GetType() != right.GetType())
        return false;
    switch (left.GetType()) {
    case CAppVariant::VT_UI4:
        // Only the low 32 bits of each stored value take part here, unlike the narrow types below,
        // which are checked first.
        order = orderOf(static_cast<quint32>(left.RawUnsigned()), static_cast<quint32>(right.RawUnsigned()));
        return true;
    case CAppVariant::VT_I4:
        order = orderOf(static_cast<qint32>(left.RawSigned()), static_cast<qint32>(right.RawSigned()));
        return true;
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
        if (left.RawUnsigned() > 0xFFFFFFFFu || right.RawUnsigned() > 0xFFFFFFFFu)
            return false;
        order = orderOf(left.RawUnsigned(), right.RawUnsigned());
        return true;
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2: {
        const auto fits = [](qint64 value) {
            return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
        };
        if (!fits(left.RawSigned()) || !fits(right.RawSigned()))
            return false;
        order = orderOf(left.RawSigned(), right.RawSigned());
        return true;
    }
    default:
        return false;
    }
}

// The order of two values, compared as the left one's type tells (a text
// operand first takes the other's type): -1, 0 or 1; 0 also for types that
// do not compare.
int compareValues(CAppVariant left, CAppVariant right)
{
    // The operands are copies, so converting one leaves the caller's value alone. A text "12"
    // against a VT_I4 of 7 becomes the number 12, and the order is 1. Two texts are not converted
    // and end in the default case.
    if (left.GetType() != right.GetType()) {
        if (left.GetType() == CAppVariant::VT_BSTR)
            left.ChangeType(right.GetType());
        else if (right.GetType() == CAppVariant::VT_BSTR)
            right.ChangeType(left.GetType());
    }
    switch (left.GetType()) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
        return orderOf(left.ToLong(), right.ToLong());
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_UI4:
        return orderOf(left.ToULong(), right.ToULong());
    case CAppVariant::VT_R4:
    case CAppVariant::VT_R8:
        return orderOf(left.ToDouble(), right.ToDouble());
    // The result 0 makes isLess and isGreater both false, so a range test on such a type raises
    // nothing.
    default:
        return 0;
    }
}

// The same order, integers of one type first taken without a copy.
int orderOfValues(const CAppVariant& left, const CAppVariant& right)
{
    int order = 0;
    return compareIntegersOfOneType(left, right, order) ? order : compareValues(left, right);
}

bool isLess(const CAppVariant& left, const CAppVariant& right)
{
    return orderOfValues(left, right) < 0;
}

bool isGreater(const CAppVariant& left, const CAppVariant& right)
{
    return orderOfValues(left, right) > 0;
}

// Converts a non-empty value to the type (none for type 0); raises.
void convertTo(CAppVariant& value, quint16 type)
{
    // An empty value stays empty, because _Check uses emptiness to decide what to fill in.
    if (type != CAppVariant::VT_EMPTY && !value.IsEmpty())
        value.ChangeTypeThrow(type);
}

// The 32 bits of the value that the list formats show: an integer's own
// bits (so an unsigned value above the signed range keeps its pattern),
// anything else converted to a signed 32-bit number.
quint32 wordToFormat(const CAppVariant& value)
{
    const quint16 type = value.GetType();
    if (isUnsignedType(type))
        return static_cast<quint32>(value.RawUnsigned());
    // The sign is extended to 32 bits: a VT_I2 of -1 gives 0xFFFFFFFF. FormatInList therefore
    // masks the word for binary and hexadecimal output.
    if (isSignedIntegerType(type))
        return static_cast<quint32>(value.RawSigned());
    CAppVariant converted;
    // A value that cannot be converted is shown as 0 instead of raising.
    if (!converted.ChangeType(CAppVariant::VT_I4, &value, 1))
        return 0;
    return static_cast<quint32>(converted.RawSigned());
}

// The format with its signed conversion ("d" or "i") made unsigned, so that
// an unsigned value above the signed range is not shown negative.
QString unsignedFormat(QString format)
{
    const qsizetype percent = format.indexOf(u'%');
    if (percent < 0)
        return format;
    // Skips flags, width, precision and size prefixes to reach the conversion letter. "%5d"
    // becomes "%5u" and "%I64d" becomes "%I64u", while "%08X" stays as it is. Only the first
    // percent sign of the format is looked at.
    qsizetype at = percent + 1;
    while (at < format.size() && QStringLiteral("#*+-. 0123456789FILNhl").contains(format.at(at)))
        ++at;
    if (at < format.size() && (format.at(at) == u'd' || format.at(at) == u'i'))
        format[at] = u'u';
    return format;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamNumeric, CAppParamValue)

CAppParamNumeric::CAppParamNumeric() = default;

CAppParamNumeric::CAppParamNumeric(const QString& name) : CAppParamValue(name) {}

CAppParamNumeric::~CAppParamNumeric() = default;

CAppVariant CAppParamNumeric::LowestOfType(quint32 type)
{
    switch (type) {
    case CAppVariant::VT_I2:
        return CAppVariant(std::numeric_limits<qint16>::min());
    case CAppVariant::VT_I4:
        return CAppVariant(std::numeric_limits<qint32>::min());
    case CAppVariant::VT_R4:
        // The min() of a floating type is its smallest positive normal number, so the lowest value
        // is the negated maximum.
        return CAppVariant(-std::numeric_limits<float>::max());
    case CAppVariant::VT_R8:
        return CAppVariant(-std::numeric_limits<double>::max());
    case CAppVariant::VT_I1:
        return CAppVariant(std::numeric_limits<qint8>::min());
    case CAppVariant::VT_UI1:
        return CAppVariant(quint8(0));
    case CAppVariant::VT_UI2:
        return CAppVariant(quint16(0));
    case CAppVariant::VT_UI4:
        return CAppVariant(quint32(0));
    // Types not listed, the 64-bit integers among them, have no built-in limit; _Check then leaves
    // an empty minimum empty.
    default:
        return CAppVariant();
    }
}

// The upper counterpart of LowestOfType; both must list the same types, or _Check would fill in
// only one of the two bounds.
CAppVariant CAppParamNumeric::HighestOfType(quint32 type)
{
    switch (type) {
    case CAppVariant::VT_I2:
        return CAppVariant(std::numeric_limits<qint16>::max());
    case CAppVariant::VT_I4:
        return CAppVariant(std::numeric_limits<qint32>::max());
    case CAppVariant::VT_R4:
        return CAppVariant(std::numeric_limits<float>::max());
    case CAppVariant::VT_R8:
        return CAppVariant(std::numeric_limits<double>::max());
    case CAppVariant::VT_I1:
        return CAppVariant(std::numeric_limits<qint8>::max());
    case CAppVariant::VT_UI1:
        return CAppVariant(std::numeric_limits<quint8>::max());
    case CAppVariant::VT_UI2:
        return CAppVariant(std::numeric_limits<quint16>::max());
    case CAppVariant::VT_UI4:
        return CAppVariant(std::numeric_limits<quint32>::max());
    default:
        return CAppVariant();
    }
}

void CAppParamNumeric::SetVariant(const CAppVariant& value)
{
    CAppVariant converted = value;
    const quint16 type = static_cast<quint16>(m_Type);
    // With no type set, the value keeps the type it came with.
    if (type != CAppVariant::VT_EMPTY && type != converted.GetType())
        converted.ChangeType(type);
    CAppParamValue::SetVariant(converted);
}

void CAppParamNumeric::LoadDefault(int save)
{
    // Restoring goes through SetVariant, so a default of another type is converted on the way;
    // saving takes the current value as it is.
    if (save)
        m_Default = GetVariant();
    else
        SetVariant(m_Default);
}

QString CAppParamNumeric::_GetUnit(CAppResources* resources)
{
    (void)resources;
    return m_strUnit;
}

CAppParamListKey* CAppParamNumeric::FormatList(CAppResources* resources)
{
    CAppParamGroup* profile = resources->FindProfile(this);
    CAppParamListKey* list = nullptr;
    // Null means that no list was found, and the callers fall back on their own: plain text in
    // _GetFmtValue, decimal in GetBase and GetAllowedBases, index 0 in SetBase.
    if (!CAppResources::FindWithDefault<CAppParamListKey>(profile, kFormatListKey, list))
        return nullptr;
    return list;
}

int CAppParamNumeric::_GetFmtValue(QString& text, CAppResources* resources)
{
    const CAppVariant value = GetVariant();
    // Set first, so that the plain text is already the answer when no format applies.
    text = value.ToString();
    CAppParamListKey* list = nullptr;
    // The order of the tests matters: FormatList dereferences the resources, and the list is
    // assigned inside the condition before its count is read.
    if (!resources || isRealType(m_Type) || !(list = FormatList(resources)) || list->GetCount() == 0 ||
        m_dwBase >= list->GetCount()) {
        // The fallback also changes state: the chosen format goes back to the first one, even when
        // the call merely came without resources or the type is real.
        m_dwBase = 0;
        return 1;
    }
    text = FormatInList(list->GetAt(m_dwBase), value);
    return 1;
}

QString CAppParamNumeric::FormatInList(const QString& format, const CAppVariant& value)
{
    const quint32 word = wordToFormat(value);
    switch (CAppTools::GetFormatBase(format)) {
    case CAppTools::BASE_BINARY:
        return CAppTools::BinaryToString(word & m_Type.GetMask());
    // The "0x%0" piece is joined on outside KelFormat, where its percent sign would be read as a
    // conversion. A 16-bit type gives 16 / 4 = 4 digits and the format "0x%04X", so -1 is shown as
    // 0xFFFF.
    case CAppTools::BASE_HEXADECIMAL: {
        // As wide as the type: 0x%08X for 32 bits, 0x%04X for 16, 0x%02X for 8.
        const QString hexFormat =
            QStringLiteral("0x%0") + KelFormat(QStringLiteral("%dX"), m_Type.GetBitSize() / 4);
        return KelFormat(hexFormat, word & m_Type.GetMask());
    }
    // The value has been reduced to a 32-bit integer word by now, which a floating format cannot
    // take, so a placeholder is shown.
    case CAppTools::BASE_FLOAT:
        return QStringLiteral("???");
    default:
        // An unsigned value is shown as such, so that values above the
        // signed range do not turn negative.
        if (isUnsignedType(value.GetType()))
            return KelFormat(unsignedFormat(format), word);
        return KelFormat(format, static_cast<qint32>(word));
    }
}

CAppTools::EN_BASE CAppParamNumeric::GetBase(CAppResources* resources)
{
    if (!resources)
        return CAppTools::BASE_DECIMAL;
    CAppParamListKey* list = FormatList(resources);
    if (!list)
        return CAppTools::BASE_DECIMAL;
    // An index past the list raises here, whereas _GetFmtValue resets it. An empty list raises
    // too, since 0 is already past its end.
    if (m_dwBase >= list->GetCount())
        KEL_THROW(kBadIndexText);
    return CAppTools::GetFormatBase(list->GetAt(m_dwBase));
}

void CAppParamNumeric::SetBase(CAppTools::EN_BASE base, CAppResources* resources)
{
    CAppParamListKey* list = resources ? FormatList(resources) : nullptr;
    if (!list) {
        m_dwBase = 0;
        return;
    }
    // The first format with the base wins; when none has it, the earlier choice stays.
    for (unsigned index = 0; index < list->GetCount(); ++index) {
        if (CAppTools::GetFormatBase(list->GetAt(index)) == base) {
            m_dwBase = index;
            return;
        }
    }
}

unsigned CAppParamNumeric::GetAllowedBases(CAppResources* resources)
{
    if (isRealType(m_Type))
        return CAppTools::BASE_FLOAT;
    CAppParamListKey* list = resources ? FormatList(resources) : nullptr;
    if (!list)
        return CAppTools::BASE_DECIMAL;
    // The bases are combined as bits, so a list with a decimal and a hexadecimal format gives both
    // at once. An empty list leaves 0, which becomes decimal below.
    unsigned bases = 0;
    for (unsigned index = 0; index < list->GetCount(); ++index)
        bases |= CAppTools::GetFormatBase(list->GetAt(index));
    return bases ? bases : CAppTools::BASE_DECIMAL;
}

void CAppParamNumeric::Serialize(CAppRecord* record)
{
    CAppParamValue::Serialize(record);
    record->SetName(QStringLiteral("Base"));
    record->_Do(m_dwBase);
    record->SetName(QStringLiteral("Unit"));
    record->_Do(m_strUnit);
    record->SetName(QStringLiteral("Max"));
    record->_Do(m_Max);
    record->SetName(QStringLiteral("Min"));
    record->_Do(m_Min);
    record->SetName(QStringLiteral("Default"));
    record->_Do(m_Default);
    record->SetName(QStringLiteral("Type"));
    record->_Do(m_Type);
}

void CAppParamNumeric::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamNumeric::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParamValue::_Check();

    // Works on a local copy; the parameter's own value changes only at the last line, after the
    // tests have passed.
    CAppVariant value = GetVariant();
    const quint16 type = static_cast<quint16>(m_Type);
    try {
        // An empty bound becomes the limit of the type: for VT_UI1 the range is then 0 to 255. A
        // bound that was given is converted, so that the comparisons below meet one type.
        if (m_Min.IsEmpty())
            m_Min = LowestOfType(type);
        else
            convertTo(m_Min, type);
        if (m_Max.IsEmpty())
            m_Max = HighestOfType(type);
        else
            convertTo(m_Max, type);
        convertTo(m_Default, type);
        convertTo(value, type);
        // Value and default fill each other in. A value without a default becomes the default; a
        // missing value takes the default, or the minimum when both are missing. With a minimum of
        // 10 and neither given, both end up as 10.
        if (!value.IsEmpty() && m_Default.IsEmpty()) {
            m_Default = value;
        } else if (value.IsEmpty()) {
            if (m_Default.IsEmpty())
                m_Default = m_Min;
            value = m_Default;
        }
    } catch (...) {
        // Whatever a conversion raised is replaced by one error that names the key. Members
        // converted before the failure keep their new type.
        KEL_THROW(kCannotConvertText, GetKey());
    }

    // Tested before the flag is looked at, so crossed bounds raise even when range checking is
    // switched off.
    if (isGreater(m_Min, m_Max))
        KEL_THROW(kMinAboveMaxText, GetKey());
    // Returning here also skips the last SetVariant, so the bounds and the default may have been
    // filled in or converted while the stored value is left as it was.
    if (IsFlagsEnable(FLAG_NO_RANGE_CHECK))
        return;
    // Both bounds belong to the range: a value equal to the minimum or the maximum passes.
    if (isLess(value, m_Min))
        KEL_THROW(kValueBelowMinText, GetKey(), value.ToString(), m_Min.ToString());
    if (isGreater(value, m_Max))
        KEL_THROW(kValueAboveMaxText, GetKey(), value.ToString(), m_Max.ToString());
    // The default must lie in the same range, as LoadDefault can make it the current value.
    if (!m_Default.IsEmpty()) {
        if (isLess(m_Default, m_Min))
            KEL_THROW(kDefaultBelowMinText, GetKey());
        if (isGreater(m_Default, m_Max))
            KEL_THROW(kDefaultAboveMaxText, GetKey());
    }
    // Stores the converted value, or the one taken from the default.
    SetVariant(value);
}

void CAppParamNumeric::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamNumeric"),
                                      QStringLiteral("Param Numeric"), QStringLiteral("Numeric"), true,
                                      kel::detail::ProfileIcons::Value);
}
