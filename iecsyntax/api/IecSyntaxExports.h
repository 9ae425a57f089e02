#pragma once
// The functions that the IEC syntax library (libKORVO_IecSyntax.so) exports
// by name, as function types: the library declares its exports from them and
// its callers resolve them into pointers of them, so that a changed signature
// breaks both builds. Only types are declared here, because the item browser
// exports functions of the same names with other signatures.
//
// Texts are NUL-terminated 8-bit strings in the system code page; numbers
// are 32-bit.

#include <cstdint>

// The decoded form of one item text, 50 bytes, little-endian; its fields are
// laid out by IecItemRecord.h.
struct IecItemRecord
{
    unsigned char abyData[50];
};
static_assert(sizeof(IecItemRecord) == 50, "an item record is 50 bytes");

extern "C" {

// Checks an item text in IEC direct-address notation against the address
// forms of the given kind mask and decodes it into the record: 0 valid, 1
// invalid, 2 a missing argument or a deadband outside 0 to 100, 3 first
// number, 4 second number, 5 a format the data type refuses, 6 a bad option
// value. The topic is not used.
typedef int FN_nValidateItem(uint32_t kindMask, const char* topic, const char* item, IecItemRecord* record);
// The same check under a second name.
typedef int FN_nPrivateValidateItem(uint32_t kindMask, const char* topic, const char* item,
                                    IecItemRecord* record);
// Rebuilds the canonical item text of a record into the buffer (at most
// kIecReturnateTextBytes bytes with the NUL): 0 done, 1 a record it cannot
// write, 2 a missing argument or a form it does not know. The two numbers
// are not used.
typedef int FN_nReturnateItem(uint32_t unused1, uint32_t unused2, char* text, const IecItemRecord* record);
// The next address form from the cursor on that matches the filter (a
// wildcard pattern, empty for all), the data type (0 for any), every bit of
// the access mask and a bit of the kind mask: 1 with the form copied into
// the buffer (at most kIecPatternBytes bytes with the NUL), else 0. The topic
// is not used. Cursor: -3 asks for the first form; after a hit the index of
// the form, or -2 after the last; -2 after a miss; -1 when the call started
// beyond the last form.
typedef int FN_bBrowseItem(uint32_t kindMask, const char* topic, const char* filter, uint32_t dataType,
                           uint32_t accessMask, char* text, int32_t* cursor);

} // extern "C"

using PFN_nValidateItem = FN_nValidateItem*;
using PFN_nPrivateValidateItem = FN_nPrivateValidateItem*;
using PFN_nReturnateItem = FN_nReturnateItem*;
using PFN_bBrowseItem = FN_bBrowseItem*;

// Buffers the caller gives: an address form with its NUL, and a rebuilt
// item text with its NUL.
inline constexpr int kIecPatternBytes = 30;
inline constexpr int kIecReturnateTextBytes = 256;
