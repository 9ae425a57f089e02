#pragma once
// The console's reading of its own XML files over libxml2: one owned
// document, validated against the schema it names when asked, its parse
// error as the console reports it, and the few lookups the readers need
// (elements by name at any depth, attributes, one attribute by path).

#include <libxml/tree.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The first error of a failed load.
struct ConsoleXmlError
{
    int code = 0;
    int line = 0;
    int column = 0;
    QString reason;
};

class ConsoleXmlDocument
{
public:
    // Reads the file. With validate, a document that names its schema
    // (noNamespaceSchemaLocation) is checked against that schema, taken from
    // the document's own folder. False with the error on any failure.
    bool Load(const QString& path, bool validate);
    // Forgets the document.
    void Abort() { m_doc.reset(); }

    xmlNode* Root() const;
    const ConsoleXmlError& Error() const { return m_error; }

    // Message 301 for the file, or the reason alone when no line is known.
    QString ParseErrorText(const QString& path) const;

private:
    bool ValidateAgainstDeclaredSchema(const QString& folder);

    struct DocFree
    {
        void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
    };
    std::unique_ptr<xmlDoc, DocFree> m_doc;
    ConsoleXmlError m_error;
};

// Elements of the tag anywhere below the node, in document order.
std::vector<xmlNode*> ConsoleXmlDescendants(xmlNode* node, const char* tag);
// The attribute's text, or nothing when the element lacks it.
std::optional<QString> ConsoleXmlAttribute(xmlNode* element, const char* name);
// The attribute of the element found by the path below the root element (the
// root itself for an empty path); nothing when either is missing.
std::optional<QString> ConsoleXmlPathAttribute(xmlNode* root, const QString& path, const char* name);
