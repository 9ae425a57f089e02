// The channel record: its layout pinned, a filled record byte for byte, and
// the address callback.

#include "CAppInfo.h"
#include "CHardwareCustom.h"
#include "CMainConfigView.h"
#include "ChannelConfigInfo.h"
#include "WorkspaceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pins the channel record that protocol libraries receive, first by the offsets of its fields and
// then by the bytes FillConfigInfo writes from a ChannelRecordSource. A separate test calls
// UpdateConsoleAddress, the address callback, and follows the new address into the board node and
// the tree label. Libraries read the record by position, so a moved or resized field breaks them
// without any compile error on their side.
static_assert(offsetof(ST_CONFIG_INFO, dwSize) == 0);
static_assert(offsetof(ST_CONFIG_INFO, dwOption) == 34);
static_assert(offsetof(ST_CONFIG_INFO, wVersion) == 38);
static_assert(offsetof(ST_CONFIG_INFO, dwConversion) == 40);
static_assert(offsetof(ST_CONFIG_INFO, pbyIPAddress) == 44);
// From here on the offsets depend on the pointer size: three pointers of 8 bytes from 44 end at
// 68, the alignment byte moves the next pointer to 69, and the record ends at 77.
static_assert(sizeof(void*) != 8 || offsetof(ST_CONFIG_INFO, byDataAlignment) == 68);
static_assert(sizeof(void*) != 8 || offsetof(ST_CONFIG_INFO, pHardwareCustom) == 69);
static_assert(sizeof(void*) != 8 || sizeof(ST_CONFIG_INFO) == 77);

TEST(ChannelRecord, FilledByteForByte)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the fixture is the 64-bit layout";
    ScriptedMessageHost messages;
    CHardwareCustom hardware(messages);
    ChannelRecordSource source;
    source.board = 1;
    source.boardType = 2;
    source.channel = 3;
    // The 16-bit value widens to 0xFFFFFFFE, stored low byte first as feffffff.
    source.protocol = 0xFFFE; // sign-extended
    source.expertMode = 1;
    source.development = 1;
    // Pointers of known values: the record only carries them.
    source.address = reinterpret_cast<quint8*>(quintptr{0x1122334455667788});
    source.onAddress = reinterpret_cast<PFN_SET_IP_ADDRESS>(quintptr{0x0102030405060708});
    source.onStatus = reinterpret_cast<PFN_SET_STATUS>(quintptr{0x0a0b0c0d0e0f1011});
    ST_CONFIG_INFO info;
    // Any field that FillConfigInfo leaves untouched shows up as aa in the comparison, also the
    // reserved ones.
    std::memset(&info, 0xAA, sizeof(info));
    FillConfigInfo(info, source, hardware);

    // The size 77 is 0x4d, hence the first four bytes. Numbers and pointers stand low byte first,
    // so 0x1122334455667788 reads 8877665544332211.
    const QByteArray expected = QByteArray::fromHex("4d000000"
                                                    "01000000"
                                                    "02000000"
                                                    "03000000"
                                                    "feffffff" // size, board, type, channel, protocol
                                                    "00000000"
                                                    "01000000"
                                                    "01000000"
                                                    "0000" // reserved, expert, developer, reserved
                                                    "00000000"
                                                    "0100"
                                                    "00000000" // option, version, conversion
                                                    "8877665544332211"
                                                    "0807060504030201"
                                                    "11100f0e0d0c0b0a" // address, callbacks
                                                    "02"
                                                    "0000000000000000"); // alignment, no hardware record
    const QByteArray actual(reinterpret_cast<const char*>(&info), sizeof(info));
    EXPECT_EQ(actual.toHex(), expected.toHex());
    // The record is packed: its member is read by value, never bound to a
    // reference at a misaligned address.
    const st_hardware_custom* const custom = info.pHardwareCustom;
    EXPECT_EQ(custom, nullptr);
}

// The callback gets only the four address bytes and has to find the view itself. The inner block
// therefore destroys the first view before the second is created.
TEST(ChannelRecord, AddressCallbackUpdatesBoardOneOnly)
{
    {
        FakeWorkspaceHost host(std::string{});
        CMainConfigView view(host);
        view.Create();
        const quint8 address[4] = {10, 1, 2, 3};
        UpdateConsoleAddress(address); // no board 1: nothing happens
        EXPECT_EQ(view.CountBoards(), 0);
    }
    FakeWorkspaceHost host(kOneBoard);
    CMainConfigView view(host);
    view.Create();
    const quint8 address[4] = {192, 168, 1, 20};
    UpdateConsoleAddress(address);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(view.FindBoardNode(1)->address), 4),
              QByteArray("\xC0\xA8\x01\x14", 4));
    // The label pads each part to three digits, so 1 becomes 001 and 20 becomes 020.
    EXPECT_EQ(view.GetConfigurationItem()->child(0)->text(0), QStringLiteral(" TZ46KMD27: 192.168.001.020"));
}

} // namespace
