#pragma once
// The canonical item text of a decoded record: the pattern of the first
// entry of its kind code and number count with the numbers in place of its
// '*', then the options in a fixed order (format, MIN, MAX, P, C, D).

#include "IecSyntaxExports.h"

namespace iec {

enum ReturnateResult : int {
    kReturnateDone = 0,
    kReturnateBadRecord = 1,
    kReturnateMissing = 2,
};

// Writes the text and its NUL into the buffer, which holds
// kIecReturnateTextBytes bytes.
int ReturnateItem(char* text, const IecItemRecord* record);

} // namespace iec
