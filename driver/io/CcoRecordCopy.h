#pragma once
// The variable parts of a connection parameter record (connection path,
// configuration data 1 and 2, connection name, implementation-defined
// data) held in one block per record, the deep copy that makes such a
// block and the record's trace.

#include <cstdint>

struct CcoConnectionRecord;

// Bytes of the record's variable parts.
uint32_t CCO_VariableSize(const CcoConnectionRecord& record);
// `to` becomes `from` with its variable parts copied into a new block
// (null when there are none); false (nothing allocated, `to` untouched)
// when memory is short.
bool CCO_DeepCopy(const CcoConnectionRecord& from, CcoConnectionRecord& to, uint8_t*& block);
void CCO_FreeBlock(uint8_t*& block);
void CCO_TraceRecord(const CcoConnectionRecord& record);
