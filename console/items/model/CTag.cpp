// The item value objects: texts, checks and writes of bit, integer and real
// items.

#include "CTag.h"

#include "ConsoleStrings.h"
#include "ItemRecords.h"
#include "ItemTexts.h"
#include "ItemTypes.h"

#include "CAppFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Shows, checks and changes the deadband, format, limits and scaling of one item. CreateItemValue
// picks the class from the item's kind and data type; for integers and reals the constructor then
// reads the values from the property block inside the item. Flag bits tell which values exist, and
// a limit or scaling value without its flag reads as empty text. The Check methods judge typed
// texts, while the Apply methods write without judging, so a caller checks first. A format has to
// be set before limits are applied, since it decides how integers are read.
constexpr double kRealLimit = 3.4028234663852886e38;
// Scale and constant of an integer item must fit a signed 16-bit number, whatever the item's own
// size.
constexpr double kScaleLowest = -32768;
constexpr double kScaleHighest = 32767;
constexpr quint32 kLimitFlags = kItemLowerSet | kItemUpperSet;
constexpr quint32 kScalingFlags = kItemScalingSet | kItemConstantSet;
constexpr quint32 kFormatClearMask = kItemFormatSet | kLimitFlags | kScalingFlags;
constexpr int kRoundingError = 34; // the C library's range error

bool isBlank(char character)
{
    return character == ' ' || character == '\t';
}

// The text without the blanks around it, as 8-bit characters; a character
// beyond Latin-1 makes it no number at all.
std::string Trimmed(const QString& text)
{
    std::string bytes = text.toLatin1().toStdString();
    size_t first = 0;
    while (first < bytes.size() && isBlank(bytes[first]))
        ++first;
    size_t last = bytes.size();
    while (last > first && isBlank(bytes[last - 1]))
        --last;
    return bytes.substr(first, last - first);
}

QString Inserted(unsigned id, const QString& low, const QString& high)
{
    return ConsoleString(id).arg(low, high);
}

QString RealBound(double value)
{
    return QString::number(value, 'g', 6);
}

QString RealRangeText()
{
    return Inserted(kParseRealRangeText, RealBound(-kRealLimit), RealBound(kRealLimit));
}

// A real text's check: empty text passes; else a number within the float
// range (and not zero when asked).
bool CheckRealText(const QString& text, bool refuseZero, QString& message)
{
    if (text.isEmpty())
        return true;
    double value = 0;
    if (!ParseReal(text, value)) {
        message = ConsoleString(kParseRealText);
        return false;
    }
    if (refuseZero && value == 0) {
        message = ConsoleString(kScaleZeroText);
        return false;
    }
    // ParseReal turns an overflowing text such as 1e400 into an infinity, which is caught here and
    // gets the range message instead of being called no number.
    if (value < -kRealLimit || value > kRealLimit) {
        message = RealRangeText();
        return false;
    }
    return true;
}

double ReadReal(const QString& text)
{
    double value = 0;
    ParseReal(text, value);
    return value;
}

CTagInt::Conversion ConversionOf(int format)
{
    return IsSignedFormat(quint32(format)) ? CTagInt::kSigned : CTagInt::kUnsigned;
}

double ReadInteger(const QString& text, CTagInt::Conversion conversion)
{
    // ParseInteger writes the value only on success; a refused text therefore reads as 0.
    double value = 0;
    CTagInt::ParseInteger(text, conversion, value);
    return value;
}

// The 32-bit pattern of a value read in a conversion.
quint32 Pattern(double value, CTagInt::Conversion conversion)
{
    // Goes through 64 bits because converting a double straight to a 32-bit type that cannot hold
    // it is undefined. -1 signed and 4294967295 unsigned both become 0xFFFFFFFF.
    return conversion == CTagInt::kSigned ? quint32(qint32(qint64(value))) : quint32(quint64(value));
}

// A stored 32-bit value read in a conversion.
double StoredValue(quint32 value, CTagInt::Conversion conversion)
{
    // The reverse of Pattern: 0xFFFFFFFF is -1 signed and 4294967295 unsigned.
    return conversion == CTagInt::kSigned ? double(qint32(value)) : double(value);
}

bool IsIntegerFormat(int format)
{
    return format >= int(kFormatUnsigned) && format < int(kItemFormatCount);
}

