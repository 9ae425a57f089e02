/*
 * Builds the parameter list of a connection in stages: CollectConnectionParams empties the list,
 * gathers references from the path or a fixed set, adds what the four configuration texts name,
 * arranges the result under headers on request and drops repeats. Grouping fills a second list,
 * placed, and swaps it in at the end, so parameters that find no place are lost from the result.
 * The lists hold plain pointers to parameters that live in their groups. New headers hang under a
 * root that each grouping replaces, so a header pointer from an earlier list must not be kept
 * across a new grouping.
 */
#include "UserConnectionParams.h"

#include "UserBitParams.h"

#include "UserDeviceQueries.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"

#include "CAppDynamic.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <memory>

namespace {

const QString kGroupRootKey = QStringLiteral("DISPLAY_GRP_ROOT");
const QString kNoGroupKey = QStringLiteral("NOT_SPECIFIED_GRP");
const QString kNoGroupName = QStringLiteral("No Group Specified");
constexpr quint32 kHeaderFlags = CAppParam::FLAG_NEVER_TRANSLATED | CAppParam::FLAG_NO_PROPERTIES;
constexpr quint8 kParameterKind = 2;
constexpr quint8 kAssemblyKind = 3;

// A null group, an empty key and a failed lookup all end in null, so callers can chain lookups and
// test only the last result.
CAppParam* childAt(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && !key.isEmpty() && group->GetAt(key, found) ? found : nullptr;
}

// The device or module whose CONFIGURED_CONN holds the connection.
CAppParamGroup* holderOf(CUserParamConnection* configured)
{
    CAppParamGroup* list = configured ? configured->GetParent() : nullptr;
    return list ? list->GetParent() : nullptr;
}

// The holder when it is not the device itself: the module of a chassis.
CAppParam* otherHolder(CAppParamGroup* holder, CAppParam* device)
{
    return holder && holder != device ? holder : nullptr;
}

// Works on parts of the key: a display group keyed "Group1" gets the header "TS_Group1", which is
// recognised through "_Group". InsertAfterGroupHeader relies on this to find where a section ends,
// so a change to the header keys must keep one of the two patterns. A null entry gives an empty
// key and is no header.
bool isHeader(CAppParam* param)
{
    const QString key = param ? param->GetKey() : QString();
    return key.contains(QStringLiteral("_Group")) || key.contains(kNoGroupKey);
}

// The number of a "ParamN" or "VariantN" key; 0 for none.
quint32 memberNumber(const QString& key, bool& numbered)
{
    QString rest;
    for (const QString& prefix : {QStringLiteral("Param"), QStringLiteral("Variant")})
        if (key.startsWith(prefix)) {
            rest = key.mid(prefix.size()).trimmed();
            numbered = true;
            // "Param12" gives 12. "ParamX" gives 0 with numbered still true, which lets
            // PlaceParamInGroups tell a key without a usable number, which it drops, from a key of
            // another kind, which it puts under the header for no group.
            return rest.toULong();
        }
    numbered = false;
    return 0;
}

// Compares the whole key, unlike isHeader, so "TS_Group1" is not taken for "TS_Group10"; null
// entries are passed over and -1 means that the header has yet to be made.
qsizetype headerIndex(const QList<CAppParam*>& placed, const QString& key)
{
    for (qsizetype i = 0; i < placed.size(); ++i)
        if (placed.at(i) && placed.at(i)->GetKey() == key)
            return i;
    return -1;
}

// Whether the display group names the member number.
bool groupLists(CAppParamEnumSingle* group, quint32 number)
{
    QStringList texts;
    group->GetData(texts);
    for (const QString& text : texts) {
        if (text.contains(QStringLiteral("Variant")))
            continue;
        // Text that is not a plain number reads as 0 and is skipped, so the number 0 can never
        // match an entry.
        const quint32 listed = text.trimmed().toULong();
        if (listed == 0)
            continue;
        if (listed == number)
            return true;
    }
    return false;
}

// The order of the calls is the order on display: each header, then its size (input and output
// only), then its values. Headers come from the holder's DISPLAY_GROUPS, sizes from the displayed
// connection and values from its Params_cloned. Without either of the two groups nothing is
// appended; a single missing member just leaves a gap.
void appendFixedAdvanceGenericSet(CAppParamGroup* displayed, CAppParamGroup* holder,
                                  QList<CAppParam*>& params)
{
    CAppParam* groups = childAt(holder, QStringLiteral("DISPLAY_GROUPS"));
    CAppParam* cloned = childAt(displayed, QStringLiteral("Params_cloned"));
    if (!groups || !groups->GetGroup() || !cloned || !cloned->GetGroup())
        return;
    CAppParamGroup* headers = groups->GetGroup();
    CAppParamGroup* values = cloned->GetGroup();
    AppendParamByKey(params, QStringLiteral("Input_Group"), headers);
    AppendParamByKey(params, QStringLiteral("GEN_INPUT_SIZE"), displayed);
    AppendParamByKey(params, QStringLiteral("Param5"), values);
    AppendParamByKey(params, QStringLiteral("Output_Group"), headers);
    AppendParamByKey(params, QStringLiteral("GEN_OUTPUT_SIZE"), displayed);
    AppendParamByKey(params, QStringLiteral("Param4"), values);
    AppendParamByKey(params, QStringLiteral("Config_Group"), headers);
    AppendParamByKey(params, QStringLiteral("Param6"), values);
    AppendParamByKey(params, QStringLiteral("Param3"), values);
}

} // namespace

