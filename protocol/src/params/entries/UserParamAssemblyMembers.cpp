/*
 * Lists what an assembly contains and manages the temporary replacement of its variant members.
 * BuildMemberList resolves the variants, walks the members through ListMember and appends items
 * with absolute bit positions, going down into sub-assemblies; CollectMemberParams gathers just
 * the parameters and asks variants for theirs. ResolveVariantMembers and RestoreMembers form a
 * pair that both listing and building rely on: they share a depth count and one saved copy of the
 * references and kinds, so each resolve must be matched by one restore.
 */
#include "UserParamAssembly.h"

#include "CAppParamGroup.h"
#include "ParseEdsNumber.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamPath.h"
#include "UserParamVariant.h"
#include "BaseHostMessages.h"
#include "UserAssemblyBits.h"
#include "UserDeviceQueries.h"
#include "UserParamConvert.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

namespace {

constexpr int kMembersErrorLevel = 0;
constexpr quint32 kBitVarType = CAppVariant::VT_UI1;
constexpr quint32 kRackHeaderBits = 32;
constexpr int kBitNameLength = 40;

// The widths that can be listed as one item; a single bit is handled separately by
// ListParamMember.
bool IsWholeItemSize(quint32 size)
{
    return size == 8 || size == 16 || size == 32;
}

// The 32-bit header of a rack-optimised connection to a 1734 or 1794
// adapter is not an item of its own, unless the caller keeps it.
bool SkipsRackHeader(CUserParamConnection* connection, CAppParam* proxy, int keepHeader)
{
    if (!connection || keepHeader || connection->GetIOType() != CUserParamConnection::kRackModuleConnection)
        return false;
    const int family = GetRackOptAdapterFamily(proxy);
    return family == 0 || family == 1;
}

} // namespace

// The lists run in parallel, one index describing one item, so a new item has to be added to all
// of them together.
void CAssemblyItemList::Append(const QString& name, quint32 varType, quint32 bitOffset, quint8 size,
                               qint32 slotIndex, quint32 count)
{
    names.append(name);
    varTypes.append(varType);
    bitOffsets.append(bitOffset);
    sizes.append(static_cast<char>(size));
    slotIndexes.append(slotIndex);
    counts.append(count);
}

// On success baseOffset moves past everything listed, which is how the caller learns the size of a
// nested assembly. On failure it is unchanged, but items appended before the failure remain in the
// list.
int CUserParamAssembly::BuildMemberList(quint32& baseOffset, quint32 windowLength, CAssemblyItemList& items,
                                        CAppParam* device, CAppParam* proxy, CUserParamConnection* connection,
                                        int keepHeader, int& counter)
{
    if (!CheckExpansionCounter(counter))
        return 0;
    // A window of 0, 0 has no end, so every variant member is resolved, not just those in
    // windowLength.
    ResolveVariantMembers(0, 0, device, proxy);
    struct Restore
    {
        // Its destructor undoes the resolve on each way out of the loop below, including the
        // failing ones.
        CUserParamAssembly* assembly;
        ~Restore() { assembly->RestoreMembers(); }
    } restore{this};
    qint32 slotIndex = -1;
    {
        int index = -1;
        GetModuleSlotIndex(proxy, device, index);
        slotIndex = index;
    }
    quint32 cursor = 0;
    for (int index = 0; index < m_strMemberReferenceArray.size(); ++index) {
        const quint32 size = m_dwMemberSizeArray.value(index);
        // Skipping leaves the cursor alone, so the next member starts where the header would have.
        // Connection and keepHeader are handed down, so the same rule applies to the first member
        // of a sub-assembly.
        if (index == 0 && size == kRackHeaderBits && SkipsRackHeader(connection, proxy, keepHeader))
            continue;
        if (!ListMember(index, baseOffset, cursor, windowLength, items, device, proxy, connection, keepHeader,
                        counter, slotIndex))
            return 0;
        if (cursor > kMaxAssemblyBits) {
            ReportOversize();
            return 0;
        }
    }
    baseOffset += cursor;
    return 1;
}

