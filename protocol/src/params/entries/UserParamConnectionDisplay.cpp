// The displayed connection filled from a configured connection's EDS
// texts: its type and key, RPIs, transmission modes, packet types,
// priorities, transfer formats and trigger, the copies of the parameters
// its path names and the cloned parameters of an advance-generic device.
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "ParseEdsNumber.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "UserDeviceQueries.h"
#include "UserFieldAccess.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

#include <algorithm>
#include <bit>

namespace {

// Text numbers for ProtocolString. The four RPI texts are formatted by ReportRpi with one shared
// argument list, so their placeholders have to fit the same order.
constexpr unsigned kRpiAboveMaximumText = 11371;
constexpr unsigned kRpiBelowMinimumText = 11372;
constexpr unsigned kRpiMaximumText = 11373;
constexpr unsigned kRpiMinimumText = 11374;
constexpr unsigned kDisplayParamNotFoundText = 11259;
// First of a run of four: the mode for bit n uses text 11269 + n, so 11269 to 11272.
constexpr unsigned kFirstModeText = 11269;
constexpr unsigned kFixedText = 11275;
constexpr unsigned kVariableText = 11276;
constexpr unsigned kFirstPriorityText = 11339;
constexpr unsigned kTriggerNameText = 11281;
constexpr unsigned kTriggerHelpText = 11282;
constexpr unsigned kFirstTriggerText = 11283;
// Indexed by format value and not by bit: value 4 uses text 11545.
constexpr unsigned kFirstFormatText = 11541;
// Microseconds in the EDS, milliseconds on the display.
constexpr float kMicrosecondsPerMillisecond = 1000.0f;
// The preferred entries: point to point out, multicast in, scheduled.
constexpr quint32 kPointToPoint = 4;
// Entry values are single bits: 2 is bit 1 of a mode field, 4 is bit 2. Point to point and
// scheduled share the value 4 but belong to different enumerations.
constexpr quint32 kMulticast = 2;
constexpr quint32 kScheduled = 4;
// Also tells FillMode which direction it fills, so a change here must match the bit that FillModes
// passes.
constexpr int kOutputModeFirstBit = 16;
// I/O types as GetIOType reports them; TransferFormats picks its list by them.
constexpr int kListenOnly = 1;
constexpr int kInputOnly = 2;
constexpr int kExclusiveOwner = 4;

// Null for a null group as well as for a missing key, so lookups can be chained without a check in
// between.
CAppParam* DisplayChildOf(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && group->GetAt(key, found) ? found : nullptr;
}

// Callers take a null result to mean that the child is missing or is not a T.
template <typename T> T* ChildAs(CAppParamGroup* group, const QString& key)
{
    return static_cast<T*>(CAppDynamic::GetPtrClass(T::GetThisClass(), DisplayChildOf(group, key)));
}

template <typename T> T* As(CAppParam* param)
{
    return static_cast<T*>(CAppDynamic::GetPtrClass(T::GetThisClass(), param));
}

// A null parameter gives a null group, which DisplayChildOf accepts in turn.
CAppParamGroup* AsGroup(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

// Gives the key its value, adding a plain value when the template has none.
void SetDisplayValue(CAppParamGroup* display, const QString& key, const CAppVariant& value)
{
    if (display->SetValue(key, value))
        return;
    auto* added = new CAppParamValue(key);
    added->SetVariant(value);
    ReplaceChild(display, key, added);
}

// Puts a fresh, empty enumeration under the key, so entries from an earlier fill do not pile up.
// The text number gives the visible name, while the key is what later lookups use. Callers stop on
// null.
CAppParamEnumSingle* NewEnumeration(CAppParamGroup* display, const QString& key, unsigned nameText,
                                    unsigned helpText)
{
    auto* enumeration = new CAppParamEnumSingle(ProtocolString(nameText));
    enumeration->SetHelp(ProtocolString(helpText));
    return static_cast<CAppParamEnumSingle*>(ReplaceChild(display, key, enumeration));
}

// Sets default and current value together. The value has to be an entry already, so callers add
// the entries first and check for the one they want.
void SelectValue(CAppParamEnumSingle* enumeration, quint32 value)
{
    enumeration->SetDefaultValue(value);
    enumeration->SetVariant(CAppVariant(value));
}

// One entry for each set bit of the count lowest bits: value 1 << n, text
// firstText + n.
void AddBitEntries(CAppParamEnumSingle* enumeration, quint32 bits, int count, unsigned firstText)
{
    // With bits 0101, count 4 and first text 11269 the entries are 1 with text 11269 and 4 with
    // text 11271.
    for (int index = 0; index < count; ++index)
        if ((bits >> index) & 1u)
            enumeration->AddEntry(1u << index, ProtocolString(firstText + index));
}

quint32 HighestBit(quint32 bits)
{
    // For 0110 there are 29 leading zeros, so the result is 1 << 2 = 4. Zero has 32 leading zeros
    // and would shift by -1, which is undefined, hence the test.
    return bits ? 1u << (31 - std::countl_zero(bits)) : 0;
}

quint32 LowestBit(quint32 bits)
{
    // For 0110 the result is 2. Zero has 32 trailing zeros, and shifting a 32-bit value by 32 is
    // undefined, hence the test.
    return bits ? 1u << std::countr_zero(bits) : 0;
}

bool HasEntry(CAppParamEnumSingle* enumeration, quint32 value)
{
    return enumeration->FindIndex(value) != CAppParamEnumSingle::kNoEntry;
}

float MillisecondsOf(const CAppVariant& microseconds)
{
    // Divides as float, so fractions survive: 2500 microseconds become 2.5 ms.
    return VariantToFloat(microseconds) / kMicrosecondsPerMillisecond;
}

void ReportRpi(CUserParamConnection* connection, unsigned text, float value, float limit)
{
    // The limit is passed twice after the name and the refused value; the four RPI texts have to
    // accept this list.
    OutputParamMessage(KelFormat(ProtocolString(text), connection->GetName(), value, limit, limit), 2,
                       connection);
}

// The EDS limits narrowed to what the display allows, with a message for
// each side the display narrows.
void LimitRpi(CUserParamConnection* connection, CAppParamNumeric* rpi, float maximum, float minimum)
{
    // The display's own limit has to be read before it is overwritten below. With an EDS range of
    // 2 to 750 ms and a display range of 5 to 500 ms, both sides are reported and 5 to 500 stays.
    const float allowedMaximum = VariantToFloat(rpi->GetMaxValue());
    if (allowedMaximum < maximum) {
        ReportRpi(connection, kRpiMaximumText, maximum, allowedMaximum);
        maximum = allowedMaximum;
    }
    // Written even without a message: an EDS maximum of 300 under a display maximum of 500 lowers
    // the display to 300. The limit is converted to the parameter's own type first.
    rpi->SetMaxValue(ValueOfParamType(rpi, CAppVariant(maximum)));
    const float allowedMinimum = VariantToFloat(rpi->GetMinValue());
    if (allowedMinimum > minimum) {
        ReportRpi(connection, kRpiMinimumText, minimum, allowedMinimum);
        minimum = allowedMinimum;
    }
    rpi->SetMinValue(ValueOfParamType(rpi, CAppVariant(minimum)));
}

// The value clamped into the display's limits, as value and default.
void StoreRpi(CUserParamConnection* connection, CAppParamNumeric* rpi, float value)
{
    // Uses the limits currently on the parameter, so LimitRpi has to run first where the EDS gives
    // a range. A value of 800 against 5 to 500 is reported and stored as 500.
    const float maximum = VariantToFloat(rpi->GetMaxValue());
    if (maximum < value) {
        ReportRpi(connection, kRpiAboveMaximumText, value, maximum);
        value = maximum;
    }
    const float minimum = VariantToFloat(rpi->GetMinValue());
    if (minimum > value) {
        ReportRpi(connection, kRpiBelowMinimumText, value, minimum);
        value = minimum;
    }
    rpi->SetVariant(CAppVariant(value));
    rpi->SetDefaultValue(ValueOfParamType(rpi, CAppVariant(value)));
}

void LimitRpiByNumeric(CUserParamConnection* connection, CAppParamNumeric* rpi, CUserParamNumericEIP* numeric)
{
    // The EDS parameter holds microseconds, so both limits are converted before they meet the
    // display's milliseconds. The maximum goes first.
    LimitRpi(connection, rpi, MillisecondsOf(numeric->GetMaxValue()), MillisecondsOf(numeric->GetMinValue()));
}

// The transfer formats offered for the I/O type and direction.
QList<quint32> TransferFormats(int ioType, int output)
{
    // These two types differ by direction: the output gets format 3 alone, the input gets 0, 1 and
    // 4.
    if (ioType == kListenOnly || ioType == kInputOnly)
        return output ? QList<quint32>{3} : QList<quint32>{0, 1, 4};
    if (ioType == kExclusiveOwner)
        return {0, 1, 4};
    // Types other than the three named above are offered the full list in both directions.
    return {0, 1, 3, 4};
}

} // namespace

// Fills the display in an order that matters: the size parameters are replaced by FillSizes, so
// hiding them and applying a transfer format to them has to come later. A null display is ignored;
// RPIs and modes are skipped for a rack module connection, whose template values stay.
void CUserParamConnection::FillDisplayConnection(CAppParamGroup* display, CAppParam* owner, CAppParam* node)
{
    if (!display)
        return;
    SetDisplayValue(display, QStringLiteral("CONNTYPE"), CAppVariant(qint32(GetIOType())));
    SetDisplayValue(display, QStringLiteral("KEY_CONN"), CAppVariant(GetKey()));
    if (m_nRackOptimization != kRackModuleConnection) {
        FillRPIs(display, owner, node);
        FillModes(display);
    }
    FillSizes(display, owner, node);
    // Takes node before owner, the reverse of the calls above; both are CAppParam pointers, so the
    // compiler would not notice a swap.
    ResolvePathParamRefs(display, node, owner);
    if (m_nRackOptimization == kRackAdapterConnection) {
        // Set after FillSizes, because a flag put on the template's size would be lost once that
        // parameter is replaced.
        display->FindSetFlags(QStringLiteral("GEN_INPUT_SIZE"), CAppParam::FLAG_HIDDEN);
        display->FindSetFlags(QStringLiteral("GEN_OUTPUT_SIZE"), CAppParam::FLAG_HIDDEN);
    }
    if (m_bAdvanceGeneric != 1)
        return;
    BuildClonedParams(node, display);
    for (int output : {0, 1}) {
        quint8 format = 0;
        // Looks up the size that FillSizes has just stored. A size that is not a CAppParamNumeric
        // comes back null and gets no transfer format applied.
        auto* size = ChildAs<CAppParamNumeric>(display, output ? QStringLiteral("GEN_OUTPUT_SIZE")
                                                               : QStringLiteral("GEN_INPUT_SIZE"));
        if (GetRealTimeFormat(this, display, output, format, node) && size)
            ApplyTransferTypeToSize(size, format, display, AsGroup(node), 0);
    }
}

// The T->O field feeds the input and the O->T field the output. A display without an input RPI
// gets neither, as the method returns before it looks for the output.
void CUserParamConnection::FillRPIs(CAppParamGroup* display, CAppParam* owner, CAppParam* node)
{
    auto* input = ChildAs<CAppParamNumeric>(display, QStringLiteral("GEN_INPUT_RPI"));
    if (!input)
        return;
    ApplyInputRPIField(m_byTORPI, m_strTORPI, input, owner, node);
    if (auto* output = ChildAs<CAppParamNumeric>(display, QStringLiteral("GEN_OUTPUT_RPI")))
        ApplyOutputRPIField(m_byOTRPI, m_strOTRPI, output, owner, node);
}

// Accepts a constant or a named parameter; other kinds leave the template's RPI untouched. The
// masked kind chooses the branch, while the unmasked one goes on to FindFieldParam.
void CUserParamConnection::ApplyInputRPIField(quint8 kind, const QString& text, CAppParamNumeric* rpi,
                                              CAppParam* owner, CAppParam* node)
{
    if ((kind & KIND_MASK) == KIND_CONSTANT) {
        ApplyConstantRPI(rpi, text);
        return;
    }
    if ((kind & KIND_MASK) != KIND_PARAM)
        return;
    CAppParam* param = FindFieldParam(kind, QStringLiteral("Params"), text, owner, node);
    if (auto* numeric = As<CUserParamNumericEIP>(param)) {
        LimitRpiByNumeric(this, rpi, numeric);
        // A numeric supplies its default as both default and current value, unlike an enumeration,
        // which supplies its current value.
        rpi->SetDefaultValue(ValueOfParamType(rpi, CAppVariant(MillisecondsOf(numeric->GetDefaultValue()))));
        rpi->SetVariant(rpi->GetDefaultValue());
    } else if (auto* enumeration = As<CUserParamEnumSingleEIP>(param)) {
        // Limits come first, because StoreRpi clamps the value to whatever range is on the
        // parameter by then.
        ApplyEnumRPILimits(rpi, enumeration);
        StoreRpi(this, rpi, MillisecondsOf(CAppVariant(enumeration->GetCurrentValue())));
    } else if (IsExactClass(param, "CAppParamValue")) {
        // A plain value is read through its text, so it follows the same path as a constant
        // written in the entry.
        ApplyConstantRPI(rpi, ParamVariant(param).ToString());
    }
}

// Narrower than the input side: constants and plain values leave the output RPI as it is, and a
// numeric sets its limits but not its value. An enumeration is treated as for the input.
void CUserParamConnection::ApplyOutputRPIField(quint8 kind, const QString& text, CAppParamNumeric* rpi,
                                               CAppParam* owner, CAppParam* node)
{
    if ((kind & KIND_MASK) != KIND_PARAM)
        return;
    CAppParam* param = FindFieldParam(kind, QStringLiteral("Params"), text, owner, node);
    if (auto* numeric = As<CUserParamNumericEIP>(param)) {
        LimitRpiByNumeric(this, rpi, numeric);
    } else if (auto* enumeration = As<CUserParamEnumSingleEIP>(param)) {
        ApplyEnumRPILimits(rpi, enumeration);
        StoreRpi(this, rpi, MillisecondsOf(CAppVariant(enumeration->GetCurrentValue())));
    }
}

void CUserParamConnection::ApplyConstantRPI(CAppParamNumeric* rpi, const QString& text)
{
    // A text that does not read counts with what the parser read of it.
    int error = 0;
    const auto microseconds = static_cast<quint32>(ParseEdsNumber(text, error, 0));
    // The text "10000" reads as 10000 microseconds and is stored as 10 ms, if the display's limits
    // allow it.
    StoreRpi(this, rpi, MillisecondsOf(CAppVariant(microseconds)));
}

void CUserParamConnection::ApplyEnumRPILimits(CAppParamNumeric* rpi, CUserParamEnumSingleEIP* enumeration)
{
    QList<quint32> values;
    enumeration->GetData(values);
    // Without entries there is no range: the display keeps its own.
    if (values.isEmpty())
        return;
    // The entries need not be sorted: 5000, 20000 and 10000 give a range of 5 to 20 ms. Both
    // iterators are dereferenced below, which the empty check above makes valid.
    const auto [smallest, largest] = std::minmax_element(values.cbegin(), values.cend());
    LimitRpi(this, rpi, MillisecondsOf(CAppVariant(*largest)), MillisecondsOf(CAppVariant(*smallest)));
}

void CUserParamConnection::FillModes(CAppParamGroup* display)
{
    // One word holds both directions: packet types in bits 0-1 (output) and 2-3 (input), transfer
    // formats in 8-10 (output) and 12-14 (input), modes in 16-19 and 20-23, priorities in 24-27
    // and 28-31. For 0x44240005 the output gets mode 4, the input mode 2, and both get fixed
    // packets and priority 4.
    const quint32 word = GetConnectionParameters();
    FillMode(display, QStringLiteral("GEN_OUTPUT_MODE"), 11267, 11268, word, kOutputModeFirstBit);
    FillMode(display, QStringLiteral("GEN_INPUT_MODE"), 11279, 11280, word, 20);
    FillPacketType(display, QStringLiteral("GEN_OUTPUT_TYPE"), 11273, 11274, word, 0);
    FillPacketType(display, QStringLiteral("GEN_INPUT_TYPE"), 11277, 11278, word, 2);
    FillPriority(display, QStringLiteral("GEN_OUTPUT_PRIORITY"), 11337, 11338, (word >> 24) & 0xFu);
    FillPriority(display, QStringLiteral("GEN_INPUT_PRIORITY"), 11337, 11338, (word >> 28) & 0xFu);
    // Transfer formats are built for an advance-generic device; for others the template's
    // parameters stay as they are.
    if (m_bAdvanceGeneric == 1) {
        FillTransferFormat(display, QStringLiteral("GEN_INPUT_TRANSFERT"), 0, 11537, 11539,
                           (word >> 12) & 0x7u);
        FillTransferFormat(display, QStringLiteral("GEN_OUTPUT_TRANSFERT"), 1, 11538, 11540,
                           (word >> 8) & 0x7u);
    }
    // The triggers come from a second word, bits 16 to 18. The same three bits drive the
    // enumeration and the access to the inhibit fields.
    const quint32 triggers = (GetTriggerAndTransportMask() >> 16) & 0x7u;
    FillTrigger(display, triggers);
    UpdateInhibitFieldsAccess(display, triggers);
}

void CUserParamConnection::FillMode(CAppParamGroup* display, const QString& key, unsigned nameText,
                                    unsigned helpText, quint32 word, int firstBit)
{
    CAppParamEnumSingle* mode = NewEnumeration(display, key, nameText, helpText);
    if (!mode)
        return;
    // A bit the scanner's limits refuse is not offered; without the limits
    // every set bit is.
    quint32 allowed = 0;
    // Accepted bits are moved down to 0 to 3, so both directions use the entry values 1, 2, 4 and
    // 8 although their fields start at 16 and 20.
    for (int index = 0; index < 4; ++index)
        if (HasAllowedBit(firstBit + index, firstBit + index, word, m_pConnectionParametersLimits))
            allowed |= 1u << index;
    AddBitEntries(mode, allowed, 4, kFirstModeText);
    const quint32 preferred = firstBit == kOutputModeFirstBit ? kPointToPoint : kMulticast;
    // Without the preferred entry the highest accepted bit wins: an output with 0011 has no 4 and
    // selects 2. With nothing accepted the enumeration stays empty and unselected.
    if (allowed)
        SelectValue(mode, HasEntry(mode, preferred) ? preferred : HighestBit(allowed));
}

void CUserParamConnection::FillPacketType(CAppParamGroup* display, const QString& key, unsigned nameText,
                                          unsigned helpText, quint32 word, int firstBit)
{
    CAppParamEnumSingle* type = NewEnumeration(display, key, nameText, helpText);
    if (!type)
        return;
    // Variable is added before fixed, so it stands first in the list although fixed is preferred
    // below.
    if ((word >> (firstBit + 1)) & 1u)
        type->AddEntry(2, ProtocolString(kVariableText));
    if ((word >> firstBit) & 1u)
        type->AddEntry(1, ProtocolString(kFixedText));
    // With both bits set the list holds 2 and 1 and fixed (1) is selected. With neither set there
    // is no entry to select.
    if (type->GetCount())
        SelectValue(type, (word >> firstBit) & 1u ? 1 : 2);
}

void CUserParamConnection::FillPriority(CAppParamGroup* display, const QString& key, unsigned nameText,
                                        unsigned helpText, quint32 bits)
{
    CAppParamEnumSingle* priority = NewEnumeration(display, key, nameText, helpText);
    if (!priority)
        return;
    bits &= 0xFu;
    AddBitEntries(priority, bits, 4, kFirstPriorityText);
    // Bits 1011 lack entry 4, so the highest one, 8, is selected; 0110 contains 4 and selects it.
    if (bits)
        SelectValue(priority, HasEntry(priority, kScheduled) ? kScheduled : HighestBit(bits));
}

// The format is a plain number here and not a set of bits, so 0 is a valid choice and the list
// comes from the I/O type.
void CUserParamConnection::FillTransferFormat(CAppParamGroup* display, const QString& key, int output,
                                              unsigned nameText, unsigned helpText, quint32 format)
{
    CAppParamEnumSingle* formats = NewEnumeration(display, key, nameText, helpText);
    if (!formats)
        return;
    formats->SetAlias(QStringLiteral("GEN_ALIAS_TRANSFERT"));
    for (quint32 value : TransferFormats(GetIOType(), output))
        formats->AddEntry(value, ProtocolString(kFirstFormatText + value));
    // A format outside the offered list selects nothing: 3 on an exclusive owner finds only 0, 1
    // and 4.
    if (HasEntry(formats, format))
        SelectValue(formats, format);
}

void CUserParamConnection::FillTrigger(CAppParamGroup* display, quint32 bits)
{
    CAppParamEnumSingle* trigger =
        NewEnumeration(display, QStringLiteral("GEN_INPUT_TRIGGER"), kTriggerNameText, kTriggerHelpText);
    if (!trigger)
        return;
    trigger->SetAlias(QStringLiteral("GEN_INPUT_TRIGGER"));
    bits &= 0x7u;
    AddBitEntries(trigger, bits, 3, kFirstTriggerText);
    // An enumeration without entries holds no value, so cyclic cannot be
    // preselected for a word without triggers.
    if (bits)
        SelectValue(trigger, LowestBit(bits));
}

// Rewrites m_strPath in place: a reference found in the parameters gives way to the key of a clone
// made for this node and connection. A later run skips replaced references, since the new keys
// begin with 579_ and not with the token.
void CUserParamConnection::ResolvePathParamRefs(CAppParamGroup* display, CAppParam* node, CAppParam* owner)
{
    if (m_strPath.compare(QStringLiteral("SYMBOL_ANSI"), Qt::CaseInsensitive) == 0 && display)
        display->FindResetFlags(QStringLiteral("GEN_SYMBOL"), CAppParam::FLAG_HIDDEN);
    const QString token = QStringLiteral("[Param");
    // The search goes on right after each reference or its replacement, so
    // a reference that is not found does not hide the next one.
    for (qsizetype at = m_strPath.indexOf(token); at >= 0; at = m_strPath.indexOf(token, at)) {
        // A reference runs to the next blank, or to the end of the path when there is none. In "20
        // 04 [Param5] 30" it starts at 6, the blank is at 14, and the name is Param5.
        const qsizetype blank = m_strPath.indexOf(u' ', at);
        const QString reference = m_strPath.mid(at, blank < 0 ? -1 : blank - at);
        QString name = reference;
        name.remove(u'[');
        name.remove(u']');
        CAppParamGroup* group =
            GetReferencedGroup(m_byPath, QStringLiteral("Params"), name, this, node, owner ? owner : node);
        CAppParam* found = DisplayChildOf(group, name);
        if (!found)
            OutputParamMessage(KelFormat(ProtocolString(kDisplayParamNotFoundText), GetName(), name), 0,
                               node);
        // The node is required because its key becomes part of the clone's key.
        CAppParam* clone = found && node ? CloneParam(found) : nullptr;
        const QString key =
            clone ? KelFormat(QStringLiteral("579_%s_%s_%s"), clone->GetKey(), node->GetKey(), GetKey())
                  : QString();
        // The clone goes into the group that holds the original, under its own key, so the
        // original stays in place.
        if (!clone || !ReplaceChild(group, key, clone)) {
            // Stepping over the unresolved reference is what ends the loop; searching from the
            // same place would find it again.
            at += reference.size();
            continue;
        }
        // Replaces each occurrence of the reference, so a parameter named twice in the path shares
        // one clone.
        m_strPath.replace(reference, key);
        at += key.size();
    }
}

// Rebuilds the clones on each call but creates the display groups once per device, which is why
// the early return stands between the two parts.
void CUserParamConnection::BuildClonedParams(CAppParam* node, CAppParamGroup* display)
{
    CAppParamGroup* device = AsGroup(node);
    if (!device || !display)
        return;
    auto* cloned = static_cast<CAppParamGroup*>(ReplaceChild(
        display, QStringLiteral("Params_cloned"), new CAppParamGroup(QStringLiteral("Params_cloned"))));
    CAppParamGroup* params = ChildAs<CAppParamGroup>(device, QStringLiteral("Params"));
    // Param3 to Param6 are copied, and numbers the device lacks are skipped. A null group ends the
    // loop at once, yet the display groups are still handled.
    for (int number = 3; number <= 6 && cloned && params; ++number) {
        const QString key = KelFormat(QStringLiteral("Param%d"), number);
        if (CAppParam* found = DisplayChildOf(params, key))
            if (CAppParam* clone = CloneParam(found))
                ReplaceChild(cloned, key, clone);
    }
    if (DisplayChildOf(device, QStringLiteral("DISPLAY_GROUPS")))
        return;
    // Filled completely before it is attached to the device, where its presence stops later calls
    // from building it again.
    auto* groups = new CAppParamGroup(QStringLiteral("DISPLAY_GROUPS"));
    struct DisplayGroup
    {
        // The key stores the group in DISPLAY_GROUPS; the name is the text given to its parameter.
        const char* key;
        const char* name;
    };
    static constexpr DisplayGroup kGroups[] = {{"Input_Group", "Input - T->O"},
                                               {"Output_Group", "Output - O->T"},
                                               {"Config_Group", "Configuration"}};
    for (const DisplayGroup& entry : kGroups) {
        auto* value = new CAppParamValue(QString::fromLatin1(entry.name));
        value->SetVariant(CAppVariant(QString()));
        value->ModifyFlags(0, CAppParam::FLAG_NO_PROPERTIES);
        groups->SetAt(QString::fromLatin1(entry.key), value);
    }
    ReplaceChild(device, QStringLiteral("DISPLAY_GROUPS"), groups);
}
