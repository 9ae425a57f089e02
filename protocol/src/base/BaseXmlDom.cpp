#include "BaseXmlDom.h"

#include "BaseHostMessages.h"

#include "CAppTools.h"

#include "TextCodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace {

constexpr unsigned kParseErrorText = 11850;
constexpr unsigned kParseErrorShortText = 11851;
constexpr unsigned kBoxErrorIcon = 0x10;

struct XPathContextFree
{
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree
{
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
struct ParserContextFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The first node the query selects from the node, or null (also for a
// query that does not compile).
xmlNode* FirstSelected(xmlNode* node, const QString& query)
{
    if (!node || !node->doc)
        return nullptr;
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(node->doc));
    if (!context)
        return nullptr;
    context->node = node;
    const QByteArray expression = query.toUtf8();
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context.get()));
    if (!result || result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr < 1)
        return nullptr;
    return result->nodesetval->nodeTab[0];
}

QString MessageOf(const xmlError* error)
{
    return error && error->message ? QString::fromUtf8(error->message).trimmed() : QString();
}

} // namespace

XmlDomDocument::XmlDomDocument(_xmlDoc* doc) : m_doc(doc) {}

XmlDomDocument::~XmlDomDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

void ShowParseError(int line, int position, int code, const QString& reason)
{
    const QString text = line < 1 ? ProtocolString(kParseErrorShortText)
                                  : KelFormat(ProtocolString(kParseErrorText), line, position, code, reason);
    CAppTools::MessageBoxW(text, kBoxOk | kBoxErrorIcon);
}

int LoadXmlString(const QString& text, std::unique_ptr<XmlDomDocument>& document)
{
    document.reset();
    // The text's own code units, whatever its declaration names.
    const std::string bytes = korvo::textcodec::utf16LittleEndian(text.toStdU16String());
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        return 0;
    xmlDoc* doc =
        xmlCtxtReadMemory(context.get(), bytes.data(), int(bytes.size()), nullptr, "UTF-16LE",
                          XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        ShowParseError(error ? error->line : 0, error ? error->int2 : 0, error ? error->code : 0,
                       MessageOf(error));
        return 0;
    }
    document = std::make_unique<XmlDomDocument>(doc);
    return 1;
}

int SelectDocumentNode(XmlDomDocument* document, const QString& query, XmlDomNode& node)
{
    node = nullptr;
    xmlNode* root = document ? xmlDocGetRootElement(document->get()) : nullptr;
    node = FirstSelected(root, query);
    return node ? 1 : 0;
}

int CollectChildElements(XmlDomNode node, XmlDomNodeList& list)
{
    if (!node) {
        ReleaseNodeList(list);
        return 0;
    }
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            list.append(child);
    }
    return 1;
}

int SelectNodeValue(const QString& query, QString& text, XmlDomNode node)
{
    xmlNode* selected = FirstSelected(node, query);
    if (!selected)
        return 0;
    if (selected->type == XML_ELEMENT_NODE || selected->type == XML_DOCUMENT_NODE) {
        text.clear();
        return 1;
    }
    xmlChar* content = xmlNodeGetContent(selected);
    text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return 1;
}

void ReleaseNodeList(XmlDomNodeList& list)
{
    list.clear();
}