void CollectConnectionParams(CAppParamGroup* displayed, CUserParamConnection* configured, int generic,
                             int advanceGeneric, CAppParam* device, QList<CAppParam*>& params, int byGroups)
{
    // Comes before the null check because it also empties the list: a caller without a connection
    // gets an empty list, not the previous one.
    RemoveBitParams(params);
    if (!displayed || !configured)
        return;
    CAppParamGroup* holder = holderOf(configured);
    CAppParam* proxy = otherHolder(holder, device);
    // Takes precedence over the generic flag and returns at once, so the fixed set, which brings
    // its own headers, is neither regrouped nor searched for repeats.
    if (advanceGeneric) {
        appendFixedAdvanceGenericSet(displayed, holder, params);
        return;
    }
    if (generic) {
        QString reference = QStringLiteral("Param6");
        CAppParamGroup* group = GetReferencedGroup(kParameterKind, QStringLiteral("Params"), reference,
                                                   configured, device, proxy);
        AppendParamByKey(params, reference, group);
    } else {
        CollectPathParamRefs(configured, device, proxy, params);
    }
    // Both variables are reused by the four getters, so each text has to be evaluated before the
    // next getter is called.
    QString text;
    quint8 origin = 0;
    configured->GetConfig1SizeText(text, origin);
    CollectConfigTextRefs(text, origin, configured, device, params);
    configured->GetConfig2SizeText(text, origin);
    CollectConfigTextRefs(text, origin, configured, device, params);
    configured->GetConfig1FormatText(text, origin);
    CollectConfigTextRefs(text, origin, configured, device, params);
    configured->GetConfig2FormatText(text, origin);
    CollectConfigTextRefs(text, origin, configured, device, params);
    // Grouping has to come before the removal of repeats, because it can create new ones: a
    // parameter A that two display groups list gives H1, A, H2, A. The loop below then keeps the
    // first occurrence and leaves H1, A, H2, so A shows under the first header only.
    if (byGroups)
        GroupParamsByDisplayGroups(displayed, params, device, byGroups);
    for (qsizetype i = 0; i < params.size(); ++i) {
        int removed = 0;
        // One call already takes out all later occurrences; the second pass finds none, sets
        // removed to 0 and ends the loop. Entry i itself stays, so params.at(i) remains valid.
        do
            RemoveDuplicateRefs(params, i, params.at(i), removed);
        while (removed);
    }
}

