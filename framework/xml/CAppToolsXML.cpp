/*
 * Joins the framework's XML code to libxml2: start-up, error collection, text conversion and XPath
 * selection. An ErrorCapture on the stack diverts the library's error handlers for its lifetime,
 * and SelectNodes uses one to tell a failed expression from an empty result. Strings cross the
 * border as UTF-8.
 */
#include "CAppToolsXML.h"

#include "CAppException.h"
#include "CAppToolsXMLHandles.h"

#include <libxml/xmlerror.h>
#include <libxml/xpathInternals.h>

#include <mutex>

QString CAppToolsXML::m_strPath;
QString CAppToolsXML::m_strSchemaPath;

void CAppToolsXML::TestHR(std::int32_t result)
{
    // The cast keeps the bits, so RESULT_FAIL is shown as 0x80004005.
    if (result < 0)
        KEL_THROW(QStringLiteral("CAppToolsXML Exception hr=0x%08x"), static_cast<std::uint32_t>(result));
}

namespace kel::xml {

void InitializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// The handlers in force are saved before being replaced and put back by the destructor, so
// captures can nest as long as they end in reverse order.
ErrorCapture::ErrorCapture()
    : m_previousStructured(xmlStructuredError), m_previousStructuredContext(xmlStructuredErrorContext),
      m_previousGeneric(xmlGenericError), m_previousGenericContext(xmlGenericErrorContext)
{
    InitializeLibrary();
    xmlSetStructuredErrorFunc(this, &ErrorCapture::OnStructuredError);
    xmlSetGenericErrorFunc(this, &ErrorCapture::OnGenericError);
}

ErrorCapture::~ErrorCapture()
{
    xmlSetStructuredErrorFunc(m_previousStructuredContext, m_previousStructured);
    xmlSetGenericErrorFunc(m_previousGenericContext, m_previousGeneric);
}

void ErrorCapture::OnStructuredError(void* capture, xmlError* error)
{
    auto* self = static_cast<ErrorCapture*>(capture);
    // Warnings are passed over and only the first error is kept; later ones are often just its
    // consequences.
    if (!self || !error || error->level < XML_ERR_ERROR || self->m_bHasError)
        return;
    self->m_bHasError = true;
    // A code of 0 becomes -1, so a recorded error never carries a code that looks like success.
    self->m_first.code = error->code != 0 ? error->code : -1;
    self->m_first.line = error->line;
    self->m_first.column = error->int2;
    self->m_first.reason = QString::fromUtf8(error->message ? error->message : "").trimmed();
}

// Must stay installed although it does nothing: libxml2's default handler prints to stderr.
void ErrorCapture::OnGenericError(void* capture, const char* format, ...)
{
    // Messages without a location are parts of errors that the structured
    // handler has seen already.
    (void)capture;
    (void)format;
}

QByteArray ToLibrary(const QString& text)
{
    return text.toUtf8();
}

QString FromLibrary(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

bool IsXmlText(const QString& text)
{
    // Whole code points are tested, so a surrogate pair counts as one character. Empty text
    // passes.
    for (char32_t c : text.toUcs4()) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed)
            return false;
    }
    return true;
}

// False means the selection failed, true with no nodes that nothing matched. The nodes still
// belong to the document and must not outlive it.
bool SelectNodes(xmlDoc* document, xmlNode* from, const QString& xpath, std::vector<xmlNode*>& nodes)
{
    nodes.clear();
    if (!document || !from)
        return false;
    ErrorCapture capture;
    XPathContextOwner context(xmlXPathNewContext(document));
    if (!context)
        return false;
    context->node = from;
    const QByteArray expression = ToLibrary(xpath);
    XPathObjectOwner result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context.get()));
    // An expression such as count(//a) is valid but yields a number, and so gives false.
    if (!result || result->type != XPATH_NODESET || capture.HasError())
        return false;
    xmlNodeSet* set = result->nodesetval;
    if (!set)
        return true;
    // Puts the nodes in document order, which evaluation alone does not promise.
    xmlXPathNodeSetSort(set);
    nodes.reserve(static_cast<size_t>(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i) {
        // Namespace nodes are copies that go away with the result; they are
        // never elements, so they are not handed on.
        if (set->nodeTab[i] && set->nodeTab[i]->type != XML_NAMESPACE_DECL)
            nodes.push_back(set->nodeTab[i]);
    }
    return true;
}

} // namespace kel::xml
