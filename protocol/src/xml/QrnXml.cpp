/*
 * Holds an XML document as a tree of C records, reached by backslash-separated paths, and builds,
 * changes, queries, frees and saves that tree. A nameless root record can stand above the top
 * element; children and attributes are singly linked lists in insertion order. Attribute values
 * stay in the tree in escaped form: adding encodes them, reading text decodes them, and saving
 * writes them as they are. Names and first values share their record's block, so records must be
 * released by the free functions here. Setting an integer directly under a REGISTRY element also
 * writes it to the registry.
 */
#include "QrnXml.h"

#include "QrnXmlInternal.h"

#include "Registry.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr unsigned char kForbiddenNameBytes[] = {
    0x2E, 0x26, 0xE9, 0x22, 0x27, 0x28, 0x2D, 0xE8, 0xE7, 0xE0, 0x29, 0x3D, 0x2B, 0xB0, 0x5D, 0x40, 0x5C,
    0x60, 0x7C, 0x5B, 0x7E, 0xB2, 0x3C, 0x3E, 0x3F, 0x2F, 0xA7, 0x21, 0xB5, 0x2A, 0x5E, 0xA4, 0xA3, 0xF9};

// The forbidden bytes as a table of all 256, so that a name is checked in
// one look-up per byte.
struct ForbiddenNameTable
{
    bool forbidden[256] = {};
    constexpr ForbiddenNameTable()
    {
        for (unsigned char byte : kForbiddenNameBytes)
            forbidden[byte] = true;
    }
};

constexpr ForbiddenNameTable kForbiddenNames;

struct EntityPair
{
    const char* entity;
    char character;
};

// The ampersand must stay first: Encode walks the table from the front, and Decode handles entry 0
// after the others.
constexpr EntityPair kEntities[] = {
    {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'},
};

// Counted in bytes for one path component, not for the whole path; 255 itself is still accepted.
constexpr std::size_t kMaximumComponent = 255;

// Uses malloc because FreeValue releases the copy with free; null when memory runs out.
char* CopyText(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Builds the result in one pass and never searches the inserted text again, so replacing "&" by
// "&amp;" ends. The text to find must not be empty, or the search would stay at one position for
// ever.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string result;
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        result.append(text, start, found - start).append(to);
        start = found + from.size();
    }
    result.append(text, start, std::string::npos);
    text.swap(result);
}

// An attribute's record holds its name and first value in the same block;
// a value set later has a block of its own.
char* InlineValue(QRNXML_ATTRIBUTE* attribute)
{
    return attribute->name + std::strlen(attribute->name) + 1;
}

// An inline value goes with its record; freeing it by itself would pass free a pointer into the
// middle of a block.
void FreeValue(QRNXML_ATTRIBUTE* attribute)
{
    if (attribute->value != InlineValue(attribute))
        std::free(attribute->value);
}

void FreeAttributes(QRNXML_ATTRIBUTE* attribute)
{
    while (attribute) {
        // Read before the record is freed, since the link lies inside it.
        QRNXML_ATTRIBUTE* next = attribute->next;
        FreeValue(attribute);
        std::free(attribute);
        attribute = next;
    }
}

QRNXML_ELEMENT* TopmostAncestor(QRNXML_ELEMENT* element)
{
    while (element->parent)
        element = element->parent;
    return element;
}

// One path component applied to the element; null when it names nothing.
QRNXML_ELEMENT* Step(QRNXML_ELEMENT* element, const std::string& component)
{
    if (component == ".")
        return element;
    // At the top, ".." stays where it is instead of failing.
    if (component == "..")
        return element->parent ? element->parent : element;
    // The first child of that name wins; later ones with the same name can be reached only through
    // their siblings.
    for (QRNXML_ELEMENT* child = element->child; child; child = child->next) {
        if (child->name && component == child->name)
            return child;
    }
    return nullptr;
}

QRNXML_ATTRIBUTE* FindAttribute(QRNXML_ELEMENT* element, const char* name)
{
    for (QRNXML_ATTRIBUTE* attribute = element->attributes; attribute; attribute = attribute->next) {
        if (std::strcmp(attribute->name, name) == 0)
            return attribute;
    }
    return nullptr;
}

