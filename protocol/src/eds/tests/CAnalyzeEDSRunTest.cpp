/*
 * Feeds small generated EDS texts to CAnalyzeEDS and checks the result, the messages and the
 * parameter tree that Run builds. A test that needs other keywords changes the host's table before
 * calling Init, because Init loads the table once and later changes no longer reach the analyser.
 * Analyse then writes the bytes into a temporary folder and runs the analyser on them, filling the
 * fixture's device group. The Host collects what is reported on the way: errors at level 0,
 * warnings at level 1, and message boxes in their own list. Tests that analyse several texts take
 * a new device for each, since entries stored by one run would still be there in the next.
 */
#include "EdsFixtures.h"
#include "EdsTestHost.h"

#include "CAppParamEnumSingle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace eds::test;

// Whether this process holds the file open.
bool IsOpenInProcess(const QString& path)
{
    namespace fs = std::filesystem;
    // The links under /proc/self/fd name the resolved file, so the path is resolved too before the
    // comparison; a temporary folder reached through a symbolic link would otherwise never match.
    // This overload of canonical throws when the file does not exist.
    const fs::path wanted = fs::canonical(path.toStdString());
    std::error_code error;
    // With the error code passed in, a directory that cannot be opened gives an empty loop, and
    // the answer is false.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        // Descriptors can also belong to pipes or sockets, and one may close while the loop runs,
        // so an unreadable link is passed over instead of ending the search.
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        if (!linkError && target == wanted)
            return true;
    }
    return false;
}

// The host installs itself globally in its constructor and removes itself in its destructor. It is
// declared first so that it is in place before the analyser is built and stays until the analyser
// is gone.
class AnalyzerRun : public ::testing::Test
{
protected:
    // Returns what Run returns. The written path stays in the member so that a test can ask
    // afterwards whether that file is still open. The name matters to callers because messages
    // quote it.
    int Analyse(const std::string& bytes, int* warning = nullptr, const std::string& name = "fixture.eds")
    {
        path = WriteEds(folder, bytes, name);
        return analyzer.Run(path, device.get(), warning);
    }

    Host host;
    CAnalyzeEDS analyzer;
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<CAppParamGroup> device = NewDevice();
    QString path;
};

// All three refusals use one analyser, which works only because a refused Init leaves no table
// behind: once a table is loaded, Init returns 1 whatever the mode.
TEST_F(AnalyzerRun, InitRefusesBadModesAndMissingTables)
{
    EXPECT_EQ(analyzer.Init(3), 0);
    EXPECT_EQ(host.boxes, QStringList{"Error bad analyze type in CAnalyzeEDS::Init."});

    host.ClearMessages();
    // Only the fast table is removed, so the mode asked for decides which table is looked up and
    // named in the message.
    host.root->RemoveParam(QStringLiteral("KEY_EDS_LIST_FAST"));
    EXPECT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 0);
    EXPECT_EQ(host.boxes,
              QStringList{"\"KEY_EDS_LIST_FAST\" not found in lib_tcp.xml. Bad version of lib_tcp.xml."});

    host.ClearMessages();
    // Taking the root out makes GetLibraryRootGroup return null. It is put back at the end so that
    // the host is whole again.
    auto root = std::move(host.root);
    EXPECT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 0);
    EXPECT_EQ(host.boxes, QStringList{"Error. Root Library not found."});
    host.root = std::move(root);
}

TEST_F(AnalyzerRun, InitLoadsTheTableOnce)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    // A later call, even with another mode or a changed table, keeps the table.
    host.SetFullTable({});
    EXPECT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
    // 7 is no valid mode, yet it is accepted here: with a table loaded, the mode is not checked
    // again.
    EXPECT_EQ(analyzer.Init(7), 1);
    EXPECT_TRUE(host.boxes.isEmpty());
    // The host's full table is empty by now, so success shows that the keywords come from what the
    // first Init loaded.
    EXPECT_EQ(Analyse(ValidEds()), 1);
}

TEST_F(AnalyzerRun, TableEntriesWithoutUsableTypeAreDropped)
{
    std::vector<KeywordRow> rows = FixtureKeywords();
    // WithKeyword replaces the fixture's own row, so each of these keys loses its usable type
    // instead of appearing twice. kNoValue makes AddKeywordTable leave the entry without a value.
    rows = WithKeyword(rows, {"ModDate", kNoValue, "no value"});
    rows = WithKeyword(rows, {"ModTime", 19, "beyond the last type"});
    rows = WithKeyword(rows, {"HomeURL", -1, "negative"});
    rows = WithKeyword(rows, {"Modular", 0, ""});
    host.SetFullTable(rows);
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    // The dropped keys still occur in the file. The run succeeds all the same, so an entry whose
    // key is not in the table is skipped and is no error.
    ASSERT_EQ(Analyse(FileSection() + "  ModDate = x;\n  ModTime = y;\n  HomeURL = z;\n" + DeviceSection() +
                      ClassificationSection() + "[Modular]\n  Width = 1;\n"),
              1);
    CAppParam* found = nullptr;
    for (const char* key : {"File\\ModDate", "File\\ModTime", "File\\HomeURL"})
        EXPECT_EQ(device->GetAt<CAppParam>(QLatin1String(key), found), 0) << key;
    // A keyword without a name shows its key.
    CAppParamGroup* modular = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamGroup>(QStringLiteral("Modular"), modular), 1);
    EXPECT_EQ(modular->GetName(), QStringLiteral("Modular"));
}

