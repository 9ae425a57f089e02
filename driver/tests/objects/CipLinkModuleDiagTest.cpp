// The module diagnostic object in process through its service entry: the
// module information of an unconfigured module, the image reads and writes
// against the image's end and the reply's room, the stores that take only
// their exact length, and paged listings that resume where they stopped
// (the session listing from the copy its first page took).

#include "ObjectsTestSupport.h"

#include "../../connections/ConnectionObjects.h"
#include "../../connections/LinkRecord.h"
#include "../../connections/LinkTable.h"
#include "../../network/EpicLayer.h"
#include "../../objects/DiagCounters.h"
#include "../../objects/ModuleDiag.h"
#include "wire/ByteReader.h"

#include <gtest/gtest.h>

#include <string>

namespace ciplink::test {
namespace {

struct FakeStack
{
    Bytes input = Bytes(kMdImageSize);
    Bytes output = Bytes(kMdImageSize);
    Bytes change = Bytes(kMdTableSize);
    uint8_t userFlag = 0;
    bool access = false;
};
// The callbacks capture nothing and find the current fixture's memory through this pointer. It
// must be set while a source is installed, which is why TearDown removes the source before
// resetting it.
FakeStack* gStack = nullptr;

// Builds the two little-endian words that image reads and listings take: (100, 50) becomes 64 00
// 32 00.
Bytes U16Pair(uint16_t a, uint16_t b)
{
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(b),
            static_cast<uint8_t>(b >> 8)};
}

class CipLinkModuleDiag : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        ASSERT_TRUE(DIAG_Init());
        ASSERT_TRUE(CN_TableCreate());
        ASSERT_TRUE(LNK_CreateUsedList());
        ASSERT_TRUE(MD_bInit());
        // The pattern repeats only after 256 bytes, so data read from a slightly wrong offset does
        // not match: offset 100 holds 700 modulo 256, which is 188.
        for (uint32_t i = 0; i < kMdImageSize; ++i)
            m_stack.input[i] = static_cast<uint8_t>(i * 7);
        gStack = &m_stack;
        MdSource source;
        source.image = [](bool input) { return input ? gStack->input.data() : gStack->output.data(); };
        // Only table 1 exists. Any other number gives null, which the test of the absent table
        // relies on.
        source.table = [](unsigned which) { return which == 1 ? gStack->change.data() : nullptr; };
        source.flag = [](unsigned which) { return which == 0 ? &gStack->userFlag : nullptr; };
        source.setCcoAccess = [](bool on) { gStack->access = on; };
        MD_SetSource(source);
    }
    void TearDown() override
    {
        // The used-link list was given the addresses of these members, so they are taken off
        // before the fixture and its array go away. The loop covers all 60, also in tests that
        // added none.
        for (LinkRecord& link : m_links)
            LNK_RemoveUsedLink(&link);
        MD_SetSource(MdSource{});
        MD_Exit();
        LNK_DeleteUsedList();
        CN_TableDestroy();
        DIAG_Exit();
        gStack = nullptr;
        ObjectsFixture::TearDown();
    }

    static Bytes Module(uint8_t service, const Bytes& data = {}, uint16_t attribute = 0)
    {
        return Request(service, LogicalPath(0x300, 1, attribute), data);
    }

    // Reads a paged listing from start 0 to its end: `entry` reads each
    // entry, `afterPage` runs after each page; the number of pages.
    template <typename Entry, typename AfterPage = void (*)(int)>
    int ReadPages(
        uint8_t service, Entry entry, AfterPage afterPage = [](int) {})
    {
        uint16_t start = 0;
        int pages = 0;
        do {
            // The request carries the start index and a zero word. After the 4-byte header the
            // reply holds the entry count, the next start index and the entries.
            const Bytes reply = ServeClass(Module(service, U16Pair(start, 0)));
            // Eight bytes are the header plus the two words; byte 2 of the header is the status.
            // Stopping here keeps a refused page from being parsed as a listing.
            if (reply.size() < 8 || reply[2] != 0) {
                ADD_FAILURE() << "page " << pages << " refused";
                return pages;
            }
            EXPECT_LE(reply.size() - 4, kMdMaxReply);
            korvo::wire::ByteReader in(reply.data() + 4, reply.size() - 4);
            const uint16_t count = in.u16();
            start = in.u16();
            for (uint16_t i = 0; i < count; ++i)
                entry(in);
            // The entry reader must consume exactly what the page holds, so a wrong entry size
            // fails here.
            EXPECT_EQ(in.remaining(), 0u);
            afterPage(pages);
            // A next start of 0 ends the listing. The limit of 10 pages stops the loop if that
            // index never returns to 0.
            ++pages;
        } while (start != 0 && pages < 10);
        return pages;
    }

    FakeStack m_stack;
    LinkRecord m_links[60] = {};
};