// Cuts the text to fit and ends it with a null: "abcdef" into a buffer of 4 gives "abc". A size of
// zero or less leaves the buffer untouched.
void CopyInto(char* buffer, int size, const char* text)
{
    if (size <= 0)
        return;
    const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Recurses once per nesting level, indenting by two blanks each. Values are written without
// escaping because they are stored escaped; encoding them here would turn "&amp;" into
// "&amp;amp;".
void WriteElement(std::string& out, const QRNXML_ELEMENT* element, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + '<' + element->name;
    for (const QRNXML_ATTRIBUTE* attribute = element->attributes; attribute; attribute = attribute->next)
        out += std::string(" ") + attribute->name + "=\"" + (attribute->value ? attribute->value : "") + '"';
    if (!element->child) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    for (const QRNXML_ELEMENT* child = element->child; child; child = child->next)
        WriteElement(out, child, depth + 1);
    out += indent + "</" + element->name + ">\r\n";
}

// The stored text as a decimal number: leading blanks, a sign, digits to the
// end; clamped to 32 bits.
bool ReadDecimal(const char* text, int* value)
{
    // Empty text counts as a valid 0, not as a missing number, so the caller's default isn't used.
    if (!*text) {
        *value = 0;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    // Text without digits or with anything after them is refused, even a trailing blank: " 12"
    // gives 12, "12 " fails. On failure the target is left alone for the caller to fill.
    if (end == text || *end)
        return false;
    *value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return true;
}

struct RegistryValueRow
{
    const char* name;
    const char* suffix;
};

// Lists the value names that may be written and the subkey each belongs to; a name not listed here
// is never written to the registry.
constexpr RegistryValueRow kRegistryValues[] = {
    {"RegisteredOrganization", "\\INSTALLUSER"},
    {"RegisteredOwner", "\\INSTALLUSER"},
    {"Path", "\\SYSTEM"},
    {"HelpPath", "\\SYSTEM"},
    {"ConfigPath", "\\SYSTEM"},
    {"StoredConfigDirectory", "\\SYSTEM"},
    {"sLanguage", "\\SYSTEM"},
    {"CommonDirectory", "\\SYSTEM"},
    {"Version", "\\SYSTEM"},
    {"ConsoleFullAccess", "\\SYSTEM"},
    {"StoredPreviousConfigDirectory", "\\SYSTEM"},
};

const char* RegistrySuffix(const char* valueName)
{
    for (const RegistryValueRow& row : kRegistryValues) {
        if (std::strcmp(row.name, valueName) == 0)
            return row.suffix;
    }
    return nullptr;
}

} // namespace

namespace qrnxml {

// A null or empty name counts as forbidden too, so callers need no check of their own for it.
bool IsForbiddenName(const char* name)
{
    if (!name || !*name)
        return true;
    for (const char* byte = name; *byte; ++byte) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        if (kForbiddenNames.forbidden[static_cast<unsigned char>(*byte)])
            return true;
    }
    return false;
}

std::string Encode(const char* value)
{
    std::string text(value);
    if (text.find_first_of("&\"'<>") == std::string::npos)
        return text;
    // With the ampersand replaced first, "<" ends as "&lt;"; replaced last, it would damage the
    // entities just written and give "&amp;lt;".
    for (const EntityPair& pair : kEntities)
        ReplaceAll(text, std::string(1, pair.character), pair.entity);
    return text;
}

std::string Decode(const char* value)
{
    std::string text(value);
    if (text.find('&') == std::string::npos)
        return text;
    // Starts at 1 to leave "&amp;" for the end. The stored "&amp;lt;" then gives the text "&lt;";
    // decoding the ampersand first would go on to make it "<".
    for (std::size_t i = 1; i < std::size(kEntities); ++i)
        ReplaceAll(text, kEntities[i].entity, std::string(1, kEntities[i].character));
    ReplaceAll(text, kEntities[0].entity, "&");
    return text;
}

// A null name asks for the nameless root record, which NewElement uses for a new document.
QRNXML_ELEMENT* NewRecord(const char* name)
{
    return name ? NewRecord(std::string_view(name)) : NewRootRecord();
}

QRNXML_ELEMENT* NewRootRecord()
{
    return static_cast<QRNXML_ELEMENT*>(std::calloc(1, sizeof(QRNXML_ELEMENT)));
}

// The name lives in the record's own block: one allocation per element.
QRNXML_ELEMENT* NewRecord(std::string_view name)
{
    // calloc leaves the links null and supplies the name's ending null, which is why only the
    // characters are copied.
    auto* element = static_cast<QRNXML_ELEMENT*>(std::calloc(1, sizeof(QRNXML_ELEMENT) + name.size() + 1));
    if (!element)
        return nullptr;
    element->name = reinterpret_cast<char*>(element + 1);
    std::memcpy(element->name, name.data(), name.size());
    return element;
}

// Lays out record, name and value in one block, each text with its own null: name "ab" and value
// "xyz" take 3 and 4 bytes after the record. InlineValue depends on the value following the name
// directly. The value must already be escaped.
QRNXML_ATTRIBUTE* NewAttribute(std::string_view name, std::string_view stored)
{
    auto* attribute = static_cast<QRNXML_ATTRIBUTE*>(
        std::malloc(sizeof(QRNXML_ATTRIBUTE) + name.size() + 1 + stored.size() + 1));
    if (!attribute)
        return nullptr;
    attribute->name = reinterpret_cast<char*>(attribute + 1);
    std::memcpy(attribute->name, name.data(), name.size());
    attribute->name[name.size()] = '\0';
    attribute->value = attribute->name + name.size() + 1;
    std::memcpy(attribute->value, stored.data(), stored.size());
    attribute->value[stored.size()] = '\0';
    attribute->next = nullptr;
    return attribute;
}

std::uint16_t AppendStoredAttribute(QRNXML_ELEMENT* element, const char* name, const char* stored)
{
    QRNXML_ATTRIBUTE** last = &element->attributes;
    return AppendStoredAttribute(element, last, name, stored);
}

// The caller keeps the cursor between calls, so adding many attributes in a row doesn't walk the
// list to its end each time. It must point to a link of this same element's list.
std::uint16_t AppendStoredAttribute(QRNXML_ELEMENT* element, QRNXML_ATTRIBUTE**& last, const char* name,
                                    std::string_view stored)
{
    if (IsForbiddenName(name))
        return QRNXML_FORBIDDEN_NAME;
    if (FindAttribute(element, name))
        return QRNXML_ATTRIBUTE_EXISTS;
    QRNXML_ATTRIBUTE* attribute = NewAttribute(name, stored);
    if (!attribute)
        return QRNXML_NO_MEMORY;
    // Moves a cursor that lags behind to the true end, so the list keeps its order and no
    // attribute is cut off.
    while (*last)
        last = &(*last)->next;
    *last = attribute;
    last = &attribute->next;
    return QRNXML_OK;
}

} // namespace qrnxml

