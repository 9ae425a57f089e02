#pragma once
// The save record of the XML descriptions: writes a parameter as a Param
// element whose members are Property, Array and BitField children.

#include "CAppRecord.h"
#include "CAppStreamXML.h"
#include "CAppToolsXMLElement.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppStreamXML::SaveRecord : public CAppRecord
{
public:
    // The Param element of the parameter, under the parent element.
    SaveRecord(SaveStream* stream, CAppToolsXML::Element& parent, CAppParam* param);
    // The Param element of a child, under the parent record's element.
    SaveRecord(SaveRecord* parent, CAppParam* param);
    ~SaveRecord() override;

    void Init(CAppToolsXML::Element& parent, CAppParam* param);
    void Serialize(void* element, unsigned index) override;

private:
    // A new member element under the parameter's element, named after the
    // current member.
    CAppToolsXML::Element NamedElement(const QString& tag);
    void WriteFlags(quint32 flags);
    void WriteValue(const QString& text, unsigned index);

    SaveStream* m_pStream;
    CAppToolsXML::Element m_element;
    CAppToolsXML::Element m_list;
};