TEST_F(AnalyzerRun, RunBeforeInitIsRefused)
{
    // Starts at a value other than 0, so the check below shows that Run resets the count even when
    // it refuses to work.
    int warning = 5;
    EXPECT_EQ(Analyse(ValidEds(), &warning), 0);
    EXPECT_EQ(warning, 0);
    EXPECT_EQ(host.boxes, QStringList{"The function Init must be called before the function Run."});
}

TEST_F(AnalyzerRun, AnalysesAValidFile)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    int warning = 5;
    // The dot in the folder name checks that the file name is cut at the last separator and not at
    // a dot.
    std::filesystem::create_directories(folder / "sub.dir");
    ASSERT_EQ(Analyse(ValidEds(), &warning, "sub.dir/valid.eds"), 1);
    EXPECT_EQ(warning, 0);
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
    EXPECT_EQ(analyzer.GetFileName(), QStringLiteral("valid.eds"));
    EXPECT_EQ(device->GetName(), QStringLiteral("Fixture Device"));
    // NewDevice hands over a hidden group with an EDS_TYPE of -1, so both this flag and the type 2
    // below are the work of the run.
    EXPECT_EQ(device->IsFlagsEnable(CAppParam::FLAG_HIDDEN), 0);
    qint32 type = -1;
    ASSERT_EQ(device->GetValue(QStringLiteral("EDS_TYPE"), type), 1);
    EXPECT_EQ(type, 2);

    struct Number
    {
        const char* key;
        quint32 value;
        const char* name;
    };
    // The expected values are decimal while the file may use hexadecimal: VendCode is written 0x10
    // there and must read as 16.
    for (const Number& n :
         {Number{"Device\\VendCode", 16, "Vendor Code"}, Number{"Device\\ProdType", 12, "Product Type"},
          Number{"Device\\ProdCode", 63, "Product Code"}, Number{"Device\\MinRev", 3, "Minor Revision"}}) {
        CAppParamNumeric* param = nullptr;
        ASSERT_EQ(device->GetAt<CAppParamNumeric>(QLatin1String(n.key), param), 1) << n.key;
        quint32 value = 0;
        param->GetValueAsDword(value);
        EXPECT_EQ(value, n.value) << n.key;
        EXPECT_EQ(param->GetName(), QLatin1String(n.name));
    }
}

TEST_F(AnalyzerRun, GroupsAndParametersAreNamedAndFlagged)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    ASSERT_EQ(Analyse(ValidEds()), 1);
    CAppParamGroup* file = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamGroup>(QStringLiteral("File"), file), 1);
    EXPECT_EQ(file->GetName(), QStringLiteral("File Description"));
    CAppParamGroup* classes = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamGroup>(QStringLiteral("DeviceClassification"), classes), 1);
    // A numbered entry is stored under keyword and number together: the table's Class becomes
    // Class1.
    EXPECT_EQ(classes->GetKeyAt(0), QStringLiteral("Class1"));
    CAppParamValue* vendor = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamValue>(QStringLiteral("Device\\VendName"), vendor), 1);
    EXPECT_EQ(vendor->GetVariant().ToString(), QStringLiteral("Maker"));
    EXPECT_EQ(vendor->GetName(), QStringLiteral("Vendor Name"));
    EXPECT_EQ(vendor->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED), 1);
}

