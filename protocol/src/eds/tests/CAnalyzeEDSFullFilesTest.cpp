// The full analysis of every real EDS file with the shipped keyword table:
// each Param, Enum, Assem and Connection entry becomes its object, judged
// against the entries an independent script finds in the files and the
// counts of the folder's README.

#include "EdsModelTestSupport.h"

#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <set>

namespace {

using namespace eds::test;

// What the README states for one file, to be compared with the children found in its device.
struct Counts
{
    int params = 0;
    int assemblies = 0;
    int connections = 0;
};

// The params, assemblies and connections columns of the README's table.
std::map<std::string, Counts> ReadmeCounts()
{
    std::map<std::string, Counts> table;
    // Cells 4 to 6 hold the three counts. A row in which one of them is not a number is left out,
    // and a shared file without a row then fails in EveryEntryBecomesItsObject.
    for (const auto& [name, cells] : SharedEdsReadmeRows()) {
        bool numbers[3] = {};
        const Counts counts{cells.at(4).toInt(&numbers[0]), cells.at(5).toInt(&numbers[1]),
                            cells.at(6).toInt(&numbers[2])};
        if (numbers[0] && numbers[1] && numbers[2])
            table[name] = counts;
    }
    return table;
}

// One entry the script found: its section, key and the line of its ';'.
struct JudgedEntry
{
    QString section;
    QString key;
    int line = 0;
};

// Runs eds_entries.py on the files and groups its output by file name. A valid output line has
// four cells split by tabs: file name, section, key and line number; others are ignored. The map
// comes back empty when the script cannot start or takes over 60 seconds, and the caller has to
// treat that as a failure.
std::map<QString, std::vector<JudgedEntry>> JudgedEntries(const QStringList& files)
{
    std::map<QString, std::vector<JudgedEntry>> entries;
    QProcess script;
    script.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/eds/tests/eds_entries.py")} +
                     files);
    if (!script.waitForFinished(60000))
        return entries;
    for (const QString& line :
         QString::fromUtf8(script.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() == 4)
            entries[cells.at(0)].push_back({cells.at(1), cells.at(2), cells.at(3).toInt()});
    }
    return entries;
}

// The children of the device's section whose keys match the pattern.
int CountChildren(CAppParamGroup* device, const QString& section, const QString& pattern)
{
    // A missing section counts as 0, so a file without assemblies agrees with a README count of 0.
    auto* group = ParamAt<CAppParamGroup>(device, section);
    if (!group)
        return 0;
    // The pattern has to cover the whole key: "Param\d+" takes Param12 but not a key with more
    // text around it.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    ForEachChildOf(group,
                   [&](CAppParam* child) { count += expression.match(child->GetKey()).hasMatch() ? 1 : 0; });
    return count;
}

// The lines that the reports of dropped connections name.
std::set<int> DroppedLines(const QStringList& errors, const QString& fileName)
{
    std::set<int> lines;
    // The file name is escaped because its dot would otherwise match any character.
    const QRegularExpression dropped(QStringLiteral("^Error during ") + QRegularExpression::escape(fileName) +
                                     QStringLiteral(" file analyze line (\\d+)\\."));
    for (const QString& error : errors) {
        const QRegularExpressionMatch match = dropped.match(error);
        if (match.hasMatch())
            lines.insert(match.captured(1).toInt());
    }
    return lines;
}

// Runs the shared EDS files through an analyzer set up with the shipped full keyword table, and
// has helpers to analyse one file where it lies and to judge the outcome of one enumeration.
class FullSharedFiles : public ::testing::Test
{
protected:
    FullSharedFiles() : analysis(ShippedKeywords(QStringLiteral("KEY_EDS_LIST_FULL"))) {}
    void SetUp() override
    {
        KORVO_REQUIRE_SHARED_EDS();
        ASSERT_EQ(analysis.initialised, 1);
    }

    // Analyses the file where it is (never copied).
    int AnalyseFile(const std::filesystem::path& file)
    {
        // One analyzer serves all files of a test, so messages and device are renewed here;
        // otherwise the errors and objects of one file would mix with those of the next.
        analysis.host.ClearMessages();
        analysis.device = NewDevice();
        return analysis.analyzer.Run(QString::fromStdString(file.string()), analysis.device.get());
    }

    // The enumeration is merged into its number, or a message says why not.
    void ExpectMerged(const QString& enumKey)
    {
        // The number stays the same, so Enum12 belongs to Param12.
        QString paramKey = enumKey;
        paramKey.replace(QStringLiteral("Enum"), QStringLiteral("Param"));
        CAppParam* param = analysis.At<CAppParam>(QStringLiteral("Params\\") + paramKey);
        CAppParam* enumeration = analysis.At<CAppParam>(QStringLiteral("Params\\") + enumKey);
        // A full merge also removes the enumeration, so an Enum group still present does not count
        // as merged.
        if (HasClass(param, "CUserParamEnumSingleEIP") && !enumeration)
            return;
        if (HasClass(param, "CUserParamNumAndEnum") && enumeration)
            return;
        // A parameter that is not a number keeps its enumeration beside it.
        if (param && enumeration && !CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param))
            return;
        // None of the accepted outcomes fits, so some message must name one of the two keys.
        EXPECT_FALSE(analysis.host.messages.filter(enumKey).isEmpty() &&
                     analysis.host.messages.filter(paramKey).isEmpty())
            << enumKey.toStdString() << " neither merged nor reported";
    }

    FullAnalysis analysis;
};

