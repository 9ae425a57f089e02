// A received I/O datagram: the frame layer decodes it down to its
// sequenced address and connected data item and hands it to every
// consumption of its connection ID and source (a class 1 run/idle owner
// and a listen-only connection sharing its data, a class 0 connection
// without header, a class 1 zero-length one), which check its size,
// sequence and run/idle header before copying the data.

#include "DriverFuzz.h"

#include "../connections/LinkRecord.h"
#include "../io/IoConsumption.h"
#include "../io/IoTables.h"
#include "../os/buffers/Mail.h"
#include "../os/buffers/Pool.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSource = 0x7F000002;

struct Consumer
{
    uint8_t transport;
    uint16_t flags; // T->O format in bits 4-6
    int32_t connectionId;
    uint16_t size;
    uint16_t maximum;
    uint16_t offset;
};

constexpr Consumer kConsumers[] = {
    {0x01, 0x0000, 0x2222, 8, 14, 6}, // class 1, run/idle
    {0x01, 0x0000, 0x2222, 8, 14, 6}, // listen-only beside it
    {0x00, 0x0020, 0x3333, 4, 4, 0},  // class 0, no header
    {0x01, 0x0010, 0x4444, 4, 6, 2},  // class 1, zero length when idle
};
constexpr size_t kConsumerCount = sizeof kConsumers / sizeof kConsumers[0];

LinkRecord gLinks[kConsumerCount];
uint8_t gData[kConsumerCount][16];
uint16_t gStatus[kConsumerCount];

bool Start()
{
    if (!MAIL_PoolCreate() || !IO_bInit())
        std::abort();
    for (size_t i = 0; i < kConsumerCount; ++i) {
        LinkRecord& link = gLinks[i];
        std::memset(&link, 0, sizeof link);
        link.dwLinkId = static_cast<uint32_t>(772 + i);
        link.byTransportTrigger = kConsumers[i].transport;
        link.wConnectionFlags = kConsumers[i].flags;
        link.dwForeignIp = kSource;
        link.CID_Cons = kConsumers[i].connectionId;
    }
    return true;
}

// Fresh consumptions for each input: the first frame sets the numbering.
void Restart()
{
    for (size_t i = 0; i < kConsumerCount; ++i) {
        IO_StopConsumption(&gLinks[i]);
        if (IO_StartConsumption(&gLinks[i], 40000, gData[i], kConsumers[i].size, kConsumers[i].maximum,
                                kConsumers[i].offset, &gStatus[i]) == nullptr)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    static const bool started = Start();
    (void)started;
    Restart();
    const korvo::fuzz::ExactBuffer datagram(data, size);
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        std::abort();
    // The mail's data is the exact input: any read past it is caught.
    uint8_t* own = mail->m_lpbyData;
    mail->m_lpbyData = datagram.data();
    mail->m_dwLen = static_cast<uint32_t>(size);
    MAIL_SetUdpSender(mail, kSource);
    if (PF_ReceiveIOFrame(mail))
        std::abort(); // the mail always stays the caller's
    // A second frame right after: duplicates and newer sequences.
    PF_ReceiveIOFrame(mail);
    mail->m_lpbyData = own;
    MAIL_Free(mail);
    return 0;
}
