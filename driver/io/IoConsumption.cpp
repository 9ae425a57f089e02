// Consumptions: start, the time-out watch and the check of every frame.

#include "IoConsumption.h"

#include "CmIo.h"
#include "IoProduction.h"
#include "IoDiagnostics.h"
#include "IoStatistics.h"
#include "IoTables.h"
#include "IoTypes.h"

#include "../connections/LinkRecord.h"
#include "../network/PfFrame.h"
#include "../network/StackLayers.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "wire/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes in the data of I/O connections and notices when it stops coming. A datagram is decoded,
// offered to each active consumption whose connection ID and source match, checked for size and
// sequence, and copied into that consumption's buffer. Independently, a periodic check counts
// every active consumption down and ends the connection when its time is used up. The two paths
// meet in the countdown, which new and repeated frames reload but refused ones do not. The entries
// come from a shared table and can be released during the check.
constexpr uint32_t kCheckStepUs = 4000;
constexpr uint32_t kReloadMarginUs = 1000;
constexpr uint32_t kFirstTimeoutUs = 10000000;
constexpr uint32_t kRunBit = 0x00000001;

unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

const char* FormatText(uint8_t format)
{
    return format == kIoFormatRunIdle      ? "REAL_TIME_FORMAT_32RUNIDLE"
           : format == kIoFormatZeroLength ? "REAL_TIME_FORMAT_ZERO_LENGTH"
                                           : "REAL_TIME_FORMAT_NONE";
}

// The connection ID alone does not decide; the sender must also be the link's peer.
bool FromFrame(const IoConsumption& consumption, uint32_t connectionId, uint32_t sourceIp)
{
    const LinkRecord* link = consumption.link;
    return static_cast<uint32_t>(link->CID_Cons) == connectionId && link->dwForeignIp == sourceIp;
}

// Idle: the run bit of a 32-bit header is 0, or a zero-length frame.
bool Idle(const IoConsumption& consumption, const uint8_t* item, uint16_t length)
{
    // Class 1 items begin with a sequence count, which has to be passed over before the run/idle
    // header or the end of the data can be judged.
    const bool class1 = (consumption.link->byTransportTrigger & kTransportClassMask) == kTransportClass1;
    const uint16_t sequenceBytes = class1 ? kIoSequenceCountSize : 0;
    if (consumption.format == kIoFormatRunIdle) {
        korvo::wire::ByteReader header(item, length);
        header.skip(sequenceBytes);
        const uint32_t runIdle = header.u32();
        // An item too short to hold the header is not reported as idle.
        return header.ok() && (runIdle & kRunBit) == 0;
    }
    // Nothing beyond the sequence count means that the frame carries no data.
    return consumption.format == kIoFormatZeroLength && length <= sequenceBytes;
}

// The data of a newer frame into the buffer; true when it changed.
bool TakeData(IoConsumption& consumption, const uint8_t* item, uint16_t length)
{
    // The length is compared with the offset first, because the subtraction would otherwise go
    // below zero. The copy is limited to the buffer: length 10 with offset 6 and size 8 gives 4
    // bytes.
    const uint16_t count =
        length > consumption.offset
            ? std::min<uint16_t>(static_cast<uint16_t>(length - consumption.offset), consumption.size)
            : 0;
    // Set even if the bytes turn out to be unchanged or there is no buffer.
    consumption.received = count;
    if (count == 0 || consumption.data == nullptr ||
        std::memcmp(consumption.data, item + consumption.offset, count) == 0)
        return false;
    std::memcpy(consumption.data, item + consumption.offset, count);
    return true;
}

void HandOn()
{
    // A thread waiting for the data gets its turn.
    const StackLayers& layers = EIP_Layers();
    // The hook is optional, so it is tested before the call.
    if (layers.yieldStackLock != nullptr)
        layers.yieldStackLock();
}

} // namespace

