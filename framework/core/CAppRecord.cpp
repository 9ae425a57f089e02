/*
 * Moves fields between an object and a record in a fixed order: set the type, ask GetField whether
 * the field is there, Serialize it, then Validate. Scalars share DoScalar, while a group of
 * children has its own loop for each direction, chosen by IsModeLoad. The versions here describe a
 * record that is saving, with every field present and a count of 0.
 */
#include "CAppRecord.h"

#include "CAppException.h"
#include "CAppVariant.h"

namespace {
constexpr unsigned kErrorText = 13604;
constexpr unsigned kInvalidDataText = 57858;
} // namespace

CAppRecord::CAppRecord() = default;

CAppRecord::~CAppRecord() = default;

int CAppRecord::IsModeLoad()
{
    return 0;
}

CAppParamGroup::EN_ADD_MODE CAppRecord::GetAddMode()
{
    return CAppParamGroup::ADD_KEY;
}

int CAppRecord::GetField()
{
    // The constant 1 is an answer for saving only; in load mode this version throws instead of
    // claiming a field is present.
    if (IsModeLoad())
        KEL_THROW(kErrorText);
    return 1;
}

unsigned CAppRecord::GetCount()
{
    return 0;
}

void CAppRecord::Validate()
{
}

void CAppRecord::DoScalar(void* member, quint32 type)
{
    SetType(type);
    // An absent field leaves the member as it was and skips Validate.
    if (!GetField())
        return;
    Serialize(member, 0);
    Validate();
}

void CAppRecord::_Do(CAppTools::Flags& flags)
{
    DoScalar(&flags, TYPE_FLAGS);
}

void CAppRecord::_Do(quint32& value)
{
    DoScalar(&value, CAppVariant::VT_UI4);
}

void CAppRecord::_Do(QString& text)
{
    DoScalar(&text, TYPE_STRING);
}

void CAppRecord::_Do(CAppParamGroup& children)
{
    SetType(TYPE_LIST | TYPE_PARAM);
    if (!GetField())
        return;
    if (IsModeLoad()) {
        // The two key modes replace the children, so the group is emptied first; merging keeps
        // them. Another mode throws before the group is touched.
        const CAppParamGroup::EN_ADD_MODE mode = GetAddMode();
        if (mode == CAppParamGroup::ADD_KEY || mode == CAppParamGroup::ADD_AUTO_KEY)
            children.RemoveAll();
        else if (mode != CAppParamGroup::ADD_MERGE)
            KEL_THROW(kInvalidDataText);
        const unsigned count = GetCount();
        for (unsigned i = 0; i < count; ++i) {
            // Until _SetAt is reached, the child belongs to this loop, so one created before
            // Serialize throws must be deleted here.
            CAppParam* child = nullptr;
            try {
                Serialize(&child, i);
            } catch (...) {
                delete child;
                throw;
            }
            // An index may yield no child; it is skipped, so the group can end up with fewer than
            // count children.
            if (!child)
                continue;
            QString key = child->GetKey();
            children._SetAt(key, child, mode);
            // A child whose key was already taken is not held by the group;
            // the merging clone record hands in the held child itself.
            if (child->GetParent() != &children || children.m_children.GetAt(child->GetKey()) != child)
                delete child;
        }
    } else {
        // Children are written in the group's own order, numbered from 0.
        unsigned index = 0;
        CAppKeyPosition position = children.GetStartPosition();
        while (position) {
            CAppParam* child = children.GetNextPtr(position);
            Serialize(&child, index++);
        }
    }
    Validate();
}
