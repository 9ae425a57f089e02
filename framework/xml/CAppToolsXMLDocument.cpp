/*
 * Loads, builds and saves one libxml2 tree behind a handle that copies of the object and its
 * elements share. Load and Create each start with a fresh handle from Renew and move the tree into
 * it once it is complete; CreateElement and CreateAttribut then work on that tree. Failures in
 * these four are raised as the text of GetParseError, built from the error kept in the handle,
 * whereas Save only returns 0.
 */
#include "CAppToolsXMLDocument.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLHandles.h"
#include "CAppVariant.h"
#include "KelStrings.h"
#include "NativePath.h"

#include <libxml/valid.h>
#include <libxml/xmlsave.h>

#include <QFile>
#include <QSaveFile>

#include <climits>

namespace {
constexpr unsigned kParseErrorText = 57789;
constexpr unsigned kInternalErrorText = 57790;

const xmlChar kXmlVersion[] = "1.0";
const xmlChar kDocumentElement[] = "Description";

// 1 when the name may stand as an element or attribute name.
bool IsXmlName(const QString& name)
{
    // IsXmlText comes first because a null character would end the C string early: a name of a,
    // null, b would be checked as just a.
    if (name.isEmpty() || !kel::xml::IsXmlText(name))
        return false;
    const QByteArray bytes = kel::xml::ToLibrary(name);
    // xmlValidateName gives 0 for a valid name, and the second argument 0 refuses blanks around
    // it. A colon is allowed, so x:id passes.
    return xmlValidateName(reinterpret_cast<const xmlChar*>(bytes.constData()), 0) == 0;
}

// Wraps a node of the document in an element.
void AttachNode(CAppToolsXML::Element& element, const CAppComPtr<CAppToolsXML::DocumentHandle>& document,
                xmlNode* node)
{
    // The raw node belongs to the tree, so the handle holds the document as well: the node stays
    // valid after the Document object is renewed or destroyed.
    auto handle = std::make_shared<CAppToolsXML::NodeHandle>();
    handle->document = document;
    handle->node = node;
    element.Attach(CAppComPtr<CAppToolsXML::NodeHandle>(handle));
}
} // namespace

CAppToolsXML::Document::Document() = default;

CAppToolsXML::Document::~Document() = default;

CAppToolsXML::Document::Document(const Document&) = default;

CAppToolsXML::Document& CAppToolsXML::Document::operator=(const Document&) = default;

// Swaps in a new handle instead of clearing the old one, so copies and elements taken earlier keep
// the former tree. From here until a Load or Create succeeds, this object has no tree.
CAppToolsXML::DocumentHandle& CAppToolsXML::Document::Renew()
{
    kel::xml::InitializeLibrary();
    m_p = CAppComPtr<DocumentHandle>(std::make_shared<DocumentHandle>());
    return *m_p;
}

void CAppToolsXML::Document::Fail(const QString& reason)
{
    if (!m_p)
        RaiseParseError();
    m_p->error = kel::xml::ParseError{-1, 0, 0, reason};
    RaiseParseError();
}

void CAppToolsXML::Document::RaiseParseError() const
{
    KEL_THROW(QStringLiteral("%s"), GetParseError());
}