bool IsScaleText(const QString& text, bool refuseZero, QString& message)
{
    if (text.isEmpty())
        return true;
    double value = 0;
    const int read = CTagInt::ParseInteger(text, CTagInt::kSigned, value);
    if (read == 1) {
        message = ConsoleString(kParseIntText);
        return false;
    }
    // 40000 parses but lies above 32767; 5000000000 already fails in ParseInteger and leaves value
    // at 0, so its return code has to be tested too. Both get the same message.
    if (read == kRoundingError || value < kScaleLowest || value > kScaleHighest) {
        message = Inserted(kParseIntRangeText, QStringLiteral("-32768"), QStringLiteral("32767"));
        return false;
    }
    if (refuseZero && value == 0) {
        message = ConsoleString(kScaleZeroText);
        return false;
    }
    return true;
}

} // namespace

int ParseReal(const QString& text, double& value)
{
    // Returns 1 for a number and 0 for anything else; value is written only on success.
    const std::string bytes = Trimmed(text);
    if (bytes.empty())
        return 0;
    // The C library's conversion takes a '+', the character one does not.
    const size_t start = bytes[0] == '+' && bytes.size() > 1 && bytes[1] != '-' ? 1 : 0;
    const char* first = bytes.data() + start;
    const char* end = bytes.data() + bytes.size();
    double read = 0;
    const auto [stop, error] = std::from_chars(first, end, read);
    // The whole text must be used up, so "12abc" is refused and not read as 12.
    if (stop == first || stop != end)
        return 0;
    // The conversion leaves read unchanged here, so the sign has to come from the text: "-1e400"
    // gives minus infinity.
    if (error == std::errc::result_out_of_range)
        read = std::signbit(read) || *first == '-' ? -HUGE_VAL : HUGE_VAL;
    // A zero counts only if the text begins with the digit 0: "0.0" passes, "-0" and ".0" do not.
    // The text "nan" is refused too.
    if (std::isnan(read) || (read == 0 && bytes[0] != '0'))
        return 0;
    value = read;
    return 1;
}

CTag::~CTag() = default;

QString CTag::GetDeadbandText() const
{
    return QString::number(double(m_fDeadband), 'g', 6);
}

QString CTag::GetFormatText() const
{
    return FormatName(quint32(m_nFormat));
}

QString CTag::FormatRefusal() const
{
    return KelFormat(ConsoleString(kFormatRefusesText), m_strName);
}

void CTag::ReadBlock(const ST_ITEM_PROPS& props)
{
    m_dwFlags = props.dwFlags;
    m_fDeadband = props.fDeadband;
    // Without the format flag the stored number is ignored and the format is 0, the default.
    m_nFormat = (m_dwFlags & kItemFormatSet) ? qint32(props.dwFormat) : 0;
    // Both limits must be set: an item with only a lower one gets 0 here, though GetMinText still
    // returns its text.
    m_nLimits = (m_dwFlags & kLimitFlags) == kLimitFlags ? 1 : 0;
    m_nScaling = (m_dwFlags & kScalingFlags) == kScalingFlags ? 1 : 0;
}

// Accepts everything and leaves message and field alone; the integer and real classes bring their
// own checks.
bool CTag::CheckLimitValues(const QString&, int, const QString&, int, int, QString&, int&)
{
    return true;
}

bool CTag::CheckScalingValues(const QString&, int, const QString&, int, int, QString&, int&)
{
    return true;
}

// Shared by integer and real items, which hand in their own text check. On a refusal, fieldId
// names the field at fault and message says why.
bool CTag::CheckScalingTexts(const QString& scale, int scaleId, const QString& constant, int constantId,
                             int format, QString& message, int& fieldId, TextCheck check) const
{
    if (EffectiveFormat(format) == 0 && (!scale.isEmpty() || !constant.isEmpty())) {
        message = FormatRefusal();
        fieldId = scaleId;
        return false;
    }
    // Zero is refused for the scale but allowed for the constant.
    if (!check(scale, true, message)) {
        fieldId = scaleId;
        return false;
    }
    if (!check(constant, false, message)) {
        fieldId = constantId;
        return false;
    }
    return true;
}

bool CTag::CheckLimitRange(const QString&, int, const QString&, int, int, QString&, int&)
{
    return true;
}

