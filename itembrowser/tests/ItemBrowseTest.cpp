// Browsing the items of a topic by name pattern, data type and rights,
// checking item texts against the stored addresses, and the bounds of what
// the exports copy into a caller's buffers.

#include "BrowserCalls.h"
#include "BrowserTestSupport.h"

#include "CVemoSymbApp.h"
#include "IecItemRecord.h"
#include "ItemBrowse.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace korvo::test;
using itembrowser::CVemoSymbApp;

// Browses a started CVemoSymbApp over two stored topics, with the board and store written to a
// sandbox before the start. The walks begin with a cursor of -3; -2 after a call means the walk is
// over, and a call that is refused leaves the cursor untouched.
class ItemBrowse : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox.WriteBoard();
        // Plant's items take the places 1 to 6 across both of its blocks, in stored order, and the
        // expected rows use these numbers. The 80-character name is there to overrun the name
        // buffer. In Broken an address that does not check sits between two that do, so a test can
        // tell a walk that stops from one that steps over.
        sandbox.WriteStore(1, 0,
                           StoreRecords()
                               .Header()
                               .Topic("Plant", 1)
                               .Block("PLANT-A", "A", 64, 64)
                               .Tag("IN_1", "%IW1", 0)
                               .Tag("in_2", "%IX2", 16)
                               .Tag("OUT_1", "%QW3", 0)
                               .Tag("MOTOR", "%QW5", 16)
                               .Block("PLANT-B", "B", 64, 0)
                               .Tag("FLOW", "%IF5:2", 0)
                               .Tag(QString(80, u'L'), "%IB7", 8)
                               .Topic("Broken", 2)
                               .Block("BROKEN-A", "A", 8, 0)
                               .Tag("GOOD_1", "%IW1", 0)
                               .Tag("BAD", "%ZW2", 0)
                               .Tag("GOOD_2", "%IW3", 0));
        ASSERT_TRUE(app.Start());
    }

    // Declared ahead of the app, so the sandbox and the host outlive it: members are destroyed in
    // reverse order.
    BrowserSandbox sandbox;
    RecordingBrowserHost host;
    CVemoSymbApp app{QStringLiteral(KORVO_BIN_DIR)};
};

