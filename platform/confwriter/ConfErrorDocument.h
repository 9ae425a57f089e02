#pragma once
// The errors of a refused document as the caller reads them: a "Messages"
// root whose "Message" children each carry one text in "Value".

#include <string>
#include <vector>

namespace confwriter {

std::u16string ErrorDocument(const std::vector<std::string>& errors);

} // namespace confwriter
