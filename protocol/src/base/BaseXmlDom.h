#pragma once
// Small DOM helpers over libxml2: a document loaded from a string or a
// file, XPath queries from the document element or from a node, a node's
// value as text, as a 16-bit or 8-bit number or as a list of numbers, the
// element children of a node, and an HTML resource of the library as text.
// Documents never reach the network and load no external entity or
// document type. A document that does not parse is reported to the user
// once, by the loader.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

struct _xmlDoc;
struct _xmlError;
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
// Loads the file the same way (its own declaration names its encoding): 1,
// or 0 after the parse error was shown. A file that cannot be read, or is
// larger than the loader takes, is refused the same way.
int LoadXmlFile(const QString& path, std::unique_ptr<XmlDomDocument>& document);
// Shows the parser's error when it has one (a code other than 0).
void ReportParseError(const _xmlError* error);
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

// The first node that the query selects from the node: 1, or 0 with node
// unchanged.
int SelectChildNode(const QString& query, XmlDomNode& child, XmlDomNode node);
// The element children of the node that the query selects from the
// document element: 1 (the list unchanged for a node without children), or
// 0 when nothing is selected.
int CollectChildElementsAt(XmlDomDocument* document, const QString& query, XmlDomNodeList& list);

// The selected value read as one unsigned decimal number ("%lu": blanks
// before it, digits, anything after them left): 1, or 0 with the value
// unchanged when nothing is selected, no digit comes first, the number is
// negative or does not fit an unsigned long.
int SelectNodeScan(const QString& query, unsigned long& value, XmlDomNode node);
// The same, stored only when it fits 16 or 8 bits.
int SelectNodeWord(const QString& query, quint16& value, XmlDomNode node);
int SelectNodeByte(const QString& query, quint8& value, XmlDomNode node);
// The selected value split at commas and blanks; each token that reads as
// a 32-bit number is appended, the others skipped: 1 even when none was
// read, 0 when nothing is selected.
int SelectNodeNumberList(const QString& query, QList<quint32>& numbers, XmlDomNode node);

// A setting's current value and the values it may take.
struct XmlCurrentAndPossible
{
    quint8 byCurrent = 0;
    QList<quint32> possible;
};
// The byte of path + "/@Current" and the list of path + "/@PossibleValues":
// 1, or 0 when either is not read.
int SelectCurrentAndPossible(const QString& path, XmlCurrentAndPossible& record, XmlDomNode node);

// The HTML resource of the number from the resource folders the libraries
// chained, its 8-bit text converted: 1, or 0 with the text unchanged when no
// folder holds it.
int LoadHtmlResource(unsigned id, QString& text);
