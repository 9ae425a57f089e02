/*
 * Resolves a variant against a device: the switch names a parameter or assembly, its value is cut
 * to the wanted bits, and the result is looked up in the selection table to find a member
 * reference. CollectMemberParams drives this through SelectEntry, GetSwitchValue and ReadSelector,
 * then follows the chosen reference to its parameters. The lookups share FindReferenced, which
 * also handles references that lead to the proxy. The object must be loaded first. The only state
 * changed here is the remembered candidates and choice, which keep the user from being asked the
 * same question again.
 */
#include "UserParamVariant.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"
#include "UserAssemblyBits.h"
#include "UserDeviceQueries.h"
#include "UserParamConvert.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

namespace {

constexpr int kVariantErrorLevel = 0;
constexpr int kWarningLevel = 1;
// Width of the quint64 that carries the selector; shifting by this many bits or more is undefined
// in C++, so start and count are held against it.
constexpr quint32 kValueBits = 64;

// Booleans and floating-point values count as numeric; types outside this list are refused as
// selectors.
bool IsNumericVariant(const CAppVariant& value)
{
    switch (value.GetType()) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
    case CAppVariant::VT_INT:
    case CAppVariant::VT_UINT:
    case CAppVariant::VT_R4:
    case CAppVariant::VT_R8:
    case CAppVariant::VT_BOOL:
        return true;
    default:
        return false;
    }
}

// A null group, an empty key and an absent key all give null, so callers need a single check.
CAppParam* VariantChildOf(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && !key.isEmpty() && group->GetAt(key, found) ? found : nullptr;
}

} // namespace

int CUserParamVariant::GetSwitchValue(quint64& value, CAppParam* device, CAppParam* proxy)
{
    value = 0;
    const QStringList parts = m_strSwitch.split(u':');
    // parts.value gives an empty text for a missing part instead of failing. The cast keeps 8
    // bits, so a start of 256 becomes 0.
    const quint32 start = static_cast<quint8>(LeadingDecimal(parts.value(1)));
    quint32 count = static_cast<quint8>(LeadingDecimal(parts.value(2)));
    quint32 size = 0;
    if (!ReadSelector(parts.value(0), value, size, device, proxy))
        return 0;
    // A start bit past the 64 bits of the value selects nothing either.
    if (start >= kValueBits || (start != 0 && size < start)) {
        OutputParamMessage(KelFormat(ProtocolString(kStartBeyondSelectorText), GetKey(), start, size),
                           kWarningLevel, this);
        return 0;
    }
    // A count of 0 means all bits from the start on and skips this check. The sum cannot overflow,
    // as start is below 64 and count at most 255.
    if (count != 0 && size < start + count) {
        OutputParamMessage(KelFormat(ProtocolString(kBitsBeyondSelectorText), GetKey(), start, count, size),
                           kWarningLevel, this);
        return 0;
    }
    // Reached when the selector is wider than 64 bits: with size 128, start 60 and count 16, only
    // 4 bits are left to take.
    if (start + count > kValueBits)
        count = kValueBits - start;
    // For start 4 and count 3, the value 0xB5 shifts to 0xB and the mask 7 leaves 3. A count of 64
    // needs no mask, and building one would shift by the full width.
    value >>= start;
    if (count != 0 && count < kValueBits)
        value &= (quint64(1) << count) - 1;
    return 1;
}

int CUserParamVariant::ReadSelector(const QString& reference, quint64& value, quint32& size,
                                    CAppParam* device, CAppParam* proxy)
{
    // The kind comes from the whole switch text, while the lookup uses only the reference before
    // the first colon.
    switch (ClassifyFieldKind(m_strSwitch)) {
    case CUserParamConnection::KIND_PARAM: {
        CAppParam* param = FindReferenced(QStringLiteral("Params"), reference, device, proxy);
        if (!param)
            return 0;
        const CAppVariant current = ParamVariant(param);
        if (!IsNumericVariant(current)) {
            const QString text = KelFormat(ProtocolString(kNotNumericSelectorText), reference, GetKey());
            OutputParamMessage(text, kVariantErrorLevel, this);
            CAppTools::MessageBoxW(text, kBoxOk);
            return 0;
        }
        // A parameter's value passes through 32 bits, unlike an assembly's. If its size cannot be
        // found, the result is 0 although value is already set.
        value = VariantToUInt32(current);
        return GetParamSizeInBits(param, size);
    }
    case CUserParamConnection::KIND_ASSEMBLY: {
        auto* assembly =
            AsClass<CUserParamAssembly>(FindReferenced(QStringLiteral("Assembly"), reference, device, proxy));
        QByteArray bits;
        int counter = 0;
        if (!assembly || !assembly->BuildData(bits, 1, size, device, proxy, nullptr, 0, 0, counter))
            return 0;
        // left() counts bytes while size counts bits, so the array is treated as one byte per bit.
        PackBitsToUInt64(value, bits.left(static_cast<qsizetype>(size)));
        return 1;
    }
    default:
        return 0;
    }
}

