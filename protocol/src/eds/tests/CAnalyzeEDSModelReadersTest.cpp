/*
 * Feeds small EDS texts to the analyzer and checks the model objects, their values and the
 * messages that come out. The builders at the top produce section text, a test hands it to
 * Analyse, and At then looks up the resulting objects by a key such as Params\Param4. Result 1
 * means the analysis ran to its end and 0 that an entry stopped it, while the host collects the
 * messages by level. Two fixtures share this pattern: ModelReaders uses the support library's
 * analysis as it stands, and EnumParSection builds it with an extra keyword so that enumerations
 * are merged into their parameters. Several tests depend on exact line numbers and field counts in
 * the text.
 */
#include "EdsModelTestSupport.h"

#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamProx.h"
#include "UserParamRack.h"
#include "UserParamString.h"
#include "UserParamVariant.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

namespace {

using namespace eds::test;

// A numeric parameter (UINT) of the minimum given, and a string parameter.
std::string ParamsSection(const std::string& extra = std::string())
{
    // The text ends inside the Params section, so extra, or whatever a caller appends, still
    // belongs to Params until another heading comes. The 2 that opens the second line of Param4 is
    // its minimum, from which the EnumPar tests count. Param5 has the string type 0xD0, which lets
    // a test pair an enumeration with a parameter that is not numeric.
    return "[Params]\n"
           "  Param4 = 0, ,, 0x0000, 0xC7, 2, \"Mode\", \"\", \"\",\n"
           "           2, 9, 2, ,,,, ,,,, ;\n"
           "  Param5 = 0, ,, 0x0000, 0xD0, 8, \"Label\", \"\", \"\",\n"
           "           0, 8, \"abc\", ,,,, ,,,, ;\n" +
           extra;
}

// A connection entry with the fields given after the trigger word.
std::string ConnectionEntry(int number, const std::string& trigger, const std::string& name,
                            const std::string& tail = ", \"Help of it\", \"20 04 24 01 2C 02 2C 01\"")
{
    // One entry takes three lines of the file, and the line number expected for a refused
    // connection relies on that. The name is field 13, after the trigger, the parameters and ten
    // fields for the assemblies and blanks; the default tail adds help and path as fields 14 and
    // 15. An empty tail therefore gives an entry that is two fields short.
    return "  Connection" + std::to_string(number) + " = " + trigger +
           ", 0x44640405,\n"
           "      ,,Assem1, ,,Assem2, ,, ,,\n"
           "      \"" +
           name + "\"" + tail + ";\n";
}

class ModelReaders : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an analyzer
    // that did not initialise.
    void SetUp() override { ASSERT_EQ(analysis.initialised, 1); }

    FullAnalysis analysis;
};