TEST_F(CipLinkModuleDiag, AnUnconfiguredModuleReportsVersionZeroAndItsParameters)
{
    const Bytes reply = ServeClass(Module(0x01));
    ASSERT_GE(reply.size(), 4u);
    ASSERT_EQ(reply[2], 0);
    korvo::wire::ByteReader in(reply.data() + 4, reply.size() - 4);
    in.u16(); // state word
    EXPECT_EQ(in.u16(), 3);
    // The four bytes on the wire are 03 00 0D 00, two little-endian words holding 3.0 and 13.0.
    EXPECT_EQ(in.u32(), 0x000D0003u) << "stack version 3.0.13.0";
    EXPECT_EQ(in.u32(), 0u) << "no application version";
    EXPECT_EQ(in.u32(), 0x46u);
    ASSERT_EQ(in.u16(), 21);
    std::vector<std::string> names;
    uint32_t lastValue = 0;
    // Each parameter is a length byte, that many name characters without a terminator, and a
    // 32-bit value. After the loop lastValue belongs to TICK_PERIOD.
    for (int i = 0; i < 21; ++i) {
        const uint8_t length = in.u8();
        std::string name(length, '\0');
        in.bytes(name.data(), length);
        names.push_back(name);
        lastValue = in.u32();
    }
    EXPECT_EQ(names.front(), "OUT_DATA_SIZE");
    EXPECT_EQ(names[12], "ASM_NB_INSTANCE");
    EXPECT_EQ(names.back(), "TICK_PERIOD");
    EXPECT_EQ(lastValue, 1000u);
    EXPECT_EQ(in.u16(), 0) << "configuration file version";
    EXPECT_EQ(in.u32(), 0u) << "configuration identifier";
    EXPECT_EQ(in.u16(), 17);
    // The two 17-byte texts and the 44 bytes after them are skipped unchecked; only their sizes
    // matter for reaching the final word.
    in.skip(17);
    EXPECT_EQ(in.u16(), 17);
    in.skip(17);
    in.skip(8 + 4 + 4 + 8 + 4 + 16);
    EXPECT_EQ(in.u16(), 0) << "the connection configuration access";
    // Together these two checks fix the total length: nothing was read past the end and nothing is
    // left over.
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);

    // Once configuration values are set the reply must keep its length; its contents are not
    // compared.
    MD_SetCnfParams(0x11223344, 0x300);
    const Bytes configured = ServeClass(Module(0x01));
    EXPECT_EQ(configured.size(), reply.size());
}

