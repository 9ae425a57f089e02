#pragma once
// The application task "tEipAPP": turns each explicit request of the API,
// addressed by IP and connection kind, into a request of a cached stack
// device, and hands the stack's replies back to the API. Also the stack
// task's side of a request (command 12) and the device commands 10 and 11.

#include "AppMail.h"
#include "CipLinkTypes.h"

#include <cstdint>

struct StackLayers;
struct StackMail;

// The request time-out byte of a device (unit 0.5 s) for t seconds: 2 x t,
// held at 255 (127.5 s) for longer time-outs, where the byte would wrap
// and could come out as 0, "wait for ever".
uint8_t EIP_TimeoutByte(uint32_t timeoutSec);

// Parameters of unconnected requests.
CipLinkConnectionParams EIP_DefaultConnectionParams();
// The 4-byte path record of the defaults: {4, 0, 20 02 24 01}.
const uint8_t* EIP_DefaultPathRecord();
// Where the defaults take the local vendor ID and serial number from: the
// local Identity object unless a reader is set; a serial of 0 or all ones
// becomes the installation's originator serial.
using LocalIdentityReader = bool (*)(uint16_t& vendorId, uint32_t& serialNumber);
void EIP_SetLocalIdentityReader(LocalIdentityReader reader);

bool EIP_Create();
void EIP_Destroy();
bool EIP_AppRunning();

uint32_t EIP_PostEmRequest(uint32_t ipAddress, uint16_t slot, uint16_t transaction, uint32_t timeoutSec,
                           const uint8_t* bytes, uint16_t length);
bool EIP_PostToApplication(uint32_t event, StackMail* mail);
bool SCN_AllocDeviceSlot(const CipLinkConnectionParams& parameters, uint16_t& slot);
bool SCN_GetDeviceSlot(uint16_t slot, CipLinkConnectionParams& parameters);
bool EIP_PostRemoveDevice(uint16_t slot, uint32_t timeoutMs);
void AbortPendingDevice(uint16_t apiTransaction);
// Any thread: the cache is read under the lock the application task holds
// while it works on the cache (a request that configures its device holds it
// until the stack task has answered).
bool EIP_DeviceCacheReport(uint8_t* buffer, uint32_t capacity, uint32_t& length);

// Stack task: command 12 (the mail is the handler's), 10 and 11.
void EipApiSendEM(void* data, uint32_t length);
uint32_t EIP_SetDeviceCommand(const void* data, uint32_t length);
uint32_t EIP_ClearDeviceCommand(const void* data, uint32_t length);
// Stack task: command 15, the abort of a device's pending links.
void EIP_AbortDeviceCommand(const uint8_t* bytes, uint32_t length);
// 0 (the client block then holds the record's mail), or 32, 36, 66 or the
// status of the request's start.
uint32_t EM_SendExpMsgReq(EmMailRecord& request);

// Puts the explicit-messaging layers into the stack's table.
void MSG_FillLayers(StackLayers& layers);