// Adds the member's items and moves the cursor past it. Kinds without items, such as constants and
// byte lists, still take up their bits so that later positions stay right.
bool CUserParamAssembly::ListMember(int index, quint32 base, quint32& cursor, quint32 windowLength,
                                    CAssemblyItemList& items, CAppParam* device, CAppParam* proxy,
                                    CUserParamConnection* connection, int keepHeader, int& counter,
                                    qint32 slotIndex)
{
    QString reference;
    quint32 offset = 0;
    SplitMemberReference(m_strMemberReferenceArray.at(index), reference, offset);
    const auto kind = static_cast<quint8>(m_byRefArray.at(index));
    quint32 size = m_dwMemberSizeArray.value(index);
    switch (kind & CUserParamConnection::KIND_MASK) {
    case CUserParamConnection::KIND_CONSTANT: {
        quint32 value = 0;
        if (!ReadConstant(reference, value))
            return false;
        if (size == 0)
            size = ConstantSizeBits(value);
        break;
    }
    case CUserParamConnection::KIND_PARAM:
        return ListParamMember(reference, kind, offset, size, base, cursor, windowLength, items, device,
                               proxy, slotIndex);
    case CUserParamConnection::KIND_ASSEMBLY: {
        auto* sub = AsClass<CUserParamAssembly>(
            FindReferenced(kind, QStringLiteral("Assembly"), reference, device, proxy));
        // A sub-assembly that is not found lists nothing but keeps its declared size.
        if (!sub)
            break;
        if (sub->GetKey() == GetKey()) {
            ReportSelfReference();
            return false;
        }
        ++counter;
        // A copy, so that the nested call can advance it without moving this assembly's base.
        quint32 subBase = base + cursor;
        if (!sub->BuildMemberList(subBase, size, items, device, proxy, connection, keepHeader, counter))
            return false;
        // The distance the nested listing moved is its size: from base 0 and cursor 16, an end at
        // 40 gives 24 bits.
        if (size == 0)
            size = subBase - (base + cursor);
        break;
    }
    case CUserParamConnection::KIND_BYTES: {
        QByteArray none;
        // Mode 0 only counts: three pieces without a declared size give 24 bits, and a declared
        // size is left as it is.
        ParseByteList(m_strMemberReferenceArray.at(index), 0, size, none);
        break;
    }
    default:
        break;
    }
    cursor += size;
    return true;
}

bool CUserParamAssembly::ListParamMember(const QString& reference, quint8 kind, quint32 offset, quint32 size,
                                         quint32 base, quint32& cursor, quint32 windowLength,
                                         CAssemblyItemList& items, CAppParam* device, CAppParam* proxy,
                                         qint32 slotIndex)
{
    // Must be noted before ResolveParamMember, which replaces a size of 0 with the parameter's
    // width.
    const bool undeclared = size == 0;
    CAppParam* param = nullptr;
    if (!ResolveParamMember(reference, kind, size, device, proxy, offset, param))
        return false;
    if (undeclared) {
        // The bits from the offset to the parameter's end; an offset beyond
        // the parameter leaves none.
        if (offset > size) {
            OutputParamMessage(KelFormat(ProtocolString(kBitOffsetText), GetKey(), offset, size),
                               kMembersErrorLevel, this);
            return false;
        }
        // A 16-bit parameter read from offset 4 leaves 12 bits.
        size -= offset;
    }
    const quint32 at = base + cursor;
    auto* enumeration = AsClass<CUserParamEnumSingleEIP>(param);
    // A path is listed as a run of bytes: item size 8, with the count taken from the size or, if
    // that is 0, from the path's data. The order of these tests matters, as a path's width would
    // otherwise send it to the single bits or whole items below.
    if (offset == 0 && AsClass<CUserParamPath>(param)) {
        QByteArray data;
        static_cast<CUserParamPath*>(param)->GetData(data);
        items.Append(param->GetName(), GetParamVarType(param), at, 8, slotIndex,
                     size ? size / 8 : static_cast<quint32>(data.size()));
    } else if (enumeration && IsBitStringDataType(enumeration->GetEdsType())) {
        // Comes before the width tests so that a bit string of 8, 16 or 32 bits is still split
        // into its named bits.
        AddEnumBitMembers(param, cursor, size, offset, windowLength, base, slotIndex, items);
    } else if (offset != 0 || (size != 1 && !IsWholeItemSize(size))) {
        // A part of a parameter, or an odd width such as 12, has no item type of its own and is
        // listed bit by bit. A lone bit at offset 0 stays one item and may start anywhere.
        AddBitMembers(param, cursor, size, offset, windowLength, base, slotIndex, items);
    } else if (IsWholeItemSize(size) && at % 8 != 0) {
        // A byte, word or double word that does not start on a byte.
    } else if (windowLength && quint64(cursor) + size > windowLength) {
        // Past the window the caller lists.
    } else {
        items.Append(param->GetName(), GetParamVarType(param), at, static_cast<quint8>(size), slotIndex, 1);
    }
    // Moves on even when no item was added, because the member still occupies its place in the
    // data.
    cursor += size;
    return true;
}

