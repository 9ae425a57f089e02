#pragma once
// What happens to an originator connection: opened by the 100 ms pass,
// opened or refused by its device, timed out, closed, aborted, deleted,
// enabled and disabled; a device's network failure; and the queries of the
// rack optimisation and the diagnostics.

#include <cstdint>

struct LinkRecord;
struct OriginatorRecord;
struct ScnDevice;

bool EIP_OpenConnection(OriginatorRecord* record);
// The device accepted the Forward Open: production and consumption start.
bool EIP_ConnectionOpened(LinkRecord* link);
void EIP_ConnectionFailed(LinkRecord* link);
bool EIP_CloseConnection(OriginatorRecord* record);
bool EIP_AbortConnection(OriginatorRecord* record);
bool EIP_DeleteConnection(OriginatorRecord* record);
// Every connection ends and every record goes back to the pool (the
// scanner stops).
bool EIP_DeleteAllConnections();
bool EIP_OriginatorDisableConnection(OriginatorRecord* record);
bool EIP_OriginatorEnableConnection(OriginatorRecord* record);

// The link's consumption timed out / its Forward Open had no answer in
// time: the owner is told (the link's status says why).
void EIP_ConnectionStopped(LinkRecord* link);
void EIP_ConnectingTimeOut(LinkRecord* link);
// A network failure of the device (status class 0x8300 / 0x8400 or a
// local one, with its extended status).
void EIP_SetDeviceOnError(ScnDevice* device, uint16_t status, uint16_t extendedStatus);
// The group of an I/O link could not be joined.
void ORI_JoinFailed(uint32_t linkId, uint32_t group);

// The 100 ms pass (stack state 3 only): the first waiting record whose
// retry delay is over is opened; those before it count their delay down.
void ORI_OpenNextConnection();

// By connection number; false when there is no such connection.
bool EIP_ConnectionStateGet(uint16_t number, uint16_t* state);
bool EIP_ConnectionIsInError(uint16_t number, bool* inError);
bool EIP_ConnectionIsInErrorForRackOptimization(uint16_t number, uint16_t slot, bool* inError);

// The application's side of a connection's data, by connection number:
// 250 when there is none, else the status of the write or the data.
uint16_t ORI_WriteOutput(uint16_t number, const uint8_t* data, uint32_t length);
uint16_t ORI_ReadInput(uint16_t number, uint8_t* buffer, uint32_t length);
