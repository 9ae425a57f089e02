#pragma once
// What the reader and the tree operations of the small XML library share.

#include "QrnXml.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qrnxml {

// Whether the name is empty or holds a byte that names may not hold.
bool IsForbiddenName(const char* name);
// The value with the five entities put in, "&" first.
std::string Encode(const char* value);
// The stored value with each of the five entities decoded once.
std::string Decode(const char* value);
// A zeroed record with a copy of the name (none for a document root), in
// one block that QRNXML_FreeElement frees; null when out of memory.
QRNXML_ELEMENT* NewRecord(const char* name);
QRNXML_ELEMENT* NewRecord(std::string_view name);
QRNXML_ELEMENT* NewRootRecord();
// An unlinked attribute with copies of its name and stored value, in one
// block; null when out of memory.
QRNXML_ATTRIBUTE* NewAttribute(std::string_view name, std::string_view stored);
// Appends an attribute whose value is already in stored form: 0, 1, 11, 12.
std::uint16_t AppendStoredAttribute(QRNXML_ELEMENT* element, const char* name, const char* stored);
// The same, the search for the end starting at the slot last, which is
// left at the new end: a reader appending many attributes does not walk
// the list again for each.
std::uint16_t AppendStoredAttribute(QRNXML_ELEMENT* element, QRNXML_ATTRIBUTE**& last, const char* name,
                                    std::string_view stored);

} // namespace qrnxml
