#pragma once
// The load record of the XML descriptions: gives a parameter its members
// from the named child elements of its element.

#include "CAppRecord.h"
#include "CAppStreamXML.h"
#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLListElement.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class CAppVariant;

class KORVO_KEL_EXPORT CAppStreamXML::LoadRecord : public CAppRecord
{
public:
    // What the current member element holds.
    enum EN_KIND {
        KIND_NONE = 0,
        KIND_PROPERTY = 100,
        KIND_PARAM_LIST = 101,
        KIND_VALUE_LIST = 102,
        KIND_FLAGS = 103,
    };

    // The record of one parameter element; the parameter, when given, names
    // its class in messages.
    LoadRecord(LoadStream* stream, const CAppToolsXML::Element& element, CAppParam* param = nullptr);
    ~LoadRecord() override;

    int IsModeLoad() override;
    int GetField() override;
    unsigned GetCount() override;
    void Serialize(void* element, unsigned index) override;

    // The kind of a member element's tag; an unknown tag raises.
    void SetFieldType(const QString& tag);
    // Element i of the current list.
    void GetAt(unsigned index, CAppToolsXML::Element& element);
    // Stores the value into the member by the current element type.
    void Copy(void* member, const CAppVariant& value);
    QString GetFileName() const;

private:
    // Raises when the current member element cannot fill a member of the
    // current type.
    void CheckKindFitsMember();
    [[noreturn]] void RaiseMismatch(unsigned textId) const;
    // The file and the line of the current member element, for messages.
    QString Location() const;
    void ReadBits(void* member);

    LoadStream* m_pStream;
    CAppParam* m_pParam;
    CAppToolsXML::Element m_element;
    CAppToolsXML::Element m_member;
    CAppToolsXML::ListElement m_list;
    CAppToolsXML::ListElement m_named;
    QHash<QString, int> m_index;
    QByteArray m_bytes;
    EN_KIND m_nKind = KIND_NONE;
};
