// The connection control data.

#include "IoControlData.h"

#include "RackOptimisation.h"

#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace {

// Keeps two bitmaps in the static gControl: the connections the application asks for and the ones
// last switched on or off. IO_ControlDataUpdate copies changed control bytes into the requested
// bitmap and raises a flag; IO_ControlDataApply then switches each differing connection and lets
// the current bitmap follow. IO_ControlDataTest answers from the requested bitmap, so it can run
// ahead of the switching. IO_ControlDataConfigure wipes the whole state, so
// IO_ControlDataConfigured has to come after it.
constexpr uint32_t kErrorConnectionZero = 290;
constexpr uint16_t kModeApplication = 1;
constexpr uint16_t kLastConnection = kIoControlBytes * 8 - 1;

struct ControlData
{
    uint8_t current[kIoControlBytes] = {};
    uint8_t requested[kIoControlBytes] = {};
    uint16_t mode = 0;
    uint16_t first = 0;
    uint16_t count = 0;
    uint16_t firstByte = 0;
    uint16_t byteCount = 0;
    bool configured = false;
    // Raised by IO_ControlDataUpdate and lowered by IO_ControlDataApply, which does nothing
    // without it.
    bool changed = false;
};

ControlData gControl;

bool Bit(const uint8_t* bitmap, uint16_t connection)
{
    return (bitmap[connection / 8] & (1u << (connection % 8))) != 0;
}

void SetBit(uint8_t* bitmap, uint16_t connection, bool on)
{
    const auto mask = static_cast<uint8_t>(1u << (connection % 8));
    bitmap[connection / 8] =
        static_cast<uint8_t>(on ? bitmap[connection / 8] | mask : bitmap[connection / 8] & ~mask);
}

// Touches the current bitmap only; the requested one keeps what the application last asked for.
void SetRangeDefault()
{
    const bool enabled = gControl.mode != kModeApplication;
    for (uint16_t i = 0; i < gControl.count; ++i) {
        const uint16_t connection = static_cast<uint16_t>(gControl.first + i);
        if (connection <= kLastConnection)
            SetBit(gControl.current, connection, enabled);
    }
}

} // namespace

void IO_ControlDataConfigure(uint16_t mode, uint16_t first, uint16_t count)
{
    // This also clears configured, so updates are ignored until IO_ControlDataConfigured is
    // called.
    gControl = ControlData{};
    gControl.mode = mode;
    gControl.count = count;
    gControl.first = count == 0 ? 0 : first;
    // A range that starts inside the bitmap but runs past connection 135 is cut: first 130 and
    // count 10 leave count 6, connections 130 to 135.
    if (gControl.first + static_cast<uint32_t>(gControl.count) > kLastConnection + 1u)
        gControl.count = static_cast<uint16_t>(kLastConnection + 1u - gControl.first);
    gControl.firstByte = static_cast<uint16_t>(gControl.first / 8);
    // Counts the bytes the range touches, not count / 8: first 6 and count 4 cover connections 6
    // to 9, so 9 / 8 - 0 + 1 = 2 bytes. Count 0 needs its own case, as the formula would give 1.
    gControl.byteCount =
        gControl.count == 0
            ? 0
            : static_cast<uint16_t>((gControl.first + gControl.count - 1) / 8 - gControl.firstByte + 1);
    SetRangeDefault();
    std::memset(gControl.requested, mode == kModeApplication ? 0x00 : 0xFF, kIoControlBytes);
}

void IO_ControlDataConfigured()
{
    gControl.configured = true;
    TRACE_Detail("IO_ControlDataConfigured()  terminated");
}

void IO_ControlDataUnconfigured()
{
    gControl.configured = false;
    SetRangeDefault();
    TRACE_Detail("IO_ControlDataUnconfigured()  terminated");
}

bool IO_ControlDataIsConfigured()
{
    return gControl.configured;
}

void IO_ControlDataUpdate(const uint8_t* control17)
{
    if (control17 == nullptr || gControl.mode != kModeApplication || !gControl.configured)
        return;
    const uint8_t* range = control17 + gControl.firstByte;
    // The comparison is with the current bitmap, so after an unconfigure has reset it, the same
    // control bytes count as a change again and the connections are switched anew.
    if (std::memcmp(range, gControl.current + gControl.firstByte, gControl.byteCount) == 0)
        return;
    std::memcpy(gControl.requested + gControl.firstByte, range, gControl.byteCount);
    gControl.changed = true;
}

void IO_ControlDataApply()
{
    if (!gControl.configured || !gControl.changed)
        return;
    gControl.changed = false;
    for (uint16_t byte = gControl.firstByte; byte < gControl.firstByte + gControl.byteCount; ++byte) {
        // The XOR leaves the bits to switch: requested 0x05 and current 0x01 give 0x04, which in
        // byte 1 is connection 10, to be enabled.
        const uint8_t differing = static_cast<uint8_t>(gControl.requested[byte] ^ gControl.current[byte]);
        for (uint16_t bit = 0; bit < 8 && differing != 0; ++bit) {
            if ((differing & (1u << bit)) == 0)
                continue;
            const auto connection = static_cast<uint16_t>(byte * 8 + bit);
            const bool enable = Bit(gControl.requested, connection);
            if (enable) {
                TRACE_Detail("IO_ControlDataUnconfigured() Enabling %d", connection);
                EIP_EnableConnectionFromCnxnId(connection);
            } else {
                TRACE_Detail("IO_ControlDataUnconfigured() Disabling %d", connection);
                EIP_DisableConnectionFromCnxnId(connection);
            }
            SetBit(gControl.current, connection, enable);
        }
    }
}

bool IO_ControlDataTest(uint16_t connection)
{
    if (gControl.mode != kModeApplication)
        return true;
    // Reached in mode 1 only; mode 0 has already answered true for connection 0 without counting
    // an error.
    if (connection == 0) {
        AS_CountError(kErrorConnectionZero);
        return false;
    }
    // The bound is checked first because Bit would otherwise index past the 17 bytes.
    return connection <= kLastConnection && Bit(gControl.requested, connection);
}

void IO_ControlDataStatus(uint8_t* out46)
{
    korvo::wire::ByteWriter status(out46, kIoControlStatusSize);
    status.u16le(gControl.first);
    status.u16le(gControl.count);
    status.u16le(gControl.firstByte);
    status.u16le(gControl.byteCount);
    status.u16le(gControl.mode);
    status.u16le(gControl.configured ? 1 : 0);
    status.bytes(gControl.current, kIoControlBytes);
    status.bytes(gControl.requested, kIoControlBytes);
}