TEST_F(CipLinkModuleDiag, ImageReadsStopAtTheImageEndAndTheReplyRoom)
{
    struct Case
    {
        uint16_t offset;
        uint16_t length;
        uint16_t room;
        size_t bytes;
    };
    // The image ends at 5000, so 100 bytes from 4990 give 10, and reads from 5000 or beyond
    // succeed with no data. Room 1414 less the 4-byte header leaves 1410 of the 3000 bytes asked
    // for. Room 3 is smaller than the header, yet the bare header is still expected.
    const Case cases[] = {
        {4990, 100, 1414, 10}, {5000, 100, 1414, 0}, {6000, 100, 1414, 0}, {0, 3000, 1414, 1410},
        {100, 50, 1414, 50},   {0, 100, 3, 0},       {0, 0, 1414, 0},
    };
    for (const Case& c : cases) {
        Bytes expected = Reply(0x60, 0);
        // For offset 6000 the iterators would lie beyond the image, so nothing is computed from
        // them when no bytes are expected.
        if (c.bytes > 0)
            expected.insert(expected.end(), m_stack.input.begin() + c.offset,
                            m_stack.input.begin() + c.offset + c.bytes);
        EXPECT_EQ(ServeClassWithRoom(Module(0x60, U16Pair(c.offset, c.length)), c.room), expected)
            << c.offset << " " << c.length << " room " << c.room;
    }
    EXPECT_EQ(ServeClass(Module(0x61, {0, 0, 4})), Reply(0x61, 0x20)) << "fewer than 4 bytes";
    // Writes: at most to the image's end.
    Bytes write = {0x86, 0x13}; // offset 4998
    write.insert(write.end(), {1, 2, 3, 4});
    EXPECT_EQ(ServeClass(Module(0x66, write)), Reply(0x66, 0));
    EXPECT_EQ(m_stack.output[4998], 1);
    EXPECT_EQ(m_stack.output[4999], 2);
    // One byte cannot hold the offset word, so the write is refused with 0x20.
    EXPECT_EQ(ServeClass(Module(0x66, {1})), Reply(0x66, 0x20));
}

TEST_F(CipLinkModuleDiag, StoresTakeExactlyTheirLength)
{
    EXPECT_EQ(ServeClass(Module(0x64, {1, 2})), Reply(0x64, 0x20));
    EXPECT_EQ(ServeClass(Module(0x64, {})), Reply(0x64, 0x20));
    EXPECT_EQ(ServeClass(Module(0x64, {3})), Reply(0x64, 0));
    EXPECT_EQ(m_stack.userFlag, 3);
    // The table takes exactly 132 bytes. One byte less and one more are both refused, and the
    // table is compared afterwards because a refusal must not store part of the data.
    EXPECT_EQ(ServeClass(Module(0x65, Bytes(131, 9))), Reply(0x65, 0x20));
    EXPECT_EQ(ServeClass(Module(0x65, Bytes(133, 9))), Reply(0x65, 0x20));
    EXPECT_EQ(m_stack.change, Bytes(kMdTableSize, 0)) << "nothing stored from a wrong length";
    EXPECT_EQ(ServeClass(Module(0x65, Bytes(132, 9))), Reply(0x65, 0));
    EXPECT_EQ(m_stack.change, Bytes(kMdTableSize, 9));
    EXPECT_EQ(ServeClass(Module(0x5D)), Reply(0x5D, 0, Bytes(kMdTableSize, 9)));
    // The source returns null for this table, and the answer is success without data, not an
    // error.
    EXPECT_EQ(ServeClass(Module(0x5C)), Reply(0x5C, 0)) << "a table that is absent";
    EXPECT_EQ(ServeClass(Module(0x62, {5, 6, 7})), Reply(0x62, 0, {5, 6, 7})) << "echo";
}