TEST_F(ModelReaders, PortEntriesBecomeGroupsOfFourNamedChildren)
{
    // Both entries have four fields. The comma before the semicolon of Port2 keeps its number
    // field present though empty, which is accepted; leaving out the comma as well is the case of
    // the next test.
    ASSERT_EQ(analysis.Analyse("[Port]\n"
                               "  Port1 = TCP, \"Port A\", \"20 F5 24 01\", 0x02;\n"
                               "  Port2 = TCP, \"Port B\", \"20 F5 24 02\", ;\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    struct Case
    {
        const char* key;
        const char* name;
        bool numbered;
        quint32 number;
    };
    for (const Case& c : {Case{"Port1", "Port A", true, 2}, Case{"Port2", "Port B", false, 0}}) {
        SCOPED_TRACE(c.key);
        auto* port = analysis.At<CAppParamGroup>(QStringLiteral("Port\\") + QLatin1String(c.key));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->GetName(), QLatin1String(c.key));
        QString text;
        ASSERT_EQ(port->GetValue(QStringLiteral("Port Type Name"), text), 1);
        EXPECT_EQ(text, QStringLiteral("TCP"));
        ASSERT_EQ(port->GetValue(QStringLiteral("Port Name"), text), 1);
        EXPECT_EQ(text, QLatin1String(c.name));
        auto* number = ParamAt<CUserParamNumericEIP>(port, QStringLiteral("Port Number"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetName(), QStringLiteral("Port Number"));
        // An empty field must give an empty variant and not the number 0, so emptiness is compared
        // before the value. Port1 goes on to compare 2; for Port2 the 0 in the table is a filler
        // that is not compared.
        ASSERT_EQ(number->GetVariant().IsEmpty(), !c.numbered);
        if (c.numbered) {
            EXPECT_EQ(number->GetVariant().ToULong(), c.number);
        }
    }
}

TEST_F(ModelReaders, PortEntryWithoutItsNumberFieldEndsTheAnalysis)
{
    // Only three fields here: without the last comma the number is missing rather than empty. The
    // result is 0, and the one message at level 0 names the reader that gave up.
    EXPECT_EQ(analysis.Analyse("[Port]\n  Port1 = TCP, \"Port A\", \"20 F5 24 01\";\n"), 0);
    EXPECT_EQ(analysis.MessagesWith(0, QStringLiteral("CAnalyzeEDS::ReadParamPort")).size(), 1)
        << analysis.host.messages.join('\n').toStdString();
}

TEST_F(ModelReaders, ParamEntriesBecomeModelParameters)
{
    ASSERT_EQ(analysis.Analyse(ParamsSection()), 1) << analysis.host.messages.join('\n').toStdString();
    // The data type code decides the class of the object: 0xC7 in Param4 gives a numeric
    // parameter, 0xD0 in Param5 a string parameter. The name comes from the quoted field, not from
    // the key.
    auto* mode = analysis.At<CUserParamNumericEIP>(QStringLiteral("Params\\Param4"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetName(), QStringLiteral("Mode"));
    EXPECT_EQ(mode->GetEdsType(), 0xC7u);
    EXPECT_NE(analysis.At<CUserParamString>(QStringLiteral("Params\\Param5")), nullptr);
}

TEST_F(ModelReaders, ParamEntryWarningIsReportedAtErrorLevelAndTheAnalysisGoesOn)
{
    // No data type: read as UDINT, with a warning naming the line.
    ASSERT_EQ(
        analysis.Analyse("[Params]\n"
                         "  Param1 = 0, ,, 0x0000, , 4, \"Untyped\", \"\", \"\", 0, 9, 1, ,,,, ,,,, ;\n"),
        1);
    // The text says warning, yet it is looked up at level 0, where the tests of refused entries
    // find their errors. A message at that level therefore does not by itself mean that the
    // analysis stopped; the result 1 and the object found below show that it went on.
    const QStringList warnings =
        analysis.MessagesWith(0, QStringLiteral("Warning in file fixture.eds at line"));
    ASSERT_EQ(warnings.size(), 1) << analysis.host.messages.join('\n').toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("Param1")));
    EXPECT_NE(analysis.At<CAppParam>(QStringLiteral("Params\\Param1")), nullptr);
}

TEST_F(ModelReaders, RefusedParamEntryEndsTheAnalysisWithItsLine)
{
    EXPECT_EQ(analysis.Analyse("[Params]\n  Param1 = 0, ,, 0x0000, 0xC7, 2, \"Short\";\n"), 0);
    EXPECT_EQ(
        analysis.MessagesWith(0, QStringLiteral("Error during fixture.eds file analyze line 19.")).size(), 1)
        << analysis.host.messages.join('\n').toStdString();
}

TEST_F(ModelReaders, EnumerationPairsStayTextsUntilMergedAndAnOddCountEndsTheAnalysis)
{
    // Enum8 has no parameter, so it stays as read.
    ASSERT_EQ(analysis.Analyse(ParamsSection("  Enum8 = 0x01, \"One\", 2, \"Two\";\n")), 1);
    auto* enumeration = analysis.At<CAppParamGroup>(QStringLiteral("Params\\Enum8"));
    ASSERT_NE(enumeration, nullptr);
    EXPECT_EQ(enumeration->GetName(), QStringLiteral("Enum8"));
    QString text;
    // Each pair is stored under keys counted from 0: Value0 and Text0, then Value1 and Text1. The
    // value keeps its spelling, so 0x01 is expected back as text and not as 1.
    ASSERT_EQ(enumeration->GetValue(QStringLiteral("Value0"), text), 1);
    EXPECT_EQ(text, QStringLiteral("0x01"));
    ASSERT_EQ(enumeration->GetValue(QStringLiteral("Text1"), text), 1);
    EXPECT_EQ(text, QStringLiteral("Two"));

    // Three fields leave the value 1 without its text. A pair cannot be completed, so the whole
    // analysis ends instead of dropping just this entry.
    EXPECT_EQ(analysis.Analyse(ParamsSection("  Enum8 = 0, \"Stop\", 1;\n")), 0);
    EXPECT_EQ(analysis.MessagesWith(0, QStringLiteral("CAnalyzeEDS::ReadEnum")).size(), 1);
}

TEST_F(ModelReaders, GroupEntryListsItsMembersAsWritten)
{
    // The number after the name is the count of members, and it is not a member itself. Group1
    // announces 2 and lists 1 and 5, which become the texts of entries 0 and 1; Group2 announces 0
    // and must give an empty list.
    ASSERT_EQ(analysis.Analyse("[Groups]\n  Group1 = \"Setup\", 2, 1, 5;\n  Group2 = \"Empty\", 0;\n"), 1);
    auto* group = analysis.At<CAppParamEnumSingle>(QStringLiteral("Groups\\Group1"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), QStringLiteral("Setup"));
    EXPECT_TRUE(group->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED));
    EXPECT_EQ(EntriesOf(group), (QStringList{QStringLiteral("0=1"), QStringLiteral("1=5")}));
    EXPECT_TRUE(EntriesOf(analysis.At<CAppParamEnumSingle>(QStringLiteral("Groups\\Group2"))).isEmpty());
}

