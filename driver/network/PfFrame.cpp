// The common packet format frame layer.

#include "PfFrame.h"

#include "EpicHeader.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "NetMail.h"

#include <cstring>

namespace {

using korvo::wire::ByteReader;
using korvo::wire::ByteWriter;

// Codes handed to AS_CountError, one per reason a frame cannot be built. Only the sending half
// counts its failures; the receiving half traces them and returns false.
constexpr uint32_t kErrorProtocol = 30;
constexpr uint32_t kErrorHeaderSize = 31;
constexpr uint32_t kErrorItemCount = 32;
constexpr uint32_t kErrorInstanceType = 33;
constexpr uint32_t kErrorConnectionState = 34;
constexpr uint32_t kErrorRequestHeader = 35;
constexpr uint32_t kErrorReplyHeader = 36;

// One past the last byte of the mail's data area, the limit PF_Reserve and PF_Append measure
// against.
const uint8_t* MailEnd(const StackMail* mail)
{
    return mail->m_abyData + kMailDataAreaSize;
}

// Moves the frame start back over `size` reserved bytes; false when fewer
// are reserved.
uint8_t* TakeRoom(PfFrame& frame, uint16_t size)
{
    // A refusal leaves the frame untouched. Headers are taken from the inside out: the request or
    // reply header first, next to the data, then the item header in front of it.
    if (frame.wHdSize < size)
        return nullptr;
    frame.frameStart -= size;
    frame.wHdSize = static_cast<uint16_t>(frame.wHdSize - size);
    return frame.frameStart;
}

// Checks that the room still reserved is exactly the item header. An unconnected request with a
// 2-word path needs 16 reserved bytes: PF_BuildRequest takes 2 + 4 = 6 and 10 must be left here.
// Because each builder calls this before TakeRoom, its TakeRoom cannot return null. Spare room is
// refused as well as missing room, so that wHdSize ends at 0 and the frame begins at the first
// byte the caller reserved.
bool ExactRoom(const PfFrame& frame, uint16_t need)
{
    if (frame.wHdSize == need)
        return true;
    TRACE_Error("PF_EncapsuleFrame, Different Header Size, Need (%u) - Reserved (%u)", need, frame.wHdSize);
    AS_CountError(kErrorHeaderSize);
    return false;
}

// Stores the encapsulation kind that FinishMail copies into the mail's flag. The frame's protocol
// must be set beforehand; I/O frames accept UDP only. A protocol that does not fit is traced and
// counted and leaves the kind unchanged, but the caller still builds the header.
void SetKind(PfFrame& frame, bool udpOnly, uint8_t kind)
{
    const bool known = udpOnly ? frame.wProtocol == kPfProtocolUdp
                               : (frame.wProtocol == kPfProtocolTcp || frame.wProtocol == kPfProtocolUdp);
    if (!known) {
        TRACE_Error(udpOnly ? "EncapsuleFrame, Protocol not specified or bad !"
                            : "EncapsuleFrame, Protocol not specified !");
        AS_CountError(kErrorProtocol);
        return;
    }
    frame.byEncapsulationKind = kind;
}

// Length for the data item, counted from the frame start to lpBufEndItemPtr. Call it only after
// TakeRoom has moved the start back over the item header, since headerBytes is subtracted from
// that new start.
uint32_t DataLength(const PfFrame& frame, uint32_t headerBytes)
{
    return static_cast<uint32_t>(frame.lpBufEndItemPtr - frame.frameStart) - headerBytes;
}

// Writes five 16-bit fields, 10 bytes: item count, an empty null address item, then type and
// length of the data item. Nothing here identifies a connection.
bool EncapsuleUnconnected(PfFrame& frame)
{
    SetKind(frame, false, kPfKindSendRRData);
    if (!ExactRoom(frame, kPfUnconnectedHeaderSize))
        return false;
    uint8_t* start = TakeRoom(frame, kPfUnconnectedHeaderSize);
    // On entry the count holds only the items the caller wrote behind the data: 0, or 2 for a pair
    // of socket addresses. Adding the address and data items gives 2 or 4. Other values are
    // counted as an error and treated as 0, and the frame is still built.
    if (frame.wItemCount != 0 && frame.wItemCount != 2) {
        TRACE_Error("PF_EncapsuleFrame : Item Count not initialized (%u)", frame.wItemCount);
        AS_CountError(kErrorItemCount);
        frame.wItemCount = 0;
    }
    frame.wItemCount = static_cast<uint16_t>(frame.wItemCount + 2);
    ByteWriter writer(start, kPfUnconnectedHeaderSize);
    writer.u16(frame.wItemCount);
    writer.u16(kPfItemNullAddress);
    writer.u16(0);
    writer.u16(kPfItemUnconnectedData);
    writer.u16(static_cast<uint16_t>(DataLength(frame, kPfUnconnectedHeaderSize)));
    return true;
}

// Connected explicit message, 16 bytes of header: the address item carries the 32-bit connection
// identifier, and a 16-bit sequence count stands in front of the message.
bool EncapsuleExplicit(PfFrame& frame, const PfConnection& connection)
{
    SetKind(frame, false, kPfKindSendUnitData);
    if (!ExactRoom(frame, kPfConnectedHeaderSize))
        return false;
    uint8_t* start = TakeRoom(frame, kPfConnectedHeaderSize);
    frame.wItemCount = 2;
    ByteWriter writer(start, kPfConnectedHeaderSize);
    writer.u16(2);
    writer.u16(kPfItemConnectedAddress);
    writer.u16(4);
    writer.u32(connection.connectionIdOT);
    writer.u16(kPfItemConnectedData);
    // 14, not 16, because the sequence count belongs to the data item. A 6-byte request makes a
    // frame of 22 bytes and a data length of 8: 2 for the count and 6 for the request.
    writer.u16(static_cast<uint16_t>(DataLength(frame, 14)));
    writer.u16(frame.wSequenceCount);
    return true;
}

// I/O frame, 18 bytes of header. Its address item is 8 bytes long, the connection identifier and a
// 32-bit sequence number, so the data item holds only the data and the whole header is subtracted
// from its length.
bool EncapsuleIo(PfFrame& frame, const PfConnection& connection)
{
    SetKind(frame, true, kPfKindSendUnitData);
    if (!ExactRoom(frame, kPfIoHeaderSize))
        return false;
    uint8_t* start = TakeRoom(frame, kPfIoHeaderSize);
    frame.wItemCount = 2;
    ByteWriter writer(start, kPfIoHeaderSize);
    writer.u16(2);
    writer.u16(kPfItemSequencedAddress);
    writer.u16(8);
    writer.u32(connection.connectionIdOT);
    writer.u32(frame.dwSequenceNumber);
    writer.u16(kPfItemConnectedData);
    writer.u16(static_cast<uint16_t>(DataLength(frame, kPfIoHeaderSize)));
    return true;
}

// Unencapsulation steps, each on a frame of at least 10 bytes, its reader
// behind the item count and the address type.
bool ReceiveUnconnected(PfFrame& frame, ByteReader& cpf)
{
    const uint16_t addressLength = cpf.u16();
    if (addressLength != 0) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (EIP_NULL) - Bad Length (%u) Waiting (0)", addressLength);
        return false;
    }
    const uint16_t dataType = cpf.u16();
    frame.wDataLength = cpf.u16();
    // The frame must be filled exactly by the header, the data and 20 bytes for each item past the
    // second. With 4 items and 30 data bytes that is 10 + 30 + 40 = 80. A longer frame is refused
    // just like a shorter one, so the pointers set below stay inside it.
    uint32_t expected = frame.wDataLength + kPfUnconnectedHeaderSize;
    if (frame.wItemCount != 2) {
        expected += kPfSocketItemSize * (frame.wItemCount - 2u);
        TRACE_Detail("PF_UnEncapsuleFrame : wNbItem != 2 wRecFrameSize (%u) - DataLength (%u)",
                     frame.wRecFrameSize, frame.wDataLength);
    }
    if (frame.wRecFrameSize != expected) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (EIP_NULL) - Size don't match - Frame Size (%u) ",
                    frame.wRecFrameSize);
        return false;
    }
    if (dataType != kPfItemUnconnectedData) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (EIP_NULL) - Type Id - Data Type ID (0x%X) - Waiting Data "
                    "Type ID (0x00B2)",
                    dataType);
        return false;
    }
    if (frame.wDataLength == 0) {
        TRACE_Error("PF_UnEncapsuleFrame : Invalid length");
        return false;
    }
    frame.lpBufCurrentPtr = frame.frameStart + kPfUnconnectedHeaderSize;
    // What remains counts the data and the socket address items behind it; lpBufEndItemPtr marks
    // where the data alone ends.
    frame.wRecFrameSize = static_cast<uint16_t>(frame.wRecFrameSize - kPfUnconnectedHeaderSize);
    frame.lpBufEndItemPtr = frame.lpBufCurrentPtr + frame.wDataLength;
    // The items are not parsed here. The frame points into the receive buffer, which must stay
    // valid until PF_GetSocketAddrInfoItem has read them.
    if (frame.wItemCount > 2) {
        frame.extraItems = frame.lpBufEndItemPtr;
        frame.wExtraItemsSize = static_cast<uint16_t>(kPfSocketItemSize * (frame.wItemCount - 2u));
    }
    frame.wFrameType = kPfFrameUnconnected;
    return true;
}

