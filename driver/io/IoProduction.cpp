// Productions: start, the 1 ms step, the frame, the application's writes
// and the stop with its exclusive-owner hand-over.

#include "IoProduction.h"

#include "IoDescriptor.h"
#include "IoDiagnostics.h"
#include "IoStatistics.h"
#include "IoTables.h"
#include "IoTypes.h"

#include "../connections/LinkRecord.h"
#include "../network/PfFrame.h"
#include "../objects/IdentityObject.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "wire/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Sends the data of I/O connections, paced by a countdown in microseconds on each production.
// IO_ProductionTimers lowers the countdowns once per tick and calls IO_Produce_Action when one
// runs out; that builds and sends the frame and reloads the countdown unless the application
// triggers the connection. Application writes enter through IO_WriteProducedData, which updates
// the buffer and may shorten the countdown. A countdown of 0 means nothing is scheduled, so
// scheduling always sets at least 1. Stopping an exclusive owner's production can activate a
// waiting one, or release those that depended on it.
constexpr uint32_t kTickUs = 1000;
// Not zero, and at most one tick, so the next timer step sends the frame.
constexpr uint32_t kFirstProductionUs = 4;
constexpr uint32_t kNextTickUs = 1;
constexpr uint16_t kFormatFieldRunIdle = 0;
constexpr uint16_t kFormatFieldZeroLength = 1;
constexpr uint16_t kTargetFlag = 0x0001;
// Identity status word: the owned bits and the extended device status.
constexpr uint16_t kIdentityOwnedMask = 0x000F;
constexpr uint16_t kIdentityOwned = 0x0001;
constexpr uint16_t kIdentityExtendedMask = 0x00F0;
constexpr uint16_t kIdentityNoIoConnection = 0x0030;

// Field values other than these two fall back to the format without a header.
uint8_t FormatOfField(uint16_t field)
{
    if (field == kFormatFieldRunIdle)
        return kIoFormatRunIdle;
    if (field == kFormatFieldZeroLength)
        return kIoFormatZeroLength;
    return kIoFormatNone;
}

const char* FormatText(uint8_t format)
{
    return format == kIoFormatRunIdle      ? "REAL_TIME_FORMAT_32RUNIDLE"
           : format == kIoFormatZeroLength ? "REAL_TIME_FORMAT_ZERO_LENGTH"
                                           : "REAL_TIME_FORMAT_NONE";
}

bool ApplicationTriggered(const LinkRecord* link)
{
    return IO_Trigger(link->byTransportTrigger) == kTriggerApplication;
}

unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

// The frame data: [class 1: u16 sequence count][run/idle header][data].
bool AppendFrameData(PfFrame& frame, const IoProduction& production, uint32_t runIdle)
{
    uint8_t header[kIoSequenceCountSize + kIoRunIdleHeaderSize];
    korvo::wire::ByteWriter writer(header, sizeof header);
    // Class 1 carries the low 16 bits of the sequence in the data; the address item gets the full
    // count through dwSequenceNumber. Both come from one counter and must stay in step.
    if ((production.link->byTransportTrigger & kTransportClassMask) == kTransportClass1)
        writer.u16(static_cast<uint16_t>(production.sequence));
    if (production.format == kIoFormatRunIdle)
        writer.u32(runIdle);
    if (!PF_Append(frame, header, static_cast<uint32_t>(writer.size())))
        return false;
    // In this format idle is shown by leaving the data out, so the frame ends after the sequence
    // count, if there is one.
    if (production.format == kIoFormatZeroLength && runIdle == 0)
        return true;
    return PF_Append(frame, production.data, production.length);
}

bool SendFrame(IoProduction& production)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    MAIL_Prepare(mail, kMailUdpReserve);
    mail->m_wCtrl = kNetEventUdpSend;
    // The UDP parameters are copied from the link for each frame, so a change there takes effect
    // with the next one.
    std::memcpy(mail->m_abyUdpParam, production.link->abyIoSocketData, sizeof mail->m_abyUdpParam);
    PfFrame frame;
    PF_StartFrame(frame, mail);
    frame.wProtocol = kPfProtocolUdp;
    frame.dwSequenceNumber = production.sequence;
    // Room for the protocol headers is reserved before any data is appended. Up to this point the
    // mail belongs to this function and is freed on failure; once PF_SendIoFrame is called it is
    // no longer freed here.
    if (!PF_Reserve(frame, kPfIoHeaderSize) || !AppendFrameData(frame, production, IO_RunIdleWord())) {
        MAIL_Free(mail);
        return false;
    }
    const PfConnection connection{true, 1, static_cast<uint32_t>(production.link->CID_Prod)};
    return PF_SendIoFrame(frame, connection);
}

// Productions that an exclusive owner's production stands for: the waiting
// ones of another connection (an exclusive owner or an input-only one
// sharing its multicast data) to the same peer, data, ID and RPI.
bool SameProduction(const IoProduction& one, const IoProduction& other)
{
    // The data pointers are compared, not the bytes: the two productions must send from the same
    // buffer.
    return &one != &other && other.link != nullptr && other.link->dwForeignIp == one.link->dwForeignIp &&
           other.data == one.data && other.link->CID_Prod == one.link->CID_Prod && other.reload == one.reload;
}

