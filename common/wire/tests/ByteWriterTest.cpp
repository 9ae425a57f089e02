// The writer: each width in each order, appending to a vector and into a
// bounded buffer, where an overflow fails and leaves the buffer as it was.

#include "wire/ByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

using korvo::wire::ByteWriter;
using korvo::wire::Order;

namespace {

// Runs one table of write calls through a ByteWriter under different room: a growing vector, a
// buffer of the exact size and a buffer one byte short. Each case pairs a call with the bytes it
// must produce, and the length of those bytes also sets the room in the two buffer tests. Separate
// tests cover writes after a failure, the default byte order and a null buffer.
struct WriteCase
{
    const char* name;
    std::function<bool(ByteWriter&)> write;
    // The buffer tests hold at most 8 bytes and take one off this size, so a case needs between 1
    // and 8 expected bytes.
    std::vector<uint8_t> expected;
};

// The values are chosen so that both orders give rising bytes: u16le of 0x0201 and u16be of 0x0102
// both give 01 02. A swapped order would show as 02 01.
const WriteCase kWriteCases[] = {
    {"u8", [](ByteWriter& w) { return w.u8(0x81); }, {0x81}},
    {"u16le", [](ByteWriter& w) { return w.u16le(0x0201); }, {0x01, 0x02}},
    {"u16be", [](ByteWriter& w) { return w.u16be(0x0102); }, {0x01, 0x02}},
    {"u32le", [](ByteWriter& w) { return w.u32le(0x04030201); }, {0x01, 0x02, 0x03, 0x04}},
    {"u32be", [](ByteWriter& w) { return w.u32be(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
    {"u64le", [](ByteWriter& w) { return w.u64le(0x0807060504030201); }, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"u64be", [](ByteWriter& w) { return w.u64be(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"bytes", [](ByteWriter& w) { return w.bytes("\x10\x20\x30", 3); }, {0x10, 0x20, 0x30}},
    {"zeros", [](ByteWriter& w) { return w.zeros(2); }, {0x00, 0x00}},
};

} // namespace

TEST(WireByteWriter, EachWidthAndOrderAppendsItsBytes)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // The vector starts with one byte, so a writer that overwrote or cleared it would be
        // caught. size() must still count the written bytes alone.
        std::vector<uint8_t> out{0xEE};
        ByteWriter writer(out);
        EXPECT_TRUE(c.write(writer));
        EXPECT_TRUE(writer.ok());
        EXPECT_EQ(writer.size(), c.expected.size());
        std::vector<uint8_t> expected{0xEE};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected);
    }
}

TEST(WireByteWriter, EachWidthAndOrderFillsABufferOfExactlyItsSize)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 8> buffer{};
        ByteWriter writer(buffer.data(), c.expected.size());
        EXPECT_TRUE(c.write(writer));
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(writer.size(), c.expected.size());
    }
}

TEST(WireByteWriter, AnOverflowOfTheBufferFailsAndWritesNothing)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 8> buffer;
        // No case writes 0xAA, so a partial write shows up, even one from the zeros case.
        buffer.fill(0xAA);
        // One byte short: u32le gets room for 3 bytes and must not write those 3. For u8 the room
        // is 0.
        ByteWriter writer(buffer.data(), c.expected.size() - 1);
        EXPECT_FALSE(c.write(writer));
        EXPECT_TRUE(writer.failed());
        EXPECT_EQ(writer.size(), 0u);
        for (uint8_t byte : buffer)
            EXPECT_EQ(byte, 0xAA);
    }
}

TEST(WireByteWriter, AfterAnOverflowEveryWriteChangesNothing)
{
    std::array<uint8_t, 4> buffer{};
    // The writer is told of 3 bytes in an array of 4, so the last byte also shows a write past the
    // limit.
    ByteWriter writer(buffer.data(), 3);
    EXPECT_TRUE(writer.u16le(0x2211));
    EXPECT_FALSE(writer.u16le(0x4433)); // one byte of room left
    ASSERT_TRUE(writer.failed());
    // The byte that would still fit is not written either.
    EXPECT_FALSE(writer.u8(0x55));
    // Zero bytes would need no room, so this fails purely because the earlier failure lasts.
    EXPECT_FALSE(writer.zeros(0));
    EXPECT_EQ(writer.size(), 2u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0x11, 0x22, 0x00, 0x00}));
}

TEST(WireByteWriter, DefaultOrderIsTheOneGivenAtConstruction)
{
    std::vector<uint8_t> out;
    ByteWriter big(out, Order::Big);
    big.u16(0x0102);
    big.u32(0x03040506);
    // A writer made without an order is little-endian: 0x0807 lands as 07 08, after the six bytes
    // of the first writer.
    ByteWriter little(out);
    little.u16(0x0807);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(WireByteWriter, NoBufferHasNoRoom)
{
    // The stated room of 16 does not count when the pointer is null.
    ByteWriter writer(nullptr, 16);
    EXPECT_FALSE(writer.u8(1));
    EXPECT_TRUE(writer.failed());
}