IoConsumption* IO_StartConsumption(LinkRecord* link, uint32_t timeoutUs, uint8_t* data, uint16_t size,
                                   uint16_t maximum, uint16_t offset, uint16_t* statusWord)
{
    if (link == nullptr)
        return nullptr;
    IoConsumption* consumption = IO_TakeConsumption();
    if (consumption == nullptr)
        return nullptr;
    consumption->link = link;
    consumption->data = data;
    // Without a buffer the size is 0: TakeData then copies nothing, and TakeFrame accepts only
    // items of exactly the maximum length.
    consumption->size = data != nullptr ? size : 0;
    consumption->maximum = maximum;
    consumption->offset = offset;
    consumption->statusWord = statusWord;
    // A time-out of 40000 us gives a first countdown of 10000000 us, and 41000 us after each frame
    // taken.
    consumption->countdown = std::max(timeoutUs, kFirstTimeoutUs);
    consumption->reload = timeoutUs + kReloadMarginUs;
    uint8_t produced = 0;
    IO_ConnectionFormats(link->wConnectionFlags, produced, consumption->format);
    TRACE_Detail("IO_StartConsumption : %s", FormatText(consumption->format));
    TRACE_Detail("IO_StartConsumption (0x%lx): Size (%u bytes) - Offset (%u bytes) - TimeOut (%lu us)",
                 Id(consumption), size, offset, static_cast<unsigned long>(timeoutUs));
    // The frames are expected every packet interval the target gave.
    IO_StartStatistics(consumption->statistics, link->T_to_O_API != 0 ? link->T_to_O_API : link->dwRpiTO);
    return consumption;
}

bool IO_StopConsumption(LinkRecord* link)
{
    IoConsumption* consumption = IO_FindConsumption(link);
    if (consumption == nullptr)
        return false;
    IO_ReleaseConsumption(consumption);
    return true;
}

void IO_ConsumptionCheck()
{
    // A time-out's action releases entries: work on a copy of the list.
    IoConsumption* active[kIoTableSize];
    // The link is remembered beside the entry: during the walk an entry can be released and taken
    // again for another connection, which must not be timed out in its place.
    LinkRecord* links[kIoTableSize];
    const uint16_t count = IO_ConsumptionCount();
    for (uint16_t i = 0; i < count; ++i) {
        active[i] = IO_ActiveConsumption(i);
        links[i] = active[i]->link;
    }
    for (uint16_t i = 0; i < count; ++i) {
        IoConsumption* consumption = active[i];
        // A countdown of 0 marks a time-out that was already reported, so it is not raised again
        // at the next step.
        if (consumption->free || consumption->link != links[i] || consumption->countdown == 0)
            continue;
        // A rest of one step or less counts as used up. From 41000, ten steps leave 1000 and the
        // eleventh raises the time-out, 44 ms after the reload.
        if (consumption->countdown > kCheckStepUs) {
            consumption->countdown -= kCheckStepUs;
            continue;
        }
        consumption->countdown = 0;
        TRACE_Error("CM_IO_Timeout_Action : Cons = 0x%lX", Id(consumption));
        ++IO_Counters().timeouts;
        // The action can release the entry, so it is not touched after this call.
        CM_IO_Timeout_Link(consumption->link);
    }
}

