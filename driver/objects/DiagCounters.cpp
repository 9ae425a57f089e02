// The diagnostic counters, status tables and blocks.

#include "DiagCounters.h"

#include "AssemblyAdapter.h"
#include "AssemblyObject.h"

#include "wire/ByteWriter.h"
#include "../network/StackLayers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// A connection's number is its bit index, so connection 128 lands in byte 128 / 8 = 16 and the
// table needs 17 bytes. Bit 0 stays clear because connection 0 has no health bit.
constexpr uint32_t kHealthTableSize = 17;
constexpr uint16_t kStatusConnected = 54;
constexpr uint8_t kClosedGeneral = 0xFB;
constexpr uint16_t kClosedByForwardClose = 0xFB0C;
constexpr uint32_t kAdtZeroBytes = 152;

// Holds the module's state in one object, so that init and exit can reset it by assigning a fresh
// one. The arrays are indexed by the connection or local slave number itself, without an offset.
// The in-use words tell a record that was handed out from one that merely reads as zeros.
struct DiagTables
{
    bool created = false;
    ST_DIAG_CNT scanner[kDiagRecordCount] = {};
    uint32_t scannerInUse[kDiagRecordCount] = {};
    ST_DIAG_CNT slaves[kDiagRecordCount] = {};
    uint32_t slaveInUse[kDiagRecordCount] = {};
    DiagModuleTotals totals = {};
    uint16_t statusIn[kDiagRecordCount] = {};
    uint16_t statusOut[kDiagRecordCount] = {};
    uint8_t health[kHealthTableSize] = {};
    uint16_t checking = 0;
};

DiagTables gDiag;
DiagSwitchHook gSwitchHook = nullptr;
DiagScannerSource gScannerSource = nullptr;

// Derives one health bit from both status tables, so it must run after the table entry is stored.
// Connections 0 and 129 to 131 have statuses but no bit, and end here without a call to the layer
// below.
void UpdateHealth(uint16_t connection)
{
    if (connection < 1 || connection > kDiagHealthConnections)
        return;
    const bool healthy = gDiag.statusIn[connection] == 0 && gDiag.statusOut[connection] == 0;
    // Connection 10 gives byte 10 / 8 = 1 and mask 1 << 2 = 0x04.
    const uint8_t bit = static_cast<uint8_t>(1u << (connection % 8));
    if (healthy)
        gDiag.health[connection / 8] |= bit;
    else
        gDiag.health[connection / 8] &= static_cast<uint8_t>(~bit);
    const StackLayers& layers = EIP_Layers();
    if (layers.setHealthBit != nullptr)
        layers.setHealthBit(connection, healthy);
}

// Shared by both directions. A status equal to the stored one ends here, so the health bit is
// recomputed and passed on only when a status changes.
void SetStatus(uint16_t* table, uint16_t connection, uint16_t status)
{
    if (connection > kDiagLastConnection || table[connection] == status)
        return;
    table[connection] = status;
    UpdateHealth(connection);
}

// Checking switch and the three counter words, then the four totals.
void WriteCounterHead(korvo::wire::ByteWriter& out, const ST_DIAG_CNT& counters)
{
    // These four words and four totals take 4 * 2 + 4 * 4 = 24 bytes. Both block builders rely on
    // that: what they add starts at offset 24.
    out.u16(gDiag.checking);
    out.u16(counters.wConnectionErrors);
    out.u16(counters.wOpenTimedOut);
    out.u16(counters.wOpenRefused);
    out.u32(counters.dwFramesProduced);
    out.u32(counters.dwFramesConsumed);
    out.u32(counters.dwBytesProduced);
    out.u32(counters.dwBytesConsumed);
}

const AsmConnectionPoint* InputPointOf(const AdtLocalSlave& slave)
{
    const AsmInstance* input = ASS_GetAssembly(slave.wInput);
    return input != nullptr ? input->lpInput : nullptr;
}

const AsmConnectionPoint* OutputPointOf(const AdtLocalSlave& slave)
{
    const AsmInstance* output = ASS_GetAssembly(slave.wOutput);
    return output != nullptr ? output->lpOutput : nullptr;
}

} // namespace

bool DIAG_Init()
{
    gDiag = DiagTables{};
    // A zero status counts as healthy, so the tables must start as unknown. The health bits then
    // start clear, in step with them.
    std::fill(std::begin(gDiag.statusIn), std::end(gDiag.statusIn), kDiagStatusUnknown);
    std::fill(std::begin(gDiag.statusOut), std::end(gDiag.statusOut), kDiagStatusUnknown);
    gDiag.created = true;
    return true;
}

void DIAG_Exit()
{
    // Goes through the setter, not just the reset below, so that the hook hears that checking is
    // off.
    DIAG_SetCheckingSwitch(0);
    gDiag = DiagTables{};
}

ST_DIAG_CNT* DIAG_ScnGetIOCnxST_DIAG_CNT(uint16_t connection)
{
    if (!gDiag.created || connection < 1 || connection > kDiagLastConnection)
        return nullptr;
    // Asking for the record is what marks it in use, and without that mark the block and reset
    // functions ignore the connection. Don't call this merely to look whether a record exists.
    gDiag.scannerInUse[connection] = 1;
    return &gDiag.scanner[connection];
}

