/*
 * Checks what CAnalyzeEDS::Run concludes about a whole file: the device type in EDS_TYPE, missing
 * required keys, identity values above their limits and a product name of the wrong kind. The
 * tests build an EDS text from fixture sections, write it to a temporary folder and run the
 * analyzer on it. Results are read from the device group and from the messages the host collected.
 * Messages are cleared for each run through Analyse, while a test that needs a clean device has to
 * make one.
 */
#include "EdsFixtures.h"
#include "EdsTestHost.h"

#include <gtest/gtest.h>

namespace {

using namespace eds::test;

class AnalysisEnd : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1); }

    // Returns Run's result, 1 for accepted and 0 for refused in these tests. The device keeps what
    // an earlier call left in it.
    int Analyse(const std::string& bytes, const std::string& name = "fixture.eds")
    {
        host.ClearMessages();
        return analyzer.Run(WriteEds(folder, bytes, name), device.get());
    }

    qint32 Type()
    {
        // A marker no case expects, so a type that was not read cannot pass for a real one.
        qint32 type = -99;
        device->GetValue(QStringLiteral("EDS_TYPE"), type);
        return type;
    }

    Host host;
    CAnalyzeEDS analyzer;
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<CAppParamGroup> device = NewDevice();
};

// An EtherNetIP class gives 2, wherever it stands in the list and however it is cased. A modular
// section gives 1, or 0 once DefineSlotsInRack is present. The added Class2 line relies on
// ClassificationSection leaving its section open at the end of the text.
TEST_F(AnalysisEnd, ClassifiesTheEds)
{
    struct TypeCase
    {
        const char* name;
        std::string tail;
        qint32 type;
    };
    const std::vector<TypeCase> cases = {
        {"EtherNet/IP", ClassificationSection(), 2},
        {"EtherNet/IP and ControlNet", ClassificationSection("ControlNet, EtherNetIP"), 2},
        {"both on two entries", ClassificationSection("ControlNet") + "  Class2 = EtherNetIP;\n", 2},
        {"case and blanks", ClassificationSection("\" etherNetIP \""), 2},
        {"modular with width", "[Modular]\n  Width = 1;\n", 1},
        {"modular chassis", "[Modular]\n  Width = 1;\n  DefineSlotsInRack = 1;\n", 0},
        {"modular without entries", "[Modular]\n", 1},
        {"other networks and modular",
         ClassificationSection("DeviceNet") + "[Modular]\n  DefineSlotsInRack = 4;\n", 0},
    };
    for (const TypeCase& c : cases) {
        device = NewDevice();
        EXPECT_EQ(Analyse(FileSection() + DeviceSection() + c.tail), 1) << c.name;
        EXPECT_EQ(Type(), c.type) << c.name;
    }
}

TEST_F(AnalysisEnd, DeviceGroupWithoutTypeStaysWithout)
{
    // Made without NewDevice, so the group has no EDS_TYPE, and the analysis must succeed without
    // adding one.
    device = std::make_unique<CAppParamGroup>(QStringLiteral("plain"));
    EXPECT_EQ(Analyse(ValidEds()), 1);
    CAppParam* found = nullptr;
    EXPECT_EQ(device->GetAt<CAppParam>(QStringLiteral("EDS_TYPE"), found), 0);
}

TEST_F(AnalysisEnd, TheLibraryTemplatePassesWithoutClassOrModularSection)
{
    device = NewDevice(QStringLiteral("TEMPLATE_EDS"));
    EXPECT_EQ(Analyse(FileSection() + DeviceSection()), 1);
    EXPECT_EQ(Type(), 1);
}

TEST_F(AnalysisEnd, TemplateFilesAreNotCheckedForRequiredKeys)
{
    device = NewDevice(QStringLiteral("TEMPLATE_EDS"));
    EXPECT_EQ(Analyse("[File]\n", "template.qx"), 1);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(Analyse("[File]\n", "template.QX"), 0) << "the suffix is compared exactly";
}

