// Reading the configuration's item stores into the tree: which boards and
// channels are read, both forms of the store, topics, modules with their
// offsets and items, inactive topics, damaged stores and records the tree
// cannot hold.

#include "BrowserCalls.h"
#include "BrowserTestSupport.h"

#include "CVemoSymbApp.h"
#include "ItemStorePair.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace korvo::test;
using itembrowser::CVemoSymbApp;

const QString kIecFolder = QStringLiteral(KORVO_BIN_DIR);
// The one box for a failed reading, whatever its cause; the tests compare it whole.
const QString kReadingProblem = QStringLiteral("KORVO_ItemBrowser: Problem in current config reading !");

// Each test runs twice, once with the store in UTF-16 and once in 8-bit form, and expects the same
// tree from both. A test writes its store and board first and only then calls App().
class ItemTree : public testing::TestWithParam<bool>
{
protected:
    bool Ansi() const { return GetParam(); }
    void Write(int board, int channel, const StoreRecords& records)
    {
        sandbox.WriteStore(board, channel, records, Ansi());
    }
    // Creates and starts the app at the first call, so that the files a test has written are in
    // place by then. Calling app.reset() makes the next call start afresh, which is the way to
    // have changed files read. A failed start is reported without stopping, since the function
    // must return a reference.
    CVemoSymbApp& App()
    {
        if (!app) {
            app = std::make_unique<CVemoSymbApp>(kIecFolder);
            EXPECT_TRUE(app->Start());
        }
        return *app;
    }

    BrowserSandbox sandbox;
    RecordingBrowserHost host;
    // Last of the members, so it is destroyed while the host and the sandbox still exist.
    std::unique_ptr<CVemoSymbApp> app;
};

INSTANTIATE_TEST_SUITE_P(BothForms, ItemTree, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& form) {
                             return form.param ? "EightBit" : "Utf16";
                         });

// Opens the store directly, without the tree. The other tests could not notice a store taken for
// the wrong form as long as its contents came out right.
TEST_P(ItemTree, TheStoreIsReadInTheFormItIsWrittenIn)
{
    Write(1, 0, StoreRecords().Header().Topic("Pump", 3));
    sandbox.WriteBoard();
    ItemStorePair pair;
    ASSERT_TRUE(pair.Open("ConfTag", 1, 0));
    EXPECT_EQ(pair.OpenedForm(), Ansi() ? ItemStorePair::Form::EightBit : ItemStorePair::Form::Utf16);
}

// The store exists and is good; the settings just lack the module type, so no store is read. That
// counts as an empty configuration and not as an error, hence no box.
TEST_P(ItemTree, WithoutAModuleTypeTheTreeIsEmpty)
{
    Write(1, 0, StoreRecords().Topic("Pump", 3));
    sandbox.WriteSettings("[Configuration]\r\nProtocol=156\r\n");
    int32_t end = 0;
    EXPECT_TRUE(Topics(App(), &end).empty());
    EXPECT_EQ(end, -2);
    EXPECT_TRUE(host.boxes.isEmpty());
}

