// The originator connection state machine.

#include "OriginatorState.h"

#include "IoTypes.h"
#include "OriginatorConnections.h"
#include "OriginatorRecords.h"
#include "RackOptimisation.h"

#include "../connections/CcoConnectionRecord.h"
#include "../connections/LinkTable.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "wire/CipVocabulary.h"

namespace {

// Drives each originator connection through a table of allowed state changes.
// EIP_SetOriginatorCnxnState looks up the current state and the event, refuses and counts a pair
// that is not in the table, and otherwise stores the new state before running its entry work. That
// work moves the record between the lists, adjusts counters and the retry delay, switches the rack
// head where needed and picks one status code. The code then goes to both data descriptors and to
// the table by connection number, so the data side and the diagnostics see the same value.
constexpr uint32_t kErrorBadTransitionFirst = 230; // + the state, 236 for an unknown one
constexpr uint32_t kErrorBadTransitionUnknown = 236;
constexpr uint32_t kErrorBadPreviousToConnect = 233;
constexpr uint32_t kErrorBadPreviousDisabled = 231;
constexpr uint32_t kErrorBadState = 237;
constexpr uint32_t kErrorBadTransitionConnected = 234;
constexpr uint16_t kRefusedUnconnectedTimeOut = 0x0204;
// Lies outside the uint16_t states, since 0 is already a real one; this is why NextState returns
// int.
constexpr int kRefused = -1;

const char* const kStateNames[] = {"Non Existant", "Disabled", "To connect",
                                   "Connecting",   "Reserved", "Connected"};
const char* const kEventNames[] = {"Initial",   "To connect", "Connecting", "Error",  "Connection Refused",
                                   "Connected", "Error 2",    "TimeOut",    "Delete", "Disable"};

struct Change
{
    uint16_t from;
    uint16_t event;
    uint16_t to;
};

// A pair missing here is refused. Delete is accepted only from Connected, for instance, and an
// error in To connect leads back to the same state, which still runs the entry work and so
// restarts the delay.
constexpr Change kChanges[] = {
    {CNXN_O_STATE_NON_EXISTANT, CNXN_O_TRANS_INITIAL, CNXN_O_STATE_DISABLED},
    {CNXN_O_STATE_DISABLED, CNXN_O_TRANS_TO_CONNECT, CNXN_O_STATE_TO_CONNECT},
    {CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_CONNECTING, CNXN_O_STATE_CONNECTING},
    {CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_ERROR, CNXN_O_STATE_TO_CONNECT},
    {CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_DISABLE, CNXN_O_STATE_DISABLED},
    {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTION_REFUSED, CNXN_O_STATE_TO_CONNECT},
    {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTED, CNXN_O_STATE_CONNECTED},
    {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_ERROR_2, CNXN_O_STATE_TO_CONNECT},
    {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_DISABLE, CNXN_O_STATE_DISABLED},
    {CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_TIMEOUT, CNXN_O_STATE_TO_CONNECT},
    {CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_DELETE, CNXN_O_STATE_NON_EXISTANT},
    {CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_DISABLE, CNXN_O_STATE_DISABLED},
};

int NextState(uint16_t from, uint16_t event)
{
    for (const Change& change : kChanges)
        if (change.from == from && change.event == event)
            return change.to;
    return kRefused;
}

const char* EventName(uint16_t event)
{
    return event < sizeof kEventNames / sizeof kEventNames[0] ? kEventNames[event] : "Unknown";
}

void RefuseChange(const OriginatorRecord& record, uint16_t event)
{
    // State 4 has a name but no place in OriginatorState, so it is treated as unknown.
    const bool known = record.state <= CNXN_O_STATE_CONNECTING || record.state == CNXN_O_STATE_CONNECTED;
    if (known) {
        TRACE_Error(" EIP : Cnxn (%u) Device (%u) - State (%s) - Receive Bad Transition (%d)",
                    record.instance, record.deviceNumber, ORI_StateName(record.state), event);
        // Disabled (1) gives 231 and Connecting (3) gives 233, but Connected (5) would give 235
        // and so has its own 234. Counters 231 and 233 also rise for a bad previous state.
        AS_CountError(record.state == CNXN_O_STATE_CONNECTED ? kErrorBadTransitionConnected
                                                             : kErrorBadTransitionFirst + record.state);
    } else {
        TRACE_Error(" EIP : Cnxn (%u) Device (%u) - State (Unknown %d) - Receive Bad Transition (%d)",
                    record.instance, record.deviceNumber, record.state, event);
        AS_CountError(kErrorBadTransitionUnknown);
    }
    TRACE_Error("                   => Error in State Machine !!!");
}

// The pointer to member picks one counter and raises it in the record and in the scanner's totals,
// so a caller cannot update one and forget the other.
void CountBoth(uint32_t OriginatorCounters::*counter, OriginatorRecord& record)
{
    ++(record.counters.*counter);
    ++(ORI_ScannerCounters().*counter);
}

// The code of an error while opening: a local device failure tells its
// own reason, every other one is reported as a connection that is not up.
uint16_t OpenErrorCode(uint8_t generalStatus, uint16_t extendedStatus)
{
    return generalStatus == kStatusDeviceLocal ? extendedStatus : static_cast<uint16_t>(kCodeConnected);
}

uint16_t DeviceFailureCode(uint8_t generalStatus, uint16_t otherwise)
{
    if (generalStatus == kStatusDeviceEncapsulation)
        return kCodeDeviceEncapsulation;
    if (generalStatus == kStatusDeviceNetwork)
        return kCodeDeviceNetwork;
    return otherwise;
}

// Removes the link only while it still waits for its connection; otherwise it just traces.
// otherText is itself the format string and has to take exactly one unsigned value.
void LeaveWaitingLink(OriginatorRecord& record, const char* otherText)
{
    if (record.link.wUsedBy == USEDBY_WAITING_IO_CONNECTED) {
        TRACE_Detail(" USEDBY_WAITING_IO_CONNECTED => Remove Link ");
        LNK_RemoveUsedLink(&record.link);
    } else {
        TRACE_Detail(otherText, record.link.wUsedBy);
    }
}

uint16_t FromConnecting(OriginatorRecord& record, uint16_t event, uint8_t generalStatus,
                        uint16_t extendedStatus)
{
    uint16_t code = 0;
    if (event == CNXN_O_TRANS_CONNECTION_REFUSED) {
        LeaveWaitingLink(record, "EIP_SetOriginatorCnxnState(CNXN_O_STATE_CONNECTING:CNXN_O_TRANS_CONNECTION_"
                                 "REFUSED) => wUsedBy = %u");
        code = DeviceFailureCode(generalStatus, kCodeRefused);
        // Both conditions matter: a connection failure with 0x0204 is an unconnected timeout,
        // while the same failure with 0x0100 counts as a refusal. The returned code does not
        // differ.
        const bool unconnectedTimeOut = generalStatus == korvo::cip::status::kConnectionFailure &&
                                        extendedStatus == kRefusedUnconnectedTimeOut;
        CountBoth(unconnectedTimeOut ? &OriginatorCounters::unconnectedTimeouts
                                     : &OriginatorCounters::refusals,
                  record);
    } else if (event == CNXN_O_TRANS_ERROR_2) {
        CountBoth(&OriginatorCounters::openErrors, record);
        code = OpenErrorCode(generalStatus, extendedStatus);
    }
    ORI_Unlink(&record);
    record.retryDelay = kOriginatorRetryPasses;
    return code;
}

uint16_t EnterToConnect(OriginatorRecord& record, uint16_t previous, uint16_t event, uint8_t generalStatus,
                        uint16_t extendedStatus)
{
    uint16_t code = 0;
    switch (previous) {
    // No delay is set on this path: a record fresh from the pool has 0, and others keep the value
    // they had.
    case CNXN_O_STATE_DISABLED:
        code = kCodeDisabled;
        break;
    case CNXN_O_STATE_TO_CONNECT:
        ORI_Unlink(&record);
        record.retryDelay = kOriginatorRetryPasses;
        CountBoth(&OriginatorCounters::openErrors, record);
        code = OpenErrorCode(generalStatus, extendedStatus);
        break;
    case CNXN_O_STATE_CONNECTING:
        code = FromConnecting(record, event, generalStatus, extendedStatus);
        break;
    case CNXN_O_STATE_CONNECTED:
        code = DeviceFailureCode(generalStatus, kCodeTimedOut);
        ORI_Unlink(&record);
        record.retryDelay = kOriginatorRetryPasses;
        CountBoth(&OriginatorCounters::timeouts, record);
        break;
    default:
        TRACE_Error(" EIP : #######################  State %u (BAD PREVIOUS STATE: %u)", record.state,
                    previous);
        AS_CountError(kErrorBadPreviousToConnect);
        break;
    }
    // Coming from Disabled, the head was already switched off by EnterDisabled.
    if (previous != CNXN_O_STATE_DISABLED)
        ROS_DisableHead(record.connectionNumber);
    // Goes to the tail, behind the records already waiting, so a connection that keeps failing
    // does not stay at the front.
    ORI_Append(kListToOpen, &record);
    return code;
}

uint16_t EnterDisabled(OriginatorRecord& record, uint16_t previous)
{
    switch (previous) {
    case CNXN_O_STATE_TO_CONNECT:
        ORI_Unlink(&record);
        break;
    case CNXN_O_STATE_CONNECTING:
        ORI_Unlink(&record);
        // The record already says Disabled here and is out of its list, so the called function
        // cannot read the old state from it; a connection still being opened is aborted, an open
        // one closed.
        EIP_AbortConnection(&record);
        break;
    case CNXN_O_STATE_CONNECTED:
        ORI_Unlink(&record);
        EIP_CloseConnection(&record);
        break;
    case CNXN_O_STATE_NON_EXISTANT:
        break;
    default:
        TRACE_Error(" EIP : #######################  State %u (BAD PREVIOUS STATE: %u)", record.state,
                    previous);
        AS_CountError(kErrorBadPreviousDisabled);
        break;
    }
    ROS_DisableHead(record.connectionNumber);
    return kCodeDisabled;
}

uint16_t Enter(OriginatorRecord& record, uint16_t previous, uint16_t event, uint8_t generalStatus,
               uint16_t extendedStatus)
{
    switch (record.state) {
    case CNXN_O_STATE_NON_EXISTANT:
        // Only takes the record out of its list; putting it back into the free list is a separate
        // call.
        ORI_Unlink(&record);
        return kCodeNonExistent;
    case CNXN_O_STATE_DISABLED:
        return EnterDisabled(record, previous);
    case CNXN_O_STATE_TO_CONNECT:
        return EnterToConnect(record, previous, event, generalStatus, extendedStatus);
    case CNXN_O_STATE_CONNECTING:
        ORI_Append(kListInProgress, &record);
        return kCodeDisabled;
    case CNXN_O_STATE_CONNECTED:
        // Despite its name, this list holds the connected records; those being opened are in
        // kListInProgress.
        ORI_Append(kListPending, &record);
        ++record.counters.opened;
        ROS_EnableHead(record.connectionNumber);
        return kCodeConnected;
    default:
        TRACE_Error(" EIP : #######################  State (BAD STATE: %u)", record.state);
        AS_CountError(kErrorBadState);
        return 0;
    }
}

} // namespace

