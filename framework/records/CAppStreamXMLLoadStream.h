#pragma once
// One description file read during a load: its document element, and the
// building of parameters from its definitions. The streams of one load
// share the resources, the document cache and the schema collection, and
// watch together for definitions that refer to themselves.

#include "CAppKeyToPtr.h"
#include "CAppPtrInArray.h"
#include "CAppStreamXML.h"
#include "CAppToolsXMLDocument.h"
#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLSchemaCollection.h"
#include "KORVO_Kel_export.h"

#include <QString>

#include <memory>

class KORVO_KEL_EXPORT CAppStreamXML::LoadStream
{
public:
    // The documents of one load, by upper-case file name.
    using DocumentCache = CAppKeyToPtr<CAppToolsXML::Document>;

    // The first stream of a load. A null cache or collection raises "Bad
    // pointer". The stream enters the static list, which owns it, and loads
    // its file (create it with new).
    LoadStream(const QString& name, CAppResources* resources, DocumentCache* documents,
               CAppToolsXML::SchemaCollection* schemas);
    // A stream for a file another one refers to: the parent's resources,
    // cache and collection (a null parent raises "Bad pointer").
    LoadStream(const QString& name, LoadStream* parent);
    virtual ~LoadStream();
    LoadStream(const LoadStream&) = delete;
    LoadStream& operator=(const LoadStream&) = delete;

    // Makes the file's document element the root, reading the file and its
    // Resources elements only the first time the load meets it.
    void Load(const QString& name);
    // Each Resources element of the file becomes a new profile; one that
    // names a profile already there is read and dropped (a line of the
    // developer log), leaving that profile as it is.
    void LoadResources();
    // Builds the definition under the key (upper-cased) into the pointer.
    void GetParam(CAppParam*& param, const QString& key);
    // Builds the parameter an element describes into the pointer; the
    // creating tags put a new object there (the former one, if any, stays
    // the caller's), a Param without Type fills the object there.
    void ReadParam(CAppParam*& param, CAppToolsXML::Element& element);
    // Applies the element's Name, Value, Alias, Help, Flags, Key and Parent.
    void ReadAttribut(CAppParam* param, CAppToolsXML::Element& element);
    // The name followed by ".XML", as messages call the file.
    QString GetFileName() const;

    CAppResources* GetResources() const { return m_pResources; }

    // Empties the static list of streams, deleting them when asked.
    static void RemoveAll(int deleteStreams);
    // Deletes the streams registered from the position on (those of one
    // load), keeping the ones before it.
    static void RemoveFrom(int position);
    static int GetCount();

    static CAppPtrInArray<LoadStream> m_pAutoDelete;

private:
    struct ReferenceChain;

    void RegisterAndLoad(const QString& name);
    void LoadProfile(CAppToolsXML::Element& element, const QString& name);
    void GetParam(CAppParam*& param, const QString& key, const CAppToolsXML::Element* reference);
    void ReadReference(CAppParam*& param, CAppToolsXML::Element& element, const QString& tag);

    CAppToolsXML::Element m_root;
    QString m_strName;
    // The file as the document cache knows it.
    QString m_strDocument;
    CAppResources* m_pResources = nullptr;
    CAppToolsXML::SchemaCollection* m_pSchemas = nullptr;
    DocumentCache* m_pDocuments = nullptr;
    std::shared_ptr<ReferenceChain> m_pChain;
};
