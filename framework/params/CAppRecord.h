#pragma once
// The visitor to which a parameter describes its members by name: saving,
// loading, cloning and display records derive from it. Each overload names
// the member's type code, asks whether the record takes the member, moves
// its elements one by one and tells the record when it is done.

// The group is included for its add mode alone: the enumeration stays
// nested in the group, whose exported functions carry its name.
#include "CAppParamGroup.h"
#include "CAppToolsType.h"
#include "KORVO_Kel_export.h"

#include <QString>
#include <QtCore/qcontainerfwd.h>

class CAppStringList;
class CAppVariant;
class QByteArray;

class KORVO_KEL_EXPORT CAppRecord
{
public:
    // Type codes of the framework's own members; plain values use the
    // variant type numbers, and bit 0x2000 marks a list of elements.
    enum : quint32 {
        TYPE_STRING = 0x800,
        TYPE_FLAGS = 0x801,
        TYPE_PARAM = 0x802,
        TYPE_SECTION = 0x803,
        TYPE_TYPE = 0x804,
        TYPE_LIST = 0x2000,
        TYPE_ELEMENT_MASK = 0xFFF,
    };

    CAppRecord();
    virtual ~CAppRecord();

    // True when the record fills members (load, clone target).
    virtual int IsModeLoad();
    // How loaded children enter a group.
    virtual CAppParamGroup::EN_ADD_MODE GetAddMode();
    // Whether the current member takes part; a load record must answer
    // itself (the base raises "Error" in load mode).
    virtual int GetField();
    // Elements the record holds for the current member.
    virtual unsigned GetCount();
    // Called after a member has been visited.
    virtual void Validate();
    // Moves one element of the current member.
    virtual void Serialize(void* element, unsigned index) = 0;

    // The members, one overload per type.
    virtual void _Do(CAppParamGroup& children);
    virtual void _Do(CAppStringList& strings);
    virtual void _Do(QStringList& strings);
    virtual void _Do(QList<quint32>& words);
    virtual void _Do(CAppTools::Type& type);
    virtual void _Do(CAppTools::Flags& flags);
    virtual void _Do(QByteArray& bytes);
    virtual void _Do(CAppVariant& value);
    virtual void _Do(quint64& value);
    virtual void _Do(qint64& value);
    virtual void _Do(quint32& value);
    virtual void _Do(qint32& value);
    virtual void _Do(quint16& value);
    virtual void _Do(qint16& value);
    virtual void _Do(quint8& value);
    virtual void _Do(qint8& value);
    virtual void _Do(QString& text);

    void SetName(const QString& name) { m_strName = name; }
    // A name made for the call (a literal, most often) is taken over, not
    // copied.
    void SetName(QString&& name) noexcept { m_strName.swap(name); }
    const QString& GetName() const { return m_strName; }
    void SetType(quint32 type) { m_Type = CAppTools::Type(type); }
    quint32 GetType() const { return m_Type; }

private:
    // Whether the group holds the child under the child's key.
    static bool isHeldBy(const CAppParamGroup& group, const CAppParam* child);
    void DoScalar(void* member, quint32 type);
    // Arrays: resized to the record's count when loading, then element by
    // element.
    template <typename Array> void DoArray(Array& elements, quint32 type);

    CAppTools::Type m_Type;
    QString m_strName;
};