// An empty path gives the element itself, which is why other functions pass "". A leading
// backslash starts from the topmost ancestor, and empty components are skipped: "\\A\\\\B" written
// as a C literal goes to the top, then to A, then to B. Under a nameless root, the first component
// is the top element's own name.
QRNXML_ELEMENT* QRNXML_FindElement(QRNXML_ELEMENT* element, const char* path)
{
    if (!element || !path)
        return nullptr;
    const char* cursor = path;
    if (*cursor == '\\')
        element = TopmostAncestor(element);
    while (*cursor) {
        const char* end = std::strchr(cursor, '\\');
        const std::size_t length = end ? static_cast<std::size_t>(end - cursor) : std::strlen(cursor);
        if (length > kMaximumComponent)
            return nullptr;
        if (length) {
            element = Step(element, std::string(cursor, length));
            if (!element)
                return nullptr;
        }
        cursor += length + (end ? 1 : 0);
    }
    return element;
}

// Without a root it makes a new document and returns the root record, not the named element; with
// one it returns the new element, which the tree then owns.
QRNXML_ELEMENT* QRNXML_NewElement(QRNXML_ELEMENT* root, const char* path, const char* name)
{
    if (!name || qrnxml::IsForbiddenName(name))
        return nullptr;
    QRNXML_ELEMENT* element = qrnxml::NewRecord(name);
    if (!element)
        return nullptr;
    QRNXML_ELEMENT* createdRoot = nullptr;
    if (!root) {
        createdRoot = qrnxml::NewRecord(nullptr);
        if (!createdRoot) {
            QRNXML_FreeElement(element, "");
            return nullptr;
        }
        root = createdRoot;
    }
    // A refused element is still unlinked and owned here, so both records are freed; freeing the
    // null createdRoot does nothing.
    if (QRNXML_AddElement(root, path ? path : "", element) != QRNXML_OK) {
        QRNXML_FreeElement(element, "");
        QRNXML_FreeElement(createdRoot, "");
        return nullptr;
    }
    return createdRoot ? createdRoot : element;
}