TEST_F(AnalyzerRun, FailuresAreReportedWithFileAndLine)
{
    std::vector<KeywordRow> rows = FixtureKeywords();
    // Adds two entries with readers of different kinds; the TSpec cases below need several values,
    // and their number is split off the key, so messages say TSpec and not TSpec1.
    rows.push_back({"TSpec", 15, ""});
    rows.push_back({"Number", 2, "Some number"});
    host.SetFullTable(rows);
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    struct FailureCase
    {
        const char* name;
        std::string bytes;
        QStringList errors;
    };
    const std::vector<FailureCase> cases = {
        {"too few tokens",
         "[File]\n\n  TSpec1 = ;\n",
         {"Error during fixture.eds file analyze line 3. The key TSpec has insufficient number of argument. "
          "\n"}},
        {"syntax error",
         "[File]\n  DescText , a, b;\n",
         {"Error during fixture.eds file analyze line 2. Syntax Error \n"}},
        {"missing token",
         "[File]\n  TSpec1 = a;\n",
         {"Unexpected error with file fixture.eds in the function CAnalyzeEDS::ReadTSpec.",
          "Error during fixture.eds file analyze line 2.  \n"}},
        {"neither class nor modular",
         FileSection() + DeviceSection(),
         {"Error during fixture.eds file analyze. This EDS has neither the EtherNet/IP device class nor "
          "modular "
          "section. This EDS cannot be added in the device library. \n"}},
        {"ControlNet",
         FileSection() + DeviceSection() + ClassificationSection("ControlNet"),
         {"Error during fixture.eds file analyze. this EDS is a ControlNet EDS. It will not be inserted in "
          "this "
          "KORVO. \n"}},
    };
    for (const FailureCase& c : cases) {
        host.ClearMessages();
        // A key that is already in the group is refused as an error, so a device reused from the
        // case before could add failures of its own.
        device = NewDevice();
        EXPECT_EQ(Analyse(c.bytes), 0) << c.name;
        EXPECT_EQ(host.MessagesAt(0), c.errors) << c.name;
        // A failed run has to give the file back as well, or descriptors would pile up over many
        // bad files.
        EXPECT_FALSE(IsOpenInProcess(path)) << c.name;
    }
}

TEST_F(AnalyzerRun, MissingFileIsReported)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    const QString missing = QString::fromStdString((folder / "absent.eds").string());
    EXPECT_EQ(analyzer.Run(missing, device.get()), 0);
    // Here the message holds the full path, unlike the analysis errors, which give the file name
    // alone.
    EXPECT_EQ(host.MessagesAt(0), QStringList{"impossible to open " + missing + " file.\n"});
}

TEST_F(AnalyzerRun, WarningsAreReportedAndTheAnalysisGoesOn)
{
    std::vector<KeywordRow> rows = FixtureKeywords();
    rows.push_back({"Number", 2, "Some number"});
    host.SetFullTable(rows);
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    int warning = 0;
    ASSERT_EQ(Analyse(FileSection() + "  Number = abc;\n  Number = 5;\n" + DeviceSection() +
                          ClassificationSection(),
                      &warning),
              0)
        << "the repeated key is refused";
    EXPECT_EQ(warning, 1);
    EXPECT_EQ(host.MessagesAt(1), QStringList{"Warning in file fixture.eds at line 6 : Format error. \n"});
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{"Error during fixture.eds file analyze line 7. Memory error. \n"});
}

TEST_F(AnalyzerRun, RequiredKeysAndLimitsDecideTheResult)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    std::string withoutVendCode = ValidEds();
    // The erased text is 19 characters long, line feed included. If ValidEds no longer held this
    // exact line, erase would throw instead of leaving the file unchanged.
    withoutVendCode.erase(withoutVendCode.find("  VendCode = 0x10;\n"), 19);
    EXPECT_EQ(Analyse(withoutVendCode), 0);
    // The missing code also breaks the limit check: the field then counts as 4294967295, the
    // largest 32-bit value, which is above 65535. One missing key thus gives two errors.
    EXPECT_EQ(
        host.MessagesAt(0),
        (QStringList{"Error: the required key VENDCODE of the EDS file fixture.eds is not found.\n",
                     "Error in the file fixture.eds. The field VENDCODE equal to 4294967295. The maximum "
                     "value authorized is 65535."}));
    // The profile is still completed.
    EXPECT_EQ(device->GetName(), QStringLiteral("Fixture Device"));
    EXPECT_EQ(device->IsFlagsEnable(CAppParam::FLAG_HIDDEN), 0);
}

TEST_F(AnalyzerRun, LogNamesAreClearedAtEveryExit)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    // The three texts leave Run by different ways: success, a syntax error inside a statement, and
    // a file without a classification section.
    for (const std::string& bytes : {ValidEds(), FileSection() + "  DescText , a, b;\n", DeviceSection()}) {
        device = NewDevice();
        Analyse(bytes);
        host.framework.messages.clear();
        // A message sent after the run shows what the log still remembers: names left set would
        // turn up in its text.
        CAppLog::DisplayErrorMessage(QStringLiteral("probe"));
        ASSERT_EQ(host.framework.messages.size(), 1);
        EXPECT_FALSE(host.framework.messages.first().contains(QStringLiteral("fixture.eds")));
        EXPECT_FALSE(host.framework.messages.first().contains(QStringLiteral("FX-1")));
    }
}