ST_DIAG_CNT* DIAG_AdtGetLocalSlaveST_DIAG_CNT(uint16_t localSlave)
{
    if (!gDiag.created || localSlave > kDiagLastConnection)
        return nullptr;
    gDiag.slaveInUse[localSlave] = 1;
    return &gDiag.slaves[localSlave];
}

void DIAG_ScnResetCounters(uint16_t connection)
{
    if (connection >= 1 && connection <= kDiagLastConnection && gDiag.scannerInUse[connection] != 0)
        gDiag.scanner[connection] = ST_DIAG_CNT{};
}

void DIAG_AdtResetCounters(uint16_t localSlave)
{
    if (localSlave <= kDiagLastConnection && gDiag.slaveInUse[localSlave] != 0)
        gDiag.slaves[localSlave] = ST_DIAG_CNT{};
}

DiagModuleTotals* DIAG_ModuleTotals()
{
    return gDiag.created ? &gDiag.totals : nullptr;
}

void DIAG_SetStatusIn(uint16_t connection, uint16_t status)
{
    SetStatus(gDiag.statusIn, connection, status);
}

void DIAG_SetStatusOut(uint16_t connection, uint16_t status)
{
    SetStatus(gDiag.statusOut, connection, status);
}

uint16_t DIAG_StatusIn(uint16_t connection)
{
    return connection <= kDiagLastConnection ? gDiag.statusIn[connection] : kDiagStatusUnknown;
}

uint16_t DIAG_StatusOut(uint16_t connection)
{
    return connection <= kDiagLastConnection ? gDiag.statusOut[connection] : kDiagStatusUnknown;
}

const uint8_t* DIAG_HealthTable()
{
    // Points at the live table, so later status changes show through it.
    return gDiag.health;
}

void DIAG_SetCheckingSwitch(uint16_t value)
{
    // Stored before the hook runs, so a hook that asks for the switch sees the new value. The hook
    // is called on every set, even when the value stays the same.
    gDiag.checking = value;
    if (gSwitchHook != nullptr)
        gSwitchHook(value != 0);
}

uint16_t DIAG_CheckingSwitch()
{
    return gDiag.checking;
}

void DIAG_SetSwitchHook(DiagSwitchHook hook)
{
    gSwitchHook = hook;
}

bool DIAG_LocalSlaveTimedOut(uint16_t localSlave)
{
    const AdtLocalSlave* slave = ADT_GetLocalSlave(localSlave);
    // The local slave's number indexes the same status table as the scanner connections do.
    if (slave == nullptr || DIAG_StatusIn(localSlave) != kStatusConnected)
        return false;
    const AsmConnectionPoint* input = InputPointOf(*slave);
    return input != nullptr && input->byGeneralStatus == kClosedGeneral &&
           input->wExtendedStatus != kClosedByForwardClose;
}

void DIAG_SetScannerSource(DiagScannerSource source)
{
    gScannerSource = source;
}

bool DIAG_ScnGetBlock(uint16_t connection, uint8_t* out184, uint32_t* length)
{
    if (out184 == nullptr || connection < 1 || connection > kDiagLastConnection ||
        gDiag.scannerInUse[connection] == 0)
        return false;
    std::memset(out184, 0, kDiagBlockSize);
    korvo::wire::ByteWriter out(out184, kDiagBlockSize);
    WriteCounterHead(out, gDiag.scanner[connection]);
    // The source fills the 160 bytes after the counter head; without a source they stay zero. When
    // it fails, the buffer has already been overwritten but the length is left alone.
    if (gScannerSource != nullptr && !gScannerSource(connection, out184 + 24))
        return false;
    if (length != nullptr)
        *length = kDiagBlockSize;
    return true;
}

bool DIAG_AdtGetBlock(uint16_t localSlave, uint8_t* out184, uint32_t* length)
{
    const AdtLocalSlave* slave = ADT_GetLocalSlave(localSlave);
    if (out184 == nullptr || slave == nullptr)
        return false;
    std::memset(out184, 0, kDiagBlockSize);
    korvo::wire::ByteWriter out(out184, kDiagBlockSize);
    // A local slave whose counters were never asked for is reported with zeros, and reading its
    // block does not mark it in use.
    static const ST_DIAG_CNT kNone{};
    WriteCounterHead(out, gDiag.slaveInUse[localSlave] != 0 ? gDiag.slaves[localSlave] : kNone);
    const AsmConnectionPoint* input = InputPointOf(*slave);
    const AsmConnectionPoint* output = OutputPointOf(*slave);
    out.u16(input != nullptr ? input->wStatus : kDiagStatusUnknown);
    out.u16(output != nullptr ? output->wStatus : kDiagStatusUnknown);
    // The zeros bring the block to its full size: 24 + 2 + 2 + 152 + 1 + 1 + 2 = 184 bytes.
    out.zeros(kAdtZeroBytes);
    out.u8(input != nullptr ? input->byGeneralStatus : 0);
    out.u8(0);
    out.u16(input != nullptr ? input->wExtendedStatus : 0);
    if (length != nullptr)
        *length = kDiagBlockSize;
    return out.ok();
}