void CUserParamAssembly::AddBitMembers(CAppParam* param, quint32 cursor, quint32 size, quint32 bitOffset,
                                       quint32 windowLength, quint32 base, qint32 slotIndex,
                                       CAssemblyItemList& items)
{
    // All or nothing: if the last bit would pass the window, no bit is listed. The sum is widened
    // so that it cannot wrap. With a window of 40, 12 bits at cursor 32 end at 44 and are left
    // out.
    if (windowLength && quint64(cursor) + size > windowLength)
        return;
    const QString name = param->GetName().left(kBitNameLength);
    // Names count from the parameter's first bit, positions from the base: "Status" with offset 4
    // and size 3 gives Status-BIT-4 to Status-BIT-6 on three consecutive positions.
    for (quint32 k = 0; k < size; ++k)
        items.Append(KelFormat(QStringLiteral("%s-BIT-%d"), name, bitOffset + k), kBitVarType,
                     base + cursor + k, 1, slotIndex, 1);
}

void CUserParamAssembly::AddEnumBitMembers(CAppParam* param, quint32 cursor, quint32 size, quint32 bitOffset,
                                           quint32 windowLength, quint32 base, qint32 slotIndex,
                                           CAssemblyItemList& items)
{
    if (windowLength && quint64(cursor) + size > windowLength)
        return;
    // The caller has already checked the class with AsClass; a new caller has to do the same.
    auto* enumeration = static_cast<CUserParamEnumSingleEIP*>(param);
    for (quint32 k = 0; k < size; ++k) {
        // An unnamed bit keeps its place.
        const unsigned entry = enumeration->FindIndex(bitOffset + k);
        if (entry == CAppParamEnumSingle::kNoEntry)
            continue;
        quint32 value = 0;
        QString text;
        enumeration->GetEntry(entry, value, text);
        items.Append(text, kBitVarType, base + cursor + k, 1, slotIndex, 1);
    }
}

// Walks the members as they stand, without resolving variants: a variant member is asked for its
// parameters instead. References that are not found are passed over, and a parameter used twice
// appears twice.
void CUserParamAssembly::CollectMemberParams(QList<CAppParam*>& params, CAppParam* device, CAppParam* proxy,
                                             int& counter)
{
    if (!CheckExpansionCounter(counter))
        return;
    for (int index = 0; index < m_strMemberReferenceArray.size(); ++index) {
        QString reference;
        quint32 offset = 0;
        SplitMemberReference(m_strMemberReferenceArray.at(index), reference, offset);
        const auto kind = static_cast<quint8>(m_byRefArray.at(index));
        switch (kind & CUserParamConnection::KIND_MASK) {
        case CUserParamConnection::KIND_PARAM:
            if (CAppParam* param = FindReferenced(kind, QStringLiteral("Params"), reference, device, proxy))
                params.append(param);
            break;
        case CUserParamConnection::KIND_ASSEMBLY: {
            // Counts each sub-assembly entry met so far, not the nesting depth, so a long flat
            // list uses up the limit as well.
            ++counter;
            auto* sub = AsClass<CUserParamAssembly>(
                FindReferenced(kind, QStringLiteral("Assembly"), reference, device, proxy));
            if (sub && sub->GetKey() == GetKey()) {
                ReportSelfReference();
                // Ends this assembly's walk; what was collected so far stays in params.
                return;
            }
            if (sub)
                sub->CollectMemberParams(params, device, proxy, counter);
            break;
        }
        case CUserParamConnection::KIND_VARIANT: {
            ++counter;
            auto* variant = AsClass<CUserParamVariant>(
                FindReferenced(kind, QStringLiteral("Assembly"), reference, device, proxy));
            if (variant)
                variant->CollectMemberParams(params, device, proxy, counter);
            break;
        }
        default:
            break;
        }
    }
}

