#pragma once
// The schemas a load is made against, by namespace.
//
// The description files name their schema in the older XML-Data Reduced
// language, which the XML parser here does not validate against; a schema
// is required to be present and to be an XML document whose root element is
// "Schema", so that a load without its schema fails as it always did.

#include "CAppComPtr.h"
#include "CAppToolsXML.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppToolsXML::SchemaCollection
{
public:
    SchemaCollection();
    virtual ~SchemaCollection();
    // Copies share the collection.
    SchemaCollection(const SchemaCollection&);
    SchemaCollection& operator=(const SchemaCollection&);

    // A new empty collection: 1, or 0 when it cannot be made.
    int Create();
    // Adds the file name + ".xdr" of the schema folder under the namespace:
    // 1, or 0 when the file is missing or is not a schema (or the
    // collection was not created); GetError() then says why, naming the
    // file that was tried.
    int Add(const QString& nameSpace, const QString& name);
    QString GetError() const { return m_strError; }
    // The collection's identity, null when not created.
    const void* GetPtr() const;

private:
    int Fail(const QString& reason);

    CAppComPtr<SchemaCacheHandle> m_p;
    QString m_strError;
};
