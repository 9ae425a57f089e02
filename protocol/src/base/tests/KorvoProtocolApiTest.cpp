// The layout of the records that cross the boundary between the console and
// the library.
#include "KorvoProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// These two are never called; only their addresses go into the record and are compared as numbers.
void setStatus(quint32, quint32, quint32) {}
void setAddress(const quint8*) {}

// Writes the value byte by byte, lowest first, so the expected image does not depend on how the
// compiler lays out a struct. 0x01020304 at offset 8 puts 04 03 02 01 into bytes 8 to 11.
template <typename T>
void putLittleEndian(std::array<quint8, sizeof(ST_CONFIG_INFO)>& bytes, std::size_t offset, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<quint8>(static_cast<quint64>(value) >> (8 * i));
}

TEST(KorvoProtocolApi, ChannelRecordIsPackedWithMachinePointers)
{
    // The offsets 44, 52, 60 and 69 below each hold a pointer of eight bytes; with another pointer
    // width the fields after the first pointer would shift.
    ASSERT_EQ(sizeof(void*), 8u) << "the fixture is written for a 64-bit build";
    quint8 address[4] = {192, 168, 1, 10};
    st_hardware_custom hardware;
    ST_CONFIG_INFO info{};
    info.dwSize = kConfigInfoSize;
    info.dwBoard = 2;
    info.dwBoardType = 0x01020304;
    info.dwChannel = 31;
    info.dwProtocol = -1;
    info.dwExpertMode = 1;
    info.dwDevelopment = 1;
    info.dwOption = 0xA1B2C3D4;
    info.wVersion = kConfigInfoVersion;
    info.dwConversion = 0x55;
    info.pbyIPAddress = address;
    info.pfnSetIPAddress = &setAddress;
    info.pfnSetStatus = &setStatus;
    info.byDataAlignment = 2;
    info.pHardwareCustom = &hardware;

    // Bytes that no line below writes stay 0, here 20 to 23 and 32 to 33. They match because info
    // is value-initialized and the members lying there are left unset.
    std::array<quint8, sizeof(ST_CONFIG_INFO)> expected{};
    putLittleEndian<quint32>(expected, 0, 77);
    putLittleEndian<quint32>(expected, 4, 2);
    putLittleEndian<quint32>(expected, 8, 0x01020304);
    putLittleEndian<quint32>(expected, 12, 31);
    putLittleEndian<quint32>(expected, 16, 0xFFFFFFFF);
    putLittleEndian<quint32>(expected, 24, 1);
    putLittleEndian<quint32>(expected, 28, 1);
    putLittleEndian<quint32>(expected, 34, 0xA1B2C3D4);
    putLittleEndian<quint16>(expected, 38, 1);
    putLittleEndian<quint32>(expected, 40, 0x55);
    putLittleEndian<quint64>(expected, 44, reinterpret_cast<quintptr>(address));
    putLittleEndian<quint64>(expected, 52, reinterpret_cast<quintptr>(&setAddress));
    putLittleEndian<quint64>(expected, 60, reinterpret_cast<quintptr>(&setStatus));
    expected[68] = 2;
    // The pointer follows the single alignment byte directly, at the odd offset 69, and ends at
    // 77, the size of the record. Default packing would insert padding before it.
    putLittleEndian<quint64>(expected, 69, reinterpret_cast<quintptr>(&hardware));

    std::array<quint8, sizeof(ST_CONFIG_INFO)> actual{};
    std::memcpy(actual.data(), &info, sizeof(info));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(kConfigInfoSize, 77u);
}

// Distance in bytes from the start of the record to the field, measured on a live object.
std::ptrdiff_t slotOffset(const st_hardware_custom& record, const void* field)
{
    return static_cast<const char*>(field) - reinterpret_cast<const char*>(&record);
}

TEST(KorvoProtocolApi, HardwareRecordHasThirtySlotsInOrder)
{
    st_hardware_custom record;
    const std::ptrdiff_t text = sizeof(QString);
    // The 32-bit number is the third slot; the texts after it start at the
    // next text boundary.
    const std::ptrdiff_t afterNumber = 2 * text + std::max<std::ptrdiff_t>(4, alignof(QString));
    // With a QString of 24 bytes aligned to 8, slot 2 is at 48, slot 3 at 48 + 8 = 56 and slot 29
    // at 56 + 26 * 24 = 680.
    auto slot = [&](int index) { return index < 3 ? index * text : afterNumber + (index - 3) * text; };
    static_assert(sizeof(record.Number) == 4);
    EXPECT_EQ(slotOffset(record, &record.Name), slot(0));
    EXPECT_EQ(slotOffset(record, &record.Description), slot(1));
    EXPECT_EQ(slotOffset(record, &record.Number), slot(2));
    EXPECT_EQ(slotOffset(record, &record.FtpDialogEnabled), slot(3));
    EXPECT_EQ(slotOffset(record, &record.IP_Address), slot(5));
    EXPECT_EQ(slotOffset(record, &record.CheckIdentity), slot(13));
    EXPECT_EQ(slotOffset(record, &record.MinRev), slot(15));
    EXPECT_EQ(slotOffset(record, &record.VendCode), slot(17));
    EXPECT_EQ(slotOffset(record, &record.IOMinimumTimeout), slot(29));
    // Slot 30 would be the one after the last, so its offset equals the record's size only if
    // nothing follows slot 29.
    EXPECT_EQ(static_cast<std::ptrdiff_t>(sizeof(st_hardware_custom)), slot(30));
}

TEST(KorvoProtocolApi, TreeNodeStartsEmptyAndCounts)
{
    // The count is compared with its value on entry, so nodes that are alive elsewhere do not
    // disturb the test. The inner block destroys the node before the count is read again.
    const int before = CTreeNode::GetLiveCount();
    {
        CTreeNode node;
        EXPECT_EQ(CTreeNode::GetLiveCount(), before + 1);
        EXPECT_EQ(node.GetType(), 0);
        EXPECT_EQ(node.IsEmpty(), 1);
        EXPECT_EQ(node.GetItem(), nullptr);
        EXPECT_STREQ(node.GetRuntimeClass()->m_lpszClassName, "CObject");
        node.SetType(kTreeNodeDeviceName);
        EXPECT_EQ(node.GetType(), 30600);
    }
    EXPECT_EQ(CTreeNode::GetLiveCount(), before);
    EXPECT_EQ(kTreeNodeConnection, 0x7777);
    // The handles must be zero-extended: in a 64-bit build a sign-extended 0xFFFFFFFFFFFF0000
    // would not equal this unsigned constant.
    EXPECT_EQ(reinterpret_cast<quintptr>(TVI_ROOT), 0xFFFF0000u);
    EXPECT_EQ(reinterpret_cast<quintptr>(TVI_LAST), 0xFFFF0002u);
}

} // namespace
