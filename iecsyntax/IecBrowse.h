#pragma once
// Browsing the address forms of the table with a caller-held cursor.

#include <cstdint>

namespace iec {

// Cursor codes.
inline constexpr int32_t kCursorFirst = -3;
inline constexpr int32_t kCursorEnd = -2;
inline constexpr int32_t kCursorBeyond = -1;

// The next form from the cursor on that matches filter, data type (low 16
// bits, 0 for any), access mask (every bit) and kind mask (any bit): 1 with
// its pattern in the buffer (kIecPatternBytes bytes), else 0. A filter longer
// than a working copy holds is refused like a missing one: 0, cursor as it
// was.
int BrowseItem(uint32_t kindMask, const char* filter, uint32_t dataType, uint32_t accessMask, char* text,
               int32_t* cursor);

} // namespace iec