TEST_F(ModelReaders, ConnectionEntriesAreNamedByTheirNameAndHelpFields)
{
    ASSERT_EQ(analysis.Analyse("[Connection Manager]\n" + ConnectionEntry(1, "0x04010002", "Owner")), 1)
        << analysis.host.messages.join('\n').toStdString();
    // The heading is written with a space, Connection Manager, but the key of the group has none.
    auto* connection = analysis.At<CUserParamConnection>(QStringLiteral("ConnectionManager\\Connection1"));
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetName(), QStringLiteral("Owner"));
    EXPECT_EQ(connection->GetHelp(), QStringLiteral("Help of it"));
    EXPECT_TRUE(connection->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED));
    QString path;
    quint8 kind = 0;
    // GetPath needs a variable for the kind as well; only the path text is checked here.
    connection->GetPath(path, kind);
    EXPECT_EQ(path, QStringLiteral("20 04 24 01 2C 02 2C 01"));
    EXPECT_EQ(connection->GetIOType(), 4);
}

TEST_F(ModelReaders, ConnectionEntryWithoutHelpAndPathEndsTheAnalysis)
{
    // 13 fields: 16 tokens.
    EXPECT_EQ(analysis.Analyse("[Connection Manager]\n" + ConnectionEntry(1, "0x04010002", "Short", "")), 0);
    // The three tokens beyond the 13 fields are the keyword Connection, its number 1 and the
    // equals sign. Too few fields is a syntax error that ends the analysis, unlike a field with an
    // unreadable word, which costs only its own connection.
    const QStringList errors =
        analysis.MessagesWith(0, QStringLiteral("Error during fixture.eds file analyze line"));
    ASSERT_EQ(errors.size(), 1) << analysis.host.messages.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("Syntax Error")));
    EXPECT_EQ(analysis.At<CAppParam>(QStringLiteral("ConnectionManager\\Connection1")), nullptr);
}

