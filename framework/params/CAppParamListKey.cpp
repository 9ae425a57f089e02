/*
 * Holds an ordered list of strings as a parameter, read by position or by index, and tests a text
 * against the strings as patterns. A reader takes a start or end position and passes it to GetNext
 * or GetPrevious until it becomes null; passing null once more raises.
 */
#include "CAppParamListKey.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppKeyPattern.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadPositionText = 57819;
constexpr unsigned kBadIndexText = 57833;

void requirePosition(CAppStringPosition position)
{
    if (!position)
        KEL_THROW(kBadPositionText);
}
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamListKey, CAppParam)

CAppParamListKey::CAppParamListKey() = default;

CAppParamListKey::CAppParamListKey(const QString& name)
{
    SetName(name);
}

CAppParamListKey::~CAppParamListKey() = default;

QString CAppParamListKey::GetNext(CAppStringPosition& position) const
{
    requirePosition(position);
    // The text is copied before the position moves, as the node is not reachable through it
    // afterwards.
    const QString text = position->key;
    position = CAppStringList::Next(position);
    return text;
}

QString CAppParamListKey::GetPrevious(CAppStringPosition& position) const
{
    requirePosition(position);
    const QString text = position->key;
    position = CAppStringList::Previous(position);
    return text;
}

QString CAppParamListKey::GetAt(CAppStringPosition position) const
{
    requirePosition(position);
    return position->key;
}

QString CAppParamListKey::GetAt(unsigned index) const
{
    // The test must come first, because the node found below is dereferenced without a check. In
    // an empty list index 0 already raises.
    if (index >= GetCount())
        KEL_THROW(kBadIndexText);
    return m_List.FindIndex(static_cast<int>(index))->key;
}

CAppStringPosition CAppParamListKey::InsertAfter(const QString& text, CAppStringPosition after)
{
    return m_List.InsertAfter(text, after);
}

CAppStringPosition CAppParamListKey::InsertBefore(const QString& text, CAppStringPosition before)
{
    return m_List.InsertBefore(text, before);
}

int CAppParamListKey::RemoveAt(CAppStringPosition position)
{
    requirePosition(position);
    m_List.RemoveAt(position);
    // The result is 1 whenever the call returns, since a null position raises before this.
    return 1;
}

int CAppParamListKey::Find(const QString& text) const
{
    // Only the text is upper-cased here; the list's strings are used as they are stored. The text
    // "kel_1" becomes "KEL_1" and matches a string "KEL*". The first match ends the search, and an
    // empty list gives 0.
    const QString upper = text.toUpper();
    for (CAppStringPosition node = m_List.GetHeadPosition(); node; node = CAppStringList::Next(node)) {
        if (kel::detail::MatchesKeyPattern(upper, node->key))
            return 1;
    }
    return 0;
}

void CAppParamListKey::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("List"));
    record->_Do(m_List);
}

void CAppParamListKey::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamListKey::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParam::_Check();
}

void CAppParamListKey::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamListKey"),
                                      QStringLiteral("Param ListKey"), QString(), false,
                                      kel::detail::ProfileIcons::Value);
}