// Accepts a connected explicit message. The size check leaves no room for further items, so
// extraItems stays null even if the item count says 3 or 4.
bool ReceiveConnected(PfFrame& frame, ByteReader& cpf)
{
    const uint16_t addressLength = cpf.u16();
    if (addressLength != 4) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (CONNECTED) - Bad Length (%u) Waiting (4)", addressLength);
        return false;
    }
    // Still within the 10 bytes the caller checked: count, type and length take 6, the identifier
    // 4. The data item's type and length need 14, hence the next check. The identifier stays in
    // the frame even when a later check fails.
    frame.dwConnectionId = cpf.u32();
    if (frame.wRecFrameSize < 14) {
        TRACE_Error("PF_UnEncapsuleFrame : Frame too short - size (%u)", frame.wRecFrameSize);
        return false;
    }
    const uint16_t dataType = cpf.u16();
    frame.wDataLength = cpf.u16();
    if (frame.wRecFrameSize != 14u + frame.wDataLength) {
        TRACE_Error(
            "PF_UnEncapsuleFrame : Type Id (CONNECTED) - Size don't match - Frame Size (%u) - Data Size (%u)",
            frame.wRecFrameSize, frame.wDataLength);
        return false;
    }
    if (dataType != kPfItemConnectedData) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (CONNECTED) - Type Id - Data Type ID (0x%X) - Waiting "
                    "Data Type ID (0x00B1)",
                    dataType);
        return false;
    }
    // The sequence count takes 2 bytes of the item, so a length of 2 or less would carry no
    // message.
    if (frame.wDataLength <= 2) {
        TRACE_Error("PF_UnEncapsuleFrame : Invalid length");
        return false;
    }
    frame.wSequenceCount = cpf.u16();
    frame.lpBufCurrentPtr = frame.frameStart + kPfConnectedHeaderSize;
    frame.wRecFrameSize = static_cast<uint16_t>(frame.wRecFrameSize - kPfConnectedHeaderSize);
    // wDataLength still includes the sequence count, while the message starts behind it. For a
    // data length of 8 the frame is 22 bytes, the message runs from offset 16 to 22, and
    // wRecFrameSize becomes 6.
    frame.lpBufEndItemPtr = frame.frameStart + frame.wDataLength + 14;
    frame.wFrameType = kPfFrameConnected;
    return true;
}