// Checks new limits against those the item holds already, unlike CheckLimitValues, which compares
// the two texts with each other.
bool CTag::CheckLimitsForItem(const QString& low, int lowId, const QString& high, int highId, int format,
                              QString& message, int& fieldId)
{
    const int chosen = EffectiveFormat(format);
    if (chosen == 0 && (!low.isEmpty() || !high.isEmpty())) {
        message = FormatRefusal();
        fieldId = lowId;
        return false;
    }
    if (low.isEmpty() && high.isEmpty())
        return true;
    const QString missing = KelFormat(ConsoleString(kLimitMissingText), m_strName);
    // A new lower limit is measured against the item's present upper one, so an item without an
    // upper limit is refused; the same holds the other way round.
    if (!low.isEmpty() && GetMaxText().isEmpty()) {
        message = missing;
        fieldId = lowId;
        return false;
    }
    if (!high.isEmpty() && GetMinText().isEmpty()) {
        message = missing;
        fieldId = highId;
        return false;
    }
    return CheckLimitRange(low, lowId, high, highId, format, message, fieldId);
}

bool CTag::CheckScalingForItem(const QString& scale, const QString& constant, int format, QString& message)
{
    if (EffectiveFormat(format) == 0 && (!scale.isEmpty() || !constant.isEmpty())) {
        message = FormatRefusal();
        return false;
    }
    if (scale.isEmpty() && constant.isEmpty())
        return true;
    // A typed part can only replace one the item already has: a scale for an item without a scale
    // is refused.
    if ((!scale.isEmpty() && GetScaleText().isEmpty()) ||
        (!constant.isEmpty() && GetConstantText().isEmpty())) {
        message = KelFormat(ConsoleString(kScalingMissingText), m_strName);
        return false;
    }
    return true;
}

void CTag::ClearLimits()
{
    // Only the flags go; the numbers stay in the block. Without a block nothing happens.
    if (ST_ITEM_PROPS* props = Block())
        props->dwFlags &= ~kLimitFlags;
}

void CTag::ClearScaling()
{
    if (ST_ITEM_PROPS* props = Block())
        props->dwFlags &= ~kScalingFlags;
}

void CTag::SetDeadband(float value)
{
    m_fDeadband = value;
    ST_ITEM_PROPS* props = Block();
    if (!props)
        return;
    props->fDeadband = value;
    // A deadband of 0 means none, so it takes the flag away.
    if (value != 0)
        props->dwFlags |= kItemDeadbandSet;
    else
        props->dwFlags &= ~kItemDeadbandSet;
}

void CTag::SetFormat(int format)
{
    m_nFormat = format;
    ST_ITEM_PROPS* props = Block();
    if (!props)
        return;
    if (format != 0) {
        props->dwFormat = quint32(format);
        props->dwFlags |= kItemFormatSet;
    } else {
        // Default keeps only the deadband.
        props->dwFormat = kFormatUnsigned;
        // Limits and scaling go too, since the checks refuse them without a format. A later
        // ReadBlock sees no format flag and gives 0 again, not the unsigned code stored above.
        props->dwFlags &= ~kFormatClearMask;
    }
}

void CTag::GetFormats(int* list, int& count) const
{
    // Count comes in as the length of the list and goes out as the number of formats, here none.
    for (int index = 0; index < count; ++index)
        list[index] = 0;
    count = 0;
}

// Integer items.

int CTagInt::ParseInteger(const QString& text, Conversion conversion, double& value)
{
    // Returns 0 for a good number, 1 for a text that is none and kRoundingError for one outside 32
    // bits; value changes only on 0.
    const std::string bytes = Trimmed(text);
    if (bytes.empty() || (conversion == kUnsigned && bytes[0] == '-'))
        return 1;
    const size_t start = bytes[0] == '+' && bytes.size() > 1 && bytes[1] != '-' ? 1 : 0;
    const char* first = bytes.data() + start;
    const char* end = bytes.data() + bytes.size();
    if (conversion == kSigned) {
        // Read in 64 bits so that 3000000000 can be told apart from a text that is no number: it
        // is a range error, not a wrong text.
        long long read = 0;
        const auto [stop, error] = std::from_chars(first, end, read);
        if (stop == first || stop != end)
            return 1;
        if (error == std::errc::result_out_of_range || read < INT32_MIN || read > INT32_MAX)
            return kRoundingError;
        if (read == 0 && bytes[0] != '0')
            return 1;
        value = double(read);
        return 0;
    }
    unsigned long long read = 0;
    const auto [stop, error] = std::from_chars(first, end, read);
    if (stop == first || stop != end)
        return 1;
    if (error == std::errc::result_out_of_range || read > UINT32_MAX)
        return kRoundingError;
    if (read == 0 && bytes[0] != '0')
        return 1;
    value = double(read);
    return 0;
}