TEST_F(ItemBrowse, ItemsComeByNamePatternDataTypeAndAccessMask)
{
    const std::string longName(80, 'L');
    struct Case
    {
        const char* pattern;
        uint32_t dataType;
        uint32_t accessMask;
        // The number beside a name is the item's place in the whole topic, not among the matches:
        // "[!I]*" starts at 3.
        std::vector<NameRow> items;
    } cases[] = {
        {"",
         0,
         0,
         {{"IN_1", 1}, {"in_2", 2}, {"OUT_1", 3}, {"MOTOR", 4}, {"FLOW", 5}, {longName.substr(0, 50), 6}}},
        {"in_*", 0, 0, {{"IN_1", 1}, {"in_2", 2}}},
        {"*_#", 0, 0, {{"IN_1", 1}, {"in_2", 2}, {"OUT_1", 3}}},
        {"[!I]*", 0, 0, {{"OUT_1", 3}, {"MOTOR", 4}, {"FLOW", 5}}},
        {"", 0, 0x0101, {{"IN_1", 1}, {"in_2", 2}, {"FLOW", 5}, {longName.substr(0, 50), 6}}},
        {"", 0, 0x0203, {{"OUT_1", 3}, {"MOTOR", 4}}},
        {"", 0x1005, 0, {{"IN_1", 1}, {"OUT_1", 3}, {"MOTOR", 4}}},
        {"", 0x1008, 0x0101, {{"FLOW", 5}}},
        {"", 0x1003, 0x0203, {}},
        {"", 0x11005, 0x0203, {{"OUT_1", 3}, {"MOTOR", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.dataType) + " " +
                     std::to_string(c.accessMask));
        int32_t end = 0;
        EXPECT_EQ(ItemsOfTopic(app, "plant", c.pattern, c.dataType, c.accessMask, &end), c.items);
        // A walk that ran through the topic ends at -2 even when nothing matched, as for 0x1003
        // with 0x0203.
        EXPECT_EQ(end, -2);
    }
}

// A bad address stops the walk differently from its normal end: the call returns 0 but the cursor
// stays at 1, the place after GOOD_1, instead of turning to -2. A caller that looped until -2
// would not get out, so the return value has to end the loop.
TEST_F(ItemBrowse, AnAddressThatDoesNotCheckEndsTheWalkWithTheCursorAsItWas)
{
    int32_t end = 0;
    const std::vector<NameRow> first = {{"GOOD_1", 1}};
    EXPECT_EQ(ItemsOfTopic(app, "Broken", "", 0, 0, &end), first);
    EXPECT_EQ(end, 1);
    std::array<char, kItemBrowserNameBytes> name{};
    // Resuming from the cursor the walk left meets the same bad item again and gives the same
    // answer.
    EXPECT_EQ(itembrowser::BrowseItem(app, 1, "Broken", "", 0, 0, name.data(), &end), 0);
    EXPECT_EQ(end, 1);
    // A pattern that passes the broken item by reaches the items after it.
    EXPECT_EQ(ItemsOfTopic(app, "Broken", "GOOD*", 0, 0, &end),
              (std::vector<NameRow>{{"GOOD_1", 1}, {"GOOD_2", 3}}));
}

// Two kinds of failure are told apart by the cursor. A bad kind, a null pattern or buffer, a
// cursor of 0 and a pattern that is too long are refused before the walk and leave the cursor
// alone; an unknown or null topic and a cursor outside the items turn it to -2.
TEST_F(ItemBrowse, RefusedCallsLeaveTheCursorAndFailedOnesEndIt)
{
    std::array<char, kItemBrowserNameBytes> name{};
    struct Case
    {
        const char* what;
        uint32_t kind;
        const char* topic;
        const char* pattern;
        char* buffer;
        int32_t cursor;
        int32_t after;
    } cases[] = {
        {"kind 0", 0, "Plant", "", name.data(), -3, -3},
        {"kind 4", 4, "Plant", "", name.data(), -3, -3},
        {"no pattern", 1, "Plant", nullptr, name.data(), -3, -3},
        {"no buffer", 1, "Plant", "", nullptr, -3, -3},
        {"cursor 0", 1, "Plant", "", name.data(), 0, 0},
        {"a pattern of 32 characters", 1, "Plant", "********************************", name.data(), -3, -3},
        {"an unknown topic", 1, "Motor", "", name.data(), -3, -2},
        {"no topic", 1, nullptr, "", name.data(), -3, -2},
        {"a cursor past the items", 1, "Plant", "", name.data(), 7, -2},
        {"a negative cursor", 1, "Plant", "", name.data(), -5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t cursor = c.cursor;
        EXPECT_EQ(itembrowser::BrowseItem(app, c.kind, c.topic, c.pattern, 0, 0, c.buffer, &cursor), 0);
        EXPECT_EQ(cursor, c.after);
    }
    // A null cursor is refused with 0 as well; it stands outside the table because there is no
    // cursor value to compare afterwards.
    EXPECT_EQ(itembrowser::BrowseItem(app, 1, "Plant", "", 0, 0, name.data(), nullptr), 0);
    int32_t cursor = -3;
    // Thirty-one characters are the longest pattern accepted, one fewer than the refused row in
    // the table.
    EXPECT_EQ(itembrowser::BrowseItem(app, 1, "Plant", "*******************************", 0, 0, name.data(),
                                      &cursor),
              1);
    EXPECT_STREQ(name.data(), "IN_1");
}

// The buffer is larger than the name limit and filled with a marker, so a write past the limit
// shows. Fifty characters fill the places 0 to 49, the NUL takes place 50, and the marker at 51
// must survive.
TEST_F(ItemBrowse, NamesAreCutToTheirBufferOfFiftyOneBytes)
{
    std::array<char, 64> name;
    name.fill('#');
    // A cursor of 5 continues after the fifth item, so the call returns the sixth, the
    // 80-character name.
    int32_t cursor = 5;
    ASSERT_EQ(itembrowser::BrowseItem(app, 1, "Plant", "", 0, 0, name.data(), &cursor), 1);
    EXPECT_EQ(std::string(name.data()), std::string(50, 'L'));
    EXPECT_EQ(name[51], '#');
    // The pattern matches names that fit its working copy only.
    cursor = -3;
    EXPECT_EQ(itembrowser::BrowseItem(app, 1, "Plant", "L*", 0, 0, name.data(), &cursor), 0);
    EXPECT_EQ(cursor, -2);
}

// The result is 0 for a good text, 1 when the item is found but the address with the suffix does
// not check, and 2 when no item is found. MOTOR_H is judged as %QW5_H. The topic is matched
// without regard to case but the item is not, so motor_H gives 2. IN_1 also gives 2 although Plant
// holds it: the part from its underscore on is not taken as part of the name.
TEST_F(ItemBrowse, AnItemTextIsCheckedAsTheItemsAddressWithItsSuffix)
{
    struct Case
    {
        const char* topic;
        const char* item;
        int result;
        uint32_t rights;
    } cases[] = {
        {"Plant", "MOTOR", 0, 3},     {"plant", "MOTOR_H", 0, 1},    {"Plant", "MOTOR_MIN1_MAX2", 0, 3},
        {"Plant", "MOTOR_S_S", 1, 3}, {"Plant", "MOTOR_D150", 1, 3}, {"Plant", "motor_H", 2, 0},
        {"Plant", "IN_1", 2, 0},      {"Plant", "FLOW_H", 1, 1},     {"Motor", "MOTOR", 2, 0},
        {nullptr, "MOTOR", 2, 0},     {"Broken", "BAD", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Zeroed for each case, so that no rights are carried over from the case before.
        IecItemRecord record{};
        EXPECT_EQ(itembrowser::ValidateItem(app, 3, c.topic, c.item, &record), c.result);
        EXPECT_EQ(iec::DecodeItemRecord(record).dwRights, c.rights);
    }
    IecItemRecord record{};
    EXPECT_EQ(itembrowser::ValidateItem(app, 3, "Plant", nullptr, &record), 2);
    EXPECT_EQ(itembrowser::ValidateItem(app, 3, "Plant", "MOTOR", nullptr), 2);
}

// The other browse calls keep the same split between refusing and ending, but not for the same
// arguments: a null topic leaves BrowseModule's cursor at -3, while it ends BrowseItem's at -2.
TEST_F(ItemBrowse, TopicsAndModulesRefuseMissingArguments)
{
    std::array<char, kItemBrowserNameBytes> name{};
    TopicBrowseValues values{};
    // A cursor of 0 is also what a topic walk leaves after its last entry, so calling once more
    // with it yields nothing and keeps it at 0.
    int32_t cursor = 0;
    EXPECT_EQ(itembrowser::BrowseTopic(app, name.data(), &values, &cursor), 0);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(itembrowser::BrowseTopic(app, name.data(), &values, nullptr), 0);
    cursor = -3;
    EXPECT_EQ(itembrowser::BrowseTopic(app, nullptr, &values, &cursor), 0);
    EXPECT_EQ(cursor, -2);
    // The store holds two topics, so 3 is past the last one.
    cursor = 3;
    EXPECT_EQ(itembrowser::BrowseTopic(app, name.data(), &values, &cursor), 0);
    EXPECT_EQ(cursor, -2);

    ModuleBrowseRecord record{};
    for (uint32_t kind : {0u, 4u}) {
        cursor = -3;
        EXPECT_EQ(itembrowser::BrowseModule(app, kind, "Plant", &record, &cursor), 0);
        EXPECT_EQ(cursor, -3);
    }
    // Relies on the cursor still being -3 from the loop above.
    EXPECT_EQ(itembrowser::BrowseModule(app, 1, nullptr, &record, &cursor), 0);
    EXPECT_EQ(cursor, -3);
    EXPECT_EQ(itembrowser::BrowseModule(app, 1, "Plant", nullptr, &cursor), 0);
    EXPECT_EQ(cursor, -2);
    cursor = -3;
    EXPECT_EQ(itembrowser::BrowseItemFromModule(app, 3, "Plant", "C", name.data(), &cursor), 0);
    EXPECT_EQ(cursor, -2);
    cursor = -3;
    EXPECT_EQ(itembrowser::BrowseItemFromModule(app, 0, "Plant", "A", name.data(), &cursor), 0);
    EXPECT_EQ(cursor, -3);
}

} // namespace
