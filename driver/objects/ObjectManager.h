#pragma once
// The object manager: the registry of the CIP classes the stack serves (up
// to 32), each with its service entry and its instances, and the common
// class-level services answered from a class's data block.

#include "ObjRequest.h"

#include <cstdint>

struct MrRequest;
struct EmsrvListRecord;

constexpr uint32_t OM_NB_OBJ_MAX = 32;

// Receives one request; 1 when it wrote a reply (or deferred it), 0 when it
// could not.
using OmServiceEntry = int (*)(MrRequest* request);

// The class-level attributes of a class (22 bytes as the class keeps them).
struct OmClassData
{
    uint16_t wRevision = 0;     // class attribute 1
    uint16_t wMaxInstance = 0;  // attribute 2, raised by every instance created
    uint16_t wNumInstances = 0; // attribute 3
    uint8_t abyReserved[12] = {};
    uint16_t wMaxClassAttribute = 7;
    uint16_t wMaxInstanceAttribute = 3;
};

// Registration of one class. The class data block, when given, stays the
// caller's and must outlive the registration.
struct OmRegistration
{
    uint16_t wClassId = 0;
    bool bConnectable = false;
    OmServiceEntry serviceEntry = nullptr;
    uint16_t wMaxInstances = 0;
    uint16_t wInstanceSize = 0;
    // For classes served through the explicit-message server: the list the
    // class's requests are queued on (null and 0 otherwise).
    EmsrvListRecord* listRecord = nullptr;
    uint32_t dwListId = 0;
    OmClassData* classData = nullptr;
};

bool OM_Init();
void OM_Exit();

// Fails when 32 classes are registered, the class ID is 0 or taken, or the
// instance lists cannot be made.
bool OM_RegisterObject(const OmRegistration& registration);
bool OM_UnRegisterObject(uint16_t classId);
// Every registered class is removed.
void OM_UnRegisterAll();

// A zero-filled instance data block, or null when the class is unknown or
// full.
void* OM_CreateObject(uint16_t classId, uint16_t instance);
// Instance 0 is the class data block.
void* OM_GetObject(uint16_t classId, uint16_t instance);
bool OM_DeleteObject(uint16_t classId, uint16_t instance);
uint16_t OM_NumberOfInstances(uint16_t classId);

bool OM_IsRegistered(uint16_t classId);
uint16_t OM_isRegObjConnectable(uint16_t classId);
// The class's list ID, 0 when it has none.
uint32_t OM_getUnSolRecList(uint16_t classId);
bool OM_getUnSolRecListPtr(uint16_t classId, EmsrvListRecord** listRecord);
OmServiceEntry OM_GetServiceFunc(uint16_t classId);
uint32_t OM_RegisteredCount();

// The common class-level services: Get_Attributes_All (0x01) answers
// revision, maximum instance number and number of instances (6 bytes);
// Get_Attribute_Single (0x0E) attribute 1, 2 or 3 as one u16, 0x14 for
// others, 0x04 without an attribute. Each writes the whole reply.
int OM_GetClassAttributeAll(const OmClassData& classData, ObjReplyDescriptor& reply);
int OM_GetClassAttributeSingle(const OmClassData& classData, bool hasAttribute, uint16_t attribute,
                               ObjReplyDescriptor& reply);