void CTagInt::ReadValues()
{
    // Needs no null test: the block of the leaf classes lies inside the item, and CreateItemValue
    // makes no object without an item.
    const ST_ITEM_PROPS& props = *Block();
    ReadBlock(props);
    m_lower = props.lower.dwValue;
    m_upper = props.upper.dwValue;
    m_scale = props.scaling.dwValue;
    m_constant = props.constant.dwValue;
}

QString CTagInt::LimitText(quint32 value, quint32 flag) const
{
    if (!(m_dwFlags & flag))
        return {};
    // In the item's signedness, as the limits are read back.
    return IsSignedFormat(quint32(m_nFormat)) ? QString::number(qint32(value)) : QString::number(value);
}

QString CTagInt::GetMinText() const
{
    return LimitText(m_lower, kItemLowerSet);
}

QString CTagInt::GetMaxText() const
{
    return LimitText(m_upper, kItemUpperSet);
}

QString CTagInt::GetScaleText() const
{
    // Scaling is signed whatever the item's format, as ApplyScaling writes it: 0xFFFFFFFB shows as
    // -5.
    return (m_dwFlags & kItemScalingSet) ? QString::number(qint32(m_scale)) : QString();
}

QString CTagInt::GetConstantText() const
{
    return (m_dwFlags & kItemConstantSet) ? QString::number(qint32(m_constant)) : QString();
}

bool CTagInt::CheckLimitText(const QString& text, int format, QString& message) const
{
    const ItemIntegerRange range = IntegerRangeOf(quint32(format), m_pItem->dwDataType);
    const QString rangeText =
        Inserted(kParseIntRangeText, QString::number(range.lowest), QString::number(range.highest));
    double value = 0;
    const int read = ParseInteger(text, ConversionOf(format), value);
    // A number too big for 32 bits and one outside the item's own range get the same message;
    // value only has a meaning when read is 0.
    if (read == kRoundingError ||
        (read == 0 && (value < double(range.lowest) || value > double(range.highest)))) {
        message = rangeText;
        return false;
    }
    if (read != 0) {
        message = ConsoleString(kParseUintText);
        return false;
    }
    return true;
}

bool CTagInt::CheckLimitValues(const QString& low, int lowId, const QString& high, int highId, int format,
                               QString& message, int& fieldId)
{
    const int chosen = EffectiveFormat(format);
    if (!IsIntegerFormat(chosen)) {
        if (low.isEmpty() && high.isEmpty())
            return true;
        message = FormatRefusal();
        fieldId = lowId;
        return false;
    }
    if (!low.isEmpty() && !CheckLimitText(low, chosen, message)) {
        fieldId = lowId;
        return false;
    }
    if (!high.isEmpty() && !CheckLimitText(high, chosen, message)) {
        fieldId = highId;
        return false;
    }
    const Conversion conversion = ConversionOf(chosen);
    // Compared only after both texts have passed, so neither side is ReadInteger's fallback 0.
    // Equal limits are allowed.
    if (!low.isEmpty() && !high.isEmpty() && ReadInteger(low, conversion) > ReadInteger(high, conversion)) {
        message = ConsoleString(kLimitOrderText);
        fieldId = highId;
        return false;
    }
    return true;
}

bool CTagInt::CheckLimitRange(const QString& low, int lowId, const QString& high, int highId, int format,
                              QString& message, int& fieldId)
{
    const int chosen = EffectiveFormat(format);
    if (!IsIntegerFormat(chosen)) {
        if (low.isEmpty() && high.isEmpty())
            return true;
        message = FormatRefusal();
        fieldId = lowId;
        return false;
    }
    const Conversion conversion = ConversionOf(chosen);
    // The stored bits are read in the signedness of the chosen format. With 10 to 20 stored, a new
    // lower limit of 25 fails because 20 < 25, and a new upper one of 5 because 10 > 5.
    const bool upperBelow = !low.isEmpty() && StoredValue(m_upper, conversion) < ReadInteger(low, conversion);
    const bool lowerAbove =
        !high.isEmpty() && StoredValue(m_lower, conversion) > ReadInteger(high, conversion);
    if (upperBelow || lowerAbove) {
        message = KelFormat(ConsoleString(kLimitBelowText), m_strName);
        fieldId = highId;
        return false;
    }
    return true;
}