TEST_F(CipLinkModuleDiag, AttributeTenSwitchesTheConnectionConfigurationAccess)
{
    EXPECT_EQ(ServeClass(Module(0x10, {1, 0}, 10)), Reply(0x10, 0));
    // The switch must reach both the callback and the object's own copy that MD_CcoAccess returns.
    EXPECT_TRUE(m_stack.access);
    EXPECT_EQ(MD_CcoAccess(), 1);
    // Each refusal has its own status: 0x0E for an attribute that cannot be set, 0x14 for an
    // unknown attribute, 0x04 for none in the path, 0x05 for a missing instance and 0x08 for an
    // unknown service.
    EXPECT_EQ(ServeClass(Module(0x10, {1, 0}, 3)), Reply(0x10, 0x0E));
    EXPECT_EQ(ServeClass(Module(0x10, {1, 0}, 11)), Reply(0x10, 0x14));
    EXPECT_EQ(ServeClass(Module(0x10, {1, 0})), Reply(0x10, 0x04));
    EXPECT_EQ(ServeClass(Request(0x0E, LogicalPath(0x300, 0, 1))), Reply(0x0E, 0, {3, 0}));
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x300, 2))), Reply(0x01, 0x05));
    EXPECT_EQ(ServeClass(Module(0x70)), Reply(0x70, 0x08));
    const Bytes statistics = ServeClass(Module(0x4B));
    ASSERT_EQ(statistics.size(), 4u + kMdStatisticsSize);
    EXPECT_EQ(statistics[4], 2);
}

TEST_F(CipLinkModuleDiag, PagesOfTheUsedLinkListJoinIntoTheWholeList)
{
    for (uint32_t i = 0; i < 60; ++i) {
        m_links[i].dwLinkId = 1000 + i;
        m_links[i].wUsedBy = USEDBY_EM_REQUEST;
        ASSERT_TRUE(LNK_AddUsedLink(&m_links[i]));
    }
    std::vector<uint32_t> ids;
    const int pages = ReadPages(0x54, [&ids](korvo::wire::ByteReader& in) {
        ids.push_back(in.u32());
        // An entry takes 18 bytes and only its leading identifier is checked. The 60 links
        // therefore make 1080 bytes of entries, spread over three pages.
        in.skip(14);
    });
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(ids.size(), 60u);
    // Comparing in order shows that no link is lost, repeated or moved at a page boundary.
    for (uint32_t i = 0; i < 60; ++i)
        EXPECT_EQ(ids[i], 1000 + i);
}

TEST_F(CipLinkModuleDiag, PagesOfTheSessionListingComeFromTheCopyOfTheFirstPage)
{
    ASSERT_TRUE(EPIC_bInit(0));
    // Handles that name no open socket: their socket records are zero.
    for (int32_t i = 0; i < 12; ++i)
        EPIC_PoolServerNew(0x7FFF0000 + i);
    std::vector<uint32_t> ids;
    std::vector<int32_t> handles;
    const int pages = ReadPages(
        0x4D,
        [&](korvo::wire::ByteReader& in) {
            // A session entry takes 48 bytes: handle, 16-byte socket record, identifier, two words
            // and 20 bytes that are not checked.
            handles.push_back(static_cast<int32_t>(in.u32()));
            Bytes record(16);
            in.bytes(record.data(), record.size());
            EXPECT_EQ(record, Bytes(16, 0));
            ids.push_back(in.u32());
            EXPECT_EQ(in.u16(), 0) << "no session yet";
            EXPECT_EQ(in.u16(), 2) << "a target's";
            in.skip(20);
        },
        // Sessions that come after the first page are in no page of it.
        [](int page) {
            // This thirteenth session is added between the two pages. If the second page read the
            // live pool instead of the copy, 13 identifiers would be collected instead of 12.
            if (page == 0)
                EPIC_PoolServerNew(0x7FFF0100);
        });
    EXPECT_EQ(pages, 2) << "ten sessions to the page";
    ASSERT_EQ(ids.size(), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(ids[i], i + 1);
        EXPECT_EQ(handles[i], static_cast<int32_t>(0x7FFF0000 + i));
    }
    // An empty listing is a success whose count and next start are both 0, so a reader stops after
    // one page.
    EXPECT_EQ(ServeClass(Module(0x4F, U16Pair(0, 0))), Reply(0x4F, 0, {0, 0, 0, 0}))
        << "no originator session";
    ASSERT_TRUE(EPIC_bInit(0));
}

} // namespace
} // namespace ciplink::test