// Accepts an I/O frame. Unlike the two other forms it allows an empty data item: an 18-byte frame
// with length 0 succeeds with lpBufCurrentPtr equal to lpBufEndItemPtr. A 16-bit count at the
// front of the data is not split off here; it remains part of the data.
bool ReceiveSequenced(PfFrame& frame, ByteReader& cpf)
{
    const uint16_t addressLength = cpf.u16();
    if (addressLength != 8) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (SEQUENCED) - Bad Length (%u) Waiting (8)", addressLength);
        return false;
    }
    if (frame.wRecFrameSize < kPfIoHeaderSize) {
        TRACE_Error("PF_UnEncapsuleFrame : Frame too short - size (%u)", frame.wRecFrameSize);
        return false;
    }
    frame.dwConnectionId = cpf.u32();
    frame.dwSequenceNumber = cpf.u32();
    const uint16_t dataType = cpf.u16();
    frame.wDataLength = cpf.u16();
    if (frame.wRecFrameSize != kPfIoHeaderSize + frame.wDataLength) {
        TRACE_Error(
            "PF_UnEncapsuleFrame : Type Id (SEQUENCED) - Size don't match - Frame Size (%u) - Data Size (%u)",
            frame.wRecFrameSize, frame.wDataLength);
        return false;
    }
    if (dataType != kPfItemConnectedData) {
        TRACE_Error("PF_UnEncapsuleFrame : Type Id (SEQUENCED) - Type Id - Data Type ID (0x%X) - Waiting "
                    "Data Type ID (0x00B1)",
                    dataType);
        return false;
    }
    frame.lpBufCurrentPtr = frame.frameStart + kPfIoHeaderSize;
    frame.wRecFrameSize = static_cast<uint16_t>(frame.wRecFrameSize - kPfIoHeaderSize);
    frame.lpBufEndItemPtr = frame.lpBufCurrentPtr + frame.wDataLength;
    frame.wFrameType = kPfFrameSequenced;
    return true;
}