bool CTagInt::CheckScalingValues(const QString& scale, int scaleId, const QString& constant, int constantId,
                                 int format, QString& message, int& fieldId)
{
    return CheckScalingTexts(scale, scaleId, constant, constantId, format, message, fieldId, IsScaleText);
}

void CTagInt::GetFormats(int* list, int& count) const
{
    // Fills as many entries as the caller asked for and leaves count as it is; each entry is its
    // own index.
    for (int index = 0; index < count; ++index)
        list[index] = index;
}

// An empty text leaves that limit and its flag as they are. The texts are read in the signedness
// of m_nFormat, so SetFormat comes first, and a text that is no number would be stored as 0.
void CTagInt::ApplyLimits(const QString& low, const QString& high)
{
    const Conversion conversion = ConversionOf(m_nFormat);
    ST_ITEM_PROPS& props = *Block();
    if (!low.isEmpty()) {
        m_lower = Pattern(ReadInteger(low, conversion), conversion);
        props.lower.dwValue = m_lower;
        props.dwFlags |= kItemLowerSet;
    }
    if (!high.isEmpty()) {
        m_upper = Pattern(ReadInteger(high, conversion), conversion);
        props.upper.dwValue = m_upper;
        props.dwFlags |= kItemUpperSet;
    }
}

void CTagInt::ApplyScaling(const QString& scale, const QString& constant)
{
    ST_ITEM_PROPS& props = *Block();
    if (!scale.isEmpty()) {
        m_scale = Pattern(ReadInteger(scale, kSigned), kSigned);
        props.scaling.dwValue = m_scale;
        props.dwFlags |= kItemScalingSet;
    }
    if (!constant.isEmpty()) {
        m_constant = Pattern(ReadInteger(constant, kSigned), kSigned);
        props.constant.dwValue = m_constant;
        props.dwFlags |= kItemConstantSet;
    }
}

// Real items.

void CTagFloat::ReadValues()
{
    const ST_ITEM_PROPS& props = *Block();
    ReadBlock(props);
    // These are the fields the integer class reads as dwValue, so the class must match the item's
    // data type, which CreateItemValue sees to.
    m_lower = props.lower.fValue;
    m_upper = props.upper.fValue;
    m_scale = props.scaling.fValue;
    m_constant = props.constant.fValue;
}

QString CTagFloat::ValueText(float value, quint32 flag) const
{
    // Six digits hide the rounding of the float: 0.1 stored as a float shows as 0.1, not
    // 0.100000001490116.
    return (m_dwFlags & flag) ? QString::number(double(value), 'g', 6) : QString();
}

QString CTagFloat::GetMinText() const
{
    return ValueText(m_lower, kItemLowerSet);
}

QString CTagFloat::GetMaxText() const
{
    return ValueText(m_upper, kItemUpperSet);
}

QString CTagFloat::GetScaleText() const
{
    return ValueText(m_scale, kItemScalingSet);
}

QString CTagFloat::GetConstantText() const
{
    return ValueText(m_constant, kItemConstantSet);
}

bool CTagFloat::CheckLimitValues(const QString& low, int lowId, const QString& high, int highId, int format,
                                 QString& message, int& fieldId)
{
    if (EffectiveFormat(format) == 0 && (!low.isEmpty() || !high.isEmpty())) {
        message = FormatRefusal();
        fieldId = highId;
        return false;
    }
    if (!CheckRealText(low, false, message)) {
        fieldId = lowId;
        return false;
    }
    if (!CheckRealText(high, false, message)) {
        fieldId = highId;
        return false;
    }
    if (!low.isEmpty() && !high.isEmpty() && ReadReal(low) > ReadReal(high)) {
        message = ConsoleString(kLimitOrderText);
        fieldId = highId;
        return false;
    }
    return true;
}