namespace {

// One consumption's take of a frame: its size, sequence and run/idle.
bool TakeFrame(IoConsumption* consumption, const PfFrame& frame)
{
    IoCounters& counters = IO_Counters();
    const uint8_t* item = frame.lpBufCurrentPtr;
    const uint16_t length = frame.wDataLength;
    if (length > consumption->maximum) {
        TRACE_Error("IO_NotifyFrame : Frame Size Mismatch Received (%u) - max configured (%u)", length,
                    consumption->maximum);
        ++counters.sizeMismatch;
        return false;
    }
    // Only the data part may be missing, wholly or partly: with a maximum of 38 and a size of 32,
    // items of 6 to 38 bytes pass. The comparison keeps the unsigned result from wrapping when the
    // size exceeds the maximum.
    const uint16_t smallest = consumption->maximum > consumption->size
                                  ? static_cast<uint16_t>(consumption->maximum - consumption->size)
                                  : 0;
    if (length < smallest) {
        TRACE_Error("IO_NotifyFrame : Frame Size Mismatch Received (%u) - min configured (%u)", length,
                    smallest);
        ++counters.sizeMismatch;
        return false;
    }
    const bool idle = Idle(*consumption, item, length);
    const uint32_t sequence = frame.dwSequenceNumber;
    // A repeated frame shows that the producer is alive, so it reloads the countdown and counts as
    // taken, but data and status word stay as they are.
    if (consumption->sequenceKnown && sequence == consumption->sequence) {
        consumption->countdown = consumption->reload;
        ++counters.duplicates;
        return true;
    }
    // The first frame sets the numbering: a device may start it anywhere.
    if (consumption->sequenceKnown && static_cast<int32_t>(sequence - consumption->sequence) < 0) {
        // The difference is read as signed, which lets the numbering wrap: 2 after 0xFFFFFFFE is
        // +4 and newer, while 5 after 7 is -2 and old. An old frame does not reload the countdown.
        TRACE_Error("IO_NotifyFrame : Old Transaction Number");
        ++counters.oldSequence;
        return false;
    }
    // Reached only after every check, so a refused frame neither moves the sequence nor keeps the
    // connection alive.
    consumption->sequence = sequence;
    consumption->sequenceKnown = true;
    consumption->countdown = consumption->reload;
    ++consumption->accepted;
    ++counters.framesAccepted;
    IO_DiagCountConsumed(consumption->link, length);
    if (IO_StatisticsOn())
        IO_CountInterval(consumption->statistics, ciplink::OsTickCountMs());
    // Refreshed by each new frame, whether or not its data differs.
    if (consumption->statusWord != nullptr)
        *consumption->statusWord = idle ? kIoStatusIdle : 0;
    // Set only when the bytes differ; nothing in these functions clears it, so it stays until the
    // flags are reset elsewhere.
    if (TakeData(*consumption, item, length))
        consumption->flags |= kConsumptionDataChanged;
    TRACE_Detail("IO_NotifyFrame: Consumption OK! (Cons=0x%lX/CID=0x%lX:%u) - (Status:0x%lX %u)",
                 Id(consumption), static_cast<unsigned long>(frame.dwConnectionId),
                 static_cast<unsigned>(sequence), static_cast<unsigned long>(idle ? kIoStatusIdle : 0),
                 static_cast<unsigned>(length));
    return true;
}

} // namespace

bool IO_NotifyFrame(const PfFrame& frame, uint32_t sourceIp)
{
    // Several connections may consume one multicast production (an owner
    // and listen-only ones): each takes the frame.
    bool found = false;
    bool taken = false;
    for (uint16_t i = 0; i < IO_ConsumptionCount(); ++i) {
        IoConsumption* consumption = IO_ActiveConsumption(i);
        if (!FromFrame(*consumption, frame.dwConnectionId, sourceIp))
            continue;
        found = true;
        // TakeFrame stands to the left of the || so that it runs for each match, even after
        // another consumption has taken the frame.
        taken = TakeFrame(consumption, frame) || taken;
    }
    // A frame that was matched but refused does not count as not found; TakeFrame has already
    // counted its reason.
    if (!found) {
        TRACE_Error("IO_NotifyFrame : Consumption not found! (CID=0x%lX)",
                    static_cast<unsigned long>(frame.dwConnectionId));
        ++IO_Counters().notFound;
        return false;
    }
    // The lock is yielded once after the walk, not between two consumptions, since another thread
    // could change the active list meanwhile.
    if (taken)
        HandOn();
    return taken;
}

bool PF_ReceiveIOFrame(StackMail* mail)
{
    if (mail == nullptr)
        return false;
    PfFrame frame;
    PF_StartReceive(frame, mail, mail->m_lpbyData, mail->m_dwLen);
    frame.wProtocol = kPfProtocolUdp;
    if (!PF_UnEncapsuleFrame(frame) || frame.wFrameType != kPfFrameSequenced) {
        TRACE_Error("PF_ReceiveIOFrame : not an I/O frame (%u bytes)", static_cast<unsigned>(mail->m_dwLen));
        ++IO_Counters().notDecoded;
        return false;
    }
    // The result is not needed: taken or refused, the mail goes back to the caller.
    IO_NotifyFrame(frame, MAIL_UdpSender(mail));
    return false; // the data was copied: the mail goes back to the pool
}