// Turns the finished frame into a mail ready to send. It runs after the encapsulation, because the
// frame start and length are final only then. m_wCtrl is not set here, so it has to come from the
// caller.
void FinishMail(PfFrame& frame)
{
    StackMail* mail = frame.mail;
    mail->m_wTransacNum = 0;
    mail->m_wStreamNum = 0;
    mail->m_dwStatus = 0;
    mail->m_lpbyData = frame.frameStart;
    mail->m_dwLen = PF_FrameLength(frame);
    mail->m_wCmd = frame.wCommand;
    mail->m_byFlag = frame.byEncapsulationKind;
    std::memcpy(mail->m_abySenderContext, frame.senderContext, sizeof frame.senderContext);
}

} // namespace

// Begins an outgoing frame in the mail's data area. The usual order is PF_Reserve for all headers,
// PF_Append for the data, then one of the build or send functions, which fill the reserved room
// backwards.
void PF_StartFrame(PfFrame& frame, StackMail* mail)
{
    frame = PfFrame{};
    frame.mail = mail;
    frame.frameStart = mail->m_lpbyData;
    frame.lpBufCurrentPtr = mail->m_lpbyData;
    std::memcpy(frame.senderContext, mail->m_abySenderContext, sizeof frame.senderContext);
    frame.device = mail->lpDeviceParPtr;
    frame.session = mail->lpSession;
}

// Must come before the first PF_Append: it moves the frame start and the write position together,
// so a later call would push the start past bytes already written. Repeated calls add up. False
// when the mail has too little space, with the frame unchanged.
bool PF_Reserve(PfFrame& frame, uint16_t bytes)
{
    if (static_cast<uint32_t>(MailEnd(frame.mail) - frame.lpBufCurrentPtr) < bytes)
        return false;
    frame.frameStart += bytes;
    frame.lpBufCurrentPtr += bytes;
    frame.wHdSize = static_cast<uint16_t>(frame.wHdSize + bytes);
    return true;
}

// All or nothing: when the bytes do not fit, none are copied. A count of 0 succeeds without
// touching the source pointer.
bool PF_Append(PfFrame& frame, const uint8_t* bytes, uint32_t count)
{
    if (static_cast<uint32_t>(MailEnd(frame.mail) - frame.lpBufCurrentPtr) < count)
        return false;
    if (count != 0)
        std::memcpy(frame.lpBufCurrentPtr, bytes, count);
    frame.lpBufCurrentPtr += count;
    return true;
}