// A word that does not read is reported once, at the error level, with the
// file and the line; the connection is dropped and the entries after it are
// read.
TEST_F(ModelReaders, RefusedConnectionIsDroppedWithItsLineAndLaterEntriesAreRead)
{
    struct Case
    {
        const char* field;
        std::string broken;
    };
    std::string badParameters = ConnectionEntry(2, "0x04010002", "Broken");
    // The 10 is the length of 0x44640405, so the whole word is replaced. The literal must stay the
    // same as in ConnectionEntry: if it were not found, replace would throw std::out_of_range.
    badParameters.replace(badParameters.find("0x44640405"), 10, "xyz");
    const Case cases[] = {{"Trigger And Transport", ConnectionEntry(2, "abc", "Broken")},
                          {"Connection", badParameters}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_EQ(analysis.Analyse("[Connection Manager]\n" + ConnectionEntry(1, "0x04010002", "First") +
                                   c.broken + ConnectionEntry(3, "0x02010002", "Third")),
                  1);
        // Connection2 ends on line 24 of the fixture.
        const QStringList errors = analysis.host.MessagesAt(0);
        // This takes the complete list of level 0 rather than a search by text, so a second report
        // of the same field would fail the test.
        ASSERT_EQ(errors.size(), 1) << analysis.host.messages.join('\n').toStdString();
        EXPECT_TRUE(
            errors.first().startsWith(QStringLiteral("Error during fixture.eds file analyze line 24.")))
            << errors.first().toStdString();
        // The message gives the key and the name joined by a colon, so the name of the entry must
        // be known by the time the word is refused.
        EXPECT_TRUE(
            errors.first().contains(QStringLiteral("\"%1\" field is not a 32 bits in Connection2:Broken")
                                        .arg(QLatin1String(c.field))))
            << errors.first().toStdString();
        EXPECT_NE(analysis.At<CUserParamConnection>(QStringLiteral("ConnectionManager\\Connection1")),
                  nullptr);
        EXPECT_EQ(analysis.At<CAppParam>(QStringLiteral("ConnectionManager\\Connection2")), nullptr);
        EXPECT_NE(analysis.At<CUserParamConnection>(QStringLiteral("ConnectionManager\\Connection3")),
                  nullptr);
    }
}

TEST_F(ModelReaders, AssemblyEntriesFillThemselvesAndAShortOneEndsTheAnalysis)
{
    // Param4 is defined in the same file, and the assembly keeps its reference to it as the text
    // Param4.
    ASSERT_EQ(analysis.Analyse(ParamsSection() +
                               "[Assembly]\n"
                               "  Assem1 = \"Input\", \"20 04 24 64\", 2, 0x0000, ,, 16, Param4;\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    auto* assembly = analysis.At<CUserParamAssembly>(QStringLiteral("Assembly\\Assem1"));
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->GetPath(), QStringLiteral("20 04 24 64"));
    EXPECT_EQ(assembly->GetMemberReferences(), QStringList{QStringLiteral("Param4")});

    // Two fields only, a name and an empty path, are too few for an assembly.
    EXPECT_EQ(analysis.Analyse("[Assembly]\n  Assem2 = \"Short\", \"\";\n"), 0);
    EXPECT_EQ(analysis.MessagesWith(0, QStringLiteral("Syntax Error")).size(), 1)
        << analysis.host.messages.join('\n').toStdString();
}

// Variant, rack and proxy entries: kept when filled, and a refusal ends the
// analysis with the text of the filling's string id.
TEST_F(ModelReaders, VariantRackAndProxyEntries)
{
    struct Case
    {
        const char* name;
        std::string sections;
        int result;
        const char* key;
        const char* error;
    };
    // The order of the rows matters: after the loop the test takes cases[0] as the variant and
    // cases[2] as the rack. A row without an error text skips the message check.
    const Case cases[] = {
        {"variant",
         ParamsSection() + "[Assembly]\n  Variant1 = \"V\", \"\", , , , Param4, 0, Assem1, 1, Assem2;\n", 1,
         "Assembly\\Variant1", nullptr},
        {"variant without selection", "[Assembly]\n  Variant1 = \"V\", \"\", , , , Param4;\n", 0,
         "Assembly\\Variant1", "No switch selection entry in variant."},
        {"rack", "[Modular]\n  Width = 1;\n  Rack1 = 1, 12, 0x55, 1, 1, , , , 1, 2;\n", 1, "Modular\\Rack1",
         nullptr},
        {"rack with a bad code", "[Modular]\n  Width = 1;\n  Rack1 = 1, 12, abc, 1, 1;\n", 0,
         "Modular\\Rack1", "Format error."},
        {"proxy", "[Params]\n  ProxyParam1 = 0, ,, 0, 0xC7, 2, \"P\";\n", 1, "Params\\ProxyParam1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(analysis.Analyse(c.sections), c.result) << analysis.host.messages.join('\n').toStdString();
        // The object stays in its group either way.
        EXPECT_NE(analysis.At<CAppParam>(QLatin1String(c.key)), nullptr);
        if (c.error) {
            EXPECT_EQ(analysis.MessagesWith(0, QLatin1String(c.error)).size(), 1);
        }
    }
    // The loop ended with the proxy file, so the variant file is analysed again before its details
    // are read. The rack and the proxy below are repeated for the same reason.
    ASSERT_EQ(analysis.Analyse(cases[0].sections), 1);
    auto* variant = analysis.At<CUserParamVariant>(QStringLiteral("Assembly\\Variant1"));
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->GetSwitch(), QStringLiteral("Param4"));
    // The selections are written as pairs, 0 with Assem1 and 1 with Assem2. Only the assembly
    // names are expected from this call, in file order.
    EXPECT_EQ(variant->GetSelectionEntries(),
              (QStringList{QStringLiteral("Assem1"), QStringLiteral("Assem2")}));
    ASSERT_EQ(analysis.Analyse(cases[2].sections), 1);
    auto* rack = analysis.At<CUserParamRack>(QStringLiteral("Modular\\Rack1"));
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->GetProductCode(), 0x55);
    // The legal slots are the two numbers after the three empty fields.
    EXPECT_EQ(rack->GetLegalSlots(), (QList<quint32>{1, 2}));
    ASSERT_EQ(analysis.Analyse("[Params]\n  ProxyParam1 = 0, ,, 0, 0xC7, 2, \"P\";\n"), 1);
    QStringList tokens;
    analysis.At<CUserParamProx>(QStringLiteral("Params\\ProxyParam1"))->GetArrayFields(tokens);
    // The token list starts with the split key, ProxyParam and 1, then the equals sign, and the
    // fields follow from index 3. Only the first four tokens are compared.
    EXPECT_EQ(tokens.mid(0, 4), (QStringList{QStringLiteral("ProxyParam"), QStringLiteral("1"),
                                             QStringLiteral("="), QStringLiteral("0")}));
}

