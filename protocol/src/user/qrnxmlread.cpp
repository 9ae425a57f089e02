// The reader of the small XML library: libxml2 parses, and the element tree
// is copied out of its document. The bytes are read as ISO-8859-1, so every
// byte comes back as itself whatever code page the file was written in.
// Files of older versions hold a bare "&" or a "&quot" without its ";":
// before parsing, every "&" that does not start one of the five entities is
// taken as a plain "&", and a "<" inside an attribute value as a plain "<".
// Entities of a document type are never expanded and nothing is fetched.

#include "qrnxml.h"

#include "qrnxmlinternal.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr char kOpenError[] = "Error openning XML file";
constexpr char kElementSyntax[] = "Invalid element syntax";
constexpr char kSyntax[] = "Invalid syntax";
constexpr char kUnexpectedEnd[] = "Unexpected end of XML element";
constexpr char kNoMemory[] = "Cannot allocate enough memory for an element";

constexpr std::string_view kKnownEntities[] = {"amp;", "quot;", "apos;", "gt;", "lt;"};

bool StartsKnownEntity(std::string_view rest)
{
    for (std::string_view entity : kKnownEntities) {
        if (rest.substr(0, entity.size()) == entity)
            return true;
    }
    return false;
}

// The markup with legacy characters made plain: see the file's comment.
std::string RepairLegacyMarkup(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    bool inTag = false;
    bool inValue = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&' && !StartsKnownEntity(text.substr(i + 1))) {
            out += "&amp;";
            continue;
        }
        if (inValue) {
            if (c == '"')
                inValue = false;
            if (c == '<')
                out += "&lt;";
            else
                out += c;
            continue;
        }
        if (!inTag && c == '<' && text.substr(i, 4) == "<!--") {
            const std::size_t end = text.find("-->", i + 4);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + 3;
            out.append(text.substr(i, stop - i));
            i = stop - 1;
            continue;
        }
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (c == '"' && inTag)
            inValue = true;
        out += c;
    }
    return out;
}

// The UTF-8 that libxml2 gives back as the ISO-8859-1 bytes it was read
// from (every character is below 256), appended to the text.
void AppendLatin1(std::string& out, const xmlChar* text)
{
    for (const xmlChar* c = text; c && *c; ++c) {
        if (*c < 0x80) {
            out += static_cast<char>(*c);
        } else if ((*c & 0xE0) == 0xC0 && (c[1] & 0xC0) == 0x80) {
            out += static_cast<char>(((*c & 0x1F) << 6) | (c[1] & 0x3F));
            ++c;
        } else {
            out += '?';
        }
    }
}

std::string Latin1(const xmlChar* text)
{
    std::string out;
    AppendLatin1(out, text);
    return out;
}

std::string NodeName(xmlNode* node)
{
    std::string name = Latin1(node->name);
    if (node->ns && node->ns->prefix)
        name = Latin1(node->ns->prefix) + ':' + name;
    return name;
}

struct XmlFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

struct CopyFailure
{
    std::uint16_t code = QRNXML_OK;
    int line = 0;
};

// The attribute's value as libxml2 holds it: its one text node read in
// place (as xmlNodeGetContent would copy it), else a copy of its content.
const xmlChar* AttributeValue(xmlAttr* attribute, std::unique_ptr<xmlChar, XmlFree>& copy)
{
    const xmlNode* text = attribute->children;
    if (text && !text->next && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE))
        return text->content;
    copy.reset(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute)));
    return copy.get();
}

// A list holds thousands of attributes: their names and values pass through
// two texts kept for the whole element, and a value without a character to
// encode is stored as it is.
void CopyAttributes(xmlNode* node, QRNXML_ELEMENT* element, CopyFailure& failure)
{
    std::string name;
    std::string decoded;
    for (xmlAttr* attribute = node->properties; attribute && !failure.code; attribute = attribute->next) {
        std::unique_ptr<xmlChar, XmlFree> copy;
        decoded.clear();
        AppendLatin1(decoded, AttributeValue(attribute, copy));
        name.clear();
        if (attribute->ns && attribute->ns->prefix) {
            AppendLatin1(name, attribute->ns->prefix);
            name += ':';
        }
        AppendLatin1(name, attribute->name);
        failure.code = decoded.find_first_of("&\"'<>") == std::string::npos
                           ? qrnxml::AppendStoredAttribute(element, name.c_str(), decoded.c_str())
                           : qrnxml::AppendStoredAttribute(element, name.c_str(),
                                                           qrnxml::Encode(decoded.c_str()).c_str());
        failure.line = node->line;
    }
}

