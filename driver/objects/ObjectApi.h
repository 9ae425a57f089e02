#pragma once
// The object API: classes implemented by the application side of the stack
// (Identity, TCP/IP Interface, Ethernet Link) are described as tables of
// instances, attributes and service handlers, served from the application
// task, and answered through OBJ_SendReply.

#include "ObjRequest.h"

#include "../network/StackCodes.h"

#include <cstdint>
#include <vector>

struct MrRequest;
struct StackMail;

constexpr uint32_t NB_OBJECT = 16;
constexpr uint32_t NB_INSTANCE = 256;
constexpr uint32_t NB_ATTRIBUTE = 256;
constexpr uint32_t NB_SERVICE = 16;

// The object table and the object API's unsolicited list.
bool OBJ_Init();
void OBJ_Exit();

// All refuse (0) unless the stack is in state 1 (MODULE_READY).
bool EIP_CreateObject(uint16_t classId);
bool OBJ_DeleteObject(uint16_t classId);
bool OBJ_DeleteAllObject();
bool EIP_AddClassService(uint16_t classId, uint8_t service, ObjServiceHandler handler);
bool OBJ_AddClassAttribute(uint16_t classId, uint16_t attribute);
bool EIP_AddInstance(uint16_t classId, uint32_t instance);
bool EIP_AddInstanceService(uint16_t classId, uint8_t service, ObjServiceHandler handler);
bool EIP_AddInstanceAttribute(uint16_t classId, uint16_t attribute);

// The shape the stack's standard objects share: class services, class
// attributes 1 to 3, instance 1 with its services and attributes 1 to N.
struct ObjectServiceBinding
{
    uint8_t byService;
    ObjServiceHandler handler;
};
struct ObjectRegistration
{
    uint16_t wClassId = 0;
    std::vector<ObjectServiceBinding> classServices;
    std::vector<ObjectServiceBinding> instanceServices;
    uint16_t wInstanceAttributeCount = 0;
};
// Creates the class and adds every part; on a failure the class is deleted
// again and false returned.
bool OBJ_RegisterStandardObject(const ObjectRegistration& registration);

// Service entry of every object-API class (stack task): queues the request,
// defers its reply and posts it to the application task.
int OBJ_NewRequest(MrRequest* request);
// An Unconnected Send to this node (class 6) once the application has its
// handler: the embedded request goes to the application side with its
// transaction ID above 0x9000, and the reply waits for it. 0x13 when the
// request data does not hold the embedded request and its route.
int OBJ_NewUnconnectedSend(MrRequest* request);
// Application task: one request mail of event 1 (EVT_EIP_APP_OBJ_REQUEST);
// the mail stays the caller's.
void OBJ_ProcessRequest(StackMail* mail);
// Accepted only in stack states 2 and 3 and for replies of at most 1414
// bytes; posts the reply to the stack task as command 13.
bool OBJ_SendReply(uint16_t transaction, const ObjReplyDescriptor& reply);
// Where OBJ_SendReply posts the reply mail {u16 transaction, u16 length,
// bytes} (null: the stack task's command 13).
using ObjReplyPoster = bool (*)(const uint8_t* bytes, uint32_t length);
void OBJ_SetReplyPoster(ObjReplyPoster poster);

// Stack task, command 13: the reply mail {u16 transaction, u16 length,
// bytes} handed to the explicit-message server; 1 when it was sent.
uint32_t OBJ_StackUserReply(const void* data, uint32_t length);

// The object table listing served by the module diagnostic object: the
// first used entry at or after start. generalStatus 0x03 when none;
// extendedStatus 1 when another used entry follows.
bool OBJ_GetObjectList(uint16_t start, uint8_t* buffer, uint16_t capacity, uint16_t* length,
                       uint8_t* generalStatus, uint16_t* extendedStatus);

// True while a handler runs on the stack task (no application task in the
// build): it must not wait for a synchronous stack command.
bool OBJ_ServingOnStackTask();

// Requests handed to application handlers and not yet answered, and the
// highest that count reached.
uint32_t OBJ_PendingCount();
uint32_t OBJ_PendingHighest();