bool PF_EncapsuleFrame(PfFrame& frame, const PfConnection* connection)
{
    // A caller that writes items behind the data sets lpBufEndItemPtr at the end of the data
    // first. Left null, everything written so far counts as data.
    if (frame.lpBufEndItemPtr == nullptr)
        frame.lpBufEndItemPtr = frame.lpBufCurrentPtr;
    // No connection means an unconnected message. Otherwise the connection must be established,
    // and its instance type picks the form: 0 explicit, 1 I/O.
    if (connection == nullptr)
        return EncapsuleUnconnected(frame);
    if (!connection->established) {
        TRACE_Error("PF_EncapsuleFrame, BAD state");
        AS_CountError(kErrorConnectionState);
        return false;
    }
    if (connection->instanceType == 0)
        return EncapsuleExplicit(frame, *connection);
    if (connection->instanceType == 1)
        return EncapsuleIo(frame, *connection);
    TRACE_Error("PF_EncapsuleFrame, BAD lpCnxn->Instance_type ");
    AS_CountError(kErrorInstanceType);
    return false;
}

// Items written behind the data item (the socket addresses of a Forward
// Open) belong to the frame too.
uint32_t PF_FrameLength(const PfFrame& frame)
{
    // While building, the write position may lie past the data item's end, so the farther of the
    // two counts. With 80 bytes up to the data's end and two 20-byte address items behind it, the
    // length is 120.
    const uint8_t* end = frame.lpBufEndItemPtr != nullptr ? frame.lpBufEndItemPtr : frame.lpBufCurrentPtr;
    if (frame.lpBufCurrentPtr != nullptr && frame.lpBufCurrentPtr > end)
        end = frame.lpBufCurrentPtr;
    return static_cast<uint32_t>(end - frame.frameStart);
}

// Puts service, path size in words and path in front of the data, then the item header in front of
// those. On failure the mail is not freed, and the frame start may already have moved.
bool PF_BuildRequest(PfFrame& frame, const PfConnection* connection, const PfRequestHeader& header)
{
    const uint16_t need = static_cast<uint16_t>(2 + 2 * header.pathWords);
    uint8_t* out = TakeRoom(frame, need);
    if (out == nullptr) {
        TRACE_Error("PF_Send_Request : Header too large");
        AS_CountError(kErrorRequestHeader);
        return false;
    }
    out[0] = header.service;
    out[1] = header.pathWords;
    if (header.pathWords != 0)
        std::memcpy(out + 2, header.path, 2u * header.pathWords);
    if (!PF_EncapsuleFrame(frame, connection))
        return false;
    FinishMail(frame);
    return true;
}

// Same scheme for a reply: service, a zero byte, general status and the number of additional
// status words, 4 bytes, or 6 with one additional word. The service byte goes out as given, so the
// caller supplies it in its reply form.
bool PF_BuildResponse(PfFrame& frame, const PfConnection* connection, const PfReplyHeader& header)
{
    const uint16_t need = static_cast<uint16_t>(4 + 2 * header.additionalWords);
    uint8_t* out = TakeRoom(frame, need);
    // The header structure holds a single additional status word, so a larger count has no value
    // to write.
    if (out == nullptr || header.additionalWords > 1) {
        TRACE_Error("PF_Send_Response : Header too large");
        AS_CountError(kErrorReplyHeader);
        return false;
    }
    out[0] = header.service;
    out[1] = 0;
    out[2] = header.generalStatus;
    out[3] = header.additionalWords;
    if (header.additionalWords == 1)
        ByteWriter(out + 4, 2).u16(header.additionalStatus);
    if (!PF_EncapsuleFrame(frame, connection))
        return false;
    FinishMail(frame);
    return true;
}

// False can mean a failed build or a failed hand-over to AM_SendNetMail. This function frees the
// mail in neither case.
bool PF_Send_Request(PfFrame& frame, const PfConnection* connection, const PfRequestHeader& header)
{
    return PF_BuildRequest(frame, connection, header) && AM_SendNetMail(frame.mail);
}

