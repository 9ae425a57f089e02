#include "CAppToolsXMLSchemaCollection.h"

#include "CAppToolsXMLHandles.h"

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
        m_p = CAppComPtr<SchemaCacheHandle>(std::make_shared<SchemaCacheHandle>());
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CAppToolsXML::SchemaCollection::Add(const QString& nameSpace, const QString& name)
{
    if (!m_p)
        return 0;
    QFile file(GetSchemaPath() + name + QStringLiteral(".xdr"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > INT_MAX)
        return 0;
    const QByteArray bytes = file.readAll();
    const QByteArray url = kel::xml::ToLibrary(file.fileName());
    kel::xml::ErrorCapture capture;
    kel::xml::ParserContextOwner context(xmlNewParserCtxt());
    if (!context)
        return 0;
    kel::xml::DocOwner schema(xmlCtxtReadMemory(context.get(), bytes.constData(),
                                                static_cast<int>(bytes.size()), url.constData(), nullptr,
                                                kel::xml::kParseOptions));
    if (!schema || capture.HasError() || !context->wellFormed)
        return 0;
    const xmlNode* root = xmlDocGetRootElement(schema.get());
    if (!root || !xmlStrEqual(root->name, kSchemaElement))
        return 0;
    m_p->schemas[nameSpace] = std::move(schema);
    return 1;
}

const void* CAppToolsXML::SchemaCollection::GetPtr() const
{
    return m_p.get();
}
