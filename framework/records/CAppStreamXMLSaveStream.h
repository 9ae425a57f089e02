#pragma once
// The document a tree is written into.

#include "CAppStreamXML.h"
#include "CAppToolsXMLDocument.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppStreamXML::SaveStream : public CAppToolsXML::Document
{
public:
    SaveStream();
    ~SaveStream() override;

    // A new document "Description" holding the parameter (when not null) as
    // a Param element, saved into the XML folder: 1 when saved.
    int Serialize(const QString& name, CAppParam* param);
};
