/*
 * Wraps one element node of a libxml2 tree for reading its name, attributes and line, and for
 * running XPath from it. Nodes come in through Attach, which admits elements only, and the readers
 * go through Checked, except GetLineNumber, which answers 0 for an empty element. Results of
 * Select carry the same document handle, so they outlive this element.
 */
#include "CAppToolsXMLElement.h"

#include "CAppException.h"
#include "CAppToolsXMLHandles.h"
#include "CAppToolsXMLListElement.h"
#include "CAppVariant.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kOnlyForNullTestText = 57792;

// The qualified name of a node or attribute, as it is written in the file.
QString QualifiedName(const xmlNs* nameSpace, const xmlChar* name)
{
    QString text = kel::xml::FromLibrary(name);
    // Prefix x and name id give "x:id"; a default namespace has no prefix and leaves "id".
    if (nameSpace && nameSpace->prefix)
        text = kel::xml::FromLibrary(nameSpace->prefix) + u':' + text;
    return text;
}
} // namespace

CAppToolsXML::Element::Element() = default;

CAppToolsXML::Element::~Element() = default;

CAppToolsXML::Element::Element(const Element&) = default;

CAppToolsXML::Element& CAppToolsXML::Element::operator=(const Element&) = default;

void CAppToolsXML::Element::Attach(const CAppComPtr<NodeHandle>& node)
{
    if (!node || !node->node)
        KEL_THROW(kBadPointerText);
    if (node->node->type != XML_ELEMENT_NODE)
        TestHR(RESULT_NO_INTERFACE);
    // Assigned after both checks, so a refused node leaves the element as it was.
    m_p = node;
}

bool CAppToolsXML::Element::operator==(int null) const
{
    if (null != 0)
        KEL_THROW(kOnlyForNullTestText);
    return !m_p;
}

bool CAppToolsXML::Element::operator!=(int null) const
{
    return !(*this == null);
}

const CAppToolsXML::NodeHandle& CAppToolsXML::Element::Checked() const
{
    if (!m_p || !m_p->node)
        KEL_THROW(kBadPointerText);
    return *m_p;
}

QString CAppToolsXML::Element::GetName() const
{
    const xmlNode* node = Checked().node;
    return QualifiedName(node->ns, node->name);
}

int CAppToolsXML::Element::GetAttribut(const QString& name, CAppVariant& value) const
{
    const NodeHandle& handle = Checked();
    // Names are compared as written, prefix included, without resolving namespaces. When none
    // matches, value is left untouched.
    for (xmlAttr* attribute = handle.node->properties; attribute; attribute = attribute->next) {
        if (QualifiedName(attribute->ns, attribute->name) != name)
            continue;
        // The last argument 1 replaces entity references by their text, since the parse keeps them
        // unsubstituted.
        kel::xml::LibraryTextOwner text(xmlNodeListGetString(handle.node->doc, attribute->children, 1));
        value = CAppVariant(kel::xml::FromLibrary(text.get()));
        return 1;
    }
    return 0;
}

int CAppToolsXML::Element::Select(const QString& xpath, Element& result) const
{
    const NodeHandle& handle = Checked();
    std::vector<xmlNode*> nodes;
    if (!kel::xml::SelectNodes(handle.node->doc, handle.node, xpath, nodes) || nodes.empty()) {
        result.m_p.Reset();
        return 0;
    }
    auto selected = std::make_shared<NodeHandle>();
    selected->document = handle.document;
    selected->node = nodes.front();
    // Raises when the first match is not an element, as with an expression that selects attributes
    // or text.
    result.Attach(CAppComPtr<NodeHandle>(selected));
    return 1;
}

int CAppToolsXML::Element::Select(const QString& xpath, ListElement& result) const
{
    const NodeHandle& handle = Checked();
    auto list = std::make_shared<NodeListHandle>();
    list->document = handle.document;
    // Unlike the single-element Select, a bad expression raises here and leaves result unchanged.
    // No match is no failure: result becomes an empty list and 0 is returned.
    if (!kel::xml::SelectNodes(handle.node->doc, handle.node, xpath, list->nodes))
        TestHR(RESULT_FAIL);
    const bool found = !list->nodes.empty();
    result.Attach(CAppComPtr<NodeListHandle>(list));
    return found ? 1 : 0;
}

int CAppToolsXML::Element::GetLineNumber() const
{
    if (!m_p || !m_p->node)
        return 0;
    const long line = xmlGetLineNo(m_p->node);
    return line > 0 ? static_cast<int>(line) : 0;
}
