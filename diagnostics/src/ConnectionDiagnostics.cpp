// I/O data, diagnostic blocks, counter resets and checking-time settings of
// the scanner module's I/O connections (class 0x301) and local slaves (0x302).

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ExportSupport.h"
#include "wire/ByteOrder.h"

using namespace cipprobe;

namespace {

// Reads I/O data and diagnostic blocks, and sends counter resets and checking-time settings, for
// two kinds of target that differ only in class and valid identifiers. The exports at the end pick
// the target, judge the identifier and pass both to a shared worker. Each worker checks its
// arguments, clears the CIP status and sends one request through RequestRoad, which writes the
// caller's status variables through references. The readers then check the reply's length before
// they decode or copy anything.
constexpr uint32_t kCheckingAttribute = 1;

// I/O data and diagnostic replies start with one word: the buffer's header
// word, or the module's checking switch.
constexpr size_t kLeadingWordSize = 2;

// The class an export talks to and the identifiers its instances take.
struct Target
{
    uint32_t classId;
    bool (*validId)(uint16_t);
};

// Pairing the class with its identifier check keeps an export from testing an identifier against
// the rules of the other class.
const Target kScanner = {korvo::cip::classid::kScannerDiagnostic, &validConnectionId};
const Target kLocalSlave = {korvo::cip::classid::kAdapterDiagnostic, &validLocalSlaveId};

enum class Direction { Input, Output };

// Reads one 38-byte traffic direction: 2 + 7 x 4 + 2 x 2 + 4. The cursor is taken by reference and
// moves on, so a second call decodes the block that follows. The order of the reads is the layout
// of the reply.
void decodeDirection(ReplyCursor& cursor, CipProbeDiagDirection& direction)
{
    direction.wInUse = cursor.u16();
    direction.dwCountdownMs = cursor.u32();
    direction.dwReloadMs = cursor.u32();
    direction.dwSequenceNumber = cursor.u32();
    direction.dwLastInterval = cursor.u32();
    direction.dwMaximumInterval = cursor.u32();
    direction.dwMinimumInterval = cursor.u32();
    direction.dwExpectedInterval = cursor.u32();
    direction.wLateCount = cursor.u16();
    direction.wEarlyCount = cursor.u16();
    direction.dwLastTick = cursor.u32();
}

// The diagnostic block after the checking word; the caller has checked that
// all 182 bytes are there.
void decodeDiagStat(const ReplyData& data, CipProbeDiagStat& stat)
{
    // Starts behind the checking word, so the 182 bytes read here are bytes 2 to 183 of the reply
    // data. Fields are read one by one, so padding in the structure does not matter, but adding,
    // dropping or reordering a read shifts all later fields.
    ReplyCursor cursor(data, kLeadingWordSize);
    stat.wConnectionErrors = cursor.u16();
    stat.wOpenTimeouts = cursor.u16();
    stat.wOpenRefusals = cursor.u16();
    stat.dwFramesProduced = cursor.u32();
    stat.dwFramesConsumed = cursor.u32();
    stat.dwBytesProduced = cursor.u32();
    stat.dwBytesConsumed = cursor.u32();
    stat.wInputStatus = cursor.u16();
    stat.wOutputStatus = cursor.u16();
    stat.wGeneralStatus = cursor.u16();
    stat.wExtendedStatus = cursor.u16();
    stat.dwOTConnectionId = cursor.u32();
    stat.dwTOConnectionId = cursor.u32();
    stat.dwOTApi = cursor.u32();
    stat.dwTOApi = cursor.u32();
    stat.dwOTRpi = cursor.u32();
    stat.dwTORpi = cursor.u32();
    stat.dwOTNetworkParameters = cursor.u32();
    stat.dwTONetworkParameters = cursor.u32();
    stat.wConnectionSerialNumber = cursor.u16();
    stat.wOriginatorVendorId = cursor.u16();
    stat.dwOriginatorSerialNumber = cursor.u32();
    stat.dwSessionHandle = cursor.u32();
    stat.dwPeerIp = cursor.u32();
    stat.wPeerPort = cursor.u16();
    stat.dwLocalIp = cursor.u32();
    stat.wLocalPort = cursor.u16();
    stat.dwUdpSocketHandle = cursor.u32();
    stat.dwUdpDestinationIp = cursor.u32();
    stat.wUdpDestinationPort = cursor.u16();
    stat.dwUdpMulticastGroup = cursor.u32();
    stat.wUdpReceivePort = cursor.u16();
    // The reads above take 102 bytes; two directions of 38 and the 4 configuration bytes below
    // bring the total to 182.
    decodeDirection(cursor, stat.stProduced);
    decodeDirection(cursor, stat.stConsumed);
    stat.byConfigByte0 = cursor.u8();
    stat.byConfigByte1 = cursor.u8();
    stat.wConfigWord = cursor.u16();
}

// Fetches one I/O buffer and copies it to the caller. On entry wSize is the room in pyBuffer; on
// success it is the number of bytes copied, without the header word.
uint32_t getIoData(uint32_t ip, uint32_t classId, bool idValid, uint16_t id, Direction direction,
                   CipProbeDiagInOut* inOut, uint8_t* cipStatus, uint32_t* status, const char* badIdLine)
{
    // Without a status variable there is nowhere to put an error code, so the only signal is the
    // return value 0.
    if (status == nullptr)
        return 0;
    if (ip == 0 || inOut == nullptr || cipStatus == nullptr)
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    // Tested after the pointers, so a call with both a null pointer and a bad identifier fails
    // without printing the line.
    if (!idValid) {
        printLine(badIdLine);
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    if (inOut->pyBuffer == nullptr) {
        printLine(direction == Direction::Input
                      ? "CipProbe_GetInput Failed pstDiagInOut->pyBuffer == APP_NULL !\n"
                      : "CipProbe_GetOutput Failed pstDiagInOut->pyBuffer == APP_NULL !\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    *cipStatus = 0;

    CipReply reply;
    const uint8_t service = direction == Direction::Input ? korvo::cip::service::kGetInputData
                                                          : korvo::cip::service::kGetOutputData;
    CipRequest request{service, classId, id, 0};
    // On failure the road has already stored the status and CIP status through its references, so
    // returning 0 is enough and nothing here may overwrite them.
    if (RequestRoad(ip, *cipStatus, *status).send(request, kIoDataReplyCapacity, reply) != Outcome::Success)
        return 0;

    const ReplyData data = reply.data();
    // A successful reply may still carry 0 or 1 data bytes; refusing those also keeps the
    // subtraction below from wrapping.
    if (!data.has(0, kLeadingWordSize))
        return refuseReply(*status);
    inOut->wHeader = data.u16(0);
    size_t length = data.size() - kLeadingWordSize;
    // The cap is applied before the room check, so a caller with CIPPROBE_MAX_IO_DATA bytes of
    // room always has enough. The flag is written only in this case; otherwise it keeps the value
    // the caller gave it.
    if (length > CIPPROBE_MAX_IO_DATA) {
        length = CIPPROBE_MAX_IO_DATA;
        inOut->dwTruncated = 1;
    }
    // Saved first because the output variants overwrite wSize before the comparison, which would
    // otherwise compare the length with itself.
    const uint16_t room = inOut->wSize;
    // The output variants tell the caller the length it needs.
    if (direction == Direction::Output)
        inOut->wSize = static_cast<uint16_t>(length);
    // With 120 bytes of data and room for 100, nothing is copied and the call fails. An output
    // call then finds 120 in wSize and can retry with a larger buffer; an input call still finds
    // its own 100. The header word has been stored in both cases.
    if (length > room)
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    inOut->wSize = static_cast<uint16_t>(length);
    data.copy(kLeadingWordSize, length, inOut->pyBuffer);
    return succeed(status);
}

// Reads all attributes of one instance and decodes them into the structure. The size argument is
// purely an output: its value on entry is not looked at, so the caller must supply a complete
// CipProbeDiagStat.
uint32_t getDiagStat(uint32_t ip, uint32_t classId, bool idValid, uint16_t id, CipProbeDiagStat* stat,
                     uint16_t* size, uint8_t* cipStatus, uint32_t* status, const char* badIdLine)
{
    if (status == nullptr)
        return 0;
    if (ip == 0 || stat == nullptr || size == nullptr || cipStatus == nullptr)
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    if (!idValid) {
        printLine(badIdLine);
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    *cipStatus = 0;

    CipReply reply;
    CipRequest request{korvo::cip::service::kGetAttributesAll, classId, id, 0};
    if (RequestRoad(ip, *cipStatus, *status).send(request, kReplyCapacity, reply) != Outcome::Success)
        return 0;
    const ReplyData data = reply.data();
    // Needs 2 + 182 = 184 data bytes. The check comes before decoding, so a short reply leaves
    // both the structure and the size untouched.
    if (!data.has(kLeadingWordSize, CIPPROBE_DIAG_STAT_SIZE))
        return refuseReply(*status);
    decodeDiagStat(data, *stat);
    *size = CIPPROBE_DIAG_STAT_SIZE;
    return succeed(status);
}

// A request without reply data: counter reset or checking-time setting.
uint32_t sendCommand(uint32_t ip, const CipRequest& request, bool idValid, uint8_t* cipStatus,
                     uint32_t* status)
{
    if (status == nullptr)
        return 0;
    // A bad identifier is refused together with the other arguments and, unlike in the readers,
    // prints no line.
    if (ip == 0 || cipStatus == nullptr || !idValid)
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    *cipStatus = 0;

    CipReply reply;
    // The reply is needed only for its header check; data that a device might add is ignored.
    if (RequestRoad(ip, *cipStatus, *status).send(request, kReplyCapacity, reply) != Outcome::Success)
        return 0;
    return succeed(status);
}

uint32_t resetCounters(uint32_t ip, uint32_t classId, bool idValid, uint16_t id, uint8_t* cipStatus,
                       uint32_t* status)
{
    // The initializer ends after the attribute, so the request keeps its default null data pointer
    // and zero length.
    return sendCommand(ip, CipRequest{korvo::cip::service::kResetDiagnosticCounters, classId, id, 0}, idValid,
                       cipStatus, status);
}

uint32_t setCheckingTime(uint32_t ip, uint32_t classId, bool idValid, uint16_t id, uint16_t checkingTime,
                         uint8_t* cipStatus, uint32_t* status)
{
    // The request only points at this array, which is good enough because sendCommand() finishes
    // the exchange before this function returns.
    uint8_t value[2];
    // Stored low byte first whatever the host's byte order: a checking time of 1000 (0x03E8) goes
    // out as E8 03. The value is not range-checked here.
    korvo::wire::StoreU16Le(value, checkingTime);
    CipRequest request{
        korvo::cip::service::kSetAttributeSingle, classId, id, kCheckingAttribute, value, sizeof(value)};
    return sendCommand(ip, request, idValid, cipStatus, status);
}

} // namespace

extern "C" {

uint32_t CipProbe_GetInputIOCnx(uint32_t ip, uint16_t connectionId, CipProbeDiagInOut* data,
                                uint8_t* cipStatus, uint32_t* status)
{
    // The identifier is judged before getIoData() runs, but the result is acted on only after the
    // pointer checks there.
    return getIoData(
        ip, kScanner.classId, kScanner.validId(connectionId), connectionId, Direction::Input, data, cipStatus,
        status,
        "CipProbe_GetInputIOCnx Failed wIDConnection == 0 or wIDConnection > CNF_MAX_NB_CONNECTION!\n");
}

uint32_t CipProbe_GetOutputIOCnx(uint32_t ip, uint16_t connectionId, CipProbeDiagInOut* data,
                                 uint8_t* cipStatus, uint32_t* status)
{
    return getIoData(
        ip, kScanner.classId, kScanner.validId(connectionId), connectionId, Direction::Output, data,
        cipStatus, status,
        "CipProbe_GetOutputIOCnx Failed wIDConnection == 0 or wIDConnection > CNF_MAX_NB_CONNECTION!\n");
}

uint32_t CipProbe_GetInputLocalSlave(uint32_t ip, uint16_t localSlaveId, CipProbeDiagInOut* data,
                                     uint8_t* cipStatus, uint32_t* status)
{
    return getIoData(ip, kLocalSlave.classId, kLocalSlave.validId(localSlaveId), localSlaveId,
                     Direction::Input, data, cipStatus, status,
                     "CipProbe_GetInputLocalSlave Failed wLocalSlaveID == 0 or wLocalSlaveID > 256!\n");
}

uint32_t CipProbe_GetOutputLocalSlave(uint32_t ip, uint16_t localSlaveId, CipProbeDiagInOut* data,
                                      uint8_t* cipStatus, uint32_t* status)
{
    // As an output variant, this call reports the needed length in wSize even when the buffer is
    // too small.
    return getIoData(ip, kLocalSlave.classId, kLocalSlave.validId(localSlaveId), localSlaveId,
                     Direction::Output, data, cipStatus, status,
                     "CipProbe_GetOutputLocalSlave Failed wLocalSlaveID == 0 or wLocalSlaveID > 256!\n");
}

uint32_t CipProbe_GetIOCnxStat(uint32_t ip, uint16_t connectionId, CipProbeDiagStat* stat, uint16_t* size,
                               uint8_t* cipStatus, uint32_t* status)
{
    return getDiagStat(
        ip, kScanner.classId, kScanner.validId(connectionId), connectionId, stat, size, cipStatus, status,
        "CipProbe_GetIOCnxStat Failed wIDConnection == 0 or wIDConnection > CNF_MAX_NB_CONNECTION!\n");
}

uint32_t CipProbe_GetLocalSlaveStat(uint32_t ip, uint16_t localSlaveId, CipProbeDiagStat* stat,
                                    uint16_t* size, uint8_t* cipStatus, uint32_t* status)
{
    return getDiagStat(ip, kLocalSlave.classId, kLocalSlave.validId(localSlaveId), localSlaveId, stat, size,
                       cipStatus, status,
                       "CipProbe_GetLocalSlaveStat Failed wLocalSlaveID == 0 or wLocalSlaveID > 256!\n");
}

uint32_t CipProbe_SetIOCnxDiagCounters(uint32_t ip, uint16_t connectionId, uint8_t* cipStatus,
                                       uint32_t* status)
{
    return resetCounters(ip, kScanner.classId, kScanner.validId(connectionId), connectionId, cipStatus,
                         status);
}

uint32_t CipProbe_SetLocalSlaveDiagCounters(uint32_t ip, uint16_t localSlaveId, uint8_t* cipStatus,
                                            uint32_t* status)
{
    return resetCounters(ip, kLocalSlave.classId, kLocalSlave.validId(localSlaveId), localSlaveId, cipStatus,
                         status);
}

uint32_t CipProbe_SetIOCnxCheckingTime(uint32_t ip, uint16_t connectionId, uint16_t checkingTime,
                                       uint8_t* cipStatus, uint32_t* status)
{
    // The time is passed on as given; only the identifier is checked.
    return setCheckingTime(ip, kScanner.classId, kScanner.validId(connectionId), connectionId, checkingTime,
                           cipStatus, status);
}

uint32_t CipProbe_SetLocalSlaveCheckingTime(uint32_t ip, uint16_t localSlaveId, uint16_t checkingTime,
                                            uint8_t* cipStatus, uint32_t* status)
{
    return setCheckingTime(ip, kLocalSlave.classId, kLocalSlave.validId(localSlaveId), localSlaveId,
                           checkingTime, cipStatus, status);
}

} // extern "C"