void CUserParamVariant::SelectEntry(CAppParam* device, CAppParam* proxy, QString& entry)
{
    quint64 value = 0;
    if (!GetSwitchValue(value, device, proxy))
        return;
    QStringList candidates;
    // Table values are 32-bit, so a selector with higher bits set cannot match and the loop ends
    // before its first step. Equal values are all gathered, in the order of the entry.
    for (qsizetype index = 0; index < m_strSelectionEntry.size() && (value >> 32) == 0; ++index)
        if (m_dwSelectionValueArray.value(index) == value)
            candidates.append(m_strSelectionEntry.at(index));
    if (candidates.isEmpty()) {
        SendHostMessage(KelFormat(ProtocolString(kNoMatchingEntryText), GetKey(), GetName()), kWarningLevel);
        return;
    }
    // A clear match also forgets the earlier choice, so a later return to an ambiguous value asks
    // the user again.
    if (candidates.size() == 1) {
        entry = candidates.front();
        m_strRememberedCandidates.clear();
        m_nRememberedChoice = -1;
        return;
    }
    // Only the first candidates.size() remembered items are compared. With A, B, C remembered and
    // A, B now, choice 1 is reused, but choice 2 is out of range and the user is asked again.
    const bool known = m_strRememberedCandidates.mid(0, candidates.size()) == candidates &&
                       m_nRememberedChoice >= 0 && m_nRememberedChoice < candidates.size();
    if (!known) {
        m_strRememberedCandidates = candidates;
        m_nRememberedChoice = ChooseCandidate(candidates, device, proxy);
    }
    entry = candidates.value(m_nRememberedChoice);
}

// The user's choice among the candidates, on a sheet of its own.
int CUserParamVariant::ChooseCandidate(const QStringList& candidates, CAppParam* device, CAppParam* proxy)
{
    // The slot as the chassis names it, not its index.
    QString slotText;
    GetModuleSlotText(slotText, device ? device->GetGroup() : nullptr);
    const QString slot = device ? KelFormat(QStringLiteral("Slot %s."), slotText) : QString();
    CAppVariant number;
    GetGroupVariant(proxy ? proxy->GetGroup() : nullptr, QStringLiteral("NEXILANE NUMBER"), number);
    CAppParamEnumSingle choice(KelFormat(ProtocolString(kChooseEntryText), VariantToInt32(number), slot));
    choice.SetHelp(ProtocolString(kChooseEntryHelpText));
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        CAppParam* param = FindEntryParam(candidates.at(index), device, proxy);
        // The index serves as the entry's value, so the number read back below is a position in
        // candidates. A reference that finds no parameter is listed by its own text.
        choice.AddEntry(static_cast<quint32>(index), param ? param->GetName() : candidates.at(index));
    }
    // Preset to the first candidate, which is the answer if the sheet leaves the value unchanged.
    choice.SetVariant(CAppVariant(quint32(0)));
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParam* shown = &choice;
    CNodeSheetLauncher launcher;
    launcher.ShowNodePropertySheet(shown, link ? link->GetResources() : nullptr, 0, nullptr, nullptr);
    const quint32 chosen = VariantToUInt32(choice.GetVariant());
    // Kept within the list, so the caller's lookup finds an entry.
    return chosen < static_cast<quint32>(candidates.size()) ? static_cast<int>(chosen) : 0;
}

CAppParam* CUserParamVariant::FindEntryParam(const QString& entry, CAppParam* device, CAppParam* proxy)
{
    QString reference;
    quint32 offset = 0;
    // The offset is split off only to get the bare reference; it plays no part in the lookup.
    CUserParamAssembly::SplitMemberReference(entry, reference, offset);
    return FindReferenced(QStringLiteral("Params"), reference, device, proxy);
}

// The group first: its lookup may rewrite a proxy reference (a copy: the
// stored switch keeps the text of the EDS), which is then the key.
CAppParam* CUserParamVariant::FindReferenced(const QString& groupKey, QString reference, CAppParam* device,
                                             CAppParam* proxy)
{
    // A separate statement, because C++ does not fix the order in which arguments of one call are
    // evaluated, and the key could be trimmed before it is rewritten.
    CAppParamGroup* group = GetReferencedGroup(0, groupKey, reference, this, device, proxy);
    return VariantChildOf(group, reference.trimmed());
}

void CUserParamVariant::CollectMemberParams(QList<CAppParam*>& params, CAppParam* device, CAppParam* proxy,
                                            int& counter)
{
    QString entry;
    SelectEntry(device, proxy, entry);
    // SelectEntry leaves entry empty when nothing matches or the selector cannot be read; params
    // then stays as it was.
    if (entry.trimmed().isEmpty())
        return;
    switch (ClassifyFieldKind(entry)) {
    case CUserParamConnection::KIND_PARAM:
        if (CAppParam* param = FindEntryParam(entry, device, proxy))
            params.append(param);
        break;
    case CUserParamConnection::KIND_ASSEMBLY: {
        QString reference;
        quint32 offset = 0;
        CUserParamAssembly::SplitMemberReference(entry, reference, offset);
        auto* assembly =
            AsClass<CUserParamAssembly>(FindReferenced(QStringLiteral("Assembly"), reference, device, proxy));
        // The caller's counter is handed on to the assembly, not restarted.
        if (assembly)
            assembly->CollectMemberParams(params, device, proxy, counter);
        break;
    }
    default:
        break;
    }
}
