#pragma once
// The scanner (0x301) and adapter (0x302) diagnostic objects: a
// connection's or local slave's diagnostic block, its I/O data, the
// checking switch and the reset of its counters.

#include <cstdint>

struct MrRequest;

bool SD_bInit();
void SD_Exit();
bool AD_bInit();
void AD_Exit();

// Scanner diagnostic instances follow the scanner's I/O connections.
bool SD_AddConnection(uint16_t connection);
bool SD_DeleteConnection(uint16_t connection);

// The I/O layer's data of a scanner connection: the buffer of the produced
// (output) or consumed direction with its header word; false when the
// connection has none.
struct DiagIoData
{
    uint16_t wHeader;
    const uint8_t* lpbyData;
    uint32_t dwLength;
};
using DiagScannerData = bool (*)(uint16_t connection, bool output, DiagIoData& data);
// Zeroes the interval statistics of both directions of a connection.
using DiagScannerReset = void (*)(uint16_t connection);
void SD_SetDataSource(DiagScannerData data, DiagScannerReset reset);

// The I/O data reply: the header word, then as much of the data as the
// request's room allows (room - 6 bytes when it is short, nothing at all
// when it is under 6).
int DIAG_AnswerIoData(MrRequest* request, uint16_t header, const uint8_t* data, uint32_t length);

int SD_ProcessRequest(MrRequest* request);
int AD_ProcessRequest(MrRequest* request);
