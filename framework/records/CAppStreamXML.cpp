#include "CAppStreamXML.h"

#include "CAppException.h"
#include "CAppHostInterface.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppStreamXMLLoadStream.h"
#include "CAppStreamXMLSaveStream.h"
#include "CAppToolsXMLSchemaCollection.h"

namespace {
// The schema of the description files, in the schema folder.
const QString kDescriptionSchema = QStringLiteral("KORVO_schDescription");
} // namespace

CAppParamGroup* CAppStreamXML::Load(const QString& name, CAppResources* resources, const QString& rootKey)
{
    if (name.isEmpty())
        return nullptr;
    CAppToolsXML::SchemaCollection schemas;
    if (!schemas.Create())
        return nullptr;
    // Without its schema no description is read; the fault names the file.
    if (!schemas.Add(QString(), kDescriptionSchema))
        KEL_THROW(QStringLiteral("%s"), schemas.GetError());
    LoadStream::DocumentCache documents(1);
    // The streams of this load, and only those, go away with it.
    const int firstStream = LoadStream::GetCount();
    CAppParam* built = nullptr;
    try {
        LoadStream* stream = new LoadStream(name, resources, &documents, &schemas);
        stream->GetParam(built, rootKey);
        CAppParamGroup* root = built ? built->GetGroup() : nullptr;
        // Callers hold the result as a group; anything else is refused here
        // rather than misused later.
        if (!root)
            KEL_THROW(QStringLiteral("The definition %s on file : %s is not a group"), rootKey.toUpper(),
                      stream->GetFileName());
        if (resources) {
            root->SetKey(rootKey);
            if (root->IsFlagsEnable(CAppParam::FLAG_DEVELOPER) &&
                CAppHostInterface::KeyDown(CAppHostInterface::KEY_LEFT_CONTROL))
                resources->ModifyFlags(0, CAppParam::FLAG_DEVELOPER);
            if (resources->GetKey().isEmpty())
                resources->SetKey(name);
            root->Check(resources);
            resources->Check(resources);
        }
        LoadStream::RemoveFrom(firstStream);
        return root;
    } catch (...) {
        delete built;
        LoadStream::RemoveFrom(firstStream);
        throw;
    }
}

int CAppStreamXML::Save(const QString& name, CAppParam* param)
{
    if (name.isEmpty())
        return 0;
    SaveStream stream;
    return stream.Serialize(name, param);
}