// Copies the element children of the node below the target element.
void CopyChildren(xmlNode* node, QRNXML_ELEMENT* target, CopyFailure& failure)
{
    QRNXML_ELEMENT** last = &target->child;
    while (*last)
        last = &(*last)->next;
    for (xmlNode* child = node->children; child && !failure.code; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = NodeName(child);
        failure.line = child->line;
        if (qrnxml::IsForbiddenName(name.c_str())) {
            failure.code = QRNXML_FORBIDDEN_NAME;
            return;
        }
        QRNXML_ELEMENT* element = qrnxml::NewRecord(name.c_str());
        if (!element) {
            failure.code = QRNXML_NO_MEMORY;
            return;
        }
        element->parent = target;
        *last = element;
        last = &element->next;
        CopyAttributes(child, element, failure);
        CopyChildren(child, element, failure);
    }
}

void PutError(wchar_t* error, int size, const std::string& text)
{
    if (!error || size <= 0)
        return;
    const std::wstring wide = QString::fromLatin1(text).toStdWString();
    const std::size_t length = std::min(wide.size(), static_cast<std::size_t>(size - 1));
    std::wmemcpy(error, wide.data(), length);
    error[length] = L'\0';
}

// The text of the failure; an end of the document before any element was
// started is a syntax fault of the document itself.
const char* ParserErrorText(const xmlError* failure, const xmlDoc* document)
{
    if (!failure)
        return kSyntax;
    if (failure->code == XML_ERR_DOCUMENT_END)
        return document && xmlDocGetRootElement(document) ? kElementSyntax : kSyntax;
    switch (failure->code) {
    case XML_ERR_NO_MEMORY:
        return kNoMemory;
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_LTSLASH_REQUIRED:
        return kUnexpectedEnd;
    default:
        return kElementSyntax;
    }
}

std::string Detail(int line, const char* words)
{
    std::string detail = " (line " + QByteArray::number(line).toStdString();
    if (words && *words) {
        std::string text = QString::fromUtf8(words).trimmed().toLatin1().toStdString();
        detail += ": " + text;
    }
    return detail + ")";
}

QRNXML_ELEMENT* Parse(std::string_view bytes, wchar_t* error, int size)
{
    const std::string markup = RepairLegacyMarkup(bytes);
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                         &xmlFreeParserCtxt);
    if (!context) {
        PutError(error, size, kNoMemory);
        return nullptr;
    }
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(xmlCtxtReadMemory(context.get(), markup.data(),
                                                                              static_cast<int>(markup.size()),
                                                                              nullptr, "ISO-8859-1", options),
                                                            &xmlFreeDoc);
    if (!document || !context->wellFormed) {
        const xmlError* failure = xmlCtxtGetLastError(context.get());
        PutError(error, size,
                 std::string(ParserErrorText(failure, document.get())) +
                     Detail(failure ? failure->line : 0, failure ? failure->message : nullptr));
        return nullptr;
    }
    QRNXML_ELEMENT* root = qrnxml::NewRecord(nullptr);
    if (!root) {
        PutError(error, size, kNoMemory);
        return nullptr;
    }
    CopyFailure failure;
    CopyChildren(reinterpret_cast<xmlNode*>(document.get()), root, failure);
    if (failure.code) {
        QRNXML_FreeElement(root, "");
        PutError(error, size,
                 std::string(failure.code == QRNXML_NO_MEMORY ? kNoMemory : kElementSyntax) +
                     Detail(failure.line, failure.code == QRNXML_FORBIDDEN_NAME ? "forbidden name character"
                                                                                : "attribute given twice"));
        return nullptr;
    }
    return root;
}

} // namespace

QRNXML_ELEMENT* QRNXML_LoadString(const char* text, wchar_t* error, int size)
{
    if (!text || !error)
        return nullptr;
    return Parse(std::string_view(text), error, size);
}

QRNXML_ELEMENT* QRNXML_LoadFile(const char* path, wchar_t* error, int size)
{
    if (!path || !error)
        return nullptr;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kQrnXmlMaximumFileBytes) {
        PutError(error, size, kOpenError);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        PutError(error, size, kOpenError);
        return nullptr;
    }
    return Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error, size);
}