int CAppToolsXML::Document::Load(const QString& name, const SchemaCollection* schemas)
{
    // Documents are checked against what they declare themselves.
    (void)schemas;
    DocumentHandle& handle = Renew();
    handle.url = korvo::platform::joinPath(GetPath(), name + QStringLiteral(".xml"));
    QFile file(handle.url);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
    if (file.size() > INT_MAX)
        Fail(QStringLiteral("The file is too large to be read"));
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; a read that broke off shows only as fewer bytes
    // than the file holds.
    if (bytes.size() != file.size())
        Fail(QStringLiteral("The file cannot be read: %1").arg(file.errorString()));

    const QByteArray url = kel::xml::ToLibrary(handle.url);
    kel::xml::ErrorCapture capture;
    kel::xml::ParserContextOwner context(xmlNewParserCtxt());
    if (!context)
        Fail(QStringLiteral("Out of memory"));
    kel::xml::DocOwner document(xmlCtxtReadMemory(context.get(), bytes.constData(),
                                                  static_cast<int>(bytes.size()), url.constData(), nullptr,
                                                  kel::xml::kParseOptions));
    if (!document || capture.HasError() || !context->wellFormed) {
        handle.error = capture.HasError()
                           ? capture.FirstError()
                           : kel::xml::ParseError{-1, 0, 0, QStringLiteral("The file is not well formed")};
        RaiseParseError();
    }
    // A document type given in the file itself is checked. One kept in
    // another file would have to be read from outside the document, which
    // a description file may not make the parser do: it is refused.
    if (xmlDtd* type = document->intSubset) {
        if (type->SystemID || type->ExternalID) {
            const xmlChar* where = type->SystemID ? type->SystemID : type->ExternalID;
            Fail(QStringLiteral("The document type is declared in another file (%1), which is not read")
                     .arg(kel::xml::FromLibrary(where)));
        }
        kel::xml::ValidationContextOwner validation(xmlNewValidCtxt());
        if (!validation)
            Fail(QStringLiteral("Out of memory"));
        validation->error = nullptr;
        validation->warning = nullptr;
        if (!xmlValidateDtd(validation.get(), document.get(), document->intSubset) || capture.HasError()) {
            handle.error =
                capture.HasError()
                    ? capture.FirstError()
                    : kel::xml::ParseError{-1, 0, 0, QStringLiteral("The document does not match its type")};
            RaiseParseError();
        }
    }
    // Reached only after the checks above, so a refused file leaves the handle with its url and
    // error but no tree, and a later CreateElement raises that same error again.
    handle.document = std::move(document);
    return 1;
}

int CAppToolsXML::Document::Create(Element& root)
{
    DocumentHandle& handle = Renew();
    kel::xml::DocOwner document(xmlNewDoc(kXmlVersion));
    if (!document)
        Fail(QStringLiteral("Out of memory"));
    xmlNode* element = xmlNewDocNode(document.get(), nullptr, kDocumentElement, nullptr);
    if (!element)
        Fail(QStringLiteral("Out of memory"));
    // The new node belongs to no tree until it is linked here; from then on the document frees it.
    xmlDocSetRootElement(document.get(), element);
    handle.document = std::move(document);
    AttachNode(root, m_p, element);
    return 1;
}

int CAppToolsXML::Document::CreateElement(const QString& tag, Element& result, const Element* parent)
{
    if (!m_p || !m_p->document)
        RaiseParseError();
    // xmlNewDocNode takes names unchecked; a tag such as "a b" would only show up as a broken file
    // after saving.
    if (!IsXmlName(tag))
        Fail(QStringLiteral("\"%1\" is not a valid element name").arg(tag));
    xmlDoc* document = m_p->document.get();
    xmlNode* parentNode = nullptr;
    if (parent) {
        if (!parent->m_p || !parent->m_p->node)
            Fail(QStringLiteral("The parent of the element \"%1\" is empty").arg(tag));
        // Handles are compared, not urls: an element reached through a copy that still shares the
        // handle passes, one taken before this object's last Load or Create does not. Linking
        // across trees would mix nodes that different documents free.
        if (parent->m_p->document.get() != m_p.get())
            Fail(QStringLiteral("The parent of the element \"%1\" belongs to another document").arg(tag));
        parentNode = parent->m_p->node;
    } else if (xmlDocGetRootElement(document)) {
        // xmlDocSetRootElement would displace an existing root. A document from Create already has
        // one, so a null parent raises there.
        Fail(QStringLiteral("Only one top level element is allowed in an XML document"));
    }
    const QByteArray name = kel::xml::ToLibrary(tag);
    xmlNode* element =
        xmlNewDocNode(document, nullptr, reinterpret_cast<const xmlChar*>(name.constData()), nullptr);
    if (!element)
        Fail(QStringLiteral("Out of memory"));
    if (parentNode)
        xmlAddChild(parentNode, element);
    else
        xmlDocSetRootElement(document, element);
    AttachNode(result, m_p, element);
    return 1;
}

