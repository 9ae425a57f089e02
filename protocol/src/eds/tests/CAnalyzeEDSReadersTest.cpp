/*
 * Runs the analyzer on a valid EDS extended by a section made for the tests, and checks what each
 * kind of entry leaves in the device and which messages it causes. The fixture adds its own
 * keywords to the table, so short entries such as Num = 12abc reach one reader at a time. Analyse
 * starts each run with a new device and an empty message list, and small helpers then read values
 * back by key. Tests that need another file layout call Run themselves. Messages are mostly
 * compared as whole lists, so an additional one fails the test too.
 */
#include "EdsFixtures.h"
#include "EdsTestHost.h"

#include "CAppParamEnumSingle.h"

#include <gtest/gtest.h>

namespace {

using namespace eds::test;

// A valid EDS with a section "Test" whose entries reach every reader of
// this library.
class Readers : public ::testing::Test
{
protected:
    // The table has to be in the host before Init is called. The rows with 0 are section names,
    // and the other rows give each test entry its own number, by which Str is read as a string,
    // Num as a number and so on.
    void SetUp() override
    {
        std::vector<KeywordRow> rows = FixtureKeywords();
        for (const KeywordRow& row : std::vector<KeywordRow>{{"Test", 0, "Test Section"},
                                                             {"Str", 1, "A string"},
                                                             {"Num", 2, "A number"},
                                                             {"List", 3, "A list"},
                                                             {"Query", 14, ""},
                                                             {"TSpec", 15, ""},
                                                             {"QCT", 16, ""},
                                                             {"QCO", 17, ""},
                                                             {"Fixed", 18, ""},
                                                             {"EnumPar", 0, "Enumerations"},
                                                             {"Params", 0, "Parameters"}})
            rows.push_back(row);
        host.SetFullTable(rows);
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    }

    int Analyse(const std::string& test)
    {
        device = NewDevice();
        host.ClearMessages();
        return analyzer.Run(WriteEds(folder, ValidEds() + "[Test]\n" + test), device.get(), &warning);
    }

    QString Value(const QString& key)
    {
        QString text;
        EXPECT_EQ(device->GetValue(key, text), 1) << key.toStdString();
        return text;
    }

    // A missing key would return 0 as well, but the check inside fails the test in that case. A
    // comparison with 0 therefore still proves that the entry exists.
    quint32 Number(const QString& key)
    {
        quint32 value = 0;
        EXPECT_EQ(device->GetValue(key, value), 1) << key.toStdString();
        return value;
    }

    bool Has(const QString& key)
    {
        CAppParam* found = nullptr;
        return device->GetAt<CAppParam>(key, found) == 1;
    }

    // A key that is missing or is not a list gives an empty result without a failure, so compare
    // it with a list that has entries.
    QStringList EntryTexts(const QString& key)
    {
        CAppParamEnumSingle* list = nullptr;
        QStringList texts;
        if (device->GetAt<CAppParamEnumSingle>(key, list))
            list->GetData(texts);
        return texts;
    }

    QList<quint32> EntryValues(const QString& key)
    {
        CAppParamEnumSingle* list = nullptr;
        QList<quint32> values;
        if (device->GetAt<CAppParamEnumSingle>(key, list))
            list->GetData(values);
        return values;
    }

