#pragma once
// The text ids of the faults that the rules raise, and the links and
// exchangers built like them: a base operation that a kind must supply, a
// missing object, a list of the wrong length.

namespace kel::detail {

constexpr unsigned kBaseClassCallText = 57827;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadCountOfElementText = 57826;

} // namespace kel::detail
