#pragma once
// One element of an XML document: its tag, its attributes, and the nodes
// that XPath expressions select from it. An empty element holds nothing.

#include "CAppComPtr.h"
#include "CAppToolsXML.h"
#include "KORVO_Kel_export.h"

#include <QString>

class CAppVariant;

class KORVO_KEL_EXPORT CAppToolsXML::Element
{
public:
    Element();
    virtual ~Element();
    // Copies share the element (and keep its document alive).
    Element(const Element&);
    Element& operator=(const Element&);

    // Takes the node as element; a null node raises "Bad pointer", a node
    // that is not an element raises the no-interface result.
    void Attach(const CAppComPtr<NodeHandle>& node);

    // Only 0 may be compared with: whether the element is empty. Any other
    // number raises "Only for NULL test".
    bool operator==(int null) const;
    bool operator!=(int null) const;

    // The tag.
    QString GetName() const;

    // 1 and the attribute's text when the element has it, else 0. An empty
    // element raises "Bad pointer".
    int GetAttribut(const QString& name, CAppVariant& value) const;

    // The first node the expression selects from this element: 1, or 0 with
    // the result emptied when none matches or the expression fails.
    int Select(const QString& xpath, Element& result) const;
    // Every node the expression selects: 1 when there is at least one. An
    // expression that cannot be evaluated raises.
    int Select(const QString& xpath, ListElement& result) const;

    // The line of the element's start tag in its file (0 when unknown), for
    // messages about description files.
    int GetLineNumber() const;

private:
    friend class Document;
    friend class ListElement;

    // The node, raising "Bad pointer" for an empty element.
    const NodeHandle& Checked() const;

    CAppComPtr<NodeHandle> m_p;
};