    // Declared first, so it is built before the analyzer and destroyed after both the analyzer and
    // the device. Keep that order when adding members.
    Host host;
    CAnalyzeEDS analyzer;
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<CAppParamGroup> device;
    int warning = 0;
};

TEST_F(Readers, StringsLoseAngleBracketsWithAWarning)
{
    ASSERT_EQ(Analyse("Str = \"<a> b\";\n"), 1);
    // Each bracket is replaced by one space and not removed: the five characters of <a> b stay
    // five. Both brackets together cause a single warning.
    EXPECT_EQ(Value("Test\\Str"), QStringLiteral(" a  b"));
    EXPECT_EQ(warning, 1);
    EXPECT_EQ(host.MessagesAt(1).size(), 1);
    EXPECT_TRUE(host.MessagesAt(1).first().contains(
        QStringLiteral("The characters > and < are not supported by this KORVO in the EDS strings.")));
}

TEST_F(Readers, NumbersThatCannotBeReadWarnOrEndTheAnalysis)
{
    // The leading digits are kept, so 12abc is stored as 12 with a format warning, and the
    // analysis goes on.
    ASSERT_EQ(Analyse("Num = 12abc;\n"), 1);
    EXPECT_EQ(Number("Test\\Num"), 12u);
    EXPECT_EQ(host.MessagesAt(1), QStringList{"Warning in file fixture.eds at line 19 : Format error. \n"});

    // 4294967296 is one more than 32 bits can hold. The entry is still made, with the value 0 and
    // a range warning.
    EXPECT_EQ(Analyse("Num = 4294967296;\n"), 1);
    EXPECT_EQ(Number("Test\\Num"), 0u);
    EXPECT_EQ(host.MessagesAt(1), QStringList{"Warning in file fixture.eds at line 19 : Range error. \n"});

    ASSERT_EQ(Analyse("Num = -1;\n"), 1);
    EXPECT_EQ(Number("Test\\Num"), 0xFFFFFFFFu) << "kept as unsigned 32 bits";
}

TEST_F(Readers, UnreadableIdentityNumberIsRemovedAndEndsTheAnalysis)
{
    device = NewDevice();
    const std::string eds = FileSection() + "[Device]\n  VendCode = abc;\n  VendName = \"x\";\n";
    EXPECT_EQ(analyzer.Run(WriteEds(folder, eds), device.get()), 0);
    EXPECT_FALSE(Has("Device\\VendCode"));
    // VendName is well formed but comes after the failing entry, so it is not reached. The failure
    // shows up twice, as a warning at level 1 and as the error at level 0 that ends the run.
    EXPECT_FALSE(Has("Device\\VendName"));
    EXPECT_EQ(host.MessagesAt(1), QStringList{"Warning in file fixture.eds at line 7 : Format error. \n"});
    EXPECT_EQ(host.MessagesAt(0), QStringList{"Error during fixture.eds file analyze line 7.  \n"});
}

TEST_F(Readers, StringListsAndFixedLists)
{
    ASSERT_EQ(Analyse("List3 = a, \"b c\", ;\nFixed1 = 1, \"one\", 0x2, \"two\";\n"), 1);
    // The empty field after the last comma counts as an entry and is stored as a single space. A
    // plain list is numbered from 0, while a fixed list takes its values from the file, with 0x2
    // read as 2.
    EXPECT_EQ(EntryTexts("Test\\List3"), (QStringList{"a", "b c", " "}));
    EXPECT_EQ(EntryValues("Test\\List3"), (QList<quint32>{0, 1, 2}));
    EXPECT_EQ(EntryTexts("Test\\Fixed1"), (QStringList{"one", "two"}));
    EXPECT_EQ(EntryValues("Test\\Fixed1"), (QList<quint32>{1, 2}));
    CAppParamEnumSingle* fixed = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamEnumSingle>(QStringLiteral("Test\\Fixed1"), fixed), 1);
    EXPECT_EQ(fixed->IsFlagsEnable(CAppParam::FLAG_HIDDEN), 1);
    EXPECT_EQ(fixed->GetName(), QStringLiteral("Fixed1"));
}

TEST_F(Readers, MalformedFixedListsEndTheAnalysis)
{
    // The first entry has a value without a text, the second a value that is not a number. Both
    // must give the same message, which names the entry.
    for (const char* entry : {"Fixed2 = 1, \"one\", 3;\n", "Fixed2 = x, \"one\";\n"}) {
        EXPECT_EQ(Analyse(entry), 0) << entry;
        EXPECT_EQ(
            host.MessagesAt(0),
            QStringList{
                "Error during fixture.eds file analyze line 19. Error to get the values of Fixed2.\n \n"})
            << entry;
    }
}