void CollectConfigTextRefs(const QString& text, quint8 origin, CUserParamConnection* configured,
                           CAppParam* device, QList<CAppParam*>& params)
{
    if (!configured || text.isEmpty())
        return;
    CAppParam* proxy = otherHolder(holderOf(configured), device);
    // The lookup works on a copy, and the key is taken from that same copy, so the caller's text
    // stays unchanged.
    QString reference = text;
    // The top bit is masked off for the choice only: an origin of 0x83 is handled as kind 3, while
    // the lookup still receives the full byte. Other kinds add nothing.
    switch (origin & 0x7F) {
    case kParameterKind:
        AppendParamByKey(
            params, reference,
            GetReferencedGroup(origin, QStringLiteral("Params"), reference, configured, device, proxy));
        break;
    case kAssemblyKind: {
        CAppParamGroup* group =
            GetReferencedGroup(origin, QStringLiteral("Assembly"), reference, configured, device, proxy);
        auto* assembly = static_cast<CUserParamAssembly*>(
            CAppDynamic::GetPtrClass(CUserParamAssembly::GetThisClass(), childAt(group, reference)));
        int counter = 0;
        if (assembly)
            assembly->CollectMemberParams(params, device, proxy, counter);
        break;
    }
    default:
        break;
    }
}

void GroupParamsByDisplayGroups(CAppParamGroup* displayed, QList<CAppParam*>& params, CAppParam* device,
                                int byGroups)
{
    // Done before anything is placed, since the new headers need the fresh root. If it cannot be
    // made, the list stays as collected, without headers.
    CAppParamGroup* headerRoot = ResetDisplayGroupRoot(displayed);
    if (!headerRoot)
        return;
    CUserParamConnection* configured = FindConfiguredConnection(displayed);
    // The display groups are read from the device or module that holds the configured connection;
    // without such a connection the device's own group is used.
    CAppParamGroup* holder = configured ? holderOf(configured) : (device ? device->GetGroup() : nullptr);
    QList<CAppParam*> placed;
    for (CAppParam* param : std::as_const(params))
        PlaceParamInGroups(param, headerRoot, holder, placed, device, byGroups);
    params = placed;
}

// Sorts one parameter into the growing list by the number in its key. The number is looked up in
// each entry of the holder's GROUPS, and the walk goes on after a match, so the parameter can be
// placed several times. Hidden parameters are dropped here, which is why a grouped list can be
// shorter than the collected one.
void PlaceParamInGroups(CAppParam* param, CAppParamGroup* headerRoot, CAppParamGroup* holder,
                        QList<CAppParam*>& placed, CAppParam* device, int byGroups)
{
    if (!param || param->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
        return;
    bool numbered = false;
    const quint32 number = memberNumber(param->GetKey(), numbered);
    if (!numbered) {
        PlaceParamWithoutGroup(headerRoot, placed, param, byGroups);
        return;
    }
    if (number == 0)
        return;
    CAppParam* groupsParam = childAt(holder, QStringLiteral("GROUPS"));
    CAppParamGroup* groups = groupsParam ? groupsParam->GetGroup() : nullptr;
    if (!groups) {
        PlaceParamWithoutGroup(headerRoot, placed, param, byGroups);
        return;
    }
    // Keeps the header keys of a device apart from those of a module: "Group1" becomes "TS_Group1"
    // or "MODULE_Group1".
    const QString prefix = holder == device ? QStringLiteral("TS") : QStringLiteral("MODULE");
    bool listed = false;
    for (CAppKeyPosition position = groups->GetStartPosition(); position;) {
        auto* group = static_cast<CAppParamEnumSingle*>(
            CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), groups->GetNextPtr(position)));
        if (!group || !groupLists(group, number))
            continue;
        const QString key = QStringLiteral("%1_%2").arg(prefix, group->GetKey());
        qsizetype index = headerIndex(placed, key);
        // A header is made when the first parameter needs it, so display groups that none of the
        // parameters use get no header. AddGroupHeader writes back where the header went; if it
        // could not be made, the index stays at the end and the parameter is simply appended.
        if (index < 0) {
            index = placed.size();
            AddGroupHeader(headerRoot, key, group->GetName(), placed, byGroups, index);
        }
        InsertAfterGroupHeader(index, param, placed);
        listed = true;
    }
    if (!listed)
        PlaceParamWithoutGroup(headerRoot, placed, param, byGroups);
}

