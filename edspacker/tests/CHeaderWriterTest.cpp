// The C header text of an archive, its byte count and checksum.

#include "CHeaderWriter.h"

#include "TestSupport.h"

#include <numeric>

#include <gtest/gtest.h>

namespace edspacker {
namespace {

// Converts all bytes with a single append on a fresh writer, which makes it the reference for the
// blockwise test.
std::string headerText(const std::vector<unsigned char>& bytes)
{
    CHeaderWriter writer;
    std::string text;
    writer.append(bytes.data(), bytes.size(), text);
    return text;
}

TEST(EdsPackerCHeaderWriter, SixteenBytesALineWithCrLfAndNoFinalLineEnd)
{
    // 33 bytes make two full lines and one byte more. The values wrap from 0xff to 0x00 at the
    // first line break, and the last byte has neither a comma nor a line end.
    std::vector<unsigned char> bytes(33);
    std::iota(bytes.begin(), bytes.end(), static_cast<unsigned char>(0xF0));
    EXPECT_EQ(
        headerText(bytes),
        "0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff, \r\n"
        "0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, \r\n"
        "0x10");
    EXPECT_EQ(headerText({0x1F}), "0x1f");
    EXPECT_EQ(headerText({}), "");
}

TEST(EdsPackerCHeaderWriter, ChecksumIsTwosComplementOfTheSixteenBitSum)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        std::uint16_t checksum;
    };
    // The checksum is 65536 minus the sum, taken modulo 65536: 1 + 2 gives 65533, and 257 * 255 =
    // 65535 gives 1. The last case checks that a sum beyond 16 bits wraps.
    const Case cases[] = {
        {{1, 2}, 65533},                            // sum 3
        {{}, 0},                                    // nothing: zero
        {std::vector<unsigned char>(257, 0xFF), 1}, // sum 65535
        {std::vector<unsigned char>(514, 0xFF), 2}, // sum 131070 = 65534 mod 65536
    };
    for (const Case& c : cases) {
        CHeaderWriter writer;
        std::string text;
        writer.append(c.bytes.data(), c.bytes.size(), text);
        EXPECT_EQ(writer.checksum(), c.checksum) << c.bytes.size();
        EXPECT_EQ(writer.byteCount(), c.bytes.size());
    }
}

TEST(EdsPackerCHeaderWriter, BlockwiseAppendsGiveTheSameTextAsOne)
{
    // Blocks of 13 bytes do not line up with lines of 16, so the writer must carry its column from
    // one append to the next. The eighth and last block holds only 9 bytes.
    std::vector<unsigned char> bytes(100);
    std::iota(bytes.begin(), bytes.end(), static_cast<unsigned char>(7));
    CHeaderWriter writer;
    std::string text;
    for (std::size_t start = 0; start < bytes.size(); start += 13)
        writer.append(bytes.data() + start, std::min<std::size_t>(13, bytes.size() - start), text);
    EXPECT_EQ(text, headerText(bytes));
    EXPECT_EQ(writer.byteCount(), 100u);
}

TEST(EdsPackerCHeaderWriter, SmallArchiveFixture)
{
    const std::string data = EDSPACKER_TEST_DATA;
    std::vector<unsigned char> archive = korvo::test::readFileBytes(data + "/small.gz");
    CHeaderWriter writer;
    std::string text;
    writer.append(archive.data(), archive.size(), text);
    EXPECT_EQ(text, korvo::test::readFileText(data + "/small_gz.h"));
    // The bytes of the fixture add up to 13142, and 65536 - 13142 = 52394. The end-to-end test of
    // the C header expects the same two numbers on the program's output.
    EXPECT_EQ(writer.byteCount(), 133u);
    EXPECT_EQ(writer.checksum(), 52394u);
}

} // namespace
} // namespace edspacker