std::uint16_t QRNXML_AddElement(QRNXML_ELEMENT* root, const char* path, QRNXML_ELEMENT* element)
{
    // An element with a next sibling already sits in a list, and linking it again would bring
    // those siblings along.
    if (!root || !element || element->next)
        return QRNXML_NOT_FOUND;
    QRNXML_ELEMENT* target = QRNXML_FindElement(root, path ? path : "");
    if (!target)
        return QRNXML_NOT_FOUND;
    // A nameless root holds a single top element, so a second one is refused. This comes before
    // the document's root record is taken apart, and the caller keeps what it passed.
    if (!target->name && !target->parent && target->child)
        return QRNXML_ROOT_TAKEN;
    if (!element->name && !element->parent && element->child) {
        // A document: its top element is grafted, the root record goes.
        QRNXML_ELEMENT* top = element->child;
        if (top->next)
            return QRNXML_NOT_FOUND;
        // Detached first, because freeing the root record would otherwise free the top element
        // with it.
        element->child = nullptr;
        QRNXML_FreeElement(element, "");
        element = top;
    }
    element->parent = target;
    QRNXML_ELEMENT** last = &target->child;
    while (*last)
        last = &(*last)->next;
    *last = element;
    return QRNXML_OK;
}

std::uint16_t QRNXML_AddAttribute(QRNXML_ELEMENT* root, const char* path, const char* name, const char* value)
{
    if (!root || !name || !value)
        return QRNXML_BAD_ARGUMENT;
    if (qrnxml::IsForbiddenName(name))
        return QRNXML_FORBIDDEN_NAME;
    QRNXML_ELEMENT* element = QRNXML_FindElement(root, path ? path : "");
    if (!element)
        return QRNXML_NOT_FOUND;
    return qrnxml::AppendStoredAttribute(element, name, qrnxml::Encode(value).c_str());
}

// Changes an existing attribute only and never adds one. Digits and a minus sign need no escaping,
// so the text is stored directly.
std::uint16_t QRNXML_SetAttributeInt(QRNXML_ELEMENT* element, const char* path, const char* name, int value)
{
    if (!element || !path || !name)
        return QRNXML_NOT_FOUND;
    QRNXML_ELEMENT* found = QRNXML_FindElement(element, path);
    QRNXML_ATTRIBUTE* attribute = found ? FindAttribute(found, name) : nullptr;
    if (!attribute)
        return QRNXML_NOT_FOUND;
    const std::string text = QByteArray::number(value).toStdString();
    // Copied before the old value is freed, so running out of memory leaves the attribute as it
    // was.
    char* copy = CopyText(text.c_str());
    if (!copy)
        return QRNXML_NO_MEMORY;
    FreeValue(attribute);
    attribute->value = copy;
    // By now the tree holds the new value; a failed registry write is reported but doesn't undo
    // it.
    if (element->parent && element->parent->name && std::strcmp(element->parent->name, "REGISTRY") == 0)
        return QRNXML_WriteRegistryValue(element->parent, found->name, copy);
    return QRNXML_OK;
}

// The product name must be the first attribute of the registry element, as it forms the middle of
// the key; "Path" then goes to that product's "\\SYSTEM" subkey. The key has to exist already,
// since it isn't created here.
std::uint16_t QRNXML_WriteRegistryValue(QRNXML_ELEMENT* registry, const char* valueName, const char* value)
{
    const char* suffix = registry && valueName && value ? RegistrySuffix(valueName) : nullptr;
    if (!suffix)
        return QRNXML_NOT_FOUND;
    const QRNXML_ATTRIBUTE* product = registry->attributes;
    if (!product || std::strcmp(product->name, "ProductName") != 0)
        return QRNXML_NOT_FOUND;
    const std::string key = std::string("SOFTWARE\\Halvorn\\") + product->value + suffix;
    if (key.size() > 1023)
        return QRNXML_NOT_FOUND;
    const QString keyPath = QString::fromLatin1(key);
    if (!korvo::registry::registryKeyExists(keyPath))
        return QRNXML_REGISTRY;
    const auto text = korvo::registry::RegistryValue::string(QString::fromLatin1(value));
    return korvo::registry::setRegistryValue(keyPath, QString::fromLatin1(valueName), text) ? QRNXML_OK
                                                                                            : QRNXML_REGISTRY;
}

