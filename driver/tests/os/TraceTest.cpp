// Trace datagrams captured by a listener on loopback.

#include "wire/ByteReader.h"
#include "../../os/ErrorCounters.h"
#include "../../os/UdpSocket.h"
#include "../../os/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Captures trace output on a loopback UDP socket and checks it as it arrives. SetUp binds the
// listener first, then opens the trace and points it at the bound port, so no early datagram is
// missed. A typical test sets the flag word, emits messages and reads them back through Next,
// which splits a datagram into sequence number, kind and zero-terminated text. Flags and target
// are shared by all trace calls, so TearDown clears the flags and the target address before
// closing.
struct Datagram
{
    uint32_t sequence = 0;
    uint32_t kind = 0;
    std::string text;
    size_t length = 0;
};

class CipLinkTrace : public testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which LocalPort then reports to the trace side.
        ASSERT_TRUE(m_listener.Open(kLoopback, 0, false, false));
        ASSERT_TRUE(TRACE_Open("127.0.0.1"));
        TRACE_SetListener(kLoopback, m_listener.LocalPort());
    }

    void TearDown() override
    {
        TRACE_SetFlags(0);
        TRACE_SetListener(0, kTraceListenerPort);
        TRACE_Close();
    }

    // The next datagram, or an empty one (length 0) when none comes.
    Datagram Next(uint32_t timeoutMs = 1000)
    {
        uint8_t buffer[2048];
        const long received = m_listener.ReceiveFrom(buffer, sizeof buffer, timeoutMs);
        Datagram datagram;
        // Eight header bytes and the closing zero make 9, the shortest datagram accepted. A
        // timeout or a failed receive also falls below that and gives the empty result.
        if (received < 9)
            return datagram;
        datagram.length = static_cast<size_t>(received);
        korvo::wire::ByteReader header(buffer, datagram.length);
        datagram.sequence = header.u32();
        datagram.kind = header.u32();
        EXPECT_EQ(buffer[received - 1], 0) << "text ends with its zero";
        datagram.text.assign(reinterpret_cast<const char*>(buffer + 8));
        return datagram;
    }

    static constexpr uint32_t kLoopback = 0x7F000001;
    ciplink::UdpSocket m_listener;
};

TEST_F(CipLinkTrace, ErrorsOnlyWhenOnlyTheErrorBitIsSet)
{
    // Low bit 1 of the flag word admits errors, 2 details and 4 infos. Only 1 is set here, so the
    // error is the first datagram to arrive although it was emitted last.
    TRACE_SetFlags(0x10001);
    TRACE_Detail("detail %d", 1);
    TRACE_Info("info %d", 2);
    TRACE_Error("EIP_SendEM ERROR @IP %s, wDeviceNumber %d", "10.0.0.5", 130);
    const Datagram datagram = Next();
    EXPECT_EQ(datagram.kind, 0x10001u);
    EXPECT_EQ(datagram.text, "EIP_SendEM ERROR @IP 10.0.0.5, wDeviceNumber 130");
    EXPECT_EQ(datagram.length, 8 + datagram.text.size() + 1);
    EXPECT_EQ(Next(100).length, 0u);
}

TEST_F(CipLinkTrace, AllLevelsWithConsecutiveSequenceNumbers)
{
    TRACE_SetFlags(0x10007);
    TRACE_Error("e");
    TRACE_Detail("d");
    TRACE_Info("i");
    const Datagram error = Next();
    const Datagram detail = Next();
    const Datagram info = Next();
    EXPECT_EQ(error.kind, 0x10001u);
    EXPECT_EQ(detail.kind, 0x10002u);
    EXPECT_EQ(info.kind, 0x10004u);
    // The three levels share one sequence. Only the differences are compared, so no start value is
    // assumed.
    EXPECT_EQ(detail.sequence, error.sequence + 1);
    EXPECT_EQ(info.sequence, error.sequence + 2);
    EXPECT_EQ(info.text, "i");
}