TEST_F(ModelReaders, DeviceCatalogFillsAnEmptyCatalogNumber)
{
    struct Case
    {
        const char* given;
        const char* expected;
    };
    for (const Case& c : {Case{"", "FX-1"}, Case{"Own", "Own"}}) {
        SCOPED_TRACE(c.given);
        // Run is called directly because the catalog number has to be in the device before the
        // analysis starts. The test must then clear the messages and create the device itself.
        analysis.host.ClearMessages();
        analysis.device = NewDevice();
        auto* catalog = new CAppParamValue(QStringLiteral("Catalog number"));
        catalog->SetVariant(CAppVariant(QLatin1String(c.given)));
        analysis.device->SetAt(QStringLiteral("INF_CATALOG"), catalog);
        ASSERT_EQ(analysis.analyzer.Run(WriteEds(analysis.folder, ValidEds()), analysis.device.get()), 1);
        QString text;
        ASSERT_EQ(analysis.device->GetValue(QStringLiteral("INF_CATALOG"), text), 1);
        // A catalog number already present wins: an empty one becomes FX-1 from the valid EDS,
        // while Own stays Own.
        EXPECT_EQ(text, QLatin1String(c.expected));
    }
}

// The EnumPar section, with "Enum" the one keyword of both sections of
// enumerations (the value and text pairs of Params, the texts of EnumPar):
// its entries complete the parameters.
class EnumParSection : public ::testing::Test
{
protected:
    // The analysis has already been initialised when SetUp checks it, so the changed keyword table
    // has to go in through the constructor.
    EnumParSection() : analysis(WithKeyword(ModelKeywords(), {"EnumPar", 0, "EnumPar"})) {}
    void SetUp() override { ASSERT_EQ(analysis.initialised, 1); }

    FullAnalysis analysis;
};