// After a normal close, the first usable waiting production takes over and the search ends. After
// any other end, every matching waiting production is released, since the peer they share is taken
// to be gone.
void HandOver(const IoProduction& stopping, bool closedNormally)
{
    for (uint16_t i = 0; i < IO_ProductionCount();) {
        IoProduction* other = IO_ActiveProduction(i);
        if (other->active || !SameProduction(stopping, *other)) {
            ++i;
            continue;
        }
        if (closedNormally) {
            if (!other->notToUse) {
                TRACE_Detail("IO_UpdateProductionList : Prod to activate (0x%lx) ", Id(other));
                other->active = true;
                other->countdown = kFirstProductionUs;
                return;
            }
            ++i;
            continue;
        }
        // The index stays put on purpose: when entry 2 is released, the former entry 3 becomes
        // entry 2, and counting up would skip it.
        IO_ReleaseProduction(other); // the list moved up
    }
}

// Has to run after the release and the hand-over, because it derives the owned bit from the
// productions still listed. Waiting exclusive owners count as well as active ones.
void UpdateIdentity()
{
    bool owned = false;
    for (uint16_t i = 0; i < IO_ProductionCount(); ++i)
        owned = owned || IO_ActiveProduction(i)->exclusiveOwner;
    ID_SetStatusBits(kIdentityOwnedMask, owned ? kIdentityOwned : 0, true);
    if (IO_ProductionCount() == 0) {
        ID_SetStatusBits(kIdentityExtendedMask, kIdentityNoIoConnection, true);
        ID_SetStatusBits(kIdentityOwnedMask, 0, true);
    }
}

} // namespace

void IO_ConnectionFormats(uint16_t connectionFlags, uint8_t& production, uint8_t& consumption)
{
    // Flags 0x0002 hold 1 (zero length) in the first field and 0 (run/idle) in the second, so an
    // originator produces zero length and consumes run/idle. With bit 0 set, 0x0003, the two are
    // exchanged.
    const uint16_t first = static_cast<uint16_t>((connectionFlags >> 1) & 0x07);
    const uint16_t second = static_cast<uint16_t>((connectionFlags >> 4) & 0x07);
    const bool target = (connectionFlags & kTargetFlag) != 0;
    production = FormatOfField(target ? second : first);
    consumption = FormatOfField(target ? first : second);
}

IoProduction* IO_StartProduction(LinkRecord* link, uint32_t rpiUs, uint8_t* data, uint16_t length,
                                 uint16_t maximum, uint16_t offset, uint16_t* statusWord, bool active,
                                 bool exclusiveOwner)
{
    if (link == nullptr)
        return nullptr;
    IoProduction* production = IO_TakeProduction();
    if (production == nullptr)
        return nullptr;
    production->link = link;
    production->reload = rpiUs;
    production->data = data;
    // Without a buffer the length is forced to 0, so AppendFrameData never reads through the null
    // pointer.
    production->length = data != nullptr ? length : 0;
    production->size = maximum;
    production->headerSize = offset;
    production->offset = offset;
    production->statusWord = statusWord;
    production->active = active;
    production->exclusiveOwner = exclusiveOwner;
    uint8_t consumed = 0;
    IO_ConnectionFormats(link->wConnectionFlags, production->format, consumed);
    TRACE_Detail("IO_StartProduction : %s", FormatText(production->format));
    // Zero keeps the timer off an application-triggered production until IO_ProducedDataWritten
    // schedules it.
    production->countdown = ApplicationTriggered(link) ? 0 : kFirstProductionUs;
    IO_StartStatistics(production->statistics, rpiUs);
    return production;
}

bool IO_StopProduction(LinkRecord* link)
{
    IoProduction* production = IO_FindProduction(link);
    if (production == nullptr)
        return false;
    // The copy is needed because releasing gives up the entry and moves the list, while HandOver
    // still has to compare against the stopped production.
    const IoProduction stopping = *production;
    IO_ReleaseProduction(production);
    // Only a closing status of exactly kDetailClosedNormally lets a waiting production continue;
    // the status must therefore be set on the link before this call.
    if (stopping.exclusiveOwner)
        HandOver(stopping, link->wExtendedStatus == kDetailClosedNormally);
    UpdateIdentity();
    return true;
}

void IO_ProductionTimers()
{
    for (uint16_t i = 0; i < IO_ProductionCount(); ++i) {
        IoProduction* production = IO_ActiveProduction(i);
        if (production->countdown == 0)
            continue;
        // An RPI of 10000 falls to 1000 in nine steps and produces on the tenth. One that is not a
        // whole number of ticks is rounded up: 2500 goes to 1500, then 500, and produces on the
        // third step.
        if (production->countdown > kTickUs) {
            production->countdown -= kTickUs;
            continue;
        }
        // Cleared before producing, because IO_Produce_Action sets the next countdown itself. An
        // inactive production returns there at once and so rests at 0 until a hand-over wakes it.
        production->countdown = 0;
        IO_Produce_Action(production);
    }
}