TEST_F(CipLinkTrace, DatagramIsByteExact)
{
    TRACE_SetFlags(0x10004);
    TRACE_Info("AB");
    uint8_t buffer[64];
    const long received = m_listener.ReceiveFrom(buffer, sizeof buffer, 1000);
    // 4 bytes of sequence, 4 of kind, 2 of text and the zero make 11. Kind 0x10004 travels low
    // byte first as 04 00 01 00.
    ASSERT_EQ(received, 11);
    // The sequence number is not known beforehand, so it is read from the datagram itself. The
    // comparison therefore pins the kind, the text and the zero, not the number.
    const uint32_t sequence = korvo::wire::ByteReader(buffer, sizeof buffer).u32();
    const std::vector<uint8_t> expected{static_cast<uint8_t>(sequence),
                                        static_cast<uint8_t>(sequence >> 8),
                                        static_cast<uint8_t>(sequence >> 16),
                                        static_cast<uint8_t>(sequence >> 24),
                                        0x04,
                                        0x00,
                                        0x01,
                                        0x00,
                                        'A',
                                        'B',
                                        0x00};
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + received), expected);
}

TEST_F(CipLinkTrace, LongMessageIsCutTo511Characters)
{
    TRACE_SetFlags(0x10001);
    const std::string text(600, 'x');
    TRACE_Error("%s", text.c_str());
    const Datagram datagram = Next();
    EXPECT_EQ(datagram.text.size(), 511u);
    // Of the 600 characters 89 are dropped; 8 header bytes, 511 characters and the zero make 520.
    EXPECT_EQ(datagram.length, 8u + 512u);
}

TEST_F(CipLinkTrace, DumpOfHundredBytesEndsWithDotsAfter84)
{
    TRACE_SetFlags(0x10002);
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    TRACE_Dump(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const Datagram datagram = Next();
    EXPECT_EQ(datagram.kind, 0x10002u);
    // A byte prints as a space and two hex digits, so 84 bytes take 252 characters and the dots
    // make 255. The last byte shown is number 83, which is 0x53.
    ASSERT_EQ(datagram.text.size(), 84u * 3 + 3);
    EXPECT_EQ(datagram.text.substr(0, 9), " 00 01 02");
    EXPECT_EQ(datagram.text.substr(83 * 3), " 53...");
}

TEST_F(CipLinkTrace, NothingIsSentWhileTheFlagWordIsZero)
{
    TRACE_SetFlags(0);
    TRACE_Error("e");
    TRACE_Detail("d");
    TRACE_Info("i");
    TRACE_Dump(reinterpret_cast<const uint8_t*>("ab"), 2);
    // One wait covers all four calls, since a datagram from any of them would give a length above
    // 0.
    EXPECT_EQ(Next(100).length, 0u);
    EXPECT_FALSE(TRACE_Enabled(kTraceLevelError));
}

TEST_F(CipLinkTrace, UnsetListenerCountsASendError)
{
    AS_ResetErrorCounters();
    TRACE_SetFlags(0x10001);
    // With address 0 the admitted error cannot be delivered, and the loss is counted once. The
    // reset above makes the expected 1 exact.
    TRACE_SetListener(0, kTraceListenerPort);
    TRACE_Error("lost");
    EXPECT_EQ(AS_GetErrorCounter(kErrorTraceSend), 1);
}

TEST_F(CipLinkTrace, ConsoleKindPrintsInstead)
{
    testing::internal::CaptureStdout();
    TRACE_Output(0x10008, "to the console");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");
    EXPECT_EQ(Next(100).length, 0u);
}

TEST(CipLinkTraceText, DottedAddress)
{
    char text[16];
    // The highest byte comes first: C0, A8, 0A, 01 give 192, 168, 10, 1. The 16 bytes would also
    // hold the longest address, 15 characters and a zero.
    TRACE_IpText(0xC0A80A01, text, sizeof text);
    EXPECT_STREQ(text, "192.168.10.1");
}

} // namespace