void PlaceParamWithoutGroup(CAppParamGroup* headerRoot, QList<CAppParam*>& placed, CAppParam* param,
                            int byGroups)
{
    // One header serves all parameters without a group: the first creates it, later ones join the
    // end of its section, wherever that lies in the list by then.
    for (qsizetype i = 0; i < placed.size(); ++i)
        if (placed.at(i) && placed.at(i)->GetKey().contains(kNoGroupKey)) {
            InsertAfterGroupHeader(i, param, placed);
            return;
        }
    qsizetype index = placed.isEmpty() ? 0 : placed.size();
    AddGroupHeader(headerRoot, kNoGroupKey, kNoGroupName, placed, byGroups, index);
    placed.insert(index + 1, param);
}

void AddGroupHeader(CAppParamGroup* headerRoot, const QString& key, const QString& name,
                    QList<CAppParam*>& placed, int byGroups, qsizetype& index)
{
    (void)byGroups;
    if (!headerRoot)
        return;
    // The smart pointer keeps the header until SetAt has accepted it. A null result leaves
    // ownership here, so the header is destroyed on return and both list and index stay untouched;
    // releasing earlier would leak it.
    auto header = std::make_unique<CAppParamValue>(name);
    header->SetVariant(CAppVariant(QString()));
    CAppParam* stored = headerRoot->SetAt(key, header.get());
    if (!stored)
        return;
    header.release();
    stored->ModifyFlags(CAppParam::FLAG_HIDDEN, kHeaderFlags);
    stored->SetName(name);
    if (placed.isEmpty()) {
        index = qBound<qsizetype>(0, index, placed.size());
        placed.insert(index, stored);
    } else {
        // In a list that already has entries the index passed in is ignored and replaced by the
        // last position, so callers must read it again after the call.
        placed.append(stored);
        index = placed.size() - 1;
    }
}

// Keeps the order of arrival within a section: in H1, A, H2, B with index 0 the scan stops at H2,
// so C goes to position 2 and gives H1, A, C, H2, B. Later headers move by one, so an index found
// earlier may no longer fit.
void InsertAfterGroupHeader(qsizetype headerIndex, CAppParam* param, QList<CAppParam*>& placed)
{
    for (qsizetype i = headerIndex + 1; i < placed.size(); ++i)
        if (isHeader(placed.at(i))) {
            placed.insert(i, param);
            return;
        }
    placed.append(param);
}

CAppParamGroup* ResetDisplayGroupRoot(CAppParamGroup* displayed)
{
    if (!displayed)
        return nullptr;
    // The old root goes first, so headers of an earlier grouping do not mix with the new ones. The
    // new root is handed over as in AddGroupHeader: released only once it is stored.
    displayed->RemoveParam(kGroupRootKey);
    auto root = std::make_unique<CAppParamGroup>(kGroupRootKey);
    root->SetKey(kGroupRootKey);
    CAppParam* stored = displayed->SetAt(kGroupRootKey, root.get());
    if (!stored)
        return nullptr;
    root.release();
    return stored->GetGroup();
}

void RemoveDuplicateRefs(QList<CAppParam*>& params, qsizetype index, CAppParam* param, int& removed)
{
    removed = 0;
    // Runs from the back so that a removal does not shift the entries still to be visited.
    // Pointers are compared, not keys: parameters with equal keys from different groups both stay.
    for (qsizetype i = params.size() - 1; i > index; --i)
        if (params.at(i) == param) {
            params.removeAt(i);
            ++removed;
        }
}

void AppendParamByKey(QList<CAppParam*>& params, const QString& key, CAppParamGroup* group)
{
    if (CAppParam* found = childAt(group, key))
        params.append(found);
}
