#pragma once
// The explicit-message diagnostics: one 40-byte record per
// explicit-message device (129..308, instances 1..180 of class 0x303) fed
// by the requests and responses the stack sends and receives, and the
// snapshot lists of class 0x304 that a client reads page by page.

#include <cstdint>

struct MrRequest;

constexpr uint16_t kEmDiagFirstDevice = 129;
constexpr uint16_t kEmDiagRecordCount = 180;
constexpr uint32_t kEmDiagRecordSize = 40;
constexpr uint16_t kEmDiagSnapshots = 2;

bool EMD_Init();
void EMD_Exit();
bool EMDL_Init();
void EMDL_Exit();

// A request sent to the device as a client (connected or not).
void DIAG_EmRequestSent(uint16_t device, bool connected, uint32_t localIp, uint32_t targetIp);
// Its response: the connection's IDs when connected, the reply's statuses
// and the originator port of the frame.
void DIAG_EmResponseReceived(uint16_t device, uint32_t otId, uint32_t toId, uint8_t general,
                             uint32_t extended, uint16_t originatorPort);
// Target sessions 1..52 are counted as the explicit-message devices
// 257..308.
constexpr uint16_t kEmDiagFirstSessionDevice = 257;
constexpr uint32_t kEmDiagSessionCount = 52;
// The device of a target session handle, 0 when it is none.
uint16_t DIAG_EmSessionDevice(uint32_t sessionHandle);
// A request this node received as a server from the session's peer: the
// connection's IDs (T->O first) when connected, the local address as
// target, the peer as originator.
void DIAG_EmRequestReceived(uint16_t device, bool connected, uint32_t toId, uint32_t otId, uint32_t localIp,
                            uint32_t peerIp, uint16_t peerPort);
// Its response went out with these statuses.
void DIAG_EmResponseSent(uint16_t device, uint8_t general, uint32_t extended);
// A change of the explicit-message devices: every snapshot is out of date.
void DIAG_EmInvalidateSnapshots();
// The record of the device in its wire layout, false outside 129..308.
bool DIAG_EmRecord(uint16_t device, uint8_t* out40);

int EMD_ProcessRequest(MrRequest* request);
int EMDL_ProcessRequest(MrRequest* request);