int CAppToolsXML::Document::CreateAttribut(const QString& name, const CAppVariant& value, Element& element)
{
    if (!m_p || !m_p->document)
        RaiseParseError();
    if (!element.m_p || !element.m_p->node)
        Fail(QStringLiteral("The element of the attribute \"%1\" is empty").arg(name));
    if (element.m_p->document.get() != m_p.get())
        Fail(QStringLiteral("The element of the attribute \"%1\" belongs to another document").arg(name));
    if (!IsXmlName(name))
        Fail(QStringLiteral("\"%1\" is not a valid attribute name").arg(name));
    QString text;
    try {
        text = value.ToString();
    } catch (const CAppException&) {
        Fail(QStringLiteral("The value of the attribute \"%1\" cannot be written as text").arg(name));
    }
    // A character that XML does not allow would make a file that no reader
    // accepts.
    if (!kel::xml::IsXmlText(text))
        Fail(QStringLiteral("The value of the attribute \"%1\" holds a character that XML does not allow")
                 .arg(name));
    const QByteArray attributeName = kel::xml::ToLibrary(name);
    const QByteArray attributeValue = kel::xml::ToLibrary(text);
    // The library copies both strings and takes the value as plain text, escaping characters such
    // as the ampersand on saving. A prefix in the name is looked up among the namespaces in scope
    // at the element.
    if (!xmlSetProp(element.m_p->node, reinterpret_cast<const xmlChar*>(attributeName.constData()),
                    reinterpret_cast<const xmlChar*>(attributeValue.constData())))
        Fail(QStringLiteral("Out of memory"));
    return 1;
}

void CAppToolsXML::Document::GetRootElt(Element& root) const
{
    xmlNode* element = m_p && m_p->document ? xmlDocGetRootElement(m_p->document.get()) : nullptr;
    if (!element) {
        root.m_p.Reset();
        return;
    }
    AttachNode(root, m_p, element);
}

int CAppToolsXML::Document::Save(const QString& name) const
{
    if (!m_p || !m_p->document)
        return 0;
    kel::xml::ErrorCapture capture;
    kel::xml::SaveBufferOwner buffer(xmlBufferCreate());
    if (!buffer)
        return 0;
    // Load drops blank text between elements, which lets the writer indent the tree afresh.
    xmlSaveCtxt* writer = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_FORMAT);
    if (!writer)
        return 0;
    const long written = xmlSaveDoc(writer, m_p->document.get());
    // The close comes first in the test, so the writer is freed even when saving failed. It also
    // flushes the last bytes, so the buffer may be read only after it.
    if (xmlSaveClose(writer) < 0 || written < 0 || capture.HasError())
        return 0;
    QSaveFile file(korvo::platform::joinPath(GetPath(), name + QStringLiteral(".xml")));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const qint64 size = xmlBufferLength(buffer.get());
    // Returning without commit discards the temporary file and leaves an existing file as it was.
    if (file.write(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), size) != size)
        return 0;
    return file.commit() ? 1 : 0;
}

QString CAppToolsXML::Document::GetParseError() const
{
    if (!m_p)
        return KelString(kInternalErrorText);
    const kel::xml::ParseError& error = m_p->error;
    int line = 0;
    int column = 0;
    QString reason;
    if (error.code != 0) {
        line = error.line;
        column = error.column;
        reason = error.reason;
    }
    if (line >= 1)
        return KelFormat(KelString(kParseErrorText), line, column, m_p->url, reason);
    return u'(' + m_p->url + QStringLiteral(") ") + reason;
}
