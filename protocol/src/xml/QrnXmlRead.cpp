// The reader of the small XML library: libxml2 parses, and its element
// events build the tree directly (no libxml2 document is built between;
// attributes a document type declares by default are left out, as a
// document would leave them). The bytes are read as ISO-8859-1, so every
// byte comes back as itself whatever code page the file was written in.
// Files of older versions hold a bare "&" or a "&quot" without its ";":
// before parsing, every "&" that does not start one of the five entities is
// taken as a plain "&", and a "<" inside an attribute value as a plain "<".
// Entities of a document type are never expanded and nothing is fetched.

#include "QrnXml.h"

#include "QrnXmlInternal.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The markup with legacy characters made plain (see the file's comment):
// the text itself when it needs nothing, else a repaired copy kept in out.
std::string_view RepairLegacyMarkup(std::string_view text, std::string& out)
{
    bool changed = false;
    std::size_t copied = 0;
    const auto replace = [&](std::size_t at, std::string_view with) {
        if (!changed)
            out.reserve(text.size() + text.size() / 16);
        changed = true;
        out.append(text.substr(copied, at - copied)).append(with);
        copied = at + 1;
    };
    bool inTag = false;
    bool inValue = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&' && !StartsKnownEntity(text.substr(i + 1))) {
            replace(i, "&amp;");
        } else if (inValue) {
            if (c == '"')
                inValue = false;
            else if (c == '<')
                replace(i, "&lt;");
        } else if (!inTag && c == '<' && text.substr(i, 4) == "<!--") {
            const std::size_t end = text.find("-->", i + 4);
            i = (end == std::string_view::npos ? text.size() : end + 3) - 1;
        } else if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (c == '"' && inTag) {
            inValue = true;
        }
    }
    if (!changed)
        return text;
    out.append(text.substr(copied));
    return out;
}

// The UTF-8 that libxml2 gives back as the ISO-8859-1 bytes it was read
// from (every character is below 256), appended to the text.
void AppendLatin1(std::string& out, const xmlChar* text, const xmlChar* end)
{
    for (const xmlChar* c = text; c < end; ++c) {
        if (*c < 0x80) {
            out += static_cast<char>(*c);
        } else if ((*c & 0xE0) == 0xC0 && c + 1 < end && (c[1] & 0xC0) == 0x80) {
            out += static_cast<char>(((*c & 0x1F) << 6) | (c[1] & 0x3F));
            ++c;
        } else {
            out += '?';
        }
    }
}

void AppendLatin1(std::string& out, const xmlChar* text)
{
    if (text)
        AppendLatin1(out, text, text + std::strlen(reinterpret_cast<const char*>(text)));
}

// The qualified name "prefix:name" (or the name alone) in 8-bit bytes.
void QualifiedName(std::string& out, const xmlChar* localName, const xmlChar* prefix)
{
    out.clear();
    if (prefix) {
        AppendLatin1(out, prefix);
        out += ':';
    }
    AppendLatin1(out, localName);
}

// The stored form of an attribute value as the parser hands it over. With
// entities left unreplaced, libxml2 gives "&amp;" as "&#38;"; every other
// "&" of the markup was made "&amp;" before parsing, so each "&#38;" here
// is one "&" of the value. The five characters are put back as entities.
void StoredValue(std::string& out, const xmlChar* value, const xmlChar* end)
{
    static constexpr std::string_view kAmpersandReference = "&#38;";
    std::string& decoded = out;
    decoded.clear();
    AppendLatin1(decoded, value, end);
    if (decoded.find_first_of("&\"'<>") == std::string::npos)
        return;
    std::string stored;
    stored.reserve(decoded.size() + 16);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char c = decoded[i];
        switch (c) {
        case '&':
            if (std::string_view(decoded).substr(i, kAmpersandReference.size()) == kAmpersandReference)
                i += kAmpersandReference.size() - 1;
            stored += "&amp;";
            break;
        case '"':
            stored += "&quot;";
            break;
        case '\'':
            stored += "&apos;";
            break;
        case '<':
            stored += "&lt;";
            break;
        case '>':
            stored += "&gt;";
            break;
        default:
            stored += c;
        }
    }
    out.swap(stored);
}

// The tree being built from the parser's events. The first fault of our
// own (a forbidden name, an attribute given twice, no memory) is kept with
// its line and ends the building; the parse goes on, so that a fault of the
// markup later in the document is still the one reported.
struct TreeBuilder
{
    // Each open element (the document root first) with the slot where its
    // next child goes.
    struct Level
    {
        QRNXML_ELEMENT* element;
        QRNXML_ELEMENT** tail;
    };
    std::vector<Level> open;
    std::string name;
    std::string value;
    std::uint16_t code = QRNXML_OK;
    int line = 0;
};