TEST_F(Readers, WidthsWithAndWithoutConnectingSlot)
{
    ASSERT_EQ(Analyse("Str = x;\n[Modular]\n  Width = 3;\n"), 1);
    EXPECT_EQ(Number("Modular\\Width"), 3u);
    // The second field is optional, and without it no slot is created at all, not even one with a
    // default value.
    EXPECT_FALSE(Has("Modular\\CONNECTING_SLOT"));

    ASSERT_EQ(Analyse("Str = x;\n[Modular]\n  Width = 3, 0x2;\n"), 1);
    EXPECT_EQ(Number("Modular\\CONNECTING_SLOT"), 2u);
    CAppParamNumeric* slot = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamNumeric>(QStringLiteral("Modular\\CONNECTING_SLOT"), slot), 1);
    EXPECT_EQ(slot->GetName(), QStringLiteral("Connection Slot"));
}

TEST_F(Readers, QueriesTrafficSpecificationsAndQuickConnect)
{
    // QCO2 has a comma where the other entries have an equals sign and is read all the same, with
    // its time taken from the last field, 300. For that reason it is not among the entries of the
    // equals test below.
    ASSERT_EQ(Analyse("Query = \"20 04 24 01\", 0x0E, 2, \"0x1234\";\n"
                      "TSpec1 = TxRx, 64, 100;\n"
                      "QCT1 = 100, 200;\n"
                      "QCO2 , y, 300;\n"),
              1)
        << host.messages.join('\n').toStdString();
    EXPECT_EQ(Value("Test\\Query\\PATH"), QStringLiteral("20 04 24 01"));
    EXPECT_EQ(Number("Test\\Query\\SERVICE"), 14u);
    EXPECT_EQ(Number("Test\\Query\\PATTERN_SIZE"), 2u);
    EXPECT_EQ(Value("Test\\Query\\PATTERN"), QStringLiteral("0x1234"));
    // The three fields of a traffic specification become one readable text, whereas a query is
    // split into a group with a key for each field.
    EXPECT_EQ(Value("Test\\TSpec1"), QStringLiteral("TxRx Connection Size 64 Packet Per Second 100"));
    EXPECT_EQ(Value("Test\\QCT1\\READY_FOR_CONN_TIME"), QStringLiteral("100"));
    EXPECT_EQ(Value("Test\\QCT1\\CIP_CONN_TIME"), QStringLiteral("200"));
    EXPECT_EQ(Value("Test\\QCO2\\CONN_ORI_TIME"), QStringLiteral("300"));
    QString name;
    ASSERT_EQ(device->FindName(QStringLiteral("Test\\QCT1"), name, nullptr), 1);
    EXPECT_EQ(name, QStringLiteral("EtherNet/IP Quick Connect Target 1"));
    ASSERT_EQ(device->FindName(QStringLiteral("Test\\QCO2"), name, nullptr), 1);
    EXPECT_EQ(name, QStringLiteral("EtherNet/IP Quick Connect Originator 2"));
    ASSERT_EQ(device->FindName(QStringLiteral("Test\\QCO2\\CONN_ORI_TIME"), name, nullptr), 1);
    EXPECT_EQ(name, QStringLiteral("Connection Origination Time (ms)"));
}

TEST_F(Readers, MissingFieldsEndWithTheReadersName)
{
    struct MissingCase
    {
        const char* entry;
        const char* method;
    };
    for (const MissingCase& c :
         {MissingCase{"TSpec1 = TxRx, 64;\n", "ReadTSpec"}, MissingCase{"Query = a, 1, 2;\n", "ReadQuery"}}) {
        EXPECT_EQ(Analyse(c.entry), 0) << c.entry;
        // On an empty list value(0) returns an empty string, so a missing message shows up as a
        // failed comparison and not as an access out of range.
        EXPECT_EQ(host.MessagesAt(0).value(0),
                  QStringLiteral("Unexpected error with file fixture.eds in the function CAnalyzeEDS::") +
                      QLatin1String(c.method) + QLatin1Char('.'))
            << c.entry;
    }
}

