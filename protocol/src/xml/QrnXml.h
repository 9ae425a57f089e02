#pragma once
// The protocol library's small XML library: an element tree with attribute
// lists over plain records, read from a file or a text in memory, written
// as an indented text file, and searched by paths of element names
// ("a\b", "..", ".", a leading "\" for the document root). Only elements
// and attributes are kept: text, comments, processing instructions and the
// document type are skipped. Texts are 8-bit bytes, kept without any
// code-page conversion; attribute values are stored with the five XML
// entities (so that a saved document is always well formed) and handed
// back decoded. One document is read at a time, from the UI thread only.

#include <cstdint>

struct QRNXML_ATTRIBUTE
{
    char* name;             // owned
    char* value;            // owned, with the five entities
    QRNXML_ATTRIBUTE* next; // next attribute in document order
};

struct QRNXML_ELEMENT
{
    char* name;                   // owned; null for a document root
    QRNXML_ELEMENT* next;         // next sibling
    QRNXML_ELEMENT* parent;       // null for a root and an unattached element
    QRNXML_ELEMENT* child;        // first child
    QRNXML_ATTRIBUTE* attributes; // owned, first attribute
};

// Status codes of the operations that return one.
enum : std::uint16_t {
    QRNXML_OK = 0,
    QRNXML_NO_MEMORY = 1,
    QRNXML_NOT_FOUND = 3,
    QRNXML_SYNTAX = 4,
    QRNXML_REGISTRY = 6,
    QRNXML_BAD_ARGUMENT = 8,
    QRNXML_FILE = 9,
    QRNXML_ROOT_TAKEN = 10,
    QRNXML_FORBIDDEN_NAME = 11,
    QRNXML_ATTRIBUTE_EXISTS = 12,
};

// Files larger than this are refused as unreadable.
inline constexpr long long kQrnXmlMaximumFileBytes = 64LL * 1024 * 1024;

// A new document root, or null; on a failure the error text (at most size
// characters with the terminating zero) goes into the error buffer: "Error
// openning XML file", or one of "Invalid element syntax", "Invalid syntax",
// "Unexpected end of XML element", "Cannot allocate enough memory for an
// element" followed by the line and the parser's own words.
QRNXML_ELEMENT* QRNXML_LoadFile(const char* path, wchar_t* error, int size);
QRNXML_ELEMENT* QRNXML_LoadString(const char* text, wchar_t* error, int size);
// Writes the document that holds the element (through a temporary file that
// replaces the old one, so a failed save leaves it whole): 0, 3 for a null
// argument, 9 when the file cannot be written.
std::uint16_t QRNXML_SaveFile(const char* path, QRNXML_ELEMENT* root);

// A new element below the one at the path; with a null root, a new document
// whose top element it is (the root is then returned). Null on failure.
QRNXML_ELEMENT* QRNXML_NewElement(QRNXML_ELEMENT* root, const char* path, const char* name);
// Attaches the element (a document root: its top element) as the last child
// of the element at the path: 0, 3, or 10 for a document root that has a
// top element already.
std::uint16_t QRNXML_AddElement(QRNXML_ELEMENT* root, const char* path, QRNXML_ELEMENT* element);
// Appends an attribute with the value encoded: 0, 1, 3, 8, 11 or 12.
std::uint16_t QRNXML_AddAttribute(QRNXML_ELEMENT* root, const char* path, const char* name,
                                  const char* value);
// Replaces an attribute's value by "%d" of the value: 0, 1, 3; below a
// "REGISTRY" element, the result of writing the value into the registry.
std::uint16_t QRNXML_SetAttributeInt(QRNXML_ELEMENT* element, const char* path, const char* name, int value);
// Unlinks and frees the element at the path: 0 or 3.
std::uint16_t QRNXML_RemoveElement(QRNXML_ELEMENT* root, const char* path);
// Frees the element at the path with every sibling after it.
void QRNXML_FreeElement(QRNXML_ELEMENT* element, const char* path);

QRNXML_ELEMENT* QRNXML_FindElement(QRNXML_ELEMENT* element, const char* path);
QRNXML_ELEMENT* QRNXML_GetFirstChild(QRNXML_ELEMENT* root, const char* path);
QRNXML_ELEMENT* QRNXML_GetNextSibling(QRNXML_ELEMENT* element);
QRNXML_ATTRIBUTE* QRNXML_GetFirstAttribute(QRNXML_ELEMENT* root, const char* path);
const char* QRNXML_GetAttributeName(QRNXML_ATTRIBUTE* attribute);
// The decoded value (at most size bytes with its terminator) and 0; the
// default and 3 when the attribute is missing.
std::uint16_t QRNXML_GetAttribute(QRNXML_ELEMENT* root, const char* path, const char* name, char* buffer,
                                  int size, const char* defaultValue);
// The stored text read as a decimal number and 0; the default and 3 when
// missing or not a number.
std::uint16_t QRNXML_GetAttributeInt(QRNXML_ELEMENT* root, const char* path, const char* name, int* value,
                                     int defaultValue);
// Writes the value into the registry key of the "REGISTRY" element: 0, 3 or 6.
std::uint16_t QRNXML_WriteRegistryValue(QRNXML_ELEMENT* registry, const char* valueName, const char* value);
