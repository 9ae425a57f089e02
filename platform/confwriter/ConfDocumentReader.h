#pragma once
// Reads config.xml (UTF-16 text) into the model of the binary
// configuration. libxml2 parses it as UTF-16LE whatever its declaration
// says, reaches no network and expands no entity; a document type
// declaration is refused. Every number, byte list and address is checked
// against the width it is stored with: what cannot be stored as written is
// an error that names its element and attribute.

#include "ConfModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace confwriter {

// True when the document was read whole; else the errors say why (at least
// one).
bool ReadConfDocument(std::u16string_view text, ConfDocument& document, std::vector<std::string>& errors);

} // namespace confwriter
