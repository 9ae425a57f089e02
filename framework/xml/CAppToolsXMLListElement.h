#pragma once
// The nodes an XPath expression selected, in document order.

#include "CAppComPtr.h"
#include "CAppToolsXML.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppToolsXML::ListElement
{
public:
    ListElement();
    virtual ~ListElement();
    // Copies share the list.
    ListElement(const ListElement&);
    ListElement& operator=(const ListElement&);

    void Attach(const CAppComPtr<NodeListHandle>& list);

    int GetCount() const;
    // The node at the index as element; an index outside the list raises
    // "Bad pointer".
    void GetAt(int index, Element& element) const;

private:
    CAppComPtr<NodeListHandle> m_p;
};