TEST_F(EnumParSection, TextsAreNumberedFromTheParameterMinimum)
{
    ASSERT_EQ(analysis.Analyse(ParamsSection() + "[EnumPar]\n  Enum4 = \"Low\", \"Mid\", \"High\";\n"), 1)
        << analysis.host.messages.join('\n').toStdString();
    // Merged at the end of the analysis into Param4.
    auto* mode = analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param4"));
    ASSERT_NE(mode, nullptr);
    // EnumPar gives texts without values, so they count up from the minimum of Param4: 2 for Low,
    // 3 for Mid, 4 for High. Enum4 and Param4 belong together by their number.
    EXPECT_EQ(EntriesOf(mode),
              (QStringList{QStringLiteral("2=Low"), QStringLiteral("3=Mid"), QStringLiteral("4=High")}));
    // Merging consumes the enumeration: Param4 becomes an enumerated parameter and the entry Enum4
    // disappears. An enumeration without a parameter in Params, such as Enum8 above, stays in the
    // group instead.
    EXPECT_EQ(analysis.At<CAppParam>(QStringLiteral("Params\\Enum4")), nullptr);
}

// The same keyword reads pairs in the Params section and texts in EnumPar;
// a parameter that both enumerate keeps the pairs of Params.
TEST_F(EnumParSection, PairsOfParamsAndTextsOfEnumParInOneFile)
{
    // The first Enum4 line still falls in Params and is read as value and text pairs; the second
    // comes after the EnumPar heading and is read as plain texts. Had the second one won, the
    // entries would be 2=Low and 3=Mid.
    ASSERT_EQ(analysis.Analyse(ParamsSection() + "  Enum4 = 2, \"Two\", 9, \"Nine\";\n" +
                               "[EnumPar]\n  Enum4 = \"Low\", \"Mid\";\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    EXPECT_EQ(EntriesOf(analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param4"))),
              (QStringList{QStringLiteral("2=Two"), QStringLiteral("9=Nine")}));
    EXPECT_EQ(analysis.MessagesWith(0, QStringLiteral("The parameter Param4 has two enumerations")).size(), 1)
        << analysis.host.messages.join('\n').toStdString();
}

TEST_F(EnumParSection, SecondEnumerationIsReportedAndIgnored)
{
    ASSERT_EQ(
        analysis.Analyse(ParamsSection() + "[EnumPar]\n  Enum4 = \"Low\";\n  Enum4 = \"Other\", \"More\";\n"),
        1);
    EXPECT_EQ(analysis
                  .MessagesWith(0, QStringLiteral("Error. The parameter Param4 has two enumerations in the "
                                                  "fixture.eds file. One of these enumerations is ignored."))
                  .size(),
              1)
        << analysis.host.messages.join('\n').toStdString();
    // The first enumeration stays whole and nothing of the second is mixed in, otherwise 3=More
    // would appear.
    EXPECT_EQ(EntriesOf(analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param4"))),
              QStringList{QStringLiteral("2=Low")});
}

TEST_F(EnumParSection, EntryWithoutANumericParameterIsReportedAsAWarning)
{
    // Two different reasons lead to the same message: Param5 exists but is a string, and Param9
    // does not exist at all.
    for (const char* entry : {"Enum5", "Enum9"}) {
        SCOPED_TRACE(entry);
        ASSERT_EQ(analysis.Analyse(ParamsSection() + "[EnumPar]\n  " + entry + " = \"A\", \"B\";\n"), 1);
        // Dropping the four letters of Enum leaves the number, so Enum5 is expected to be reported
        // as Param5.
        const QString number = QLatin1String(entry).mid(4);
        // This one is reported at level 1, unlike the duplicate enumerations above, which are
        // reported at level 0. The result stays 1 in both cases.
        EXPECT_EQ(
            analysis
                .MessagesWith(1, QStringLiteral("No Param associated to Param%1 could be found in the EDS "
                                                "fixture.eds.")
                                     .arg(number))
                .size(),
            1)
            << analysis.host.messages.join('\n').toStdString();
        EXPECT_EQ(analysis.At<CAppParam>(QStringLiteral("Params\\Enum") + number), nullptr);
    }
    EXPECT_NE(analysis.At<CUserParamString>(QStringLiteral("Params\\Param5")), nullptr);
}

} // namespace
