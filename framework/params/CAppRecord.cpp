/*
 * Moves members between a parameter and a record through one set of _Do overloads that serve both
 * loading and the other direction. Each overload announces the type, asks GetField whether to go
 * on, passes the address of each element to Serialize with its index, and normally ends with
 * Validate. IsModeLoad decides whether containers are first emptied or sized from GetCount, or
 * walked as they are. Derived records steer all this by overriding the virtual steps.
 */
#include "CAppRecord.h"

#include "CAppException.h"
#include "CAppStringList.h"
#include "CAppToolsFlags.h"
#include "CAppVariant.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace {
constexpr unsigned kErrorText = 13604;
constexpr unsigned kInvalidDataText = 57858;
constexpr unsigned kBadDataFormatText = 57830;

bool isPlainKey(const QString& key)
{
    // Refuses keys such as "a\b", "." and "..", which work as path steps; "a.b" and an empty key
    // pass.
    return !key.contains(u'\\') && key != QLatin1String(".") && key != QLatin1String("..");
}
} // namespace

bool CAppRecord::isHeldBy(const CAppParamGroup& group, const CAppParam* child)
{
    // The lookup by key must return this very object: another child under the same key, or a
    // parent pointer alone, does not count as held. The child is dereferenced, so it must still be
    // alive.
    return child && child->GetParent() == &group && group.m_children.GetAt(child->GetKey()) == child;
}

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
    // The default of always going on suits only records that do not load; a loading record has to
    // override this or it raises here.
    if (IsModeLoad())
        KEL_THROW(kErrorText);
    return 1;
}

unsigned CAppRecord::GetCount()
{
    return 0;
}

void CAppRecord::Validate() {}

void CAppRecord::DoScalar(void* member, quint32 type)
{
    // The type must match what the pointer really points to, since the void pointer carries no
    // type of its own. It is set before GetField so that the record knows it when deciding. A 0
    // from GetField leaves the member as it was.
    SetType(type);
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
        const CAppParamGroup::EN_ADD_MODE mode = GetAddMode();
        // The two key modes replace the group's content, while merging keeps the present children.
        // Any other mode raises before a child is read.
        if (mode == CAppParamGroup::ADD_KEY || mode == CAppParamGroup::ADD_AUTO_KEY)
            children.RemoveAll();
        else if (mode != CAppParamGroup::ADD_MERGE)
            KEL_THROW(kInvalidDataText);
        const unsigned count = GetCount();
        for (unsigned i = 0; i < count; ++i) {
            CAppParam* child = nullptr;
            try {
                Serialize(&child, i);
                // A key is entered as a path; one that would lead out of
                // this group comes only from a damaged record.
                if (child && !isPlainKey(child->GetKey()))
                    KEL_THROW(kBadDataFormatText);
            } catch (...) {
                // Serialize may have created the child before something raised. It is freed here
                // unless the group already holds it, in which case the group still needs it; a
                // null child does no harm.
                if (!isHeldBy(children, child))
                    delete child;
                throw;
            }
            if (!child)
                continue;
            QString key = child->GetKey();
            const bool heldBefore = child->GetParent() == &children;
            children._SetAt(key, child, mode);
            // A child whose key was already taken is not held by the group;
            // the merging clone record hands in the held child itself. A
            // new child names the group as its parent only once the group
            // took it in, so only a child that named it before is looked up.
            const bool held = heldBefore ? isHeldBy(children, child) : child->GetParent() == &children;
            if (!held)
                delete child;
        }
    } else {
        unsigned index = 0;
        CAppKeyPosition position = children.GetStartPosition();
        while (position) {
            CAppParam* child = children.GetNextPtr(position);
            // Outside loading the record gets the address of a local pointer, valid only during
            // this call, while the child itself stays with the group.
            Serialize(&child, index++);
        }
    }
    Validate();
}

template <typename Array> void CAppRecord::DoArray(Array& elements, quint32 type)
{
    SetType(type);
    if (!GetField())
        return;
    // The size is fixed before the loop, so the element addresses passed below are not moved by a
    // resize. A count of 3 gives calls with index 0, 1 and 2; a count of 0 empties the array and
    // goes straight to Validate.
    if (IsModeLoad())
        elements.resize(GetCount());
    for (qsizetype i = 0; i < elements.size(); ++i)
        Serialize(&elements[i], static_cast<unsigned>(i));
    Validate();
}

void CAppRecord::_Do(CAppStringList& strings)
{
    SetType(TYPE_LIST | TYPE_STRING);
    if (!GetField())
        return;
    if (IsModeLoad()) {
        // Old strings are dropped first, and each loaded text is appended in index order, which
        // keeps the order of the record.
        strings.RemoveAll();
        const unsigned count = GetCount();
        for (unsigned i = 0; i < count; ++i) {
            QString text;
            Serialize(&text, i);
            strings.AddTail(text);
        }
    } else {
        // Each string is handed over in place, so that a record may keep
        // its address while the parameter lives.
        unsigned index = 0;
        for (CAppStringPosition node = strings.GetHeadPosition(); node; node = CAppStringList::Next(node))
            Serialize(&node->key, index++);
    }
    Validate();
}

void CAppRecord::_Do(QStringList& strings)
{
    DoArray(strings, TYPE_LIST | TYPE_STRING);
}

void CAppRecord::_Do(QList<quint32>& words)
{
    DoArray(words, TYPE_LIST | quint32(CAppVariant::VT_UI4));
}

void CAppRecord::_Do(QByteArray& bytes)
{
    // Bytes take the same route as the other lists, with one Serialize call for each byte.
    DoArray(bytes, TYPE_LIST | quint32(CAppVariant::VT_UI1));
}

void CAppRecord::_Do(CAppTools::Type& type)
{
    DoScalar(&type, TYPE_TYPE);
}

void CAppRecord::_Do(CAppVariant& value)
{
    SetType(CAppVariant::VT_VARIANT);
    if (!GetField())
        return;
    // When loading, a count of 0 stands for an empty variant: the old value is cleared and
    // Serialize is not called. Outside loading the count is not asked for, so an empty variant is
    // still handed over.
    if (IsModeLoad() && GetCount() == 0) {
        value.Clear();
        return;
    }
    Serialize(&value, 0);
    Validate();
}

void CAppRecord::_Do(quint64& value)
{
    DoScalar(&value, CAppVariant::VT_UI8);
}

void CAppRecord::_Do(qint64& value)
{
    DoScalar(&value, CAppVariant::VT_I8);
}

void CAppRecord::_Do(qint32& value)
{
    DoScalar(&value, CAppVariant::VT_I4);
}

void CAppRecord::_Do(quint16& value)
{
    DoScalar(&value, CAppVariant::VT_UI2);
}

void CAppRecord::_Do(qint16& value)
{
    DoScalar(&value, CAppVariant::VT_I2);
}

void CAppRecord::_Do(quint8& value)
{
    DoScalar(&value, CAppVariant::VT_UI1);
}

void CAppRecord::_Do(qint8& value)
{
    DoScalar(&value, CAppVariant::VT_I1);
}
