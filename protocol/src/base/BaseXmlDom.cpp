/*
 * Loads XML from a string or a file with libxml2 and reads values out of the tree by XPath. Both
 * loaders go through one parser, which hands the tree to an XmlDomDocument; nodes are plain
 * pointers into that tree and become invalid when the document is reset or destroyed. The select
 * functions share one query helper and build on each other, from raw text to numbers and lists.
 * They return 1 for success and 0 for failure, and parse failures are also shown in a message box.
 */
#include "BaseXmlDom.h"

#include "BaseHostMessages.h"

#include "CAppTools.h"

#include "TextCodec.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace {

constexpr unsigned kParseErrorText = 11850;
constexpr unsigned kParseErrorShortText = 11851;
constexpr unsigned kBoxErrorIcon = 0x10;
// A description file larger than this is refused unread.
constexpr qint64 kMaximumFileBytes = 64LL * 1024 * 1024;
// The parser never reaches the network, expands no entity and loads no
// document type.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// These deleters let unique_ptr release the libxml2 objects on every early return.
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
    // Relative queries start at this node; a query beginning with "/" still starts at the
    // document.
    context->node = node;
    const QByteArray expression = query.toUtf8();
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context.get()));
    // An expression that yields a number, string or boolean, such as count(x), is refused like an
    // empty selection.
    if (!result || result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr < 1)
        return nullptr;
    // Elements and attributes belong to the document, so the pointer outlives the result object
    // freed here.
    return result->nodesetval->nodeTab[0];
}

QString MessageOf(const xmlError* error)
{
    return error && error->message ? QString::fromUtf8(error->message).trimmed() : QString();
}

} // namespace

// Takes ownership of the tree; the destructor frees it, and with it every node pointer handed out.
XmlDomDocument::XmlDomDocument(_xmlDoc* doc) : m_doc(doc) {}

XmlDomDocument::~XmlDomDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

void ShowParseError(int line, int position, int code, const QString& reason)
{
    // A line below 1 means that no position is known, so the short text without place or reason is
    // used.
    const QString text = line < 1 ? ProtocolString(kParseErrorShortText)
                                  : KelFormat(ProtocolString(kParseErrorText), line, position, code, reason);
    CAppTools::MessageBoxW(text, kBoxOk | kBoxErrorIcon);
}

namespace {

// The one parser of both loaders: the bytes in the encoding given (null:
// the document's own declaration).
int parseDocument(const std::string& bytes, const char* encoding, int options,
                  std::unique_ptr<XmlDomDocument>& document)
{
    // The former document goes first, so a failed parse leaves null and not the old tree.
    document.reset();
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        return 0;
    xmlDoc* doc = xmlCtxtReadMemory(context.get(), bytes.data(), int(bytes.size()), nullptr, encoding,
                                    kParseOptions | options);
    if (!doc) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        // ReportParseError stays silent for code 0, so that case needs the short message to keep
        // the failure visible.
        if (error && error->code != 0)
            ReportParseError(error);
        else
            ShowParseError(0, 0, 0, QString());
        return 0;
    }
    document = std::make_unique<XmlDomDocument>(doc);
    return 1;
}

} // namespace

void ReportParseError(const _xmlError* error)
{
    // For parser errors libxml2 keeps the column in int2.
    if (error && error->code != 0)
        ShowParseError(error->line, error->int2, error->code, MessageOf(error));
}

int LoadXmlString(const QString& text, std::unique_ptr<XmlDomDocument>& document)
{
    // The text's own code units, whatever its declaration names.
    const std::string bytes = korvo::textcodec::utf16LittleEndian(text.toStdU16String());
    // Without XML_PARSE_IGNORE_ENC, a declaration such as encoding="ISO-8859-1" would contradict
    // the UTF-16 bytes passed in.
    return parseDocument(bytes, "UTF-16LE", XML_PARSE_IGNORE_ENC, document);
}

int LoadXmlFile(const QString& path, std::unique_ptr<XmlDomDocument>& document)
{
    // Done here as well, because a file that is refused below never reaches the parser's own
    // reset.
    document.reset();
    QFile file(path);
    // The size is tested before reading, so an oversized file costs no memory. Exactly 67108864
    // bytes still pass.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFileBytes) {
        ShowParseError(0, 0, 0, QString());
        return 0;
    }
    const QByteArray bytes = file.readAll();
    return parseDocument(bytes.toStdString(), nullptr, 0, document);
}

int SelectDocumentNode(XmlDomDocument* document, const QString& query, XmlDomNode& node)
{
    // Clears the output first, so failure leaves null, whereas SelectChildNode leaves its output
    // as it was.
    node = nullptr;
    xmlNode* root = document ? xmlDocGetRootElement(document->get()) : nullptr;
    node = FirstSelected(root, query);
    return node ? 1 : 0;
}

