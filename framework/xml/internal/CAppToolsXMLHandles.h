#pragma once
// What the XML wrappers hold, over libxml2: owners for every libxml2 object,
// the parse error record of a document, and the capture of the parser's
// messages. Only the framework's XML sources include this header; the rest of
// the project sees the wrappers alone.

#include "CAppComPtr.h"
#include "CAppToolsXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace kel::xml {

struct DocDeleter
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct ParserContextDeleter
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct XPathContextDeleter
{
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter
{
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
struct ValidationContextDeleter
{
    void operator()(xmlValidCtxt* context) const { xmlFreeValidCtxt(context); }
};
struct SaveBufferDeleter
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
struct LibraryTextDeleter
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

using DocOwner = std::unique_ptr<xmlDoc, DocDeleter>;
using ParserContextOwner = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;
using XPathContextOwner = std::unique_ptr<xmlXPathContext, XPathContextDeleter>;
using XPathObjectOwner = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;
using ValidationContextOwner = std::unique_ptr<xmlValidCtxt, ValidationContextDeleter>;
using SaveBufferOwner = std::unique_ptr<xmlBuffer, SaveBufferDeleter>;
using LibraryTextOwner = std::unique_ptr<xmlChar, LibraryTextDeleter>;

// Options of every parse: no network, no loading of external DTDs, and
// entities are not substituted, so a file cannot pull in other files.
// Whitespace between elements is dropped, as the description files' readers
// only look at elements and attributes.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

// The first error the parser reported for a document.
struct ParseError
{
    int code = 0;
    int line = 0;
    int column = 0;
    QString reason;
};

// Prepares libxml2 once per process.
void InitializeLibrary();

// Collects the messages of libxml2 on this thread while it lives (nothing
// reaches the standard error stream), keeping the first error.
class ErrorCapture
{
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool HasError() const { return m_bHasError; }
    const ParseError& FirstError() const { return m_first; }

private:
    static void OnStructuredError(void* capture, xmlError* error);
    static void OnGenericError(void* capture, const char* format, ...);

    bool m_bHasError = false;
    ParseError m_first;
    xmlStructuredErrorFunc m_previousStructured;
    void* m_previousStructuredContext;
    xmlGenericErrorFunc m_previousGeneric;
    void* m_previousGenericContext;
};

// Text between the two worlds.
QByteArray ToLibrary(const QString& text);
QString FromLibrary(const xmlChar* text);

// True when every character of the text may stand in an XML document.
bool IsXmlText(const QString& text);

// The nodes that an XPath expression selects from the node, in document
// order; false when the expression is not valid or gives no node set.
bool SelectNodes(xmlDoc* document, xmlNode* from, const QString& xpath, std::vector<xmlNode*>& nodes);

} // namespace kel::xml

struct CAppToolsXML::DocumentHandle
{
    kel::xml::DocOwner document;
    QString url;
    kel::xml::ParseError error;
};

struct CAppToolsXML::NodeHandle
{
    CAppComPtr<DocumentHandle> document;
    xmlNode* node = nullptr;
};

struct CAppToolsXML::NodeListHandle
{
    CAppComPtr<DocumentHandle> document;
    std::vector<xmlNode*> nodes;
};

struct CAppToolsXML::SchemaCacheHandle
{
    // Schema documents by namespace.
    std::map<QString, kel::xml::DocOwner> schemas;
};
