#pragma once
// The Identity object (class 0x01) of the local node: its 52-byte value
// store, the status word bookkeeping and the services of its one instance.

#include "ObjRequest.h"

#include <cstdint>

constexpr uint32_t kIdentityValuesSize = 52;
// Offsets in the value store.
constexpr uint32_t kIdentityVendorOffset = 0;
constexpr uint32_t kIdentityDeviceTypeOffset = 2;
constexpr uint32_t kIdentityProductCodeOffset = 4;
constexpr uint32_t kIdentityMajorRevisionOffset = 6;
constexpr uint32_t kIdentityMinorRevisionOffset = 7;
constexpr uint32_t kIdentityStatusOffset = 8;
constexpr uint32_t kIdentitySerialOffset = 10;
constexpr uint32_t kIdentityNameLengthOffset = 14;
constexpr uint32_t kIdentityNameOffset = 15;
// Answers carry at most this many name bytes.
constexpr uint8_t kIdentityMaxName = 32;

// The fields of the store.
struct IdentityFields
{
    uint16_t wVendorId = 0;
    uint16_t wDeviceType = 0;
    uint16_t wProductCode = 0;
    uint8_t byMajorRevision = 0;
    uint8_t byMinorRevision = 0;
    uint16_t wStatus = 0;
    uint32_t dwSerialNumber = 0;
    uint8_t byNameLength = 0; // at most 32 kept
    uint8_t abyName[kIdentityMaxName] = {};
};

// The store as bytes (replaced whole, copied out whole).
void ID_SetIdentityValues(const uint8_t* values);
void ID_GetIdentityValues(uint8_t* values);
void ID_SetIdentityFields(const IdentityFields& fields);
IdentityFields ID_GetIdentityFields();
void ID_ClearIdentityValues();

// With set, the bits under the mask become bits & mask; without, the mask
// bits and the given bits are cleared.
void ID_SetStatusBits(uint16_t mask, uint16_t bits, bool set);
// Asks the stack task for the adapter connection summary; a non-zero answer
// replaces bits 4 to 7 of the status word. False when the stack could not
// be asked.
bool ID_UpdateRunIdleStatus();
// Where the summary comes from (null: the stack task's command 14).
using IdentitySummaryQuery = bool (*)(uint16_t& summary);
void ID_SetSummaryQuery(IdentitySummaryQuery query);

// Application hooks (value record of the store; reset type). Empty in this
// library: they accept and fill nothing. Null puts the empty one back.
using IdentityValueHook = bool (*)(uint16_t attribute, IdentityFields& values);
using IdentityResetHook = bool (*)(uint8_t resetType);
void ID_SetUserHooks(IdentityValueHook getValue, IdentityResetHook reset);

// Object-API registrations of class 0x01 and their removal.
bool ID_bInit();
bool ID_Exit();

// Service handlers.
int ID_GetClassAttributeAll(uint16_t transaction, const ObjRequestDescriptor& request,
                            ObjReplyDescriptor& reply);
int ID_GetClassAttributeSingle(uint16_t transaction, const ObjRequestDescriptor& request,
                               ObjReplyDescriptor& reply);
int ID_GetAttributeAll(uint16_t transaction, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply);
int ID_GetAttributeSingle(uint16_t transaction, const ObjRequestDescriptor& request,
                          ObjReplyDescriptor& reply);
int ID_Reset(uint16_t transaction, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply);