bool PF_SendIoFrame(PfFrame& frame, const PfConnection& connection)
{
    // Set before the encapsulation, because SetKind accepts only UDP for I/O frames.
    frame.wProtocol = kPfProtocolUdp;
    if (!PF_EncapsuleFrame(frame, &connection)) {
        // Unlike PF_Send_Request and PF_Send_Response, a failed build frees the mail here, so the
        // caller must not use or free it after that failure.
        MAIL_Free(frame.mail);
        return false;
    }
    FinishMail(frame);
    frame.mail->m_wCtrl = kNetEventUdpSend;
    return AM_SendNetMail(frame.mail);
}

bool PF_Send_Response(PfFrame& frame, const PfConnection* connection, const PfReplyHeader& header)
{
    return PF_BuildResponse(frame, connection, header) && AM_SendNetMail(frame.mail);
}

// Begins the parsing of a received frame in place: cpf is not copied and must outlive the frame's
// use. The mail may be null; sender context, device and session then keep their initial values.
void PF_StartReceive(PfFrame& frame, StackMail* mail, uint8_t* cpf, uint32_t size)
{
    frame = PfFrame{};
    frame.mail = mail;
    frame.frameStart = cpf;
    frame.lpBufCurrentPtr = cpf;
    // Capped rather than cut to 16 bits: 65546 bytes would otherwise wrap to 10 and look like a
    // tiny frame.
    frame.wRecFrameSize = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    if (mail != nullptr) {
        std::memcpy(frame.senderContext, mail->m_abySenderContext, sizeof frame.senderContext);
        frame.device = mail->lpDeviceParPtr;
        frame.session = mail->lpSession;
    }
}

// Checks the item layout and leaves lpBufCurrentPtr and lpBufEndItemPtr around the message, with
// wFrameType telling which form arrived. On success the frame start still points at the item
// count. It needs PF_StartReceive first, and should run once per frame, since success reduces
// wRecFrameSize.
bool PF_UnEncapsuleFrame(PfFrame& frame)
{
    if (frame.wRecFrameSize < kPfUnconnectedHeaderSize) {
        TRACE_Error("PF_UnEncapsuleFrame : Frame too short - size (%u)", frame.wRecFrameSize);
        return false;
    }
    frame.dwConnectionId = 0;
    frame.wFrameType = kPfFrameNone;
    frame.extraItems = nullptr;
    frame.wExtraItemsSize = 0;
    ByteReader cpf(frame.frameStart, frame.wRecFrameSize);
    frame.wItemCount = cpf.u16();
    // Address and data item are mandatory; at most two socket address items may follow.
    if (frame.wItemCount < 2 || frame.wItemCount > 4) {
        TRACE_Error("PF_UnEncapsuleFrame : Bad Number of Items (%u)", frame.wItemCount);
        return false;
    }
    const uint16_t addressType = cpf.u16();
    switch (addressType) {
    case kPfItemNullAddress:
        return ReceiveUnconnected(frame, cpf);
    case kPfItemConnectedAddress:
        return ReceiveConnected(frame, cpf);
    case kPfItemSequencedAddress:
        return ReceiveSequenced(frame, cpf);
    default:
        TRACE_Error("PF_UnEncapsuleFrame : Unsupported Type ID (0x%X)", addressType);
        return false;
    }
}

// True without socket address items too, and then the outputs are not written. The caller must
// preset them to tell an absent address from a received one.
bool PF_GetSocketAddrInfoItem(const PfFrame& frame, uint32_t* ipOT, uint16_t* portOT, uint32_t* ipTO,
                              uint16_t* portTO)
{
    if (frame.extraItems == nullptr || frame.wItemCount <= 2)
        return true;
    return PF_ReadSocketAddrItems(frame.extraItems, frame.wExtraItemsSize,
                                  static_cast<uint16_t>(frame.wItemCount - 2u), ipOT, portOT, ipTO, portTO);
}

