// Posting to the stack task, its answers, and the synchronous commands.

#include "EipStack.h"

#include "../os/buffers/Mail.h"
#include "StackState.h"

#include "wire/ByteReader.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/OsMsgQ.h"
#include "../os/OsTask.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

// Drops answers a timed-out command left behind, so the next command reads
// its own.
void DropStaleAnswers(OsMsgQ* responses)
{
    uint32_t code = 0;
    void* data = nullptr;
    uint32_t length = 0;
    while (OS_MsgQReceive(responses, &code, &data, &length, kMsgQNoWait))
        MAIL_Free(static_cast<StackMail*>(data));
}

bool AwaitAnswer(OsMsgQ* responses, uint32_t answerCode, uint32_t& result)
{
    const uint32_t timeoutMs = EIP_CommandTimeoutMs();
    const uint32_t startMs = ciplink::OsTickCountMs();
    for (;;) {
        const uint32_t elapsedMs = ciplink::OsTickCountMs() - startMs;
        if (elapsedMs >= timeoutMs)
            return false;
        uint32_t code = 0;
        void* data = nullptr;
        uint32_t length = 0;
        if (!OS_MsgQReceiveTimed(responses, &code, &data, &length, timeoutMs - elapsedMs))
            return false;
        auto* mail = static_cast<StackMail*>(data);
        if (code != answerCode || mail == nullptr) {
            MAIL_Free(mail);
            continue;
        }
        // A u32 answer, or a u16 one; shorter answers read as 0.
        korvo::wire::ByteReader answer(mail->m_lpbyData, length);
        result = length >= 4 ? answer.u32() : answer.u16();
        MAIL_Free(mail);
        return true;
    }
}

void AnswerBytes(uint32_t code, const uint8_t* bytes, uint32_t length)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return;
    std::memcpy(mail->m_lpbyData, bytes, length);
    mail->m_dwLen = length;
    if (!OS_MsgQSend(EIP_StackResponseQueue(), code, mail, length, kMsgQNoWait)) {
        AS_CountError(kErrorQueueFull);
        MAIL_Free(mail);
    }
}

} // namespace

bool EIP_PostCommand(uint32_t code, void* data, uint32_t length)
{
    OsMsgQ* queue = EIP_StackQueue();
    if (queue == nullptr || !OS_MsgQSend(queue, code, data, data != nullptr ? length : 0, kMsgQNoWait)) {
        AS_CountError(kErrorQueueFull);
        return false;
    }
    return true;
}

bool EIP_PostCommandBytes(uint32_t code, const void* bytes, uint32_t length)
{
    if (length == 0)
        return EIP_PostCommand(code, nullptr, 0);
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    length = std::min(length, MAIL_Room(mail));
    std::memcpy(mail->m_lpbyData, bytes, length);
    mail->m_dwLen = length;
    if (!EIP_PostCommand(code, mail, length)) {
        MAIL_Free(mail);
        return false;
    }
    return true;
}

void EIP_Answer(uint32_t code, uint32_t result)
{
    uint8_t bytes[4];
    korvo::wire::StoreU32Le(bytes, result);
    AnswerBytes(code, bytes, sizeof bytes);
}

void EIP_Answer16(uint32_t code, uint16_t result)
{
    uint8_t bytes[2];
    korvo::wire::StoreU16Le(bytes, result);
    AnswerBytes(code, bytes, sizeof bytes);
}

// The stack designed this wait without a limit; a socket task or stack task
// that never answers would then hang the caller (and with it the driver's
// stop) for good. The bound is far above any answer time.
bool EIP_SyncCommand(uint32_t code, void* data, uint32_t length, uint32_t answerCode, uint32_t& result)
{
    OsSem* commandLock = EIP_CommandLock();
    OsMsgQ* responses = EIP_StackResponseQueue();
    if (commandLock == nullptr || responses == nullptr)
        return false;
    OS_SemTake(commandLock);
    DropStaleAnswers(responses);
    bool answered = false;
    if (EIP_PostCommand(code, data, length))
        answered = AwaitAnswer(responses, answerCode, result);
    else if (data != nullptr && code != kCmdSetDevice && code != kCmdRemoveDevice)
        MAIL_Free(static_cast<StackMail*>(data));
    OS_SemGive(commandLock);
    return answered;
}