const char* ORI_StateName(uint16_t state)
{
    return state < sizeof kStateNames / sizeof kStateNames[0] ? kStateNames[state] : "Unknown";
}

// True means the change was made; false means the record was null or the pair was refused, which
// leaves state, statuses and lists untouched. A refusal while Connecting, for example, ends in To
// connect with a new delay, and both descriptors carry the refusal code unless the general status
// names a network or encapsulation failure.
bool EIP_SetOriginatorCnxnState(OriginatorRecord* record, uint16_t event, uint8_t generalStatus,
                                uint16_t extendedStatus)
{
    if (record == nullptr)
        return false;
    TRACE_Detail(
        "EIP STATE MACHINE: Cnxn (%u) Device (%u) - State (%s) - Transition (%s) - Status (0x%X:0x%X)",
        record->instance, record->deviceNumber, ORI_StateName(record->state), EventName(event), generalStatus,
        extendedStatus);
    const int next = NextState(record->state, event);
    if (next == kRefused) {
        RefuseChange(*record, event);
        return false;
    }
    // Enter needs the state being left to choose the clean-up, and the next line overwrites it.
    const uint16_t previous = record->state;
    record->state = static_cast<uint16_t>(next);
    TRACE_Detail("                   => New STATE Cnxn (%s)", ORI_StateName(record->state));
    if (record->parameters != nullptr) {
        record->parameters->byGeneralStatus = generalStatus;
        record->parameters->wExtendedStatus = extendedStatus;
    }
    const uint16_t code = Enter(*record, previous, event, generalStatus, extendedStatus);
    record->produced.status = code;
    record->consumed.status = code;
    ORI_ReportStatus(record->connectionNumber, code);
    return true;
}