TEST_F(Readers, EqualsIsCheckedWhereTheReaderExpectsIt)
{
    // Each entry has a comma in place of the equals sign but enough fields after it, so the sign
    // is the only thing that can be refused.
    for (const char* entry : {"Str , x, y;\n", "List1 , x, y;\n", "TSpec1 , a, b, c;\n", "QCT1 , a, b, c;\n",
                              "Fixed1 , 1, a;\n", "Query , a, 1, 2, b;\n"}) {
        EXPECT_EQ(Analyse(entry), 0) << entry;
        EXPECT_EQ(host.MessagesAt(0),
                  QStringList{"Error during fixture.eds file analyze line 19. Syntax Error \n"})
            << entry;
    }
}

TEST_F(Readers, EntriesOutsideAKnownSectionAreSkipped)
{
    // The lone bracket leaves the Test section, so the entries after it belong to no section.
    // Fixed1 has an odd number of fields, which would end the analysis if it were read; the result
    // 1 shows that it is skipped unread.
    ASSERT_EQ(Analyse("]\nStr = x;\nFixed1 = 1, 2, 3;\n"), 1);
    EXPECT_FALSE(Has("Test\\Str"));
    EXPECT_FALSE(Has("Test\\Fixed1"));
}

TEST_F(Readers, SectionsByKeyAndRepeatedSections)
{
    // A table that spells the section in capitals still makes the group "File".
    host.SetFullTable(WithKeyword(FixtureKeywords(), {"FILE", 0, "File Description"}));
    // The fixture's own analyzer went through Init with the earlier table, so a second one is
    // initialised after the change.
    CAnalyzeEDS capitals;
    ASSERT_EQ(capitals.Init(CAnalyzeEDS::MODE_FULL), 1);
    device = NewDevice();
    // The file section is split in two around the others. DescText from the first part and
    // Revision from the second must end up in the same group.
    const std::string eds = "[FILE]\n DescText = a;\n" + DeviceSection() + ClassificationSection() +
                            "[FILE]\n CreateDate = b;\n CreateTime = c;\n Revision = d;\n";
    ASSERT_EQ(capitals.Run(WriteEds(folder, eds), device.get()), 1) << host.messages.join('\n').toStdString();
    EXPECT_EQ(device->GetKeyAt(1), QStringLiteral("File"));
    EXPECT_EQ(Value("File\\DescText"), QStringLiteral("a"));
    EXPECT_EQ(Value("File\\Revision"), QStringLiteral("d"));
}

TEST_F(Readers, EnumParCompletesTheParamsGroup)
{
    device = NewDevice();
    const std::string withoutParams = ValidEds() + "[EnumPar]\n";
    EXPECT_EQ(analyzer.Run(WriteEds(folder, withoutParams), device.get()), 0);
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{
                  "Error during fixture.eds file analyze line 18. The section EnumPar exists but the section "
                  "Params is not found. \n"});

    device = NewDevice();
    const std::string withParams = ValidEds() + "[Params]\n Str = a;\n[EnumPar]\n Str = b;\n";
    host.ClearMessages();
    analyzer.Run(WriteEds(folder, withParams), device.get());
    CAppParamGroup* params = nullptr;
    ASSERT_EQ(device->GetAt<CAppParamGroup>(QStringLiteral("Params"), params), 1);
    EXPECT_EQ(params->GetName(), QStringLiteral("Parameters"));
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{"Error during fixture.eds file analyze line 21. Memory error. \n"})
        << "the EnumPar entry went to the Params group";
}

} // namespace
