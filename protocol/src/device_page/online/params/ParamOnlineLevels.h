#pragma once
// What the online parameter page's parts share: the levels of the
// messages it writes to the output window and the text of a refused value.

namespace paramonline {

inline constexpr int kErrorLevel = 0;
inline constexpr int kWarningLevel = 1;
inline constexpr int kInformationLevel = 2;
inline constexpr unsigned kNotSupportedText = 11370;

} // namespace paramonline
