/*
 * Splits a bit-string parameter into one 0/1 parameter per described bit and keeps the two sides
 * in step. Expansion puts the bit parameters into the owner's group and gives them the owner's
 * place in the list. Owner and bits are tied together by key text alone, so the owner has to stay
 * findable in the group under its own key. User edits flow from a bit to the owner's value, and
 * device values flow from the owner back to its bits.
 */
#include "UserBitParams.h"

#include "BaseHostMessages.h"
#include "ParseEdsNumber.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace {

const QString kBitMark = QStringLiteral(" Bit");
// Only the bits of a 32-bit value get a parameter of their own.
constexpr quint32 kBitCount = 32;
// Descriptor bit of a read-only EDS parameter.
constexpr quint16 kReadOnlyDescriptor = 0x10;
constexpr int kWarningLevel = 1;

CUserParamEnumSingleEIP* asOwner(CAppParam* param)
{
    return static_cast<CUserParamEnumSingleEIP*>(
        CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param));
}

// The bit must be below 32, since a wider shift is undefined; callers filter entries first. For
// value 10, bit 1 gives 1 and bit 2 gives 0.
quint32 bitOf(quint32 value, quint32 bit)
{
    return (value >> bit) & 1u;
}

// This format has to agree with kBitMark: the owner's key is cut off before the mark and the
// number is read one character after it. Owner "Mode" and bit 3 give "Mode Bit 3".
QString bitKey(const CAppParam* owner, quint32 bit)
{
    return KelFormat(QStringLiteral("%s Bit %lu"), owner->GetKey(), bit);
}

std::unique_ptr<CAppParamEnumSingle> makeBitParam(CUserParamEnumSingleEIP* owner, quint32 bit,
                                                  const QString& name, const QHash<quint32, quint32>& fixed)
{
    auto param = std::make_unique<CAppParamEnumSingle>(name);
    param->SetKey(bitKey(owner, bit));
    param->SetHelp(KelFormat(QStringLiteral("%s Bit %lu"), owner->GetHelp(), bit));
    param->AddEntry(0, QStringLiteral("0"));
    param->AddEntry(1, QStringLiteral("1"));
    param->SetDefaultValue(bitOf(owner->GetDefaultValue(), bit));
    // A fixed bit takes its prescribed value whatever the owner currently holds, and is made
    // read-only below even when the owner can be written.
    const quint32 value = fixed.contains(bit) ? fixed.value(bit) : bitOf(owner->GetCurrentValue(), bit);
    param->SetVariant(CAppVariant(value));
    if ((owner->GetDescriptor() & kReadOnlyDescriptor) || fixed.contains(bit))
        param->ModifyFlags(0, CAppParam::FLAG_READ_ONLY);
    return param;
}

void showBox(const QString& text)
{
    CAppTools::MessageBoxW(text, kBoxOk);
}

} // namespace

void AddBitParamsForBitStrings(QList<CAppParam*>& params)
{
    // The list grows while it is walked: its length is read at every step.
    for (qsizetype index = 0; index < params.size(); ++index) {
        // After an expansion the index stands on the first new bit parameter. Those are plain
        // CAppParamEnumSingle objects, not of the owner's class, so the walk passes over them.
        CUserParamEnumSingleEIP* owner = asOwner(params.at(index));
        if (owner && IsBitStringDataType(owner->GetEdsType()))
            ExpandBitParams(params, index, owner);
    }
}

// The index must be the owner's own position, because the entry standing there is removed. With
// the list A, W, B, index 1 and entries for bits 0 to 2, the list becomes A, bit 0, bit 1, bit 2,
// B.
void ExpandBitParams(QList<CAppParam*>& params, qsizetype index, CUserParamEnumSingleEIP* owner)
{
    CAppParamGroup* group = owner ? owner->GetParent() : nullptr;
    if (!group || index < 0 || index >= params.size())
        return;
    QHash<quint32, quint32> fixed;
    GetFixedBitValues(owner, group, fixed);
    bool ownerRemoved = false;
    // From the last entry to the first, each at the same index: the bit
    // parameters end up in entry order.
    for (unsigned entry = owner->CAppParamEnumSingle::GetCount(); entry-- > 0;) {
        quint32 bit = 0;
        QString name;
        // An entry's value is the bit number, and its name becomes the name of the bit parameter.
        owner->GetEntry(entry, bit, name);
        if (bit >= kBitCount)
            continue;
        std::unique_ptr<CAppParamEnumSingle> made = makeBitParam(owner, bit, name, fixed);
        const QString key = made->GetKey();
        // The key is copied beforehand because release gives the object away; from here on only
        // the returned pointer is used.
        CAppParam* stored = ReplaceChild(group, key, made.release());
        if (!stored)
            continue;
        // The owner leaves the list only once a first bit is stored, so an owner without usable
        // entries keeps its place.
        if (!ownerRemoved) {
            params.removeAt(index);
            ownerRemoved = true;
        }
        params.insert(index, stored);
    }
}

