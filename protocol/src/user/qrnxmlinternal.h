#pragma once
// What the reader and the tree operations of the small XML library share.

#include "qrnxml.h"

#include <cstdint>
#include <string>

namespace qrnxml {

// Whether the name is empty or holds a byte that names may not hold.
bool IsForbiddenName(const char* name);
// The value with the five entities put in, "&" first.
std::string Encode(const char* value);
// The stored value with each of the five entities decoded once.
std::string Decode(const char* value);
// A zeroed record with a copy of the name (none for a document root).
QRNXML_ELEMENT* NewRecord(const char* name);
// Appends an attribute whose value is already in stored form: 0, 1, 11, 12.
std::uint16_t AppendStoredAttribute(QRNXML_ELEMENT* element, const char* name, const char* stored);

} // namespace qrnxml
