/*
 * Copies a parameter tree by letting its objects serialise twice. The source first runs against a
 * ParamRecord, which notes each member's name, type and element addresses; the target then runs
 * against a CloneRecord, which looks each member up by name and copies its elements. Child
 * parameters recurse through CloneChild with a record of their own. For repeated copies a
 * CloneSource keeps the collected members of the whole tree, and GetClone uses those instead of
 * collecting again. The notes are addresses inside the source, so it must stay alive and unchanged
 * until the copy is done.
 */
#include "CAppStreamBinClone.h"

#include "CAppStreamBinNewParam.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppKeyToPtr.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "CAppVariant.h"

#include <cstring>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kCloneErrorText = 57839;
constexpr unsigned kInvalidDataText = 57858;
} // namespace

CAppStreamBin::CloneRecord::ParamRecord::ParamRecord() = default;

CAppStreamBin::CloneRecord::ParamRecord::~ParamRecord() = default;

void CAppStreamBin::CloneRecord::ParamRecord::RemoveAll()
{
    m_fields.clear();
    m_pCurrent = nullptr;
    // An empty list has no clashing names, so the quick lookup is allowed again.
    m_bDistinctNames = true;
}

int CAppStreamBin::CloneRecord::ParamRecord::GetField()
{
    // Only the member being collected is written through m_pCurrent, so a
    // reallocation of the list while collecting leaves nothing dangling.
    m_fields.emplace_back();
    m_pCurrent = &m_fields.back();
    m_pCurrent->type = GetType();
    m_pCurrent->name = GetName();
    const quint32 digest = NameDigest(m_pCurrent->name);
    m_pCurrent->digest = digest;
    // Compares the new member with the earlier ones until a clash is possible; the flag then stays
    // false until RemoveAll. A digest of 0 rules nothing out, so it counts as a clash. Two
    // different names that share a digest clear the flag too, which costs only the quick lookup,
    // not a wrong answer.
    for (qsizetype i = 0; m_bDistinctNames && i + 1 < m_fields.size(); ++i) {
        if (!digest || !m_fields[i].digest || m_fields[i].digest == digest)
            m_bDistinctNames = false;
    }
    return 1;
}

unsigned CAppStreamBin::CloneRecord::ParamRecord::GetCount()
{
    return m_pCurrent ? static_cast<unsigned>(m_pCurrent->elements.size()) : 0;
}

void CAppStreamBin::CloneRecord::ParamRecord::Serialize(void* element, unsigned index)
{
    if (!m_pCurrent || !element)
        KEL_THROW(kBadPointerText);
    // Elements must arrive in order without gaps or repeats: with two held, only index 2 is
    // accepted.
    if (index != static_cast<unsigned>(m_pCurrent->elements.size()))
        KEL_THROW(kCloneErrorText);
    // A child is kept as itself: the element is only the place of its
    // pointer in the group's walk.
    if ((m_pCurrent->type & TYPE_ELEMENT_MASK) == TYPE_PARAM)
        m_pCurrent->elements.append(*static_cast<CAppParam**>(element));
    else
        m_pCurrent->elements.append(element);
}

void CAppStreamBin::CloneRecord::ParamRecord::Validate()
{
    // Closes the member: until the next GetField the count is 0 and a further element raises.
    m_pCurrent = nullptr;
}

quint32 CAppStreamBin::CloneRecord::ParamRecord::NameDigest(const QString& name)
{
    // Starting from the length, each character gives digest * 31 + its upper case, wrapping at 32
    // bits. "Ab" goes 2, 2 * 31 + 65 = 127, 127 * 31 + 66 = 4003, and "AB" gives the same.
    quint32 digest = static_cast<quint32>(name.size());
    const char16_t* text = reinterpret_cast<const char16_t*>(name.constData());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x80)
            return 0;
        digest = digest * 31 + detail::AsciiUpper(c);
    }
    // The lowest bit is forced on so that an ASCII name never yields 0, the mark of a name outside
    // ASCII. This merges neighbours such as 4002 and 4003, so equal digests still need the full
    // comparison.
    return digest | 1;
}