TEST_F(AnalyzerRun, TokensCarriedFromAFailedFileDoNotStartTheNext)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    // The unreadable identity number ends the run while "ProdName =" is
    // carried for the next statement.
    EXPECT_EQ(Analyse("[Device]\n  VendCode = abc\n  ProdName = \"P\";\n"), 0);
    host.ClearMessages();
    device = NewDevice();
    EXPECT_EQ(Analyse(ValidEds()), 1);
    EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << host.MessagesAt(0).join('\n').toStdString();
}

TEST_F(AnalyzerRun, RepeatedSectionDoesNotUseUpTheCountdown)
{
    std::vector<KeywordRow> rows;
    // Without Modular the table has three sections: File, Device and DeviceClassification. Were
    // the repeated File counted, the countdown would reach zero at Device, and reading would stop
    // at the classification header, leaving the device without its class.
    for (const KeywordRow& row : FixtureKeywords()) {
        if (row.key != QLatin1String("Modular"))
            rows.push_back(row);
    }
    host.SetFullTable(rows);
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    ASSERT_EQ(Analyse(FileSection() + "[File]\n  ModDate = 02-02-2020;\n" + DeviceSection() +
                      ClassificationSection()),
              1)
        << host.messages.join('\n').toStdString();
    CAppParamGroup* file = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamGroup>(QStringLiteral("File"), file), 1);
    // The count includes ModDate from the second File section, so a repeated section adds to the
    // existing group.
    EXPECT_EQ(file->GetCount(), 5u);
}

TEST_F(AnalyzerRun, ReadingEndsAtTheHeaderAfterTheLastKnownSection)
{
    host.SetFullTable(
        {{"File", 0, "File"}, {"Device", 0, "Device"}, {"DescText", 1, ""}, {"ModDate", 1, ""}});
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    device = NewDevice(QStringLiteral("TEMPLATE_EDS"));
    // File and Device are the only sections in the table. Both have been met when the Other header
    // arrives, so reading stops there and ModDate in the second File section is not stored.
    Analyse("[File]\n DescText = a;\n[Device]\n[Other]\n[File]\n ModDate = b;\n");
    CAppParam* found = nullptr;
    EXPECT_EQ(device->GetAt<CAppParam>(QStringLiteral("File\\DescText"), found), 1);
    EXPECT_EQ(device->GetAt<CAppParam>(QStringLiteral("File\\ModDate"), found), 0);
}

TEST_F(AnalyzerRun, PortSectionEntriesAreFoundUnderPortx)
{
    host.SetFullTable({{"Port", 0, "Port"}, {"Other", 0, "Other"}, {"Portx", 15, ""}, {"PortA", 15, ""}});
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    device = NewDevice(QStringLiteral("TEMPLATE_EDS"));
    // The stored key keeps the spelling of the file, so the entries are found as Port1 and PortA2
    // and not as Portx. Reader type 15 joins the three fields with fixed words: a, b, c become "a
    // Connection Size b Packet Per Second c".
    Analyse("[Port]\n Port1 = a, b, c;\n PortA2 = d, e, f;\n[Other]\n PortA3 = g, h, i;\n");
    QString text;
    EXPECT_EQ(device->GetValue(QStringLiteral("Port\\Port1"), text), 1);
    EXPECT_EQ(text, QStringLiteral("a Connection Size b Packet Per Second c"));
    EXPECT_EQ(device->GetValue(QStringLiteral("Port\\PortA2"), text), 1) << "read by Portx";
    EXPECT_EQ(device->GetValue(QStringLiteral("Other\\PortA3"), text), 1) << "read by PortA";
}

TEST_F(AnalyzerRun, UnknownSectionsAreSkipped)
{
    std::vector<KeywordRow> rows = FixtureKeywords();
    host.SetFullTable(rows);
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    // Both entries use keywords the table knows, so it is the unknown section that keeps them out.
    // If they were read, DescText would change or collide and the ControlNet class could refuse
    // the file.
    ASSERT_EQ(Analyse(ValidEds() + "[Unknown]\n  DescText = \"skipped\";\n  Class2 = ControlNet;\n"), 1);
    QString text;
    ASSERT_EQ(device->GetValue(QStringLiteral("File\\DescText"), text), 1);
    EXPECT_EQ(text, QStringLiteral("Fixture"));
}

TEST_F(AnalyzerRun, ClearClosesTheFile)
{
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    const QString file = WriteEds(folder, ValidEds());
    ASSERT_EQ(analyzer.OpenFile(file), 1);
    // Confirms first that the check can see the open file; only then does the false after Clear
    // mean anything.
    ASSERT_TRUE(IsOpenInProcess(file));
    analyzer.Clear();
    EXPECT_FALSE(IsOpenInProcess(file));
}

} // namespace
