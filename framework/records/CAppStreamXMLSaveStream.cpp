/*
 * Wraps one parameter in a fresh XML document and saves it by name; a null parameter still saves a
 * document with nothing inside.
 */
#include "CAppStreamXMLSaveStream.h"

#include "CAppParam.h"
#include "CAppStreamXMLSaveRecord.h"
#include "CAppToolsXMLElement.h"

CAppStreamXML::SaveStream::SaveStream() = default;

CAppStreamXML::SaveStream::~SaveStream() = default;

int CAppStreamXML::SaveStream::Serialize(const QString& name, CAppParam* param)
{
    CAppToolsXML::Element root;
    Create(root);
    if (param) {
        SaveRecord record(this, root, param);
        param->Serialize(&record);
    }
    return Save(name);
}