void RemoveBitParams(QList<CAppParam*>& params)
{
    QSet<CAppParam*> removed;
    for (CAppParam* param : std::as_const(params)) {
        // The set is asked before GetKey, so a pointer listed twice is not touched again after its
        // removal from the group. Parameters without the mark stay in their group, though the list
        // is emptied of them too.
        if (!param || removed.contains(param) || !param->GetKey().contains(kBitMark))
            continue;
        removed.insert(param);
        if (CAppParamGroup* parent = param->GetParent())
            parent->RemoveParam(param->GetKey());
    }
    params.clear();
}

CUserParamEnumSingleEIP* FindBitOwnerParam(CAppParam* bitParam, QString& key, qsizetype& bitIndex)
{
    key = bitParam ? bitParam->GetKey() : QString();
    // For "Mode Bit 3" the mark is at 4, and the four characters before it are the owner's key.
    // The position is set even when no owner is found, which lets the caller tell a plain
    // parameter from an orphaned bit.
    bitIndex = key.indexOf(kBitMark);
    CAppParamGroup* group = bitParam ? bitParam->GetParent() : nullptr;
    if (bitIndex < 0 || !group)
        return nullptr;
    CAppParam* found = nullptr;
    if (!group->GetAt(key.left(bitIndex), found))
        return nullptr;
    return asOwner(found);
}

void ApplyBitParamToOwner(CAppParam* bitParam)
{
    QString key;
    qsizetype bitIndex = -1;
    CUserParamEnumSingleEIP* owner = FindBitOwnerParam(bitParam, key, bitIndex);
    // No mark means an ordinary parameter, which is passed over silently; a marked one without an
    // owner is reported.
    if (bitIndex < 0)
        return;
    if (!owner) {
        showBox(KelFormat(QStringLiteral("The parameter %s is not found"), key));
        return;
    }
    // Skips the mark and the space after it: in "Mode Bit 3" the number starts at 4 + 4 + 1 = 9.
    const QString number = key.mid(bitIndex + kBitMark.size() + 1);
    int error = 0;
    const qint32 bit = number.isEmpty() ? 0 : ParseEdsNumber(number, error, 0);
    // The sign is tested before the cast, and the upper limit keeps the shift below defined.
    if (number.isEmpty() || error || bit < 0 || quint32(bit) >= kBitCount) {
        showBox(KelFormat(QStringLiteral("The parameter key %s has a bad format"), key));
        return;
    }
    const quint32 mask = quint32(1) << bit;
    const quint32 value = owner->GetCurrentValue();
    // Changes this one bit and keeps the others: with value 5, setting bit 1 gives 7 and clearing
    // bit 0 gives 4.
    owner->SetCurrentValue(CAppParamGroup::VariantOf(bitParam).ToULong() != 0 ? value | mask : value & ~mask);
}

CAppParamGroup* UpdateBitParamsFromValue(CUserParamEnumSingleEIP* owner, int& counter)
{
    CAppParamGroup* group = owner ? owner->GetParent() : nullptr;
    if (!group)
        return nullptr;
    QHash<quint32, quint32> fixed;
    GetFixedBitValues(owner, group, fixed);
    const quint32 value = owner->GetCurrentValue();
    for (unsigned entry = 0; entry < owner->CAppParamEnumSingle::GetCount(); ++entry) {
        quint32 bit = 0;
        QString name;
        owner->GetEntry(entry, bit, name);
        CAppParam* bitParam = nullptr;
        if (bit >= kBitCount || !group->GetAt(bitKey(owner, bit), bitParam) || !bitParam)
            continue;
        const quint32 reported = bitOf(value, bit);
        // A deviating fixed bit is only warned about; the bit parameter still shows what the
        // device reported.
        if (fixed.contains(bit) && fixed.value(bit) != reported)
            OutputParamMessage(
                KelFormat(QStringLiteral("The bit %lu of the parameter %s read from the device has a "
                                         "value %lu. The EDS describes this bit as a fixed bit "
                                         "with the value %lu."),
                          bit, owner->GetName(), reported, fixed.value(bit)),
                kWarningLevel, owner);
        group->SetValue(bitParam->GetKey(), reported);
        // Adds to the caller's running count, which is not reset here.
        ++counter;
    }
    // Runs after the bits are updated, so a value out of range is reported but still shown.
    CheckBitStringValue(owner, value);
    return group;
}

// Compares the lowest and last bit of the value with the bit range taken from the owner's minimum
// and maximum. For the range 1-3, a lowest bit of 0 or a last bit of 4 gives the warning and 0. A
// null owner also gives 0, without a message.
int CheckBitStringValue(CUserParamEnumSingleEIP* owner, quint32 value)
{
    if (!owner)
        return 0;
    QString unused;
    const quint32 low = LowestSetBitIndex(value);
    quint32 high = 0;
    GetBitRangeLastBit(value, owner, high, unused);
    quint32 rangeHigh = 0;
    GetBitRangeLastBit(owner->GetMaxValue(), owner, rangeHigh, unused);
    const quint32 rangeLow = LowestSetBitIndex(owner->GetMinValue());
    if (rangeHigh < high || low < rangeLow) {
        OutputParamMessage(
            KelFormat(QStringLiteral("Parameter %s: the value %lu is outside the bit range %lu-%lu."),
                      owner->GetName(), value, rangeLow, rangeHigh),
            kWarningLevel, owner);
        return 0;
    }
    return 1;
}