bool CTagFloat::CheckLimitRange(const QString& low, int lowId, const QString& high, int highId, int format,
                                QString& message, int& fieldId)
{
    if (EffectiveFormat(format) == 0 && (!low.isEmpty() || !high.isEmpty())) {
        message = FormatRefusal();
        fieldId = highId;
        return false;
    }
    const QString below = KelFormat(ConsoleString(kLimitBelowText), m_strName);
    // A new lower limit must not lie above the stored upper one: with 20 stored, 25 is refused and
    // the lower field is named.
    if (!low.isEmpty() && double(m_upper) < ReadReal(low)) {
        message = below;
        fieldId = lowId;
        return false;
    }
    if (!high.isEmpty() && double(m_lower) > ReadReal(high)) {
        message = below;
        fieldId = highId;
        return false;
    }
    return true;
}

bool CTagFloat::CheckScalingValues(const QString& scale, int scaleId, const QString& constant, int constantId,
                                   int format, QString& message, int& fieldId)
{
    return CheckScalingTexts(scale, scaleId, constant, constantId, format, message, fieldId, CheckRealText);
}

void CTagFloat::GetFormats(int* list, int& count) const
{
    static constexpr int kRealFormats[] = {int(kFormatDefault), int(kFormatSigned), int(kFormatPercent)};
    // The incoming count is ignored, so the list needs room for three entries.
    count = 3;
    for (int index = 0; index < count; ++index)
        list[index] = kRealFormats[index];
}

void CTagFloat::ApplyLimits(const QString& low, const QString& high)
{
    ST_ITEM_PROPS& props = *Block();
    if (!low.isEmpty()) {
        m_lower = float(ReadReal(low));
        props.lower.fValue = m_lower;
        props.dwFlags |= kItemLowerSet;
    }
    if (!high.isEmpty()) {
        m_upper = float(ReadReal(high));
        props.upper.fValue = m_upper;
        props.dwFlags |= kItemUpperSet;
    }
}

void CTagFloat::ApplyScaling(const QString& scale, const QString& constant)
{
    ST_ITEM_PROPS& props = *Block();
    if (!scale.isEmpty()) {
        m_scale = float(ReadReal(scale));
        props.scaling.fValue = m_scale;
        props.dwFlags |= kItemScalingSet;
    }
    if (!constant.isEmpty()) {
        m_constant = float(ReadReal(constant));
        props.constant.fValue = m_constant;
        props.dwFlags |= kItemConstantSet;
    }
}

// The leaves and the factory.

CTagSingleInt::CTagSingleInt(st_tag* item) : CTagInt(item)
{
    // Called here and not in the base constructor, because Block is answered by this class and a
    // virtual call from a base constructor would not reach it.
    ReadValues();
}

ST_ITEM_PROPS* CTagSingleInt::Block() const
{
    // A pointer into the item, not a copy: changes reach the item at once, and the item must
    // outlive this object.
    return &m_pItem->desc.single.props;
}

CTagVectorInt::CTagVectorInt(st_tag* item) : CTagInt(item)
{
    ReadValues();
}

ST_ITEM_PROPS* CTagVectorInt::Block() const
{
    return &m_pItem->desc.array.props;
}

CTagSingleFloat::CTagSingleFloat(st_tag* item) : CTagFloat(item)
{
    ReadValues();
}

ST_ITEM_PROPS* CTagSingleFloat::Block() const
{
    return &m_pItem->desc.single.props;
}

CTagVectorFloat::CTagVectorFloat(st_tag* item) : CTagFloat(item)
{
    ReadValues();
}

ST_ITEM_PROPS* CTagVectorFloat::Block() const
{
    return &m_pItem->desc.array.props;
}

// Gives the caller a new object to delete, or null for a missing item, an unknown kind or an
// unknown data type.
CTag* CreateItemValue(st_tag* item)
{
    if (!item)
        return nullptr;
    const quint32 kind = item->desc.dwKind;
    if (kind != kItemKindSingle && kind != kItemKindArray)
        return nullptr;
    const bool single = kind == kItemKindSingle;
    CTag* value = nullptr;
    switch (item->dwDataType) {
    case kItemBit:
        // A bit item is a plain CTag, whose CheckLimitValues and CheckScalingValues accept any
        // text.
        value = new CTag(item);
        break;
    case kItemByte:
    case kItemWord:
    case kItemDword:
        value = single ? static_cast<CTag*>(new CTagSingleInt(item)) : new CTagVectorInt(item);
        break;
    case kItemReal:
        value = single ? static_cast<CTag*>(new CTagSingleFloat(item)) : new CTagVectorFloat(item);
        break;
    default:
        return nullptr;
    }
    // The refusal messages name the item, so the name is set before the object is handed out.
    value->SetName(item->strName);
    return value;
}
