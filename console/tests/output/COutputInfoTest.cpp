// The message sink and the trace log: the bytes of KORVO.log for each line
// format, the cut of an oversized log, file errors, the view's row cap and the
// conversion of 8-bit files.

#include "CConfigEdit.h"
#include "COutputInfo.h"
#include "CTraceLog.h"
#include "LogFile.h"

#include "OutputTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using korvo::test::FakeOutputHost;
using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileBytes;
using Bytes = std::vector<unsigned char>;

constexpr size_t kMegabytePlusOne = 1024 * 1024 + 1;
// 1048577 / 3 is 349525 in whole numbers, and the next even number is 349526. The text starts at
// byte 2, right after the mark, so an even offset falls on the first byte of a UTF-16 unit.
constexpr size_t kCutAt = 349526; // a third of 1 MB + 1, made even

const char16_t kOpenLine[] = u"--- LOGGER > File KORVO.log Open AT 12/17/26 01:02:03 ---\r\n";
const char16_t kDate[] = u"12/17/26 01:02:03   ";

// Writes the low byte of each unit first, the order that the mark FF FE announces: u'A' becomes 41
// 00.
Bytes utf16(std::u16string_view text)
{
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

Bytes operator+(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const Bytes kMark{0xFF, 0xFE};

// A log of 1 MB + 1 byte: the mark, then UTF-16 text (every byte below 0x80,
// so the text stays readable whatever the cut's alignment), then one byte.
Bytes oversizedLog()
{
    Bytes bytes = kMark;
    // Each line has 12 units, or 24 bytes. The loop stops after 43689 lines at 2 + 43689 * 24 =
    // 1048538 bytes, because 1048538 + 40 is no longer below 1048577.
    for (int line = 0; bytes.size() + 40 < kMegabytePlusOne; ++line) {
        std::u16string text =
            u"old line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) + u"\r\n";
        Bytes unit = utf16(text);
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    }
    // Adds the missing 39 bytes. Their odd count gives the file its odd length, so the last 'x' is
    // half a UTF-16 unit.
    bytes.resize(kMegabytePlusOne, 'x');
    return bytes;
}

// The part that survives a cut: 1048577 - 349526 = 699051 bytes. That is an odd number, so
// whatever is appended behind the mark and this tail begins at an odd file offset.
Bytes tailFromCut(const Bytes& log)
{
    return Bytes(log.begin() + static_cast<std::ptrdiff_t>(kCutAt), log.end());
}

// The oversized log after its cut: the mark, the old tail from the cut, one
// line feed, then the new dated line.
Bytes cutThen(std::u16string_view line)
{
    return kMark + tailFromCut(oversizedLog()) + utf16(u"\n") +
           utf16(std::u16string(kDate) + std::u16string(line));
}

// One sink with its view and one trace log over a fresh configuration folder.
struct SinkWorld
{
    SinkWorld()
    {
        host.configDir = QString::fromStdString(folder.path().string());
        sink.SetHost(&host);
    }
    // Detaches the host before the members go. With a host still set, the sink's destructor writes
    // a closing line, as ClosingLineAtDestruction shows.
    ~SinkWorld() { sink.SetHost(nullptr); }
    fs::path log() const { return folder / "KORVO.log"; }
    fs::path consoleTemporary() const { return folder / "consoletemp.log"; }

    // The order of these members matters: trace is built from host, so host must come first.
    // Destruction runs from the bottom up, so the view goes before the sink it was created with,
    // and the folder goes last.
    ScopedTempDir folder;
    FakeOutputHost host;
    COutputInfo sink;
    CTraceLog trace{host};
    std::unique_ptr<CConfigEdit> view;
};

// One input line and its route. With viaTrace set the text goes to the trace log and the level is
// not used.
struct Message
{
    std::u16string text;
    int level;
    bool viaTrace = false;
};

// One row of the table: settings, input and the expected results. The cases use designated
// initializers, so they must name the fields in the order declared here; a field left out keeps
// its default.
struct SinkCase
{
    const char* name;
    qint32 addDate = 1;
    qint32 addLevel = 1;
    bool viewBeforeMessages = true;
    // Because the log is already open when this runs, a fixture written over it replaces the open
    // line too. That is why the expected bytes of the cut cases do not start from opened().
    std::function<void(SinkWorld&)> arrange = {}; // after the log was opened
    std::vector<Message> messages;
    std::function<Bytes(const SinkWorld&)> expectedLog;
    // Compared with both the view's row count and the sink's line count, which have to agree.
    int expectedRows = 1;
    QStringList expectedBoxes = {};
    // False where the file ends up with an odd length; then just its end goes through iconv.
    bool wellFormedUtf16 = true;
};

std::vector<Message> numberedMessages(int count)
{
    std::vector<Message> messages;
    for (int i = 1; i <= count; ++i)
        messages.push_back({u"line " + QString::number(i).toStdU16String(), 2});
    return messages;
}

// What OpenLog leaves in a new file while the host's clock stands at its default time. The cases
// append their own lines to it.
Bytes opened()
{
    return kMark + utf16(kOpenLine);
}

std::vector<SinkCase> sinkCases()
{
    std::vector<SinkCase> cases;
    // The date takes 20 characters and the level word is padded to 13: Error plus 8 blanks,
    // Warning plus 6, Information plus 2. The text therefore starts after 33 characters whichever
    // word is used.
    cases.push_back(
        {.name = "DateAndLevel", .messages = {{u"hello", 0}}, .expectedLog = [](const SinkWorld&) {
             return opened() + utf16(std::u16string(kDate) + u"Error        hello\r\n");
         }});
    cases.push_back(
        {.name = "DateOnly", .addLevel = 0, .messages = {{u"hello", 1}}, .expectedLog = [](const SinkWorld&) {
             return opened() + utf16(std::u16string(kDate) + u"hello\r\n");
         }});
    cases.push_back(
        {.name = "LevelOnly", .addDate = 0, .messages = {{u"hello", 2}}, .expectedLog = [](const SinkWorld&) {
             return opened() + utf16(u"Information  hello\r\n");
         }});
    cases.push_back({.name = "Neither",
                     .addDate = 0,
                     .addLevel = 0,
                     .messages = {{u"hello", 3}},
                     .expectedLog = [](const SinkWorld&) { return opened() + utf16(u"hello\r\n"); }});
    // A level without a word of its own, here 7, is written as Information and is neither dropped
    // nor printed as a number.
    cases.push_back({.name = "LevelSevenIsInformation",
                     .messages = {{u"odd level", 7}},
                     .expectedLog = [](const SinkWorld&) {
                         return opened() + utf16(std::u16string(kDate) + u"Information  odd level\r\n");
                     }});
    // The line feed at the end gives way to the CR LF that closes the log line, while the inner
    // one stays a bare line feed in the file.
    cases.push_back({.name = "TwoLinesKeepInnerLineFeed",
                     .messages = {{u"first\nsecond\n", 1}},
                     .expectedLog = [](const SinkWorld&) {
                         return opened() + utf16(std::u16string(kDate) + u"Warning      first\nsecond\r\n");
                     }});
    // Without a view the sink neither logs nor keeps a message: the file still holds just the open
    // line, and the line count is 0.
    cases.push_back({.name = "BeforeTheViewIsLost",
                     .viewBeforeMessages = false,
                     .messages = {{u"too early", 0}},
                     .expectedLog = [](const SinkWorld&) { return opened(); },
                     .expectedRows = 0});
    // The cap applies to the rows and the kept lines, not to the file: 402 messages give 402 lines
    // in the log but 401 rows.
    cases.push_back({.name = "Line402DropsTheFirstRow",
                     .addDate = 0,
                     .addLevel = 0,
                     .messages = numberedMessages(402),
                     .expectedLog =
                         [](const SinkWorld&) {
                             Bytes bytes = opened();
                             for (int i = 1; i <= 402; ++i)
                                 bytes =
                                     bytes + utf16(u"line " + QString::number(i).toStdU16String() + u"\r\n");
                             return bytes;
                         },
                     .expectedRows = 401});
    // The file is one byte over 1 MB when the message arrives, so it is cut before the new line
    // goes in. The expected file needs a fresh mark because the old one sat in the part that was
    // cut off.
    cases.push_back({.name = "OversizedLogIsCutAtAThird",
                     .arrange = [](SinkWorld& world) { writeFileBytes(world.log(), oversizedLog()); },
                     .messages = {{u"new", 2}},
                     .expectedLog = [](const SinkWorld&) { return cutThen(u"Information  new\r\n"); },
                     .wellFormedUtf16 = false});
    // The leftover has 3145731 bytes, far more than the cut log. If it were reused without
    // truncation, a run of 'L' would remain behind the new content.
    cases.push_back({.name = "LongerLeftoverTemporaryIsTruncated",
                     .arrange =
                         [](SinkWorld& world) {
                             writeFileBytes(world.log(), oversizedLog());
                             writeFileBytes(world.consoleTemporary(), Bytes(3 * kMegabytePlusOne, 'L'));
                         },
                     .messages = {{u"new", 2}},
                     .expectedLog = [](const SinkWorld&) { return cutThen(u"Information  new\r\n"); },
                     .wellFormedUtf16 = false});
    // A folder cannot be opened as a file, so the cut fails. The log then keeps its old bytes
    // without the new line, one box reports the closing, and the message still gets its row.
    cases.push_back({.name = "TemporaryPathTakenByAFolder",
                     .arrange =
                         [](SinkWorld& world) {
                             writeFileBytes(world.log(), oversizedLog());
                             fs::create_directory(world.consoleTemporary());
                         },
                     .messages = {{u"new", 2}},
                     .expectedLog = [](const SinkWorld&) { return oversizedLog(); },
                     .expectedBoxes = {QStringLiteral("LOGGER File Error : Logger File closed")},
                     .wellFormedUtf16 = false});
    cases.push_back({.name = "TraceOffWritesNothing",
                     .messages = {{u"started", 0, true}},
                     .expectedLog = [](const SinkWorld&) { return opened(); },
                     .expectedRows = 0});
    // Trace lines carry the date but no level word and add no row, so the single expected row
    // belongs to "shown". Both writers append to the same KORVO.log.
    cases.push_back({.name = "TraceOnWritesDateAndText",
                     .arrange = [](SinkWorld& world) { world.host.traceEnabled = true; },
                     .messages = {{u"started", 0, true}, {u"shown", 1}},
                     .expectedLog =
                         [](const SinkWorld&) {
                             return opened() + utf16(std::u16string(kDate) + u"started\r\n") +
                                    utf16(std::u16string(kDate) + u"Warning      shown\r\n");
                         }});
    // The trace log cuts through a temporary of its own, VexorTemp.log, and must arrive at the
    // same offset and layout as the sink. The longer leftover checks the truncation here too.
    cases.push_back({.name = "TraceCutsBesideTheLog",
                     .arrange =
                         [](SinkWorld& world) {
                             world.host.traceEnabled = true;
                             writeFileBytes(world.log(), oversizedLog());
                             writeFileBytes(world.folder / "VexorTemp.log", Bytes(3 * kMegabytePlusOne, 'V'));
                         },
                     .messages = {{u"saved", 0, true}},
                     .expectedLog = [](const SinkWorld&) { return cutThen(u"saved\r\n"); },
                     .expectedRows = 0,
                     .wellFormedUtf16 = false});
    return cases;
}

// Googletest finds this overload by argument-dependent lookup and prints the name; without it a
// failure would dump the raw bytes of the whole object.
void PrintTo(const SinkCase& test, std::ostream* out)
{
    *out << test.name;
}

class SinkBytes : public testing::TestWithParam<SinkCase>
{
};

// The steps depend on their order: options, opening, fixture files, view, messages. The log is
// read while the sink is still alive, so a message must have reached the file when its call
// returns, and no closing line is there yet.
TEST_P(SinkBytes, WritesTheLogByteForByte)
{
    const SinkCase& test = GetParam();
    SinkWorld world;
    world.sink.SetAddDate(test.addDate);
    world.sink.SetAddLevel(test.addLevel);
    world.trace.SetDirectory(world.host.configDir);
    world.sink.OpenLog();
    if (test.arrange)
        test.arrange(world);
    if (test.viewBeforeMessages)
        world.view = std::make_unique<CConfigEdit>(world.sink);
    for (const Message& message : test.messages) {
        QString text = QString::fromStdU16String(message.text);
        if (message.viaTrace)
            world.trace.AddLine(text);
        else
            world.sink.AddMessage(text, message.level);
    }

    EXPECT_EQ(readFileBytes(world.log()), test.expectedLog(world));
    EXPECT_EQ(world.host.boxes, test.expectedBoxes);
    EXPECT_EQ(world.view ? world.view->GetRowCount() : 0, test.expectedRows);
    EXPECT_EQ(world.sink.GetLineCount(), test.expectedRows);
    EXPECT_FALSE(fs::exists(world.folder / "VexorTemp.log"));
    // Asks for a regular file and not for mere existence, because TemporaryPathTakenByAFolder
    // leaves a folder under this name.
    EXPECT_FALSE(fs::is_regular_file(world.consoleTemporary()));

    // The byte comparison above has already run, so a machine without iconv loses just the second
    // opinion.
    if (!korvo::test::haveProgram("iconv"))
        GTEST_SKIP() << "iconv not found; the independent UTF-16 check is skipped";
    bool decoded = false;
    QString text = korvo::test::decodeWithIconv(world.log(), decoded);
    if (test.wellFormedUtf16) {
        EXPECT_TRUE(decoded) << "iconv refused " << world.log();
        Bytes expected = test.expectedLog(world);
        // Skips the two mark bytes and reads the rest as native 16-bit units, which fits the
        // low-byte-first data on a little-endian machine.
        QString expectedText(reinterpret_cast<const QChar*>(expected.data() + 2),
                             static_cast<qsizetype>((expected.size() - 2) / 2));
        // With UTF-16LE named explicitly, iconv treats the mark as an ordinary U+FEFF character,
        // so it has to go before the comparison with text that has none.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        EXPECT_EQ(text, expectedText);
    } else {
        // The 1 MB + 1 byte fixture has an odd length by design; what the
        // writers appended ends at the end of the file, so its last even
        // number of bytes are whole UTF-16 units.
        Bytes log = readFileBytes(world.log());
        // An odd size is rounded down first, so that a file shorter than 64 bytes would still give
        // an even count. In the "new" cases the appended line has 38 units, or 76 bytes, and the
        // last 64 bytes lie wholly inside it.
        size_t keep = std::min<size_t>(log.size() - log.size() % 2, 64);
        fs::path part = world.folder / "tail.bin";
        writeFileBytes(part, Bytes(log.end() - static_cast<std::ptrdiff_t>(keep), log.end()));
        korvo::test::decodeWithIconv(part, decoded);
        EXPECT_TRUE(decoded) << "iconv refused the end of " << world.log();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SinkBytes, testing::ValuesIn(sinkCases()),
                         [](const testing::TestParamInfo<SinkCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// The row differs from the log line: each line feed, the last one included, becomes two blanks, so
// the row stays on one line. Date and level sit in fields of their own and appear in front of the
// text in GetRowText.
TEST(Sink, ViewShowsLineFeedsAsTwoBlanksAndLevelWords)
{
    SinkWorld world;
    CConfigEdit view(world.sink);
    world.sink.AddMessage(QStringLiteral("first\nsecond\n"), 1);
    ASSERT_EQ(view.GetRowCount(), 1);
    const st_line* line = view.GetRowLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_strText, QStringLiteral("first  second  "));
    EXPECT_EQ(line->m_strLevel, QStringLiteral("Warning      "));
    EXPECT_EQ(line->m_strDate, QStringLiteral("12/17/26 01:02:03   "));
    EXPECT_EQ(view.GetRowText(0), QStringLiteral("12/17/26 01:02:03   Warning      first  second  "));
}

TEST(Sink, Line402DropsTheFirstRowsOwnLineEvenWhenSorted)
{
    SinkWorld world;
    CConfigEdit view(world.sink);
    view.SetOptions(0, 0);
    for (int i = 1; i <= 401; ++i)
        world.sink.AddMessage(QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0')), 2);
    view.OnColumnClick(0); // event text, descending: "line 401" is now the first row
    world.sink.AddMessage(QStringLiteral("line 402"), 2);

    ASSERT_EQ(view.GetRowCount(), 401);
    EXPECT_EQ(world.sink.GetLineCount(), 401);
    EXPECT_EQ(view.GetRowText(0), QStringLiteral("line 400"));
    EXPECT_EQ(view.GetRowText(400), QStringLiteral("line 402"));
    // Every row's line is still kept (a dropped line would be freed memory).
    QString all;
    world.sink.CopyLines(all);
    EXPECT_TRUE(all.contains(QStringLiteral("line 001\r\n")));
    EXPECT_FALSE(all.contains(QStringLiteral("line 401")));
}

// Destroying the view must clear the sink's pointer to it. Later messages are then dropped as they
// are before a first view, but the line already kept stays, so the count remains 1.
TEST(Sink, ForgetsADestroyedView)
{
    SinkWorld world;
    world.trace.SetDirectory(world.host.configDir);
    world.sink.OpenLog();
    world.view = std::make_unique<CConfigEdit>(world.sink);
    world.sink.AddMessage(QStringLiteral("shown"), 2);
    world.view.reset();
    EXPECT_EQ(world.sink.GetOutputView(), nullptr);
    Bytes before = readFileBytes(world.log());
    world.sink.AddMessage(QStringLiteral("after the view"), 2);
    EXPECT_EQ(readFileBytes(world.log()), before);
    EXPECT_EQ(world.sink.GetLineCount(), 1);
}

TEST(Sink, DebugMessagesAreDropped)
{
    SinkWorld world;
    CConfigEdit view(world.sink);
    world.sink.AddDebugMessage(QStringLiteral("debug"));
    EXPECT_EQ(view.GetRowCount(), 0);
}

// Builds its objects by hand because SinkWorld detaches the host before its sink is destroyed. The
// inner block ends the sink's life while host and folder still exist, and the clock moved by 60
// seconds proves that the time is read at closing.
TEST(Sink, ClosingLineAtDestruction)
{
    ScopedTempDir folder;
    FakeOutputHost host;
    host.configDir = QString::fromStdString(folder.path().string());
    {
        COutputInfo sink;
        sink.SetHost(&host);
        sink.OpenLog();
        host.now = host.now.addSecs(60);
    }
    EXPECT_EQ(readFileBytes(folder / "KORVO.log"),
              opened() + utf16(u"--- LOGGER > File KORVO.log Close AT 12/17/26 01:03:03 ---\r\n"));
}

// The host's configDir is left empty here, so OpenLog has no folder to work in and the log's name
// stays empty.
TEST(Sink, NoConfigurationFolderNoLog)
{
    ScopedTempDir folder;
    FakeOutputHost host;
    COutputInfo sink;
    sink.SetHost(&host);
    sink.OpenLog();
    EXPECT_TRUE(sink.GetLogFile().isEmpty());
    sink.SetHost(nullptr);
}

// A folder under the log's own name makes the opening fail. Unlike a failed cut, this is silent:
// the row is kept and no box appears.
TEST(Sink, UnopenableLogKeepsTheLineWithoutABox)
{
    SinkWorld world;
    fs::create_directory(world.log());
    world.sink.OpenLog();
    CConfigEdit view(world.sink);
    world.sink.AddMessage(QStringLiteral("kept"), 2);
    EXPECT_EQ(view.GetRowCount(), 1);
    EXPECT_TRUE(world.host.boxes.isEmpty());
}

// File content before and after the conversion. An empty before means that no file is written at
// all, while after must hold a value because the test dereferences it without a check.
struct ConversionCase
{
    const char* name;
    std::optional<Bytes> before;
    std::optional<Bytes> after;
};

void PrintTo(const ConversionCase& test, std::ostream* out)
{
    *out << test.name;
}

class ConvertFileToUnicodeCases : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(ConvertFileToUnicodeCases, LeavesAUtf16FileWithMark)
{
    ScopedTempDir folder;
    fs::path file = folder / "configpath.ini";
    if (GetParam().before)
        writeFileBytes(file, *GetParam().before);
    EXPECT_TRUE(korvo::console::ConvertFileToUnicode(QString::fromStdString(file.string())));
    EXPECT_EQ(readFileBytes(file), *GetParam().after);
}

// An empty file and a single byte stay as they are, a file with the mark is not converted twice,
// and a missing file is created with the mark alone. In the first case the byte E9 becomes the
// unit 00E9, stored as E9 00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFileToUnicodeCases,
    testing::Values(ConversionCase{"Windows1252", Bytes{'c', 'a', 'f', 0xE9, '\r', '\n'},
                                   kMark + utf16(u"caf\u00e9\r\n")},
                    ConversionCase{"Empty", Bytes{}, Bytes{}},
                    ConversionCase{"OneByte", Bytes{'A'}, Bytes{'A'}},
                    ConversionCase{"Missing", std::nullopt, kMark},
                    ConversionCase{"AlreadyUtf16", kMark + utf16(u"x"), kMark + utf16(u"x")}),
    [](const testing::TestParamInfo<ConversionCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