// Replaces variant members that touch the window by the entry their variant selects. Declared
// sizes are not saved, since ReplaceMember leaves them alone. A variant that selects nothing keeps
// its member unchanged.
void CUserParamAssembly::ResolveVariantMembers(quint32 windowLength, quint32 windowStart, CAppParam* device,
                                               CAppParam* proxy)
{
    // A build of this assembly inside one of its own builds (through a
    // sub-assembly or a variant's selector) keeps the members as the
    // outermost build replaced them.
    if (m_nSubstitutionDepth++ > 0)
        return;
    // Saved before the loop, because SelectEntry runs while earlier members may already have been
    // replaced.
    m_strSavedReferences = m_strMemberReferenceArray;
    m_bySavedKinds = m_byRefArray;
    quint64 begin = 0;
    const quint64 windowEnd = quint64(windowStart) + windowLength;
    for (int index = 0; index < m_strMemberReferenceArray.size(); ++index) {
        const quint32 size = m_dwMemberSizeArray.value(index);
        const quint64 end = begin + size;
        // A window length of 0 has no end, and an undeclared size always counts as touching. For
        // start 16 and length 16, a member on bits 8 to 15 is passed over, and one on bits 16 to
        // 23 is resolved.
        const bool touches = size == 0 || (end > windowStart && (!windowLength || begin < windowEnd));
        // Must move on before the continue below, or skipped members would not count in the
        // positions of later ones.
        begin = end;
        const auto kind = static_cast<quint8>(m_byRefArray.at(index));
        if (!touches || (kind & CUserParamConnection::KIND_MASK) != CUserParamConnection::KIND_VARIANT)
            continue;
        QString reference;
        quint32 offset = 0;
        SplitMemberReference(m_strMemberReferenceArray.at(index), reference, offset);
        auto* variant = AsClass<CUserParamVariant>(
            FindReferenced(kind, QStringLiteral("Assembly"), reference, device, proxy));
        QString entry;
        if (variant)
            variant->SelectEntry(device, proxy, entry);
        if (!entry.isEmpty())
            ReplaceMember(index, entry, offset);
    }
}

// Carries the variant member's bit offset over to the entry: "Param7" with offset 4 becomes
// "Param7:4". The kind is worked out anew from the entry, as the variant's kind no longer fits the
// text.
void CUserParamAssembly::ReplaceMember(int index, const QString& entry, quint32 bitOffset)
{
    if (index < 0 || index >= m_strMemberReferenceArray.size())
        return;
    m_strMemberReferenceArray[index] =
        bitOffset ? KelFormat(QStringLiteral("%s:%d"), entry, bitOffset) : entry;
    m_byRefArray[index] = static_cast<char>(ClassifyFieldKind(entry) & CUserParamConnection::KIND_MASK);
    // Tells RestoreMembers that the saved copies differ from the live lists.
    m_bSubstituted = 1;
}

void CUserParamAssembly::RestoreMembers()
{
    // Only the call that brings the depth to 0 goes on. At depth 2 an inner build's restore lowers
    // it to 1 and returns, so the outer build keeps its replaced members.
    if (m_nSubstitutionDepth > 0 && --m_nSubstitutionDepth > 0)
        return;
    // Nothing was replaced, so the live lists are still the originals and need no copying.
    if (!m_bSubstituted)
        return;
    m_strMemberReferenceArray = m_strSavedReferences;
    m_byRefArray = m_bySavedKinds;
    m_bSubstituted = 0;
}
