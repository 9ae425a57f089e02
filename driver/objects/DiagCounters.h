#pragma once
// The diagnostic counters and states of every scanner I/O connection
// (1..131) and local slave (0..131), the module-wide totals, the status
// tables with the health bits they set, the interval-checking switch, and
// the 184-byte diagnostic blocks the diagnostic objects serve.

#include <cstdint>

constexpr uint16_t kDiagRecordCount = 132;
constexpr uint16_t kDiagLastConnection = 131;
constexpr uint16_t kDiagHealthConnections = 128;
constexpr uint32_t kDiagBlockSize = 184;
constexpr uint16_t kDiagStatusUnknown = 0xFFFF;

// The counters of one connection (64 bytes).
struct ST_DIAG_CNT
{
    uint16_t wConnectionErrors;
    uint16_t wOpenTimedOut;
    uint16_t wOpenRefused;
    uint16_t wReserved;
    uint32_t dwFramesProduced;
    uint32_t dwFramesConsumed;
    uint32_t dwBytesProduced;
    uint32_t dwBytesConsumed;
    uint16_t wSendFailures;
    uint8_t abyReserved[38];
};
static_assert(sizeof(ST_DIAG_CNT) == 64, "the counters of a connection take 64 bytes");

// The module-wide totals (64 bytes as the statistics block lays them out).
struct DiagModuleTotals
{
    uint16_t wConnectionErrors;
    uint16_t wOpenTimedOut;
    uint16_t wOpenRefused;
    uint16_t wZero0;
    uint32_t dwFramesProduced;
    uint32_t dwFramesConsumed;
    uint32_t dwBytesProduced;
    uint32_t dwBytesConsumed;
    uint16_t wZero1;
    uint16_t wFramesRefused;
    uint32_t dwZero2;
    uint32_t dwFramesProducedOriginator;
    uint32_t dwFramesProducedTarget;
    uint32_t dwBytesProducedOriginator;
    uint32_t dwBytesProducedTarget;
    uint32_t dwFramesConsumedTarget;
    uint32_t dwFramesConsumedOriginator;
    uint32_t dwBytesConsumedTarget;
    uint32_t dwBytesConsumedOriginator;
};
static_assert(sizeof(DiagModuleTotals) == 64, "the module totals take 64 bytes");

bool DIAG_Init();
void DIAG_Exit();

// The record, marked in use; null outside 1..131 (scanner) or 0..131
// (local slave), or before DIAG_Init.
ST_DIAG_CNT* DIAG_ScnGetIOCnxST_DIAG_CNT(uint16_t connection);
ST_DIAG_CNT* DIAG_AdtGetLocalSlaveST_DIAG_CNT(uint16_t localSlave);
// Zero the record when it is in use.
void DIAG_ScnResetCounters(uint16_t connection);
void DIAG_AdtResetCounters(uint16_t localSlave);
DiagModuleTotals* DIAG_ModuleTotals();

// A change of a connection's consumed (in) or produced (out) status is
// stored and its health bit recomputed: set when both are 0.
void DIAG_SetStatusIn(uint16_t connection, uint16_t status);
void DIAG_SetStatusOut(uint16_t connection, uint16_t status);
uint16_t DIAG_StatusIn(uint16_t connection);
uint16_t DIAG_StatusOut(uint16_t connection);
// The 17-byte health table (bit n for connection n = 1..128).
const uint8_t* DIAG_HealthTable();

// One switch for the module: while it is not 0 the I/O layer keeps the
// interval statistics of every production and consumption.
void DIAG_SetCheckingSwitch(uint16_t value);
uint16_t DIAG_CheckingSwitch();
using DiagSwitchHook = void (*)(bool on);
void DIAG_SetSwitchHook(DiagSwitchHook hook);

// 1 when the local slave's input status is 54, its input assembly exists
// and the input point's last event is 0xFB with another extended status
// than 0xFB0C (closed by Forward Close).
bool DIAG_LocalSlaveTimedOut(uint16_t localSlave);

// What the I/O layer knows of a scanner connection: bytes 24 to 183 of its
// block (originator words, link, both statistics blocks, configuration
// bytes), false when the connection has no record.
using DiagScannerSource = bool (*)(uint16_t connection, uint8_t* out160);
void DIAG_SetScannerSource(DiagScannerSource source);

// The blocks; false when the connection or local slave has no record.
bool DIAG_ScnGetBlock(uint16_t connection, uint8_t* out184, uint32_t* length);
bool DIAG_AdtGetBlock(uint16_t localSlave, uint8_t* out184, uint32_t* length);
