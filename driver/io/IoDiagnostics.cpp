// The I/O layer's side of the scanner diagnostics.

#include "IoDiagnostics.h"

#include "IoStatistics.h"
#include "IoTables.h"
#include "OriginatorRecords.h"

#include "../connections/CcoConnectionRecord.h"
#include "../connections/LinkTable.h"
#include "../connections/TargetConnections.h"
#include "../objects/DiagCounters.h"
#include "../objects/DiagObjects.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace {

// Gathers what the diagnostics show of an I/O connection and keeps its frame and byte counters.
// The Scanner functions find the originator record by connection number, then reach its production
// and consumption through the record's link. The counting functions go the other way, from a link
// to the counters of its owner, and add to the module totals as well. IO_InstallDiagnostics hands
// the Scanner functions over as callbacks, while the counting functions are called directly.
constexpr uint32_t kSourceSize = kDiagBlockSize - 24;
// The block starts with two status words in bytes 0 to 3, then come the link image, the produced
// statistics, the consumed statistics and four configuration bytes. Each offset builds on the one
// before, so a changed size moves everything behind it.
constexpr uint32_t kLinkOffset = 4;
constexpr uint32_t kProducedOffset = kLinkOffset + kLinkImageSize;
constexpr uint32_t kConsumedOffset = kProducedOffset + kIoStatisticsBlockSize;
constexpr uint32_t kConfigurationOffset = kConsumedOffset + kIoStatisticsBlockSize;

// Without a production the part stays as ScannerBlock zeroed it; WriteConsumed does the same for a
// missing consumption.
void WriteProduced(uint8_t* out, const IoProduction* production)
{
    if (production == nullptr)
        return;
    IO_WriteStatisticsBlock(out, true, production->countdown, production->reload, production->sequence,
                            production->statistics);
}

void WriteConsumed(uint8_t* out, const IoConsumption* consumption)
{
    if (consumption == nullptr)
        return;
    IO_WriteStatisticsBlock(out, true, consumption->countdown, consumption->reload, consumption->sequence,
                            consumption->statistics);
}

bool ScannerBlock(uint16_t connection, uint8_t* out)
{
    // Zeroing comes first because the later parts are written only when their source exists. Only
    // kSourceSize bytes are written here, 24 fewer than the whole diagnostic block.
    std::memset(out, 0, kSourceSize);
    const OriginatorRecord* record = ORI_GetConnection(connection);
    if (record == nullptr)
        return true; // a connection not built yet: counters only
    // The statuses of the consumed (input) and produced (output) data.
    korvo::wire::ByteWriter words(out, kLinkOffset);
    words.u16(record->consumed.status);
    words.u16(record->produced.status);
    uint32_t size = kLinkImageSize;
    LNK_GetLinkInfo(&record->link, out + kLinkOffset, &size);
    WriteProduced(out + kProducedOffset, IO_FindProduction(&record->link));
    WriteConsumed(out + kConsumedOffset, IO_FindConsumption(&record->link));
    if (record->parameters != nullptr) {
        korvo::wire::ByteWriter tail(out + kConfigurationOffset, 4);
        tail.u8(record->parameters->byGeneralStatus);
        tail.u8(record->parameters->byReserved1);
        tail.u16(record->parameters->wConnectionFlags);
    }
    return true;
}

bool ScannerData(uint16_t connection, bool output, DiagIoData& data)
{
    const OriginatorRecord* record = ORI_GetConnection(connection);
    if (record == nullptr)
        return false;
    const IoDescriptor& descriptor = output ? record->produced : record->consumed;
    data.wHeader = descriptor.status;
    // The descriptor's own buffer is passed on, not a copy, so the reader sees the live data and
    // must not keep the pointer beyond the buffer's life.
    data.lpbyData = descriptor.data;
    // A descriptor without a buffer reports length 0 whatever its size says.
    data.dwLength = descriptor.data != nullptr ? descriptor.size : 0;
    return true;
}

// Restarts the interval statistics only; sequence counts and countdowns go on, so the traffic is
// not disturbed. An unknown connection is ignored.
void ScannerReset(uint16_t connection)
{
    const OriginatorRecord* record = ORI_GetConnection(connection);
    if (record == nullptr)
        return;
    if (IoProduction* production = IO_FindProduction(&record->link))
        IO_StartStatistics(production->statistics, 0);
    if (IoConsumption* consumption = IO_FindConsumption(&record->link))
        IO_StartStatistics(consumption->statistics, 0);
}

// The counters of the scanner connection, or of the local slave a target
// connection is bound to.
ST_DIAG_CNT* CountersOf(const LinkRecord* link)
{
    // The originator side is tried first. A link that belongs to neither side, or to a target that
    // is not bound, gets null, and its frames then show in the module totals only.
    if (const OriginatorRecord* record = ORI_RecordOfLink(link))
        return DIAG_ScnGetIOCnxST_DIAG_CNT(record->connectionNumber);
    const TargetRecord* target =
        link != nullptr && link->wOwnerKind == kLinkOwnerTarget ? EIP_TargetRecordOfLink(link) : nullptr;
    return target != nullptr && target->bBound ? DIAG_AdtGetLocalSlaveST_DIAG_CNT(target->wConnectionId)
                                               : nullptr;
}

} // namespace

void IO_DiagCountProduced(const LinkRecord* link, uint32_t bytes, bool sent)
{
    ST_DIAG_CNT* counters = CountersOf(link);
    DiagModuleTotals* totals = DIAG_ModuleTotals();
    const bool originator = ORI_RecordOfLink(link) != nullptr;
    // A failed send is counted on the connection alone: the module totals and the byte counts
    // cover frames that went out.
    if (!sent) {
        if (counters != nullptr)
            ++counters->wSendFailures;
        return;
    }
    if (counters != nullptr) {
        ++counters->dwFramesProduced;
        counters->dwBytesProduced += bytes;
    }
    if (totals == nullptr)
        return;
    ++totals->dwFramesProduced;
    totals->dwBytesProduced += bytes;
    // The conditional selects which counter to raise, so every frame sent is added once to the
    // overall total and once to either the originator or the target share.
    ++(originator ? totals->dwFramesProducedOriginator : totals->dwFramesProducedTarget);
    (originator ? totals->dwBytesProducedOriginator : totals->dwBytesProducedTarget) += bytes;
}

void IO_DiagCountConsumed(const LinkRecord* link, uint32_t bytes)
{
    ST_DIAG_CNT* counters = CountersOf(link);
    DiagModuleTotals* totals = DIAG_ModuleTotals();
    const bool originator = ORI_RecordOfLink(link) != nullptr;
    if (counters != nullptr) {
        ++counters->dwFramesConsumed;
        counters->dwBytesConsumed += bytes;
    }
    // The connection's own counters are already updated here, so missing totals do not lose them.
    if (totals == nullptr)
        return;
    ++totals->dwFramesConsumed;
    totals->dwBytesConsumed += bytes;
    ++(originator ? totals->dwFramesConsumedOriginator : totals->dwFramesConsumedTarget);
    (originator ? totals->dwBytesConsumedOriginator : totals->dwBytesConsumedTarget) += bytes;
}

void IO_InstallDiagnostics()
{
    DIAG_SetSwitchHook(IO_SetStatisticsOn);
    DIAG_SetScannerSource(ScannerBlock);
    SD_SetDataSource(ScannerData, ScannerReset);
}
