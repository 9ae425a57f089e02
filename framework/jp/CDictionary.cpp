/*
 * Maps English texts to Japanese ones read from an XML file. One dictionary exists for the life of
 * the library, created and deleted by a static object. Its constructor loads nothing: until Load
 * has filled the map, GetString returns each text unchanged.
 */
#include "CDictionary.h"

#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppTools.h"
#include "CAppToolsXMLDocument.h"
#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLListElement.h"
#include "CAppVariant.h"

#include <memory>
#include <new>

namespace {

constexpr unsigned kCannotOpenText = 13691;
constexpr unsigned kNoDocumentText = 13695;
constexpr unsigned kExceptionText = 13698;

const QString kDictionaryFile = QStringLiteral("text_jp");

void reportDictionaryError(unsigned textId, const QString& argument)
{
    CAppLog::DisplayErrorMessage(KelFormat(CAppTools::LoadStringW(textId), argument));
}

// The library's own lifetime of the process's dictionary: made when the
// library is loaded, deleted when it is unloaded.
struct DictionaryLifetime
{
    // A failed allocation leaves the pointer null instead of raising during library load, so users
    // of the pointer must allow for null.
    DictionaryLifetime() { CDictionary::m_pDictionary = new (std::nothrow) CDictionary; }
    ~DictionaryLifetime()
    {
        delete CDictionary::m_pDictionary;
        CDictionary::m_pDictionary = nullptr;
    }
};

} // namespace

CDictionary* CDictionary::m_pDictionary = nullptr;

namespace {
const DictionaryLifetime dictionaryLifetime;
} // namespace

CDictionary::CDictionary()
{
    m_map.reserve(10);
}

CDictionary::~CDictionary() = default;

QString CDictionary::GetString(const QString& text) const
{
    // The text is its own default, so one without a translation stays in English.
    return m_map.value(text, text);
}

void CDictionary::Load()
{
    // No exception leaves Load; entries inserted before a failure stay in the map.
    try {
        LoadEntries();
    } catch (...) {
        // A missing or malformed file makes the loader raise.
        reportDictionaryError(kExceptionText, QStringLiteral("CDictionary::Load"));
    }
}

void CDictionary::LoadEntries()
{
    std::unique_ptr<CAppToolsXML::Document> document;
    try {
        document = std::make_unique<CAppToolsXML::Document>();
    } catch (const std::bad_alloc&) {
        CAppLog::DisplayErrorMessage(CAppTools::LoadStringW(kNoDocumentText));
        return;
    }
    if (!document->Load(kDictionaryFile)) {
        reportDictionaryError(kCannotOpenText, kDictionaryFile);
        return;
    }
    CAppToolsXML::Element root;
    document->GetRootElt(root);
    // A document without a root element ends the load with no message and no entries.
    if (root == 0)
        return;
    CAppToolsXML::ListElement children;
    if (!root.Select(QStringLiteral("*"), children))
        return;
    for (int index = 0; index < children.GetCount(); ++index) {
        CAppToolsXML::Element child;
        children.GetAt(index, child);
        CAppVariant english;
        CAppVariant japanese;
        // An entry counts only with both attributes; one lacking either is skipped and the loop
        // goes on.
        if (!child.GetAttribut(QStringLiteral("Text_en"), english) ||
            !child.GetAttribut(QStringLiteral("Text_jp"), japanese))
            continue;
        const QString key = english.ToString();
        // The first translation of a text wins, both within the file and over repeated loads: if a
        // text is listed with A and later with B, A stays.
        if (!m_map.contains(key))
            m_map.insert(key, japanese.ToString());
    }
}