// Reads count items of 20 bytes each. An output is written only when its item appears; if a type
// occurs twice, the last one wins. When a later item is bad, the values of earlier ones have
// already been stored, so the outputs are to be used only after true.
bool PF_ReadSocketAddrItems(const uint8_t* bytes, uint32_t size, uint16_t count, uint32_t* ipOT,
                            uint16_t* portOT, uint32_t* ipTO, uint16_t* portTO)
{
    ByteReader items(bytes, size);
    for (uint16_t i = 0; i < count; ++i) {
        // Type and length are little-endian like the rest of the packet format, while family, port
        // and address are in network order.
        const uint16_t type = items.u16le();
        const uint16_t length = items.u16le();
        const uint16_t family = items.u16be();
        const uint16_t port = items.u16be();
        const uint32_t ip = items.u32be();
        // 12 bytes have been read; the skip passes the 8 padding bytes, so the next item starts at
        // the right place and a cut-off item is noticed by the failed() check below.
        items.skip(kPfSocketItemSize - 12);
        if (items.failed()) {
            TRACE_Error("PF_GetSocketAddrInfoItem : Item %u past the end of the frame", i);
            return false;
        }
        const bool outgoing = type == kPfItemSocketAddressOT;
        if (!outgoing && type != kPfItemSocketAddressTO) {
            TRACE_Error("PF_GetSocketAddrInfoItem : Bad TypeID (0x%x) - waiting (0x8001 or 0x8000)", type);
            return false;
        }
        if (length != 16) {
            TRACE_Error(outgoing ? "PF_GetSocketAddrInfoItem : Bad Item Length (%u) - waiting (16)"
                                 : "PF_GetSocketAddrInfoItem : Bad Item Legth (%u) - waiting (16)",
                        length);
            return false;
        }
        if (family != kPfSocketFamilyInet) {
            TRACE_Error(outgoing ? "PF_GetSocketAddrInfoItem : Bad Familly (%u) - waiting (0x0200)"
                                 : "PF_GetSocketAddrInfoItem : Bad Familly (%u) - waiting (0x02)",
                        family);
            return false;
        }
        *(outgoing ? ipOT : ipTO) = ip;
        *(outgoing ? portOT : portTO) = port;
    }
    return true;
}

// Counterpart of PF_ReadSocketAddrItems, with the same mix of byte orders. The buffer must have
// room for 20 bytes; the length field says 16 because it leaves out the type and length fields.
void PF_WriteSocketAddrItem(uint8_t* out20, uint16_t type, uint32_t ip, uint16_t port)
{
    ByteWriter item(out20, kPfSocketItemSize);
    item.u16le(type);
    item.u16le(kPfSocketItemSize - 4);
    item.u16be(kPfSocketFamilyInet);
    item.u16be(port);
    item.u32be(ip);
    item.zeros(8);
}

// Answers a bad request by reusing the frame's own mail: status "incorrect data" and a body that
// is only a zero item count. Session and sender context come from the frame, so the answer goes
// with the request. False when the frame has no mail or the hand-over fails.
bool PF_SendErrorReply(PfFrame& frame)
{
    StackMail* mail = frame.mail;
    if (mail == nullptr)
        return false;
    frame.wProtocol = kPfProtocolTcp;
    frame.byEncapsulationKind = kPfKindSendRRData;
    // Comes before the body is written, since the write goes through m_lpbyData as it stands after
    // this call.
    MAIL_Prepare(mail, kMailTcpReserve);
    ByteWriter(mail->m_lpbyData, 2).u16(0); // item count
    mail->m_dwLen = 2;
    mail->m_dwStatus = kEpicStatusIncorrectData;
    mail->m_byFlag = kPfKindSendRRData;
    mail->lpSession = frame.session;
    std::memcpy(mail->m_abySenderContext, frame.senderContext, sizeof frame.senderContext);
    mail->m_wCtrl = kNetEventTargetAnswer;
    // Cleared before sending because the mail itself travels on as the answer.
    frame.dwReleaseMail = 0;
    return AM_SendNetMail(mail);
}
