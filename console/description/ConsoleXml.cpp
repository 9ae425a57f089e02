// libxml2 behind the console's readers.

#include "ConsoleXml.h"

#include "ConsoleStrings.h"

#include "CAppFormat.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Loads one XML document through libxml2, checks it on request against the schema its root element
// names, and answers lookups over the resulting tree. Load fills either the document or the error
// that ParseErrorText later words; after a failed load there is no document and Root returns null.
// The lookup functions accept that null and answer with an empty result. Nodes they return still
// belong to the document and die with it, while attribute texts are handed out as independent
// QString values.
constexpr unsigned kParseErrorId = 301;
// No network, no external DTDs, no entity substitution: a file cannot pull
// in other files.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

// Each libxml2 object has its own release function; with these deleters in unique_ptr, an early
// return frees whatever was made before it.
struct SchemaParserFree
{
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct SchemaFree
{
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct SchemaValidFree
{
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};
struct XPathContextFree
{
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree
{
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
// Texts that libxml2 allocates for the caller must go back through xmlFree, not delete.
struct LibraryTextFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// Keeps the first error libxml2 reports while it lives; nothing reaches the
// standard error stream.
class ErrorCapture
{
public:
    ErrorCapture() { xmlSetStructuredErrorFunc(this, &ErrorCapture::Record); }
    // Clears the handler instead of restoring an earlier one, so two captures must not be nested:
    // the end of the inner one would silence the outer one.
    ~ErrorCapture() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    // libxml2 holds the address of this object, so a copy would receive no errors, yet its
    // destructor would unregister the handler.
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool has = false;
    ConsoleXmlError first;

private:
    static void Record(void* self, xmlError* error)
    {
        auto* capture = static_cast<ErrorCapture*>(self);
        // Warnings lie below XML_ERR_ERROR and do not count. Later errors are dropped because they
        // are often mere consequences of the first.
        if (capture->has || !error || error->level < XML_ERR_ERROR)
            return;
        capture->has = true;
        capture->first.code = error->code;
        capture->first.line = error->line;
        // For parser errors libxml2 passes the column in int2.
        capture->first.column = error->int2;
        // libxml2 messages usually end with a line break, which trimmed() removes.
        capture->first.reason = QString::fromUtf8(error->message ? error->message : "").trimmed();
    }
};

QString FromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

} // namespace

bool ConsoleXmlDocument::Load(const QString& path, bool validate)
{
    m_doc.reset();
    m_error = ConsoleXmlError();
    // Must exist before the file is read and live until the schema check is over, so that errors
    // of both steps are recorded.
    ErrorCapture capture;
    const QByteArray native = QFile::encodeName(path);
    m_doc.reset(xmlReadFile(native.constData(), nullptr, kParseOptions));
    bool valid = m_doc != nullptr;
    if (valid && validate)
        valid = ValidateAgainstDeclaredSchema(QFileInfo(path).absolutePath());
    // A tree alone is not enough: libxml2 can return one and still report an error, for example
    // for an undeclared namespace prefix. Such a document is refused too.
    if (valid && !capture.has)
        return true;
    m_error = capture.first;
    // Some failures record no message, such as a schema location that is turned down. The line
    // then stays 0 and ParseErrorText returns this sentence alone.
    if (m_error.reason.isEmpty())
        m_error.reason = QStringLiteral("The document could not be read.");
    m_doc.reset();
    return false;
}

// Needs a loaded document. A document that names no schema passes; one whose schema cannot be read
// or parsed fails, just like one that breaks its schema.
bool ConsoleXmlDocument::ValidateAgainstDeclaredSchema(const QString& folder)
{
    static const char* const kInstance = "http://www.w3.org/2001/XMLSchema-instance";
    // The attribute is looked up by namespace address, so the prefix chosen in the document does
    // not matter.
    std::unique_ptr<xmlChar, LibraryTextFree> location(
        xmlGetNsProp(Root(), reinterpret_cast<const xmlChar*>("noNamespaceSchemaLocation"),
                     reinterpret_cast<const xmlChar*>(kInstance)));
    if (!location)
        return true;
    // The schema stands beside the document: a location naming another folder
    // is not followed.
    const QString name = FromXml(location.get());
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QStringLiteral(".."))
        return false;
    const QByteArray schemaPath = QFile::encodeName(QDir(folder).filePath(name));
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserFree> parser(
        xmlSchemaNewParserCtxt(schemaPath.constData()));
    // Each stage is made only if the one before succeeded, so a failure anywhere ends as a null
    // context. Destruction runs in reverse order, which frees the context before the schema it
    // uses.
    std::unique_ptr<xmlSchema, SchemaFree> schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
    std::unique_ptr<xmlSchemaValidCtxt, SchemaValidFree> context(schema ? xmlSchemaNewValidCtxt(schema.get())
                                                                        : nullptr);
    // Zero means valid; a positive result is a validation error and a negative one an internal
    // failure.
    return context && xmlSchemaValidateDoc(context.get(), m_doc.get()) == 0;
}

xmlNode* ConsoleXmlDocument::Root() const
{
    return m_doc ? xmlDocGetRootElement(m_doc.get()) : nullptr;
}

QString ConsoleXmlDocument::ParseErrorText(const QString& path) const
{
    if (m_error.line <= 0)
        return m_error.reason;
    return CAppFormat::Format(
        ConsoleString(kParseErrorId),
        {path, m_error.line, m_error.column, static_cast<unsigned>(m_error.code), m_error.reason});
}

// Walks the tree with an explicit stack, so deep nesting does not use up the call stack. The start
// node itself is not a candidate.
std::vector<xmlNode*> ConsoleXmlDescendants(xmlNode* node, const char* tag)
{
    std::vector<xmlNode*> found;
    if (!node)
        return found;
    std::vector<xmlNode*> pending;
    // Children are pushed last to first so that the first is popped first. With children b
    // (holding c) and d, the stack takes d, b; b is popped and c pushed, giving the order b, c, d.
    for (xmlNode* child = node->last; child; child = child->prev)
        pending.push_back(child);
    while (!pending.empty()) {
        xmlNode* current = pending.back();
        pending.pop_back();
        if (current->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcmp(current->name, reinterpret_cast<const xmlChar*>(tag)) == 0)
            found.push_back(current);
        // A matching element is searched as well, so nested elements of the same tag are found.
        for (xmlNode* child = current->last; child; child = child->prev)
            pending.push_back(child);
    }
    return found;
}

// An attribute that is present but empty gives an empty text, not nothing, so callers can tell the
// two apart.
std::optional<QString> ConsoleXmlAttribute(xmlNode* element, const char* name)
{
    if (!element)
        return std::nullopt;
    std::unique_ptr<xmlChar, LibraryTextFree> text(
        xmlGetProp(element, reinterpret_cast<const xmlChar*>(name)));
    if (!text)
        return std::nullopt;
    return FromXml(text.get());
}

std::optional<QString> ConsoleXmlPathAttribute(xmlNode* root, const QString& path, const char* name)
{
    if (!root)
        return std::nullopt;
    if (path.isEmpty())
        return ConsoleXmlAttribute(root, name);
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(root->doc));
    if (!context)
        return std::nullopt;
    // Makes relative paths start at the root element: they name its children, not the root itself.
    context->node = root;
    const QByteArray expression = path.toUtf8();
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context.get()));
    // An expression can also yield a number, text or truth value; only a node set with at least
    // one node is usable.
    if (!result || result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr < 1)
        return std::nullopt;
    xmlNode* node = result->nodesetval->nodeTab[0];
    // When the path itself ends in an attribute, as in item/@id, its value is returned and the
    // name argument is not used.
    if (node->type == XML_ATTRIBUTE_NODE) {
        std::unique_ptr<xmlChar, LibraryTextFree> text(xmlNodeGetContent(node));
        return text ? std::optional<QString>(FromXml(text.get())) : std::optional<QString>(QString());
    }
    return ConsoleXmlAttribute(node, name);
}