TreeBuilder& BuilderOf(void* context)
{
    return *static_cast<TreeBuilder*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void Fail(TreeBuilder& builder, std::uint16_t code, int line)
{
    builder.code = code;
    builder.line = line;
}

// The attributes libxml2 hands over, five pointers each: name, prefix,
// namespace, value and the value's end. Defaulted ones come last.
void AddAttributes(TreeBuilder& builder, QRNXML_ELEMENT* element, int count, const xmlChar** attributes,
                   int line)
{
    QRNXML_ATTRIBUTE** last = &element->attributes;
    for (int i = 0; i < count && !builder.code; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        QualifiedName(builder.name, attribute[0], attribute[1]);
        StoredValue(builder.value, attribute[3], attribute[4]);
        const std::uint16_t code =
            qrnxml::AppendStoredAttribute(element, last, builder.name.c_str(), builder.value);
        if (code)
            Fail(builder, code, line);
    }
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
                    const xmlChar**, int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    TreeBuilder& builder = BuilderOf(context);
    if (builder.code)
        return;
    const int line = xmlSAX2GetLineNumber(context);
    QualifiedName(builder.name, localName, prefix);
    if (qrnxml::IsForbiddenName(builder.name.c_str()))
        return Fail(builder, QRNXML_FORBIDDEN_NAME, line);
    QRNXML_ELEMENT* element = qrnxml::NewRecord(std::string_view(builder.name));
    if (!element)
        return Fail(builder, QRNXML_NO_MEMORY, line);
    TreeBuilder::Level& parent = builder.open.back();
    element->parent = parent.element;
    *parent.tail = element;
    parent.tail = &element->next;
    AddAttributes(builder, element, attributeCount - defaultedCount, attributes, line);
    builder.open.push_back({element, &element->child});
}

void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    TreeBuilder& builder = BuilderOf(context);
    if (!builder.code && builder.open.size() > 1)
        builder.open.pop_back();
}

void OnSkippedComment(void*, const xmlChar*) {}

void OnSkippedInstruction(void*, const xmlChar*, const xmlChar*) {}

// The handlers of the parser: elements build the tree; text, comments,
// processing instructions and entity references are skipped. Comments and
// instructions keep a handler that does nothing, since libxml2 quotes a
// faulty one in its report only when it has a handler to give it to. The
// document type is still read by libxml2's own handlers.
void UseTreeHandlers(xmlSAXHandler* handlers)
{
    handlers->startElementNs = OnStartElement;
    handlers->endElementNs = OnEndElement;
    handlers->startElement = nullptr;
    handlers->endElement = nullptr;
    handlers->characters = nullptr;
    handlers->ignorableWhitespace = nullptr;
    handlers->cdataBlock = nullptr;
    handlers->comment = OnSkippedComment;
    handlers->processingInstruction = OnSkippedInstruction;
    handlers->reference = nullptr;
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

// The text of the failure; content after the end of the document, or an
// end before it started, is a syntax fault of the document itself.
const char* ParserErrorText(const xmlError* failure)
{
    if (!failure)
        return kSyntax;
    switch (failure->code) {
    case XML_ERR_DOCUMENT_END:
        return kSyntax;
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

void PutBuildError(wchar_t* error, int size, const TreeBuilder& builder)
{
    PutError(error, size,
             std::string(builder.code == QRNXML_NO_MEMORY ? kNoMemory : kElementSyntax) +
                 Detail(builder.line, builder.code == QRNXML_FORBIDDEN_NAME ? "forbidden name character"
                                                                            : "attribute given twice"));
}

QRNXML_ELEMENT* Parse(std::string_view bytes, wchar_t* error, int size)
{
    std::string repaired;
    const std::string_view markup = RepairLegacyMarkup(bytes, repaired);
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                         &xmlFreeParserCtxt);
    std::unique_ptr<QRNXML_ELEMENT, void (*)(QRNXML_ELEMENT*)> root(
        qrnxml::NewRootRecord(), [](QRNXML_ELEMENT* element) { QRNXML_FreeElement(element, ""); });
    if (!context || !context->sax || !root) {
        PutError(error, size, kNoMemory);
        return nullptr;
    }
    TreeBuilder builder;
    builder.open.push_back({root.get(), &root->child});
    UseTreeHandlers(context->sax);
    context->_private = &builder;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // What libxml2 still builds is the empty document of the declarations.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(xmlCtxtReadMemory(context.get(), markup.data(),
                                                                              static_cast<int>(markup.size()),
                                                                              nullptr, "ISO-8859-1", options),
                                                            &xmlFreeDoc);
    if (!document || !context->wellFormed) {
        const xmlError* failure = xmlCtxtGetLastError(context.get());
        PutError(error, size,
                 std::string(ParserErrorText(failure)) +
                     Detail(failure ? failure->line : 0, failure ? failure->message : nullptr));
        return nullptr;
    }
    if (builder.code) {
        PutBuildError(error, size, builder);
        return nullptr;
    }
    return root.release();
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