TEST_F(AnalysisEnd, EveryMissingKeyIsReported)
{
    EXPECT_EQ(Analyse("[File]\n  DescText = a;\n[Device]\n  VendCode = 1;\n  ProdType = 1;\n  ProdCode = 1;\n"
                      "  MajRev = 1;\n  MinRev = 1;\n" +
                      ClassificationSection()),
              0);
    QStringList expected;
    for (const char* key : {"CREATEDATE", "CREATETIME", "REVISION", "VENDNAME", "PRODTYPESTR", "PRODNAME"})
        expected.append(
            QStringLiteral("Error: the required key %1 of the EDS file fixture.eds is not found.\n")
                .arg(QLatin1String(key)));
    // Comparing whole lists also fixes the order of the reports.
    EXPECT_EQ(host.MessagesAt(0), expected);

    device = NewDevice();
    EXPECT_EQ(Analyse(ClassificationSection()), 0);
    // With both sections gone, just the first two messages are compared, so further ones may
    // follow.
    EXPECT_EQ(host.MessagesAt(0).mid(0, 2),
              (QStringList{"Error: the required key FILE of the EDS file fixture.eds is not found.\n",
                           "Error: the required key DEVICE of the EDS file fixture.eds is not found.\n"}));
}

// MajRev 256 and MinRev 300 are both too high, yet one message is expected. The second case puts
// MajRev at its limit of 255 and shows 0x100 reported in decimal as 256.
TEST_F(AnalysisEnd, IdentityLimitsStopAtTheFirstThatFails)
{
    struct LimitCase
    {
        const char* entries;
        QStringList errors;
    };
    const std::vector<LimitCase> cases = {
        {"  MajRev = 256;\n  MinRev = 300;\n",
         {"Error in the file fixture.eds. The field MAJREV equal to 256. The maximum value authorized is "
          "255."}},
        {"  MajRev = 255;\n  MinRev = 0x100;\n",
         {"Error in the file fixture.eds. The field MINREV equal to 256. The maximum value authorized is "
          "255."}},
        {"  VendCode = 65536;\n  MajRev = 1;\n  MinRev = 1;\n",
         {"Error in the file fixture.eds. The field VENDCODE equal to 65536. The maximum value authorized is "
          "65535."}},
    };
    // Must match the text of ValidEds exactly: a failed find gives npos, and replace then throws.
    const std::string revisions = "  MajRev = 2;\n  MinRev = 0b11;\n";
    for (const LimitCase& c : cases) {
        std::string eds = ValidEds();
        eds.replace(eds.find(revisions), revisions.size(), c.entries);
        // This case brings its own VendCode, so the fixture's line is taken out, or the key would
        // stand twice. 19 is the length of that line with its newline.
        if (std::string(c.entries).find("VendCode") != std::string::npos)
            eds.erase(eds.find("  VendCode = 0x10;\n"), 19);
        device = NewDevice();
        EXPECT_EQ(Analyse(eds), 0) << c.entries;
        EXPECT_EQ(host.MessagesAt(0), c.errors) << c.entries;
    }
}

TEST_F(AnalysisEnd, ProductNameOfAnotherKindIsAnUnexpectedError)
{
    std::vector<KeywordRow> rows = FixtureKeywords();
    for (KeywordRow& row : rows) {
        if (row.key == QLatin1String("ProdName"))
            row.type = 14;
    }
    // The changed table has to be in place before Init, so a second analyzer is made; the
    // fixture's own was already initialised in SetUp.
    host.SetFullTable(rows);
    CAnalyzeEDS other;
    ASSERT_EQ(other.Init(CAnalyzeEDS::MODE_FULL), 1);
    std::string eds = ValidEds();
    const std::string name = "ProdName = \"Fixture Device\";";
    eds.replace(eds.find(name), name.size(), "ProdName = a, 1, 2, b;");
    host.ClearMessages();
    EXPECT_EQ(other.Run(WriteEds(folder, eds), device.get()), 0);
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{"Unexpected error with file fixture.eds in the function CAnalyzeEDS::Run."});
}

} // namespace
