#pragma once
// The state machine of an originator connection: the accepted changes,
// the lists the record moves between, the retry delay and the status code
// every change gives the connection's data and the diagnostics.

#include <cstdint>

struct OriginatorRecord;

enum OriginatorEvent : uint16_t {
    CNXN_O_TRANS_INITIAL = 0,
    CNXN_O_TRANS_TO_CONNECT = 1,
    CNXN_O_TRANS_CONNECTING = 2,
    CNXN_O_TRANS_ERROR = 3,
    CNXN_O_TRANS_CONNECTION_REFUSED = 4,
    CNXN_O_TRANS_CONNECTED = 5,
    CNXN_O_TRANS_ERROR_2 = 6,
    CNXN_O_TRANS_TIMEOUT = 7,
    CNXN_O_TRANS_DELETE = 8,
    CNXN_O_TRANS_DISABLE = 9,
};

// Status codes of the connection's data.
enum OriginatorStatusCode : uint16_t {
    kCodeConnected = 54,
    kCodeDeviceNetwork = 58,
    kCodeRefused = 65,
    kCodeDisabled = 68,
    kCodeDeviceEncapsulation = 70,
    kCodeNonExistent = 77,
    kCodeTimedOut = 33,
};

// Passes of the opening pass (100 ms each) before a failed connection is
// opened again.
constexpr uint16_t kOriginatorRetryPasses = 100;

// Applies the event with the status it brings; false (nothing changed but
// the error counted) when the change is not accepted.
bool EIP_SetOriginatorCnxnState(OriginatorRecord* record, uint16_t event, uint8_t generalStatus,
                                uint16_t extendedStatus);
// The trace name of a state (index 0..5).
const char* ORI_StateName(uint16_t state);
