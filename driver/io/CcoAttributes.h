#pragma once
// The attributes of a connection configuration instance as the class's
// services read and write them: one attribute, all of them, and the
// values a Create or a Set_Attributes_All brings.

#include <cstdint>
#include <vector>

struct CcoConnectionRecord;

namespace korvo::wire {
class ByteReader;
}

// Appends attribute `id` of the record; false for an attribute the
// instance does not have. `padded`: variable parts padded to an even
// length.
bool CCO_PutAttribute(const CcoConnectionRecord& record, uint16_t id, bool padded, std::vector<uint8_t>& out);
// Attributes 1, 2, 3, 4, 5, 6, 7, 10, 8, 9, 11, 18, 19, each variable part
// padded.
void CCO_PutAllAttributes(const CcoConnectionRecord& record, std::vector<uint8_t>& out);

// One attribute's value from `in` into `record`; the variable parts point
// into `in`'s bytes (the caller deep-copies the record). 0, or the status
// of the refusal: 0x0E attribute 1, 0x1C a value shorter than its size,
// 0x03 an unknown attribute.
uint8_t CCO_TakeAttribute(uint16_t id, korvo::wire::ByteReader& in, bool padded, CcoConnectionRecord& record);
// The values of attributes 2, 3, 4, 5, 6, 7, 10, 8, 9, 11 (padded); 0 or
// 0x13 when a part does not fit.
uint8_t CCO_TakeAllAttributes(const uint8_t* data, uint16_t length, CcoConnectionRecord& record);