// A second member of the same name is collected but never found: the first
// one answers; a member without a name is never found. Members are most
// often asked for by the very texts they were collected under (the same
// class names them from the same literals), which are matched first when
// no two names may clash; else names whose digests differ are told apart
// without comparing them.
const CAppStreamBin::CloneRecord::ParamRecord::ST_FIELDS*
CAppStreamBin::CloneRecord::ParamRecord::Find(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    if (m_bDistinctNames) {
        for (const ST_FIELDS& field : m_fields) {
            // Same buffer and same length mean the same text, so no characters are read. With
            // clashing names this could return a later member where an earlier one must answer,
            // hence the flag.
            if (field.name.constData() == name.constData() && field.name.size() == name.size())
                return &field;
        }
    }
    const quint32 digest = NameDigest(name);
    for (const ST_FIELDS& field : m_fields) {
        if (field.name.size() != name.size() || (digest && field.digest && digest != field.digest))
            continue;
        if (field.name == name || field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

const CAppStreamBin::CloneRecord::ParamRecord::ST_FIELDS*
CAppStreamBin::CloneRecord::ParamRecord::Find(const QString& name, qsizetype& next) const
{
    // With members A, B, C, asking for A leaves next at 1. Asking for C then misses here, is found
    // by the full search and leaves next at 3, past the end, so the following request goes
    // straight to the full search. A name that is not found leaves next as it was.
    if (m_bDistinctNames && next >= 0 && next < m_fields.size()) {
        const ST_FIELDS& field = m_fields[next];
        if (field.name.constData() == name.constData() && field.name.size() == name.size() &&
            !name.isEmpty()) {
            ++next;
            return &field;
        }
    }
    const ST_FIELDS* found = Find(name);
    if (found)
        next = (found - m_fields.constData()) + 1;
    return found;
}

CAppStreamBin::CloneRecord::CloneRecord(CAppParamGroup::EN_ADD_MODE addMode) : m_eAddMode(addMode) {}

CAppStreamBin::CloneRecord::CloneRecord(CAppParamGroup::EN_ADD_MODE addMode, const CloneSource* source)
    : m_pSource(source), m_eAddMode(addMode)
{
}

// The merge group is not inherited, because GetClone works it out for each target. Without a
// parent the mode is ADD_KEY and there is no collected source.
CAppStreamBin::CloneRecord::CloneRecord(CloneRecord* parent)
    : m_pSource(parent ? parent->m_pSource : nullptr),
      m_eAddMode(parent ? parent->m_eAddMode : CAppParamGroup::ADD_KEY)
{
}

CAppStreamBin::CloneRecord::~CloneRecord() = default;

void CAppStreamBin::CloneRecord::GetClone(CAppParam*& target, CAppParam* source)
{
    if (!source)
        KEL_THROW(kBadPointerText);
    // Decided before a target is created: only a target that existed on entry can have children to
    // merge with.
    m_pMergeGroup = target && m_eAddMode == CAppParamGroup::ADD_MERGE ? target->GetGroup() : nullptr;
    m_pCurrent = nullptr;
    m_iNextField = 0;
    // A parameter the collected source does not hold is collected here, into this record's own
    // list.
    const CloneSource::Collected* collected = m_pSource ? m_pSource->Find(source) : nullptr;
    if (collected) {
        m_pFields = &collected->fields;
    } else {
        m_fields.RemoveAll();
        source->Serialize(&m_fields);
        m_pFields = &m_fields;
    }
    bool created = false;
    if (!target) {
        // The class found while collecting saves the lookup by name, which remains the fallback
        // when that gives no object.
        target = collected ? collected->NewObject() : nullptr;
        if (!target && !CAppDynamic::CreateByName<CAppParam>(target, source->GetClassName()))
            KEL_THROW(kBadPointerText);
        created = true;
    }
    try {
        // The target now calls back into GetField, GetCount and Serialize of this record for its
        // members.
        target->Serialize(this);
    } catch (...) {
        // Only an object made here is deleted, and the caller's pointer returns to null. A target
        // passed in stays with its owner and may already hold some of the copied members.
        if (created) {
            delete target;
            target = nullptr;
        }
        throw;
    }
}

int CAppStreamBin::CloneRecord::GetField()
{
    // A member the source lacks gives 0; the count is then 0 as well, and Serialize raises.
    m_pCurrent = m_pFields->Find(GetName(), m_iNextField);
    return m_pCurrent ? 1 : 0;
}

unsigned CAppStreamBin::CloneRecord::GetCount()
{
    return m_pCurrent ? static_cast<unsigned>(m_pCurrent->elements.size()) : 0;
}

void CAppStreamBin::CloneRecord::Serialize(void* element, unsigned index)
{
    if (!m_pCurrent || !element)
        KEL_THROW(kBadPointerText);
    // A member whose type changed between the two classes is left alone.
    if (GetType() != m_pCurrent->type)
        return;
    if (index >= static_cast<unsigned>(m_pCurrent->elements.size()))
        KEL_THROW(kCloneErrorText);
    // For a parameter the stored pointer is the child itself, for other types the address of the
    // value, so the two branches cast it differently.
    void* source = m_pCurrent->elements.at(static_cast<qsizetype>(index));
    const quint32 code = GetType() & TYPE_ELEMENT_MASK;
    if (code == TYPE_PARAM)
        return CloneChild(*static_cast<CAppParam**>(element), static_cast<CAppParam*>(source));
    CopyElement(element, source, code);
}

void CAppStreamBin::CloneRecord::CloneChild(CAppParam*& target, CAppParam* source)
{
    // The child needs its own record, since this one is still in the middle of its member and
    // keeps its place in the list.
    CloneRecord child(this);
    // When merging, a source child whose key the target group already holds is copied into that
    // existing child. One with an unknown or empty key leaves the target null, and GetClone makes
    // a new object.
    if (m_pMergeGroup && !target && source) {
        const QString key = source->GetKey();
        CAppParam* existing = nullptr;
        if (!key.isEmpty() && m_pMergeGroup->GetAt<CAppParam>(key, existing))
            target = existing;
    }
    child.GetClone(target, source);
}

void CAppStreamBin::CloneRecord::CopyElement(void* target, void* source, quint32 code)
{
    // Serialize has already checked that both sides have the same type, so integers are copied by
    // width, whatever their sign. Strings, variants, flags and types go through their own
    // assignment, as raw bytes would bypass it.
    switch (code) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        std::memcpy(target, source, 1);
        return;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        std::memcpy(target, source, 2);
        return;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_UI4:
        std::memcpy(target, source, 4);
        return;
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        std::memcpy(target, source, 8);
        return;
    case CAppVariant::VT_VARIANT:
        *static_cast<CAppVariant*>(target) = *static_cast<const CAppVariant*>(source);
        return;
    case TYPE_STRING:
        *static_cast<QString*>(target) = *static_cast<const QString*>(source);
        return;
    case TYPE_FLAGS:
        *static_cast<CAppTools::Flags*>(target) = *static_cast<const CAppTools::Flags*>(source);
        return;
    case TYPE_TYPE:
        *static_cast<CAppTools::Type*>(target) = *static_cast<const CAppTools::Type*>(source);
        return;
    default:
        KEL_THROW(kInvalidDataText);
    }
}

CAppStreamBin::CloneSource::CloneSource(CAppParam* source) : m_pSource(source)
{
    if (!source)
        KEL_THROW(kBadPointerText);
    Collect(source);
}

CAppStreamBin::CloneSource::~CloneSource() = default;

void CAppStreamBin::CloneSource::Collect(CAppParam* param)
{
    auto collected = std::make_unique<Collected>();
    param->Serialize(&collected->fields);
    // The class the registry gives for the name, found once: an object is
    // made to learn it.
    CAppParam* probe = nullptr;
    if (CAppDynamic::CreateByName<CAppParam>(probe, param->GetClassName())) {
        collected->created = probe->GetRuntimeClass();
        delete probe;
    }
    // Entered before the children are visited, so a parameter met again, even through a cycle, is
    // not collected twice. The pointer survives the growth of the map during the recursion because
    // the map holds each entry through a unique_ptr.
    const Collected* stored = m_collected.emplace(param, std::move(collected)).first->second.get();
    stored->fields.ForEachChild([this](CAppParam* child) {
        if (child && !m_collected.count(child))
            Collect(child);
    });
}

CAppParam* CAppStreamBin::CloneSource::Collected::NewObject() const
{
    return kel::detail::NewParamOfClass(created);
}

const CAppStreamBin::CloneSource::Collected* CAppStreamBin::CloneSource::Find(const CAppParam* param) const
{
    auto found = m_collected.find(param);
    return found == m_collected.end() ? nullptr : found->second.get();
}

CAppParam* CAppStreamBin::CloneSource::Clone(CAppParamGroup::EN_ADD_MODE addMode) const
{
    CloneRecord record(addMode, this);
    // A null target makes GetClone create the root, and delete it again if the copy fails.
    CAppParam* clone = nullptr;
    record.GetClone(clone, m_pSource);
    return clone;
}
