// The member writer: header bytes, deflate data and trailer as gzip readers expect.

#include "GzMemberWriter.h"

#include "ArchiveBytes.h"
#include "TestSupport.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace edspacker {
namespace {

using test::Bytes;

// Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more cannot run into
// the sign bit of an int. The bytes 01 02 00 00 give 0x0201. The caller must leave four bytes from
// the offset on, as nothing here checks it.
std::uint32_t littleEndian32(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

TEST(EdsPackerGzMemberWriter, HeaderBytesMatchFixture)
{
    Bytes expected =
        korvo::test::readFileBytes(std::string(EDSPACKER_TEST_DATA) + "/member_header_a_eds.bin");
    EXPECT_EQ(GzMemberWriter::headerBytes("a.eds"), expected);
    // The whole archive starts with the same bytes.
    Bytes archive = test::packMembers({{"a.eds", "x"}});
    // This has to be an ASSERT: std::equal below reads expected.size() bytes of the archive
    // without a bounds check.
    ASSERT_GT(archive.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), archive.begin()));
}

TEST(EdsPackerGzMemberWriter, StoredNameIsKeptExactlyAsGiven)
{
    Bytes header = GzMemberWriter::headerBytes("dir/sub/b.eds");
    // The fixed part of a gzip header takes 10 bytes, so the 13 characters of the name fill
    // offsets 10 to 22 and the closing zero sits at 23. With 24 more bytes the header is 48 long.
    std::string name(header.begin() + 10, header.begin() + 10 + 13);
    EXPECT_EQ(name, "dir/sub/b.eds");
    EXPECT_EQ(header[10 + 13], 0);
    EXPECT_EQ(header.size(), 10u + 14u + 24u);
}

TEST(EdsPackerGzMemberWriter, TrailerHoldsCrcAndLengthAndZlibDecodesEveryMember)
{
    std::string first(100000, '\0');
    // The 22-character line repeats, but its characters move up by 0, 1 or 2 from one run of 997
    // bytes to the next, so the input is compressible without being uniform.
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<char>("EDS keyword = value;\r\n"[i % 22] + (i / 997) % 3);
    const std::string second = "[File]\r\nDescText = \"b\";\r\n";
    Bytes archive = test::packMembers({{"a.eds", first}, {"b.eds", ""}, {"c.eds", second}});

    std::string content;
    int members = 0;
    ASSERT_TRUE(test::zlibGunzip(archive, content, members));
    EXPECT_EQ(members, 3);
    EXPECT_EQ(content, first + second);

    // The last member's trailer.
    Bytes secondBytes = test::toBytes(second);
    // A gzip member ends in eight bytes, the CRC-32 of the uncompressed data and then its length,
    // both little-endian. The empty b.eds adds no text but still counts as a member above.
    uLong crc = crc32(0L, secondBytes.data(), static_cast<uInt>(secondBytes.size()));
    EXPECT_EQ(littleEndian32(archive, archive.size() - 8), crc);
    EXPECT_EQ(littleEndian32(archive, archive.size() - 4), second.size());
}

TEST(EdsPackerGzMemberWriter, LevelsAndStrategiesAllDecode)
{
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += "Param" + std::to_string(i) + " = 0,,0x0000,0xC7,2,\"Name\",\"\",\"\",0,65535,0;\r\n";
    std::size_t fastest = 0;
    std::size_t huffman = 0;
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY}) {
        for (int level = 1; level <= 9; ++level) {
            Bytes archive = test::packMembers({{"p.eds", content}}, level, strategy);
            std::string decoded;
            int members = 0;
            ASSERT_TRUE(test::zlibGunzip(archive, decoded, members)) << level << "/" << strategy;
            EXPECT_EQ(decoded, content);
            // Level 1 is the weakest search for repeats under the default strategy, which makes it
            // the closest rival to Huffman-only coding.
            if (strategy == Z_DEFAULT_STRATEGY && level == 1)
                fastest = archive.size();
            if (strategy == Z_HUFFMAN_ONLY && level == 6)
                huffman = archive.size();
        }
    }
    // Huffman-only coding finds no repeats, so it must come out larger.
    EXPECT_GT(huffman, fastest);
}

TEST(EdsPackerGzMemberWriter, WriteFailureIsReportedWithTheSystemText)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "/dev/full is not available";
    // Without a buffer the write reaches the device inside begin(). A buffered stream could accept
    // the header and fail only at a later flush.
    std::setvbuf(full, nullptr, _IONBF, 0);
    GzMemberWriter writer(full, "full.gz", 6, Z_DEFAULT_STRATEGY);
    EXPECT_FALSE(writer.begin("a.eds"));
    EXPECT_EQ(writer.errorText(), "full.gz: No space left on device");
    std::fclose(full);
}

} // namespace
} // namespace edspacker
