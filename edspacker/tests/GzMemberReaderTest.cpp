// The member reader: headers with every optional field, member boundaries,
// pass-through of other data, and damaged or cut-off archives.

#include "GzMemberReader.h"

#include "ArchiveBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace edspacker {
namespace {

using test::Bytes;
using test::ReadOutcome;

// Loads a stored archive from the folder that the EDSPACKER_TEST_DATA macro names at build time.
Bytes gzMemberReaderFixture(const std::string& name)
{
    return korvo::test::readFileBytes(std::string(EDSPACKER_TEST_DATA) + "/" + name);
}

// Takes the first part by value and appends to that copy, so callers can use their own archive
// again afterwards.
Bytes concatenated(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A member with an empty name does not start a new output: its data is joined to the one before,
// which gives "beta-continued".
TEST(EdsPackerGzMemberReader, SplitsDataWhereNamedMembersStart)
{
    Bytes archive = test::packMembers({{"a.eds", "alpha\r\n"}, {"dir/b.eds", "beta"}, {"", "-continued"}});
    // Blocks of 1 and 3 bytes make reads stop in the middle of a member, while 16384 exceeds all
    // the data. The split must be the same for each size.
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{3}, std::size_t{16384}}) {
        ReadOutcome outcome = test::readArchive(archive, blockSize);
        EXPECT_FALSE(outcome.failed) << outcome.errorText;
        EXPECT_EQ(outcome.firstName, "a.eds");
        EXPECT_EQ(outcome.nextNames, (std::vector<std::string>{"dir/b.eds"}));
        EXPECT_EQ(outcome.outputs, (std::vector<std::string>{"alpha\r\n", "beta-continued"})) << blockSize;
    }
}

TEST(EdsPackerGzMemberReader, ExtraFieldCommentAndHeaderCrcAreRead)
{
    Bytes archive = gzMemberReaderFixture("extra_hcrc.gz");
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(archive.data(), 1, archive.size(), file);
    // Writing leaves the position at the end, and C requires a repositioning call between writing
    // and reading on the same stream.
    std::rewind(file);
    GzMemberReader reader(file, "extra_hcrc.gz");
    ASSERT_TRUE(reader.open());
    const GzMemberHeader& header = reader.firstHeader();
    // 0x1E is 2 + 4 + 8 + 16, the gzip flags for header CRC, extra field, name and comment, so
    // each optional field is present.
    EXPECT_EQ(header.flags, 0x1E);
    EXPECT_EQ(header.modificationTime, 1700000000u);
    EXPECT_EQ(header.operatingSystem, 3);
    // This is the length stated in the archive, not the number of bytes kept, so it must not be
    // used to index header.extra.
    EXPECT_EQ(header.extraLength, 300);
    ASSERT_EQ(header.extra.size(), 255u); // only the first 255 bytes are kept
    // Checks the last byte kept: 254 * 7 is 1778, and its low eight bits are 242. The cast matters
    // because a signed char would hold that as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(header.extra[254]), (254 * 7) & 0xFF);
    EXPECT_EQ(header.name, "extra.eds");
    EXPECT_EQ(header.comment, "a comment");
    EXPECT_NE(header.headerCrc, 0);
    // The block is larger than the 33 bytes of text, so one read call is expected to return all of
    // it.
    unsigned char block[256];
    std::size_t got = reader.read(block, sizeof block);
    EXPECT_EQ(std::string(block, block + got), "Extra field member\r\nsecond line\r\n");
    EXPECT_FALSE(reader.failed());
    std::fclose(file);
}

// The name has 309 characters. The header record keeps the first 255, while the outcome from
// readArchive carries the whole name; fullNameTooLong stays false because cutting the record alone
// does not set it.
TEST(EdsPackerGzMemberReader, LongStoredNameKeepsRecordBoundAndWholeName)
{
    std::string longName = std::string(300, 'd') + "/file.eds";
    ReadOutcome outcome = test::readArchive(test::packMembers({{longName, "x"}}));
    EXPECT_EQ(outcome.firstName, longName);

    Bytes archive = test::packMembers({{longName, "x"}});
    std::FILE* file = std::tmpfile();
    std::fwrite(archive.data(), 1, archive.size(), file);
    std::rewind(file);
    GzMemberReader reader(file, "long.gz");
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.firstHeader().name, std::string(255, 'd'));
    EXPECT_FALSE(reader.firstHeader().fullNameTooLong);
    std::fclose(file);
}

TEST(EdsPackerGzMemberReader, OtherDataIsPassedThroughUnchanged)
{
    // Ends with 0x1F, the first of the two gzip magic bytes, so a reader that waits for the second
    // one must still hand it out at the end of the input.
    const std::string plain = "not a gzip file\r\n\x1f";
    struct Case
    {
        Bytes input;
        std::string expected;
    };
    Bytes member = test::packMembers({{"a.eds", "data"}});
    // Only the pair 0x1F, 0x8B in that order starts a member. Anything else after a member,
    // including 600 zero bytes, is added to that member's output.
    const Case cases[] = {
        {test::toBytes(plain), plain},
        {{}, ""},
        {{0x1F}, "\x1f"},
        {{0x8B, 0x1F}, "\x8b\x1f"},
        {concatenated(member, test::toBytes("trailing junk")), "datatrailing junk"},
        {concatenated(member, Bytes(600, 0)), "data" + std::string(600, '\0')},
        {concatenated(member, {0x1F}), "data\x1f"},
    };
    for (const Case& c : cases) {
        ReadOutcome outcome = test::readArchive(c.input, 7);
        EXPECT_FALSE(outcome.failed) << outcome.errorText;
        // Even empty input gives one output, an empty one. The assertion also guards the index
        // below.
        ASSERT_EQ(outcome.outputs.size(), 1u);
        EXPECT_EQ(outcome.outputs[0], c.expected);
    }
}

