/*
 * Keeps parsed schema documents by namespace in a cache that copies of the collection share.
 * Create must succeed before Add, which reads a file, checks that it is well formed and has the
 * right root, and only then stores it. The error text belongs to each object and is not shared
 * with copies.
 */
#include "CAppToolsXMLSchemaCollection.h"

#include "CAppToolsXMLHandles.h"
#include "NativePath.h"

#include <QFile>

#include <climits>
#include <new>

namespace {
// The document element of a schema in the XML-Data Reduced language.
const xmlChar kSchemaElement[] = "Schema";
} // namespace

CAppToolsXML::SchemaCollection::SchemaCollection() = default;

CAppToolsXML::SchemaCollection::~SchemaCollection() = default;

CAppToolsXML::SchemaCollection::SchemaCollection(const SchemaCollection&) = default;

CAppToolsXML::SchemaCollection& CAppToolsXML::SchemaCollection::operator=(const SchemaCollection&) = default;

int CAppToolsXML::SchemaCollection::Create()
{
    try {
        kel::xml::InitializeLibrary();
        // A repeated call starts an empty cache for this object, while earlier copies keep the old
        // one. If memory runs out, the assignment is not reached and the former cache stays.
        m_p = CAppComPtr<SchemaCacheHandle>(std::make_shared<SchemaCacheHandle>());
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CAppToolsXML::SchemaCollection::Fail(const QString& reason)
{
    m_strError = reason;
    return 0;
}

int CAppToolsXML::SchemaCollection::Add(const QString& nameSpace, const QString& name)
{
    // Cleared first, so GetError speaks only of the latest Add and is empty after a success.
    m_strError.clear();
    if (!m_p)
        return Fail(QStringLiteral("The schema collection was not created"));
    QFile file(korvo::platform::joinPath(GetSchemaPath(), name + QStringLiteral(".xdr")));
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("The schema file %1 cannot be opened: %2")
                        .arg(file.fileName(), file.errorString()));
    if (file.size() > INT_MAX)
        return Fail(QStringLiteral("The schema file %1 is too large to be read").arg(file.fileName()));
    const QByteArray bytes = file.readAll();
    const QByteArray url = kel::xml::ToLibrary(file.fileName());
    kel::xml::ErrorCapture capture;
    kel::xml::ParserContextOwner context(xmlNewParserCtxt());
    if (!context)
        return Fail(QStringLiteral("Out of memory"));
    kel::xml::DocOwner schema(xmlCtxtReadMemory(context.get(), bytes.constData(),
                                                static_cast<int>(bytes.size()), url.constData(), nullptr,
                                                kel::xml::kParseOptions));
    if (!schema || capture.HasError() || !context->wellFormed)
        return Fail(QStringLiteral("The schema file %1 is not well formed").arg(file.fileName()));
    const xmlNode* root = xmlDocGetRootElement(schema.get());
    // The node name excludes a bound namespace prefix, so a prefixed Schema root passes too.
    if (!root || !xmlStrEqual(root->name, kSchemaElement))
        return Fail(QStringLiteral("The file %1 is not a schema").arg(file.fileName()));
    // A second schema for the same namespace replaces and frees the first; a failed Add returns
    // earlier and leaves the stored one in place.
    m_p->schemas[nameSpace] = std::move(schema);
    return 1;
}

const void* CAppToolsXML::SchemaCollection::GetPtr() const
{
    // Copies sharing one cache give the same pointer.
    return m_p.get();
}