// Judges each file twice: entry by entry against the script's list, which tells which object is
// missing, and by totals against the README, which also finds objects that should not be there.
TEST_F(FullSharedFiles, EveryEntryBecomesItsObject)
{
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; skipping";
    const std::map<std::string, Counts> readme = ReadmeCounts();
    QStringList files;
    for (const auto& file : korvo::test::sharedEdsFiles())
        files.append(QString::fromStdString(file.string()));
    const auto judged = JudgedEntries(files);
    // Without this check a failed script would leave the entry checks with nothing to do, and they
    // would pass.
    ASSERT_FALSE(judged.empty()) << "the entry script gave nothing";
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const QString name = QString::fromStdString(file.filename().string());
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(AnalyseFile(file), 1) << analysis.host.messages.join('\n').toStdString();
        CAppParamGroup* device = analysis.device.get();
        // Needed by both loops: it decides whether messages about connections are allowed and
        // which connections may be absent.
        const std::set<int> dropped = DroppedLines(analysis.host.MessagesAt(0), name);
        // At the error level only the warnings of parameter entries and the
        // reports of dropped connections.
        for (const QString& error : analysis.host.MessagesAt(0)) {
            EXPECT_TRUE(
                error.startsWith(QStringLiteral("Warning in file ") + name + QStringLiteral(" at line ")) ||
                (!dropped.empty() && error.contains(QStringLiteral("Connection"))))
                << error.toStdString();
        }

        int droppedConnections = 0;
        const auto entries = judged.find(name);
        // A file the script lists nothing for gives an empty vector, and the README counts alone
        // judge it.
        for (const JudgedEntry& entry :
             entries == judged.end() ? std::vector<JudgedEntry>() : entries->second) {
            const QString path = entry.section + u'\\' + entry.key;
            if (entry.key.startsWith(QLatin1String("Param"))) {
                EXPECT_NE(analysis.At<CAppParam>(path), nullptr) << path.toStdString();
            } else if (entry.key.startsWith(QLatin1String("Assem"))) {
                EXPECT_NE(analysis.At<CUserParamAssembly>(path), nullptr) << path.toStdString();
            } else if (entry.key.startsWith(QLatin1String("Connection"))) {
                // The script gives the line of the closing semicolon, so this match relies on the
                // analyzer naming the same line in its report.
                const bool wasDropped = dropped.count(entry.line) != 0;
                droppedConnections += wasDropped ? 1 : 0;
                // Works both ways: a dropped connection must have no object, and one that was not
                // dropped must have one.
                EXPECT_EQ(analysis.At<CUserParamConnection>(path) == nullptr, wasDropped)
                    << path.toStdString();
            } else {
                ExpectMerged(entry.key);
            }
        }
        const auto counts = readme.find(name.toStdString());
        ASSERT_NE(counts, readme.end()) << "not in the README table";
        EXPECT_EQ(CountChildren(device, QStringLiteral("Params"), QStringLiteral("Param\\d+")),
                  counts->second.params);
        EXPECT_EQ(CountChildren(device, QStringLiteral("Assembly"), QStringLiteral("Assem\\d+")),
                  counts->second.assemblies);
        // The README counts the entries in the file, dropped ones included: with 5 listed and 1
        // dropped, 4 objects must remain.
        EXPECT_EQ(
            CountChildren(device, QStringLiteral("ConnectionManager"), QStringLiteral("Connection\\d+")),
            counts->second.connections - droppedConnections);
    }
}

// Files cut short inside their entries never crash the model readers: each
// is accepted or refused with errors naming it.
TEST_F(FullSharedFiles, FilesCutShortAreAcceptedOrRefusedByName)
{
    korvo::test::ScopedTempDir folder;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<unsigned char> bytes = korvo::test::readFileBytes(file);
        for (size_t step = 1; step <= 24; ++step) {
            // Cuts at 1/25 to 24/25 of the size, so a file of 1000 bytes is cut at 40, 80 and on
            // to 960, and never used whole.
            const size_t offset = bytes.size() * step / 25;
            const std::string name = "cut_" + std::to_string(offset) + ".eds";
            korvo::test::writeFileBytes(folder / name,
                                        {bytes.begin(), bytes.begin() + static_cast<long>(offset)});
            const int result = AnalyseFile(folder / name);
            ASSERT_TRUE(result == 0 || result == 1);
            if (result == 1)
                continue;
            const QStringList errors = analysis.host.MessagesAt(0);
            // A refusal without a message would slip through the loop below, which checks nothing
            // on an empty list.
            ASSERT_FALSE(errors.isEmpty()) << name;
            for (const QString& error : errors)
                EXPECT_TRUE(error.contains(QString::fromStdString(name))) << error.toStdString();
        }
    }
}

TEST_F(FullSharedFiles, NegativeFilesAreRefusedWithTheirName)
{
    // An empty list of files would otherwise let the test pass without analysing anything.
    ASSERT_FALSE(korvo::test::sharedNegativeEdsFiles().empty());
    for (const auto& file : korvo::test::sharedNegativeEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(AnalyseFile(file), 0);
        const QStringList errors = analysis.host.MessagesAt(0);
        ASSERT_FALSE(errors.isEmpty());
        for (const QString& error : errors)
            EXPECT_TRUE(error.contains(QString::fromStdString(file.filename().string())))
                << error.toStdString();
    }
}

} // namespace