// Both stores are present throughout, and the channel count alone decides which are read: an empty
// value gives channel 0, 2 gives both, 0 gives none. 258 gives the same two topics as 2.
TEST_P(ItemTree, TheChannelCountNamesTheStoresOfBoardOne)
{
    Write(1, 0, StoreRecords().Header().Topic("First", 1, 1, 300));
    Write(1, 1, StoreRecords().Header().Topic("Second", 2, 1, 400));
    struct Case
    {
        const char* channels;
        // The last number in a row is the cursor after the call: 2 points to the second topic, and
        // 0 says that there is no further one.
        std::vector<TopicRow> topics;
    } cases[] = {
        {"", {{"FIRST", 1, 0, 1, 300, 0}}},
        {"2", {{"FIRST", 1, 0, 1, 300, 2}, {"SECOND", 1, 1, 2, 400, 0}}},
        {"0", {}},
        {"258", {{"FIRST", 1, 0, 1, 300, 2}, {"SECOND", 1, 1, 2, 400, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        sandbox.WriteBoard(c.channels);
        // Without this the second case would still see the tree of the first, as a tree is built
        // once for an app.
        app.reset();
        EXPECT_EQ(Topics(App()), c.topics);
    }
    EXPECT_TRUE(host.boxes.isEmpty());
}

// Input and output offsets are summed separately and start again at 0 with the next topic. For
// PUMP-C the input offset is 16 + 8 = 24 and the output offset 0 + 8 = 8; its own sizes, 32 and
// 4000, do not enter. The identifiers come back in upper case.
TEST_P(ItemTree, ModuleOffsetsAddUpTheSizesBeforeThemInTheirTopic)
{
    Write(1, 0,
          StoreRecords()
              .Header()
              .Topic("Pump", 3)
              .Block("PUMP-A", "a", 16, 0)
              .Block("PUMP-B", "b", 8, 8)
              .Block("PUMP-C", "c", 32, 4000)
              .Topic("Valve", 4)
              .Block("VALVE-A", "a", 4, 2));
    sandbox.WriteBoard();
    const std::vector<ModuleRow> pump = {{"PUMP-A", "A", 16, 0, 0, 0, 2},
                                         {"PUMP-B", "B", 8, 8, 16, 0, 3},
                                         {"PUMP-C", "C", 32, 4000, 24, 8, 0}};
    EXPECT_EQ(Modules(App(), "Pump"), pump);
    EXPECT_EQ(Modules(App(), "VALVE"), (std::vector<ModuleRow>{{"VALVE-A", "A", 4, 2, 0, 0, 0}}));
    int32_t end = 0;
    EXPECT_TRUE(Modules(App(), "Motor", &end).empty());
    EXPECT_EQ(end, -2);
}

// Skipping the topic record alone would not do: the modules and items after it would then fall to
// Pump, the topic before. They are passed over until the next topic record, so Pump keeps just P1
// and Valve gets its own V1. The three modules share the identifier A, which is allowed across
// topics.
TEST_P(ItemTree, AnInactiveTopicIsLeftOutUpToTheNextTopic)
{
    Write(1, 0,
          StoreRecords()
              .Topic("Pump", 3)
              .Block("PUMP-A", "A", 8, 0)
              .Tag("P1", "%IW1", 0)
              .Topic("Idle", 4, 0)
              .Block("IDLE-A", "A", 8, 0)
              .Tag("I1", "%IW1", 0)
              .Topic("Valve", 5)
              .Block("VALVE-A", "A", 8, 0)
              .Tag("V1", "%IW1", 0));
    sandbox.WriteBoard();
    EXPECT_EQ(Names(Topics(App())), (std::vector<std::string>{"PUMP", "VALVE"}));
    EXPECT_EQ(Names(ItemsOfModule(App(), "Valve", "A")), std::vector<std::string>{"V1"});
    EXPECT_EQ(Names(ItemsOfTopic(App(), "Valve", "", 0, 0)), std::vector<std::string>{"V1"});
    EXPECT_EQ(Names(ItemsOfTopic(App(), "Pump", "", 0, 0)), std::vector<std::string>{"P1"});
    EXPECT_TRUE(host.boxes.isEmpty());
}

TEST_P(ItemTree, TopicNamesComeInUpperCaseAndItemNamesAsStored)
{
    Write(1, 0,
          StoreRecords()
              .Topic("pump", 3)
              .Block("pump-a", "m1", 8, 0)
              .Tag("In_Flow", "%IW1", 0)
              .Tag("OUT", "%QW1", 2));
    sandbox.WriteBoard();
    EXPECT_EQ(Names(Topics(App())), std::vector<std::string>{"PUMP"});
    // The numbers are cursors, not the stored offsets, which are 0 and 2: after the first of two
    // items the cursor is 2, after the last it is 0.
    const std::vector<NameRow> items = {{"In_Flow", 2}, {"OUT", 0}};
    EXPECT_EQ(ItemsOfModule(App(), "PUMP", "M1"), items);
    int32_t end = 0;
    // An unknown module ends the walk at once with -2, the same as an unknown topic.
    EXPECT_TRUE(ItemsOfModule(App(), "PUMP", "M2", &end).empty());
    EXPECT_EQ(end, -2);
}

// A module called ".." or a topic called "." must not be taken for a step in a path. The dot in
// the pattern "in.*" stands for itself. A backslash is another matter and ends the reading, as a
// later case shows.
TEST_P(ItemTree, NamesWithDotsAreKeysLikeAnyOther)
{
    Write(1, 0,
          StoreRecords().Topic("Pump.1", 3).Block("P-A", "..", 8, 0).Tag("In.1", "%IW1", 0).Topic(".", 4));
    sandbox.WriteBoard();
    EXPECT_EQ(Names(Topics(App())), (std::vector<std::string>{"PUMP.1", "."}));
    EXPECT_EQ(Names(ItemsOfModule(App(), "pump.1", "..")), std::vector<std::string>{"In.1"});
    EXPECT_EQ(Names(ItemsOfTopic(App(), "Pump.1", "in.*", 0, 0)), std::vector<std::string>{"In.1"});
    EXPECT_TRUE(host.boxes.isEmpty());
}

// Both topics carry channel 1, the channel of the store they come from, although it is the first
// store found.
TEST_P(ItemTree, TopicsOfOneStoreCarryItsBoardAndChannel)
{
    Write(1, 1, StoreRecords().Topic("Pump", 7, 1, 1000).Topic("Valve", 8, 2, 50));
    sandbox.WriteBoard("2");
    const std::vector<TopicRow> topics = {{"PUMP", 1, 1, 7, 1000, 2}, {"VALVE", 1, 1, 8, 50, 0}};
    EXPECT_EQ(Topics(App()), topics);
    EXPECT_TRUE(host.boxes.isEmpty()) << "the store of channel 0 is missing, and is skipped without a word";
}

// Records read before the damage stay in the tree, so a caller gets part of the configuration
// along with the box. Valve is kept without its module, whose record is the damaged one.
TEST_P(ItemTree, ADamagedStoreShowsTheBoxAndKeepsWhatWasRead)
{
    Write(1, 0,
          StoreRecords()
              .Topic("Pump", 3)
              .Block("PUMP-A", "A", 8, 0)
              .Tag("P1", "%IW1", 0)
              .Topic("Valve", 4)
              .Block("VALVE-A", "A", 8, 0));
    sandbox.WriteBoard();
    const std::filesystem::path records = sandbox.StoreFile(1, 0, ".Bin").toStdString();
    // Taking five bytes off the end cuts into the last record, VALVE-A, and leaves those before it
    // whole.
    std::filesystem::resize_file(records, std::filesystem::file_size(records) - 5);
    EXPECT_EQ(Names(Topics(App())), (std::vector<std::string>{"PUMP", "VALVE"}));
    EXPECT_EQ(host.boxes, QStringList{kReadingProblem});
    EXPECT_EQ(Names(ItemsOfModule(App(), "Pump", "A")), std::vector<std::string>{"P1"});
    EXPECT_TRUE(Modules(App(), "Valve").empty());
    EXPECT_EQ(host.boxes.size(), 1) << "a failed reading is not tried again";
}

// Each store holds a record that does not fit: out of order, without a name, with a name already
// taken, with a backslash or with a malformed number. The reading stops there, shows the box and
// keeps what came before. With P1, p1 and P2 in one module, p1 clashes because case is ignored,
// and P2 behind it is lost too.
TEST_P(ItemTree, RecordsTheTreeCannotHoldEndTheReading)
{
    struct Case
    {
        const char* what;
        StoreRecords records;
        std::vector<std::string> itemsOfPump;
    } cases[] = {
        {"a module before any topic", StoreRecords().Block("X-A", "A", 8, 0).Topic("Pump", 1), {}},
        {"an item before any module", StoreRecords().Topic("Pump", 1).Tag("P0", "%IW1", 0), {}},
        {"an item name taken in its module",
         StoreRecords()
             .Topic("Pump", 1)
             .Block("P-A", "A", 8, 0)
             .Tag("P1", "%IW1", 0)
             .Tag("p1", "%IW2", 2)
             .Tag("P2", "%IW3", 4),
         {"P1"}},
        {"a module without a name", StoreRecords().Topic("Pump", 1).Block("P-A", "", 8, 0), {}},
        {"a topic name with a backslash",
         StoreRecords().Topic("Pump", 1).Block("P-A", "A", 8, 0).Tag("P1", "%IW1", 0).Topic("A\\B", 2),
         {"P1"}},
        {"a malformed number",
         StoreRecords()
             .Topic("Pump", 1)
             .Block("P-A", "A", 8, 0)
             .Add("TAG", 9, 1,
                  {{"m_szName", "P3"}, {"m_dwOffset", QJsonObject{{"raw", "0100"}, {"count", 1}}}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host lives through all the cases, so boxes from the one before must go before the
        // comparison.
        host.boxes.clear();
        Write(1, 0, c.records);
        sandbox.WriteBoard();
        app.reset();
        // Called for its effect: browsing is what sets off the reading and the box.
        Topics(App());
        EXPECT_EQ(host.boxes, QStringList{kReadingProblem});
        EXPECT_EQ(Names(ItemsOfTopic(App(), "Pump", "", 0, 0)), c.itemsOfPump);
    }
}

// The second store is written while the tree stands, and browsing still gives Pump. Only a new app
// reads Valve.
TEST_P(ItemTree, TheTreeIsBuiltOnceForTheLifeOfTheLibrary)
{
    Write(1, 0, StoreRecords().Topic("Pump", 3));
    sandbox.WriteBoard();
    EXPECT_EQ(Names(Topics(App())), std::vector<std::string>{"PUMP"});
    Write(1, 0, StoreRecords().Topic("Valve", 3));
    EXPECT_EQ(Names(Topics(App())), std::vector<std::string>{"PUMP"});
    app.reset();
    EXPECT_EQ(Names(Topics(App())), std::vector<std::string>{"VALVE"});
}

// The form is not marked in the dictionary, so it is judged by its contents: whole records of 104
// bytes, numbers from 1 to the record count in whatever order, and names that end in a NUL.
// Anything that fails one of these, an empty dictionary included, is not taken as UTF-16.
TEST(ItemStorePair, ADictionaryIsReadAsUtf16OnlyWhenItParsesAsOne)
{
    // Builds one record: a number in four bytes, low byte first, then the name padded with NULs to
    // the field's width. A field of 100 bytes makes a record of 104, one of 50 a record of 54.
    auto record = [](uint32_t number, const QByteArray& name, int field) {
        QByteArray bytes(4, '\0');
        bytes[0] = char(number & 0xFF);
        bytes[1] = char(number >> 8);
        bytes += name;
        bytes += QByteArray(field - name.size(), '\0');
        return bytes;
    };
    // The length is given because the text holds NULs, at which a plain conversion would stop.
    const QByteArray topic16("T\0O\0P\0I\0C\0", 10);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool utf16;
    } cases[] = {
        {"two UTF-16 names", record(1, topic16, 100) + record(2, topic16, 100), true},
        {"numbers out of order", record(2, topic16, 100) + record(1, topic16, 100), true},
        {"a number 0", record(0, topic16, 100) + record(1, topic16, 100), false},
        {"a number past the count", record(1, topic16, 100) + record(3, topic16, 100), false},
        {"a name without its NUL", record(1, QByteArray(100, 'x'), 100), false},
        {"a length of no record", record(1, topic16, 100) + "x", false},
        {"empty", QByteArray(), false},
        {"27 8-bit names in 104-byte steps",
         [&] {
             QByteArray bytes;
             for (uint32_t number = 1; number <= 52; ++number)
                 bytes += record(number, "NAME", 50);
             return bytes;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ItemStorePair::IsUtf16Dictionary(c.bytes), c.utf16);
    }
}

} // namespace
