#pragma once
// One XML document: loaded from the XML folder, or created empty and filled
// with elements and attributes, then saved into the XML folder.

#include "CAppComPtr.h"
#include "CAppToolsXML.h"
#include "KORVO_Kel_export.h"

#include <QString>

class CAppVariant;

class KORVO_KEL_EXPORT CAppToolsXML::Document
{
public:
    Document();
    virtual ~Document();
    // Copies share the document.
    Document(const Document&);
    Document& operator=(const Document&);

    // Loads the XML folder + name + ".xml" into a new document: 1 when
    // loaded. The schema collection is not used: a document is checked
    // against what it declares itself. Any failure, the parser refusing the
    // file included, raises the text of GetParseError.
    int Load(const QString& name, const SchemaCollection* schemas = nullptr);

    // A new empty document whose document element "Description" is given
    // back: 1 when made; failures raise the text of GetParseError.
    int Create(Element& root);

    // A new element with the tag, appended as last child of the parent (of
    // the document when the parent is null): 1 when made; failures raise.
    int CreateElement(const QString& tag, Element& result, const Element* parent = nullptr);

    // Sets the attribute of the element to the value's text, replacing one
    // of the same name: 1 when set; failures raise.
    int CreateAttribut(const QString& name, const CAppVariant& value, Element& element);

    // The document element (empty when the document has none).
    void GetRootElt(Element& root) const;

    // Saves into the XML folder + name + ".xml", replacing the file only
    // once the whole document is written: 1 when saved, 0 on any failure.
    int Save(const QString& name) const;

    // The text of the parser's error for this document.
    QString GetParseError() const;

private:
    // Starts a new document object and returns it.
    DocumentHandle& Renew();
    // Records a failure of our own as the document's error and raises it.
    [[noreturn]] void Fail(const QString& reason);
    [[noreturn]] void RaiseParseError() const;

    CAppComPtr<DocumentHandle> m_p;
};
