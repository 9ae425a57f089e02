// The bounded reader: each width in each order, reads past the end and the
// failed state that a short read leaves behind.

#include "wire/ByteReader.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using korvo::wire::ByteReader;
using korvo::wire::Order;

namespace {

// Each byte is its own offset plus one, so a value read shows which bytes it came from and in what
// order.
const std::array<uint8_t, 8> kBytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

// One read method with its expected result. The callback widens to uint64_t so that all widths fit
// one table; width is both the expected advance and, less one, the size that is just too short.
struct ReadCase
{
    const char* name;
    std::function<uint64_t(ByteReader&)> read;
    size_t width;
    uint64_t expected;
};

const ReadCase kReadCases[] = {
    {"u8", [](ByteReader& r) { return r.u8(); }, 1, 0x01},
    {"u16le", [](ByteReader& r) { return r.u16le(); }, 2, 0x0201},
    {"u16be", [](ByteReader& r) { return r.u16be(); }, 2, 0x0102},
    {"u32le", [](ByteReader& r) { return r.u32le(); }, 4, 0x04030201},
    {"u32be", [](ByteReader& r) { return r.u32be(); }, 4, 0x01020304},
    {"u64le", [](ByteReader& r) { return r.u64le(); }, 8, 0x0807060504030201},
    {"u64be", [](ByteReader& r) { return r.u64be(); }, 8, 0x0102030405060708},
};

} // namespace

TEST(WireByteReader, EachWidthAndOrderReadsItsValueAndAdvances)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // Built with the default little-endian order, so the big-endian cases also show that those
        // methods ignore the reader's own order.
        ByteReader reader(kBytes.data(), kBytes.size());
        EXPECT_EQ(c.read(reader), c.expected);
        EXPECT_TRUE(reader.ok());
        EXPECT_EQ(reader.position(), c.width);
        EXPECT_EQ(reader.remaining(), kBytes.size() - c.width);
    }
}

TEST(WireByteReader, ReadsOneBytePastTheEndFailAndReturnZero)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // One byte less than the read needs: 7 bytes for the u64 cases, and none at all for u8.
        ByteReader reader(kBytes.data(), c.width - 1);
        EXPECT_EQ(c.read(reader), 0u);
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(reader.position(), 0u);
        // Zero because of the failed state, even where width - 1 bytes lie unread.
        EXPECT_EQ(reader.remaining(), 0u);
    }
}

TEST(WireByteReader, DefaultOrderIsTheOneGivenAtConstruction)
{
    ByteReader little(kBytes.data(), kBytes.size());
    EXPECT_EQ(little.u16(), 0x0201);
    // Continues at offset 2, over the bytes 03 04 05 06.
    EXPECT_EQ(little.u32(), 0x06050403u);
    ByteReader big(kBytes.data(), kBytes.size(), Order::Big);
    EXPECT_EQ(big.u16(), 0x0102);
    EXPECT_EQ(big.u32(), 0x03040506u);
    EXPECT_EQ(big.u16(), 0x0708);
    EXPECT_TRUE(big.ok());
    EXPECT_EQ(big.remaining(), 0u);
}

TEST(WireByteReader, AfterAShortReadEveryReadReturnsZeroAndChangesNothing)
{
    ByteReader reader(kBytes.data(), 5);
    EXPECT_EQ(reader.u32le(), 0x04030201u);
    EXPECT_EQ(reader.u16le(), 0u); // one byte left
    ASSERT_TRUE(reader.failed());
    EXPECT_EQ(reader.position(), 4u);
    // The byte that is still there is not handed out either.
    EXPECT_EQ(reader.u8(), 0u);
    uint8_t out[1] = {0xAA};
    EXPECT_FALSE(reader.bytes(out, 1));
    EXPECT_EQ(out[0], 0xAA);
    // The failed state is tested before the count or offset, so even a skip of nothing fails, and
    // a seek back to the start does not revive the reader.
    EXPECT_FALSE(reader.skip(0));
    EXPECT_FALSE(reader.seek(0));
    EXPECT_EQ(reader.position(), 4u);
}

TEST(WireByteReader, BytesSkipAndSeekStayInsideTheData)
{
    ByteReader reader(kBytes.data(), kBytes.size());
    uint8_t out[3] = {};
    ASSERT_TRUE(reader.bytes(out, 3));
    EXPECT_EQ(out[2], 0x03);
    EXPECT_TRUE(reader.skip(4));
    EXPECT_EQ(reader.u8(), 0x08);
    // The end itself is a valid position; only an offset beyond the size is refused.
    EXPECT_TRUE(reader.seek(kBytes.size()));
    EXPECT_TRUE(reader.ok());
    // A seek may also go backwards, here from offset 8 to 1.
    EXPECT_TRUE(reader.seek(1));
    EXPECT_EQ(reader.u8(), 0x02);
    EXPECT_FALSE(reader.seek(kBytes.size() + 1));
    EXPECT_TRUE(reader.failed());
}

TEST(WireByteReader, ACopyTooLongForTheDataCopiesNothing)
{
    ByteReader reader(kBytes.data(), kBytes.size());
    std::array<uint8_t, 9> out{};
    EXPECT_FALSE(reader.bytes(out.data(), out.size()));
    // The length is checked before the copy, so asking for 9 of 8 bytes does not deliver the first
    // 8 either.
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(reader.failed());
}

TEST(WireByteReader, NoBytesMeansEmptyEvenWithASizeGiven)
{
    // The constructor sets the size to 0 for a null pointer, so the read below stops at the bounds
    // check and never touches the pointer.
    ByteReader reader(nullptr, 16);
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_EQ(reader.u8(), 0u);
    EXPECT_TRUE(reader.failed());
    ByteReader empty;
    // Skipping nothing fits into an empty reader that has not failed; it is the read after it that
    // causes the failure.
    EXPECT_TRUE(empty.skip(0));
    EXPECT_EQ(empty.u16le(), 0u);
    EXPECT_TRUE(empty.failed());
}
