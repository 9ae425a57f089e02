#pragma once
// The check of an item text: the address (part 0) names an address form of
// the table by its pattern, its numbers fill the form's '*', and the parts
// after underscores add options (a format letter, MIN, MAX, a deadband D, P
// and C), each at most once.

#include "IecSyntaxExports.h"

#include <cstddef>
#include <cstdint>

namespace iec {

// Results of a check.
enum ValidateResult : int {
    kItemValid = 0,
    kItemInvalid = 1,
    kItemMissingOrDeadband = 2,
    kItemFirstNumber = 3,
    kItemSecondNumber = 4,
    kItemFormatRefused = 5,
    kItemBadValue = 6,
};

// What the working storage of a check holds: longer texts are invalid.
inline constexpr size_t kMaxItemChars = 99;
inline constexpr size_t kMaxAddressChars = 83;
inline constexpr size_t kMaxParts = 30;

// Checks the item text for the kind mask and decodes it into the record,
// whose 50 bytes are cleared first; a failed check leaves what was decoded
// up to the failure.
int ValidateItem(uint32_t kindMask, const char* item, IecItemRecord* record);

} // namespace iec