std::uint16_t QRNXML_RemoveElement(QRNXML_ELEMENT* root, const char* path)
{
    QRNXML_ELEMENT* element = QRNXML_FindElement(root, path);
    if (!element)
        return QRNXML_NOT_FOUND;
    if (QRNXML_ELEMENT* parent = element->parent) {
        QRNXML_ELEMENT** link = &parent->child;
        while (*link && *link != element)
            link = &(*link)->next;
        if (*link)
            *link = element->next;
    }
    // Cleared after unlinking because FreeElement also frees the siblings that follow; with the
    // link left in place, the rest of the parent's list would be lost.
    element->next = nullptr;
    element->parent = nullptr;
    QRNXML_FreeElement(element, "");
    return QRNXML_OK;
}

// Frees the element found, everything below it and the siblings after it, but doesn't unlink it
// from a parent. For an element still in a tree, use QRNXML_RemoveElement.
void QRNXML_FreeElement(QRNXML_ELEMENT* element, const char* path)
{
    element = QRNXML_FindElement(element, path ? path : "");
    while (element) {
        QRNXML_ELEMENT* next = element->next;
        QRNXML_FreeElement(element->child, "");
        FreeAttributes(element->attributes);
        std::free(element);
        element = next;
    }
}

QRNXML_ELEMENT* QRNXML_GetFirstChild(QRNXML_ELEMENT* root, const char* path)
{
    QRNXML_ELEMENT* element = QRNXML_FindElement(root, path);
    return element ? element->child : nullptr;
}

QRNXML_ELEMENT* QRNXML_GetNextSibling(QRNXML_ELEMENT* element)
{
    return element ? element->next : nullptr;
}

QRNXML_ATTRIBUTE* QRNXML_GetFirstAttribute(QRNXML_ELEMENT* root, const char* path)
{
    QRNXML_ELEMENT* element = QRNXML_FindElement(root, path);
    return element ? element->attributes : nullptr;
}

const char* QRNXML_GetAttributeName(QRNXML_ATTRIBUTE* attribute)
{
    return attribute ? attribute->name : nullptr;
}

// The buffer gets the default when the element or attribute is missing, together with
// QRNXML_NOT_FOUND. A null argument gives the same code but leaves the buffer unwritten.
std::uint16_t QRNXML_GetAttribute(QRNXML_ELEMENT* root, const char* path, const char* name, char* buffer,
                                  int size, const char* defaultValue)
{
    if (!root || !path || !name || !buffer || !defaultValue)
        return QRNXML_NOT_FOUND;
    QRNXML_ELEMENT* element = QRNXML_FindElement(root, path);
    QRNXML_ATTRIBUTE* attribute = element ? FindAttribute(element, name) : nullptr;
    if (!attribute || !attribute->value) {
        CopyInto(buffer, size, defaultValue);
        return QRNXML_NOT_FOUND;
    }
    CopyInto(buffer, size, qrnxml::Decode(attribute->value).c_str());
    return QRNXML_OK;
}

// Text that isn't a number is treated like a missing attribute and gives the default, while a
// number out of range is clamped: "3000000000" reads as 2147483647.
std::uint16_t QRNXML_GetAttributeInt(QRNXML_ELEMENT* root, const char* path, const char* name, int* value,
                                     int defaultValue)
{
    if (!root || !path || !name || !value)
        return QRNXML_NOT_FOUND;
    QRNXML_ELEMENT* element = QRNXML_FindElement(root, path);
    QRNXML_ATTRIBUTE* attribute = element ? FindAttribute(element, name) : nullptr;
    if (attribute && attribute->value && ReadDecimal(attribute->value, value))
        return QRNXML_OK;
    *value = defaultValue;
    return QRNXML_NOT_FOUND;
}

std::uint16_t QRNXML_SaveFile(const char* path, QRNXML_ELEMENT* root)
{
    if (!path || !root)
        return QRNXML_NOT_FOUND;
    std::string text;
    // Any element of the tree will do as the argument, because saving starts from its topmost
    // ancestor. A nameless root isn't written itself, only the elements below it.
    const QRNXML_ELEMENT* document = TopmostAncestor(root);
    if (document->name)
        WriteElement(text, document, 0);
    for (const QRNXML_ELEMENT* top = document->name ? nullptr : document->child; top; top = top->next)
        WriteElement(text, top, 0);
    QSaveFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly))
        return QRNXML_FILE;
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        return QRNXML_FILE;
    return QRNXML_OK;
}