bool IO_Produce_Action(IoProduction* production)
{
    if (production == nullptr || !production->active)
        return false;
    // The sequence moves on before the send and is not taken back on failure, so a lost frame
    // leaves a gap in the numbering.
    ++production->sequence;
    // The delayed frame is being produced now, so the next change may schedule a new one.
    production->flags = static_cast<uint8_t>(production->flags & ~kProductionInhibitDelay);
    IoCounters& counters = IO_Counters();
    if (!SendFrame(*production)) {
        ++production->sendFailures;
        ++counters.sendFailures;
        IO_DiagCountProduced(production->link, production->length, false);
        // A lost frame does not stop a cyclic production.
        if (!ApplicationTriggered(production->link))
            production->countdown = production->reload;
        // An application-triggered production is left at countdown 0 here: it is not retried until
        // the application writes again.
        return false;
    }
    ++production->sent;
    ++counters.sent;
    IO_DiagCountProduced(production->link, production->length, true);
    const uint32_t now = ciplink::OsTickCountMs();
    // Set after successful sends only; the production inhibit time is measured from it.
    production->lastProductionMs = now;
    if (IO_StatisticsOn())
        IO_CountInterval(production->statistics, now);
    if (!ApplicationTriggered(production->link))
        production->countdown = production->reload;
    if (production->statusWord != nullptr)
        *production->statusWord = 0;
    return true;
}

void IO_ProducedDataWritten(IoProduction* production, bool changed)
{
    if (production == nullptr)
        return;
    if (changed)
        production->flags |= kProductionDataChanged;
    // Cyclic connections fall to the default: the new data simply goes out with the next RPI.
    switch (IO_Trigger(production->link->byTransportTrigger)) {
    case kTriggerChangeOfState: {
        // An unchanged write leaves the running countdown alone, so a change-of-state connection
        // still sends at its RPI when nothing changes.
        if (!changed)
            return;
        const uint32_t inhibit = production->link->dwProductionInhibit;
        if (inhibit == 0) {
            production->countdown = kNextTickUs;
            return;
        }
        // A frame is already waiting for the inhibit time to end and will carry this data too.
        // Scheduling again is not needed.
        if ((production->flags & kProductionInhibitDelay) != 0)
            return;
        // Widened to 64 bits before the multiplication, as milliseconds times 1000 would overflow
        // 32 bits after about 71 minutes without a frame.
        const uint64_t sinceUs =
            static_cast<uint64_t>(ciplink::OsTickCountMs() - production->lastProductionMs) * kTickUs;
        // With an inhibit of 5000 and the last frame 2 ms ago, 3000 remain and the frame leaves on
        // the third tick; had it been 7 ms, it would leave on the next.
        production->countdown = sinceUs >= inhibit ? kNextTickUs : static_cast<uint32_t>(inhibit - sinceUs);
        production->flags |= kProductionInhibitDelay;
        return;
    }
    case kTriggerApplication:
        // Sent even if the data is the same, since the write itself is the trigger.
        production->countdown = kNextTickUs;
        return;
    default:
        return;
    }
}

uint16_t IO_WriteProducedData(IoDescriptor* descriptor, const uint8_t* data, uint32_t length)
{
    if (descriptor == nullptr)
        return kIoStatusNoDescriptor;
    if (descriptor->state == kIoDescriptorReleased)
        return kIoDataBadState;
    // Null data with length 0 is accepted: it changes nothing but still triggers an
    // application-triggered production.
    if ((data == nullptr && length != 0) || length > descriptor->size)
        return kIoDataBadArgument;
    bool changed = false;
    // Only the first length bytes are compared and replaced; a shorter write leaves the rest of
    // the buffer as it was, and the frame keeps its full length.
    if (length != 0 && descriptor->data != nullptr && std::memcmp(descriptor->data, data, length) != 0) {
        std::memcpy(descriptor->data, data, length);
        changed = true;
    }
    // The change producer, when set, is told instead of the descriptor's own production, not in
    // addition to it.
    IO_ProducedDataWritten(
        descriptor->changeProducer != nullptr ? descriptor->changeProducer : descriptor->production, changed);
    return kIoDataOk;
}

uint16_t IO_ReadConsumedData(const IoDescriptor* descriptor, uint8_t* buffer, uint32_t length)
{
    if (descriptor == nullptr)
        return kIoStatusNoDescriptor;
    const uint32_t count = std::min<uint32_t>(length, descriptor->size);
    if (count != 0 && buffer != nullptr && descriptor->data != nullptr)
        std::memcpy(buffer, descriptor->data, count);
    // The caller gets the status even when nothing was copied, so it cannot tell from the result
    // how many bytes arrived.
    return descriptor->status;
}

uint16_t IO_DescriptorStatus(const IoDescriptor* descriptor)
{
    return descriptor != nullptr ? descriptor->status : kIoStatusNoDescriptor;
}
