/*
 * Holds the nodes of one XPath selection and hands them out one at a time as elements; an
 * unattached list counts as empty.
 */
#include "CAppToolsXMLListElement.h"

#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLHandles.h"

CAppToolsXML::ListElement::ListElement() = default;

CAppToolsXML::ListElement::~ListElement() = default;

CAppToolsXML::ListElement::ListElement(const ListElement&) = default;

CAppToolsXML::ListElement& CAppToolsXML::ListElement::operator=(const ListElement&) = default;

void CAppToolsXML::ListElement::Attach(const CAppComPtr<NodeListHandle>& list)
{
    m_p = list;
}

int CAppToolsXML::ListElement::GetCount() const
{
    return m_p ? static_cast<int>(m_p->nodes.size()) : 0;
}

void CAppToolsXML::ListElement::GetAt(int index, Element& element) const
{
    auto node = std::make_shared<NodeHandle>();
    if (m_p && index >= 0 && index < GetCount()) {
        // Passing the document on keeps the raw node valid after the list is gone. A selected node
        // that is not an element is refused by Attach.
        node->document = m_p->document;
        node->node = m_p->nodes[static_cast<size_t>(index)];
    }
    // A node outside the list stays null, which the element refuses.
    element.Attach(CAppComPtr<NodeHandle>(node));
}
