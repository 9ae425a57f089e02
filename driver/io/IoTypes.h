#pragma once
// What the I/O layer's parts share: the I/O port, the size of its tables,
// the real-time formats of a connection's data, the stack's own failure
// details of a connection (general status 0xFB) and the statuses of the
// data a connection exchanges.

#include <cstdint>

// Class 0 and 1 data travel on this UDP port (EtherNet/IP, Volume 2,
// chapter 3).
constexpr uint16_t kIoUdpPort = 2222;

// Productions, consumptions and originator connection numbers 1..131.
constexpr uint16_t kIoTableSize = 131;

// How a connection's data starts.
enum IoFormat : uint8_t {
    kIoFormatNone = 0,       // the data alone
    kIoFormatRunIdle = 1,    // a 32-bit run/idle header (bit 0: 1 run, 0 idle)
    kIoFormatZeroLength = 2, // no data while idle
};

constexpr uint16_t kIoSequenceCountSize = 2;
constexpr uint16_t kIoRunIdleHeaderSize = 4;

// The connection's transport byte: class (bits 0-3) and trigger (bits 4-6).
constexpr uint8_t kTransportClassMask = 0x0F;
constexpr uint8_t kTransportClass1 = 1;
enum IoTrigger : uint8_t { kTriggerCyclic = 0, kTriggerChangeOfState = 1, kTriggerApplication = 2 };
inline uint8_t IO_Trigger(uint8_t transport)
{
    return static_cast<uint8_t>((transport >> 4) & 0x07);
}

// Details of general status 0xFB: why the stack could not open or keep a
// connection.
enum StackConnectionDetail : uint16_t {
    kDetailConnectingTimeOut = 0xFB01,
    kDetailBadSocketItems = 0xFB02,
    kDetailUnknownOtType = 0xFB03,
    kDetailUnknownToType = 0xFB04,
    kDetailUdpParameters = 0xFB05,
    kDetailJoinFailed = 0xFB06,
    kDetailProductionStart = 0xFB08,
    kDetailConsumptionStart = 0xFB09,
    kDetailOpenFailed = 0xFB0A,
    kDetailConsumptionTimeOut = 0xFB0B,
    kDetailClosedNormally = 0xFB0C,
    kDetailCloseFailed = 0xFB0D,
    kDetailStopped = 0xFB0E,
};

// General status 0xD0: the stack's enabling of a connection, with the
// details 1 enabled, 2 connecting, 3 disabled while connecting.
constexpr uint8_t kStatusEnabling = 0xD0;
enum EnablingDetail : uint16_t { kEnablingEnabled = 1, kEnablingConnecting = 2, kEnablingDisabled = 3 };

// Network failures of a device (general statuses).
constexpr uint8_t kStatusDeviceLocal = 0xFC;
constexpr uint8_t kStatusDeviceEncapsulation = 0xFD;
constexpr uint8_t kStatusDeviceNetwork = 0xFE;

// The status word of received data: idle.
constexpr uint16_t kIoStatusIdle = 0x35;
// The status of an I/O descriptor that does not exist.
constexpr uint16_t kIoStatusNoDescriptor = 250;
