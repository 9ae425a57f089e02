/*
 * Builds a tree of keyed parameters and finds, inserts, removes and stores them by path. Lookup,
 * insertion and removal first call _GetGroup, which walks the path to the group it leads to and
 * cuts the caller's string down to the final key; that is why they work on a copy of the path. The
 * key is then used only in the child list of the group reached. Insertions and removals end in
 * NoteTreeChanged, which reports to the top group, while storing, sizing and counting recurse
 * through the children.
 */
#include "CAppParamGroup.h"

#include "CAppKeyPattern.h"
#include "CAppLog.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "CAppToolsFlags.h"

#include <QStringList>

#include <climits>

namespace {

// The first two ids are loaded as format strings for messages shown to the user; the other two go
// to KEL_THROW and end the call.
constexpr unsigned kEmptyKeyText = 13685;
constexpr unsigned kNotFoundText = 13686;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kInvalidDataText = 57858;

} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamGroup, CAppParam)

CAppParamGroup::CAppParamGroup() = default;

CAppParamGroup::CAppParamGroup(const QString& name)
{
    SetName(name);
}

CAppParamGroup::CAppParamGroup(const QString& name, const QString& ref) : m_strRef(ref)
{
    SetName(name);
}

CAppParamGroup::~CAppParamGroup() = default;

CAppParamGroup* CAppParamGroup::GetGroup()
{
    return this;
}

void CAppParamGroup::DataSerialize(CAppDataRecord* record)
{
    IsDataSerializable(record, 0);
    ForEachChild([record](CAppParam* child) { child->DataSerialize(record); });
}

void CAppParamGroup::Serialize(CAppRecord* record)
{
    // The base part goes first, then the group's own three entries. Each SetName labels the _Do
    // after it, so the pairs must stay together.
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("AutoIndex"));
    record->_Do(m_dwAutoIndex);
    record->SetName(QStringLiteral("Parent"));
    record->_Do(m_strRef);
    record->SetName(QStringLiteral("Param"));
    record->_Do(*this);
}

unsigned CAppParamGroup::ObjectSize()
{
    unsigned size = CAppParam::ObjectSize();
    ForEachChild([&size](CAppParam* child) { size += child->ObjectSize(); });
    return size;
}

unsigned CAppParamGroup::ObjectCount()
{
    // The group counts itself, so an empty group gives 1 and a group holding one empty group gives
    // 2.
    unsigned count = 1;
    ForEachChild([&count](CAppParam* child) { count += child->ObjectCount(); });
    return count;
}

void CAppParamGroup::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamGroup::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParam::_Check();
}

CAppParam* CAppParamGroup::GetNextPtr(const QString& pattern, CAppKeyPosition& position) const
{
    // The pattern is not upper-cased here, so the caller passes it in upper case. On return the
    // position is already past the child found, and the next call continues from there.
    while (position) {
        // Keys that do not match are passed without looking their objects up.
        if (!kel::detail::MatchesKeyPattern(position->key, pattern)) {
            // Without this step a key that does not match would be tested again without end.
            position = position->next.get();
            continue;
        }
        if (CAppParam* child = m_children.GetNextPtr(position))
            return child;
    }
    return nullptr;
}

QString CAppParamGroup::GetKeyAt(unsigned index) const
{
    // The child list takes a signed index; a larger number would turn negative in the cast below.
    if (index > static_cast<unsigned>(INT_MAX))
        return QString();
    CAppKeyPosition position = m_children.FindIndex(static_cast<int>(index));
    CAppParam* child = m_children.GetNextPtr(position);
    return child ? child->GetKey() : QString();
}

// Follows the tokens one by one from this group. With the tokens ".." and "A" it goes to the
// parent and then into that parent's child "A", which must itself be a group.
CAppParamGroup* CAppParamGroup::_GetGroup(QString& path)
{
    QStringList tokens;
    CAppTools::KeyToPaths(tokens, path);
    CAppParamGroup* group = this;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        if (token.startsWith(u'\\')) {
            // A leading backslash token restarts the walk at the top of the tree; at a later place
            // such a token is passed over.
            if (i == 0) {
                while (group->GetParent())
                    group = group->GetParent();
            }
        } else if (token == QLatin1String(".")) {
            continue;
        } else if (token == QLatin1String("..")) {
            // Going above the top group makes the whole path unreachable, not a stop at the top.
            group = group->GetParent();
            if (!group)
                return nullptr;
        } else {
            CAppParam* child = group->m_children.GetAt(token);
            group = child ? child->GetGroup() : nullptr;
            if (!group)
                return nullptr;
        }
    }
    return group;
}

