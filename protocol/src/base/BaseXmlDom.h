#pragma once
// Small DOM helpers over libxml2: a document loaded from a string, XPath
// queries from the document element or from a node, a node's value as
// text, and the element children of a node. Documents never reach the
// network and load no external entity or document type. A document that
// does not parse is reported to the user once, by the loader.

#include <QList>
#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

// A loaded document; its nodes live as long as it does.
class XmlDomDocument
{
public:
    explicit XmlDomDocument(_xmlDoc* doc);
    ~XmlDomDocument();
    XmlDomDocument(const XmlDomDocument&) = delete;
    XmlDomDocument& operator=(const XmlDomDocument&) = delete;

    _xmlDoc* get() const { return m_doc; }

private:
    _xmlDoc* m_doc;
};

using XmlDomNode = _xmlNode*;
// Nodes of one document, borrowed from it.
using XmlDomNodeList = QList<XmlDomNode>;

// Loads the text into a new document: 1, or 0 after the parse error was
// shown (message 11850 with line, position, code and reason; 11851 when the
// line is unknown).
int LoadXmlString(const QString& text, std::unique_ptr<XmlDomDocument>& document);
// The message box of a parse error.
void ShowParseError(int line, int position, int code, const QString& reason);
// The first node that the query selects from the document element: 1, or 0
// with node null.
int SelectDocumentNode(XmlDomDocument* document, const QString& query, XmlDomNode& node);
// Appends the node's element children: 1, or 0 with the list emptied.
int CollectChildElements(XmlDomNode node, XmlDomNodeList& list);
// The value of the first node that the query selects from the node (an
// attribute's or a text's content; empty for an element): 1, or 0 with the
// text unchanged.
int SelectNodeValue(const QString& query, QString& text, XmlDomNode node);
// Gives the nodes back and empties the list.
void ReleaseNodeList(XmlDomNodeList& list);
