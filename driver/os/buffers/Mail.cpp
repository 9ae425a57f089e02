// Mail allocation, preparation and the UDP parameter fields.

#include "Mail.h"

#include "wire/ByteReader.h"
#include "../Trace.h"

#include <cstring>

namespace {

// Turns raw pool buffers into mails and lays out the UDP parameters in their header. MAIL_Alloc
// takes a buffer and runs it through MAIL_Prepare, which sets the data pointer that MAIL_Room
// measures from. The setters and getters share these byte offsets and must agree on byte order:
// handle and sender are little-endian, destination address and port big-endian.
constexpr size_t kUdpHandleOffset = 0;
constexpr size_t kUdpDestinationIpOffset = 8;
constexpr size_t kUdpDestinationPortOffset = 12;
constexpr size_t kUdpSenderOffset = 16;

// The mail's UDP parameters from one field on.
korvo::wire::ByteReader UdpField(const StackMail* mail, size_t offset)
{
    korvo::wire::ByteReader field(mail->m_abyUdpParam, sizeof mail->m_abyUdpParam);
    field.seek(offset);
    return field;
}

} // namespace

StackMail* MAIL_Alloc()
{
    // An empty pool is counted by the pool itself (error 338).
    void* buffer = MAIL_BufferAlloc();
    if (buffer == nullptr)
        return nullptr;
    auto* mail = static_cast<StackMail*>(buffer);
    MAIL_Prepare(mail, 0);
    return mail;
}

void MAIL_Free(StackMail* mail)
{
    if (mail != nullptr)
        MAIL_BufferFree(mail);
}

// Bytes in the data area stay as the buffer's last use left them. An offset of 2000 is cut to
// 1516, leaving no room.
void MAIL_Prepare(StackMail* mail, uint32_t dataOffset)
{
    std::memset(mail, 0, offsetof(StackMail, m_abyData));
    if (dataOffset > kMailDataAreaSize)
        dataOffset = kMailDataAreaSize;
    mail->m_lpbyData = mail->m_abyData + dataOffset;
}

uint32_t MAIL_Room(const StackMail* mail)
{
    const auto used = static_cast<size_t>(mail->m_lpbyData - mail->m_abyData);
    // With the data pointer at offset 42, 1474 bytes remain. A pointer before the area gives a
    // negative distance, which turns into a huge size_t and so yields 0.
    return used >= kMailDataAreaSize ? 0 : static_cast<uint32_t>(kMailDataAreaSize - used);
}

void MAIL_SetUdpDestination(StackMail* mail, int32_t handle, uint32_t ipAddress, uint16_t port)
{
    // Also wipes the sender, so MAIL_SetUdpSender has to come after this call if both are wanted.
    std::memset(mail->m_abyUdpParam, 0, sizeof mail->m_abyUdpParam);
    korvo::wire::StoreU32Le(mail->m_abyUdpParam + kUdpHandleOffset, static_cast<uint32_t>(handle));
    korvo::wire::StoreU32Be(mail->m_abyUdpParam + kUdpDestinationIpOffset, ipAddress);
    korvo::wire::StoreU16Be(mail->m_abyUdpParam + kUdpDestinationPortOffset, port);
}

int32_t MAIL_UdpHandle(const StackMail* mail)
{
    return static_cast<int32_t>(UdpField(mail, kUdpHandleOffset).u32le());
}

uint32_t MAIL_UdpDestinationIp(const StackMail* mail)
{
    return UdpField(mail, kUdpDestinationIpOffset).u32be();
}

uint16_t MAIL_UdpDestinationPort(const StackMail* mail)
{
    return UdpField(mail, kUdpDestinationPortOffset).u16be();
}

void MAIL_SetUdpSender(StackMail* mail, uint32_t ipAddress)
{
    korvo::wire::StoreU32Le(mail->m_abyUdpParam + kUdpSenderOffset, ipAddress);
}

uint32_t MAIL_UdpSender(const StackMail* mail)
{
    return UdpField(mail, kUdpSenderOffset).u32le();
}

// Tested from the lowest bound up: 338 gives 0x8200, 1005 gives 0x8300 and 4001 gives 0x8400.
uint16_t AS_StatusClass(uint32_t mailStatus)
{
    if (mailStatus == 0)
        return 0;
    if (mailStatus < 1000)
        return kStatusClassLocal;
    if (mailStatus < 4000)
        return kStatusClassNetwork;
    return kStatusClassEncapsulation;
}

// Keeps the class base in the value: 1005 stays 1005, while 70000 wraps to 4464.
uint16_t AS_ExtendedStatus(uint32_t mailStatus)
{
    return static_cast<uint16_t>(mailStatus);
}

void MAIL_Dump(const StackMail* mail)
{
    if (mail == nullptr || !TRACE_Enabled(kTraceLevelInfo))
        return;
    TRACE_Info("m_lpbyData         : %p", static_cast<const void*>(mail->m_lpbyData));
    TRACE_Info("m_dwLen            : %lu", static_cast<unsigned long>(mail->m_dwLen));
    TRACE_Info("m_dwStatus         : %lu", static_cast<unsigned long>(mail->m_dwStatus));
    TRACE_Info("m_wCtrl            : %u", mail->m_wCtrl);
    TRACE_Info("m_wCmd             : %u", mail->m_wCmd);
    TRACE_Info("m_byFlag           : %u", mail->m_byFlag);
    TRACE_Info("m_wTransacNum      : %u", mail->m_wTransacNum);
    TRACE_Info("m_wStreamNum       : %u", mail->m_wStreamNum);
}