void CAppParamGroup::ShowEmptyKey()
{
    CAppLog::DisplayErrorMessage(KelFormat(CAppTools::LoadStringW(kEmptyKeyText), GetKey(), GetName()));
}

void CAppParamGroup::ShowNotFound(const QString& finalKey)
{
    CAppLog::DisplayErrorMessage(
        KelFormat(CAppTools::LoadStringW(kNotFoundText), finalKey, GetKey(), GetName()));
}

CAppParam* CAppParamGroup::_GetAt(QString& path)
{
    // An empty path is reported to the user, but an unreachable group or a missing key just gives
    // null.
    if (path.isEmpty()) {
        ShowEmptyKey();
        return nullptr;
    }
    CAppParamGroup* target = _GetGroup(path);
    if (!target)
        return nullptr;
    // Nothing left after the walk means that the path named the group itself.
    if (path.isEmpty())
        return target;
    return target->m_children.GetAt(path);
}

CAppParam* CAppParamGroup::_SetAt(QString& path, CAppParam* param, EN_ADD_MODE mode)
{
    if (!param)
        KEL_THROW(kBadPointerText);
    CAppParamGroup* target = _GetGroup(path);
    if (!target) {
        ShowNotFound(path);
        return nullptr;
    }
    if (mode != ADD_KEY && mode != ADD_AUTO_KEY && mode != ADD_MERGE)
        KEL_THROW(kInvalidDataText);
    QString key = path;
    // Only this mode refuses an empty key.
    if (mode == ADD_KEY && key.isEmpty()) {
        ShowEmptyKey();
        return nullptr;
    }
    if (mode == ADD_AUTO_KEY) {
        const QString base = path;
        // The counter belongs to the group that was called, not to the target. With base "Item",
        // counter 3 and "Item_3" taken, the loop tries "Item_3", then "Item_4", and leaves the
        // counter at 5.
        do {
            key = base + u'_' + QString::number(m_dwAutoIndex);
            ++m_dwAutoIndex;
        } while (target->m_children.GetAt(key));
    }
    // The parameter is returned although it was not entered, so the result does not tell the
    // caller who owns it now.
    if (mode == ADD_MERGE && target->m_children.GetAt(key))
        return param;
    // A refused insertion leaves the parameter as the caller gave it, so it
    // never names a parent that does not hold it.
    const QString formerKey = param->m_strKey;
    CAppParamGroup* formerParent = param->m_pParent;
    param->m_strKey = key;
    param->m_pParent = target;
    if (!target->m_children.InsertAfter(key, param, nullptr)) {
        param->m_strKey = formerKey;
        param->m_pParent = formerParent;
    } else {
        target->NoteTreeChanged();
    }
    return param;
}

void CAppParamGroup::NoteTreeChanged()
{
    // A change deep in the tree calls OnTreeChanged once, on the group without a parent; the
    // groups between are not told.
    CAppParamGroup* top = this;
    while (top->GetParent())
        top = top->GetParent();
    top->OnTreeChanged();
}

int CAppParamGroup::RemoveParam(const QString& path)
{
    QString finalKey = path;
    CAppParamGroup* target = _GetGroup(finalKey);
    if (!target) {
        ShowNotFound(finalKey);
        return 0;
    }
    const int removed = target->m_children.RemoveAt(finalKey, 1);
    // The notice goes out even when no child had the key and the result is 0.
    target->NoteTreeChanged();
    return removed;
}

void CAppParamGroup::RemoveAll()
{
    m_children.RemoveAll(1);
    NoteTreeChanged();
}

int CAppParamGroup::FindName(const QString& path, QString& text, CAppResources* resources)
{
    return WithParamAt(path, [&](CAppParam* param) { text = param->GetName(resources, 1); });
}

int CAppParamGroup::FindFmtValue(const QString& path, QString& text, CAppResources* resources)
{
    return WithParamAt(path, [&](CAppParam* param) { text = param->GetFmtValue(resources); });
}

int CAppParamGroup::FindSetFlags(const QString& path, quint32 bits)
{
    // ModifyFlags takes the bits to clear first and the bits to set second; FindResetFlags passes
    // them the other way round.
    return WithParamAt(path, [bits](CAppParam* param) { param->ModifyFlags(0, bits); });
}

int CAppParamGroup::FindResetFlags(const QString& path, quint32 bits)
{
    return WithParamAt(path, [bits](CAppParam* param) { param->ModifyFlags(bits, 0); });
}

void CAppParamGroup::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamGroup"),
                                      QStringLiteral("Param Group"), QStringLiteral("List"), true,
                                      kel::detail::ProfileIcons::Group);
}