int CollectChildElements(XmlDomNode node, XmlDomNodeList& list)
{
    // Only a null node empties the list. A valid one appends to what the list already holds and
    // returns 1 even without child elements.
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
    // An element gives an empty text and still succeeds; to read a value the query has to select
    // an attribute or text node, as in "Item/@Name".
    if (selected->type == XML_ELEMENT_NODE || selected->type == XML_DOCUMENT_NODE) {
        text.clear();
        return 1;
    }
    xmlChar* content = xmlNodeGetContent(selected);
    text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    // xmlNodeGetContent returns a copy that the caller has to free.
    xmlFree(content);
    return 1;
}

void ReleaseNodeList(XmlDomNodeList& list)
{
    list.clear();
}

int SelectChildNode(const QString& query, XmlDomNode& child, XmlDomNode node)
{
    xmlNode* selected = FirstSelected(node, query);
    if (!selected)
        return 0;
    child = selected;
    return 1;
}

int CollectChildElementsAt(XmlDomDocument* document, const QString& query, XmlDomNodeList& list)
{
    XmlDomNode node = nullptr;
    // When the query finds nothing, the list keeps its former content.
    if (!SelectDocumentNode(document, query, node))
        return 0;
    return CollectChildElements(node, list);
}

namespace {

// "%lu" of the text: blanks, then at least one digit; the number must fit.
bool scanUnsigned(QStringView text, unsigned long& value)
{
    // Reads a leading number and ignores what follows: " +12ab" gives 12, while "-5" and "ab" fail
    // for want of a digit.
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at < text.size() && text.at(at) == u'+')
        ++at;
    qsizetype end = at;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    if (end == at)
        return false;
    bool ok = false;
    const qulonglong read = text.mid(at, end - at).toULongLong(&ok);
    // unsigned long has 32 bits on Windows and 64 on 64-bit Linux, so the upper bound varies with
    // the platform.
    if (!ok || read > std::numeric_limits<unsigned long>::max())
        return false;
    value = static_cast<unsigned long>(read);
    return true;
}

template <typename Number> int selectBounded(const QString& query, Number& value, XmlDomNode node)
{
    unsigned long read = 0;
    // Rejects instead of truncating: "300" read into a quint8 returns 0 and leaves the value
    // alone, where a bare cast would store 44.
    if (!SelectNodeScan(query, read, node) || read > std::numeric_limits<Number>::max())
        return 0;
    value = static_cast<Number>(read);
    return 1;
}

} // namespace

int SelectNodeScan(const QString& query, unsigned long& value, XmlDomNode node)
{
    QString text;
    if (!SelectNodeValue(query, text, node))
        return 0;
    unsigned long read = 0;
    if (!scanUnsigned(text, read))
        return 0;
    value = read;
    return 1;
}

int SelectNodeWord(const QString& query, quint16& value, XmlDomNode node)
{
    return selectBounded(query, value, node);
}

int SelectNodeByte(const QString& query, quint8& value, XmlDomNode node)
{
    return selectBounded(query, value, node);
}

int SelectNodeNumberList(const QString& query, QList<quint32>& numbers, XmlDomNode node)
{
    QString text;
    if (!SelectNodeValue(query, text, node))
        return 0;
    static const QRegularExpression delimiters(QStringLiteral("[, ]"));
    // Tokens that are no number or exceed 32 bits are skipped without failing the call. "1,
    // 2,,x,3" appends 1, 2 and 3, and an attribute with no usable token still returns 1.
    for (const QString& token : text.split(delimiters, Qt::SkipEmptyParts)) {
        unsigned long read = 0;
        if (scanUnsigned(token, read) && read <= std::numeric_limits<quint32>::max())
            numbers.append(quint32(read));
    }
    return 1;
}

int SelectCurrentAndPossible(const QString& path, XmlCurrentAndPossible& record, XmlDomNode node)
{
    // byCurrent is already stored if the list below is not found, so the record is complete only
    // when the result is 1.
    if (!SelectNodeByte(path + QStringLiteral("/@Current"), record.byCurrent, node))
        return 0;
    return SelectNodeNumberList(path + QStringLiteral("/@PossibleValues"), record.possible, node);
}

int LoadHtmlResource(unsigned id, QString& text)
{
    // The first table in the chain whose folder has a file named by the decimal id wins. If none
    // has one, the text stays untouched.
    for (const auto table : CAppTools::ChainedStringTables()) {
        const QString folder = CAppTools::ChainedResourceFolder(table);
        if (folder.isEmpty())
            continue;
        QFile resource(folder + u'/' + QString::number(id));
        if (resource.open(QIODevice::ReadOnly)) {
            text = QString::fromLocal8Bit(resource.readAll());
            return 1;
        }
    }
    return 0;
}