// A gzip trailer is eight bytes, the CRC-32 and then the data length, four each. The offsets hit
// the first and last byte of both, so each check has to work on its own.
TEST(EdsPackerGzMemberReader, DamagedTrailerFailsAfterTheDataIsReturned)
{
    Bytes good = test::packMembers({{"a.eds", "member data"}, {"b.eds", "more"}});
    // Packing the first member alone gives the offset where it ends inside the two-member archive.
    std::size_t firstEnd = test::packMembers({{"a.eds", "member data"}}).size();
    for (std::size_t offset : {firstEnd - 8, firstEnd - 5, firstEnd - 4, firstEnd - 1}) {
        Bytes damaged = good;
        damaged[offset] ^= 0x40;
        ReadOutcome outcome = test::readArchive(damaged);
        EXPECT_TRUE(outcome.failed) << offset;
        EXPECT_EQ(outcome.errorText, "test.gz: data error");
        EXPECT_EQ(outcome.outputs.back(), "member data");
        // Reading stops at the bad trailer, so the second member is never announced.
        EXPECT_TRUE(outcome.nextNames.empty());
    }
}

// Byte 2 of a gzip header is the method, where 8 means deflate, and 0x20 in byte 3 is one of the
// reserved flag bits. Both are refused before any data is returned.
TEST(EdsPackerGzMemberReader, BadMethodOrReservedFlagsFailWithDataError)
{
    Bytes archive = test::packMembers({{"a.eds", "x"}});
    Bytes method = archive;
    method[2] = 7;
    Bytes reserved = archive;
    reserved[3] |= 0x20;
    for (const Bytes& damaged : {method, reserved}) {
        ReadOutcome outcome = test::readArchive(damaged);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.errorText, "test.gz: data error");
        EXPECT_EQ(outcome.outputs.back(), "");
    }
    // The same after a good member.
    ReadOutcome outcome = test::readArchive(concatenated(archive, method));
    EXPECT_TRUE(outcome.failed);
    // Data of the good member stays available although the header after it is refused.
    EXPECT_EQ(outcome.outputs.back(), "x");
}

TEST(EdsPackerGzMemberReader, EveryCutOffArchiveIsReportedAsTruncated)
{
    Bytes archive = test::packMembers({{"a.eds", "first member"}, {"b.eds", std::string(3000, 'b')}});
    const std::size_t firstEnd = test::packMembers({{"a.eds", "first member"}}).size();
    // Starts at 2 because a shorter cut lacks the full magic bytes and would be passed through as
    // plain data.
    for (std::size_t length = 2; length < archive.size(); ++length) {
        // A whole first member is a complete archive; one byte after it cannot
        // start a header and is passed through.
        if (length == firstEnd || length == firstEnd + 1)
            continue;
        Bytes cut(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(length));
        ReadOutcome outcome = test::readArchive(cut, 100);
        ASSERT_TRUE(outcome.failed) << "cut at " << length;
        EXPECT_EQ(outcome.errorText, "test.gz: unexpected end of file") << "cut at " << length;
    }
}

// The fixture has every optional field, so the cuts fall inside each of them. With a single
// member, no length below the full size is a complete archive, and none is skipped.
TEST(EdsPackerGzMemberReader, CutInsideOptionalHeaderFieldsIsReportedAsTruncated)
{
    Bytes archive = gzMemberReaderFixture("extra_hcrc.gz");
    for (std::size_t length = 2; length < archive.size(); ++length) {
        Bytes cut(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(length));
        ReadOutcome outcome = test::readArchive(cut);
        ASSERT_TRUE(outcome.failed) << "cut at " << length;
        EXPECT_EQ(outcome.errorText, "test.gz: unexpected end of file") << "cut at " << length;
    }
}

TEST(EdsPackerGzMemberReader, AnySingleByteDamageIsReadOrReportedWithoutOverrun)
{
    Bytes archive =
        test::packMembers({{"a.eds", "some EDS text, some EDS text, some EDS text\r\n"}, {"b.eds", "b"}});
    for (std::size_t offset = 0; offset < archive.size(); ++offset) {
        // The masks flip the lowest bit, the highest bit and all bits of the byte.
        for (unsigned char mask : {0x01, 0x80, 0xFF}) {
            Bytes damaged = archive;
            damaged[offset] ^= mask;
            ReadOutcome outcome = test::readArchive(damaged, 5);
            // Success and failure are both accepted here; a failure only has to carry a message.
            if (outcome.failed) {
                EXPECT_FALSE(outcome.errorText.empty());
            }
            std::size_t total = 0;
            for (const std::string& output : outcome.outputs)
                total += output.size();
            // Damage to the first magic byte turns the whole archive into plain data, so the
            // output may be as long as the archive. The extra 1000 leaves room for inflated text
            // while still catching runaway output.
            EXPECT_LE(total, archive.size() + 1000) << offset;
        }
    }
}

TEST(EdsPackerGzMemberReader, GarbageDeflateDataGivesZlibText)
{
    Bytes archive = test::packMembers({{"a.eds", ""}});
    // The count must match the header that packMembers writes for this name; change it if that
    // layout changes.
    Bytes garbage(archive.begin(), archive.begin() + 40); // the header only
    // The low three bits of 0xFF mark a final block of type 3, which deflate reserves, so
    // inflating fails at the first byte and zlib's own message follows the archive name.
    garbage.resize(garbage.size() + 10, 0xFF);
    ReadOutcome outcome = test::readArchive(garbage);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.errorText, "test.gz: invalid block type");
}

} // namespace
} // namespace edspacker
