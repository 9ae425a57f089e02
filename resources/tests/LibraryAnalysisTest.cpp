// The device library's tables and seed files through the EDS analyser as
// the library runs it: the real EDS files, the generic files and the
// templates analyse without an error, the fast analysis of the library
// template gives every key the library list writes, and the generic files
// are classified as the library expects.

#include "LibraryDescription.h"

#include "EdsFixtureHost.h"
#include "EdsFixtures.h"
#include "EdsTestHost.h"

#include "UserParamEnumSingleEIP.h"

#include "TestSupport.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <gtest/gtest.h>

namespace korvo::shipped {
namespace {

struct Analysis
{
    int result = 0;
    qint32 type = -100;
    std::unique_ptr<CAppParamGroup> device;
};

class LibraryAnalysis : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(library.root(), nullptr); }

    // Analyses the file in the mode into a device group keyed as given.
    Analysis analyse(const QString& path, int mode, const QString& key = QStringLiteral("ETHERNETIP_EDS"))
    {
        host.ClearMessages();
        CAnalyzeEDS analyzer;
        Analysis analysis;
        if (analyzer.Init(mode) != 1)
            return analysis;
        analysis.device = eds::test::NewDevice(key);
        analysis.result = analyzer.Run(path, analysis.device.get());
        analysis.device->GetValue(QStringLiteral("EDS_TYPE"), analysis.type);
        return analysis;
    }

    std::string errors() const { return host.MessagesAt(0).join(u'\n').toStdString(); }
    // The errors beside the warnings that the full analysis gives Param
    // entries at the error level.
    QStringList errorsBesideParamWarnings() const
    {
        QStringList found;
        for (const QString& error : host.MessagesAt(0))
            if (!error.startsWith(QStringLiteral("Warning in file ")))
                found.append(error);
        return found;
    }

    LibraryLink library;
    eds::test::LibraryHost host{library.root()};
};

TEST_F(LibraryAnalysis, EveryRealFileAnalysesInBothModes)
{
    KORVO_REQUIRE_SHARED_EDS();
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        for (int mode : {CAnalyzeEDS::MODE_FULL, CAnalyzeEDS::MODE_FAST}) {
            SCOPED_TRACE(file.filename().string() + (mode == CAnalyzeEDS::MODE_FULL ? " full" : " fast"));
            const Analysis analysis = analyse(QString::fromStdString(file.string()), mode);
            EXPECT_EQ(analysis.result, 1) << errors();
            EXPECT_TRUE(errorsBesideParamWarnings().isEmpty()) << errors();
            EXPECT_TRUE(host.boxes.isEmpty());
            EXPECT_EQ(analysis.type, 2);
            quint32 vendor = 0;
            EXPECT_EQ(analysis.device->GetValue(QStringLiteral("DEVICE\\VENDCODE"), vendor), 1);
        }
    }
}

TEST_F(LibraryAnalysis, GenericFilesAnalyseAndAreClassified)
{
    const std::pair<const char*, qint32> files[] = {
        {"QXGeneric.eds", 2},        {"QXAdvance.EDS", 2}, {"QXAdvanceLargeFO.EDS", 2},
        {"QXGenericChassis.eds", 0}, {"QXEMOnly.eds", 2},
    };
    for (const auto& [name, type] : files) {
        for (int mode : {CAnalyzeEDS::MODE_FULL, CAnalyzeEDS::MODE_FAST}) {
            SCOPED_TRACE(std::string(name) + (mode == CAnalyzeEDS::MODE_FULL ? " full" : " fast"));
            const Analysis analysis = analyse(libraryInstalledFolder() + QString::fromUtf8(name), mode);
            EXPECT_EQ(analysis.result, 1) << errors();
            // Without the library link the connection entries only note (as
            // information) that their limits are not at hand.
            EXPECT_TRUE(host.MessagesAt(0).isEmpty() && host.MessagesAt(1).isEmpty())
                << host.messages.join(u'\n').toStdString();
            EXPECT_EQ(analysis.type, type);
        }
    }
    const Analysis generic =
        analyse(libraryInstalledFolder() + QStringLiteral("QXGeneric.eds"), CAnalyzeEDS::MODE_FAST);
    qint32 flag = 0;
    EXPECT_EQ(generic.device->GetValue(QStringLiteral("DEVICE\\579_GENERIC"), flag), 1);
    EXPECT_EQ(flag, 1);
    const Analysis advanced =
        analyse(libraryInstalledFolder() + QStringLiteral("QXAdvance.EDS"), CAnalyzeEDS::MODE_FAST);
    EXPECT_EQ(advanced.device->GetValue(QStringLiteral("DEVICE\\579_ADVANCEGENERIC"), flag), 1);
    EXPECT_EQ(flag, 1);
}

// The library load analyses template.qx in the fast mode into a copy of
// TEMPLATE_EDS and writes each list entry's values into existing keys.
TEST_F(LibraryAnalysis, TheTemplateGivesEveryKeyTheLibraryListWrites)
{
    CAppParamGroup* libraryTemplate = library.group(QStringLiteral("TEMPLATE_EDS"));
    ASSERT_NE(libraryTemplate, nullptr);
    CAnalyzeEDS analyzer;
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
    host.ClearMessages();
    ASSERT_EQ(analyzer.Run(libraryInstalledFolder() + QStringLiteral("template.qx"), libraryTemplate), 1)
        << host.messages.join(u'\n').toStdString();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    for (const char* key :
         {"DEVICE\\PRODNAME", "DEVICE\\MAJREV", "DEVICE\\MINREV", "DEVICE\\PRODTYPE", "DEVICE\\VENDCODE",
          "DEVICE\\PRODTYPESTR", "DEVICE\\VENDNAME", "DEVICE\\CATALOG", "FILE\\REVISION", "FILE\\DESCTEXT",
          "INF_CATALOG", "INF_FILE_NAME", "EDS_TYPE", "NEXILANE NUMBER"}) {
        CAppParam* found = nullptr;
        EXPECT_EQ(libraryTemplate->GetAt<CAppParam>(QString::fromUtf8(key), found), 1) << key;
    }
}

TEST_F(LibraryAnalysis, TheRackOptimizationTemplateAnalysesInFullMode)
{
    const Analysis analysis =
        analyse(libraryInstalledFolder() + QStringLiteral("rackopt.qx"), CAnalyzeEDS::MODE_FULL, QString());
    EXPECT_EQ(analysis.result, 1) << errors();
    EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << errors();
    CAppParam* found = nullptr;
    EXPECT_EQ(analysis.device->GetAt<CAppParam>(QStringLiteral("CONNECTIONMANAGER"), found), 1);
    EXPECT_EQ(analysis.device->GetAt<CAppParam>(QStringLiteral("ASSEMBLY"), found), 1);
}

// The texts an enumeration gives its values, as "value=text".
QStringList entriesOf(CAppParamEnumSingle* enumeration)
{
    QStringList entries;
    for (unsigned index = 0; enumeration && index < enumeration->GetCount(); ++index) {
        quint32 value = 0;
        QString text;
        enumeration->GetEntry(index, value, text);
        entries.append(QStringLiteral("%1=%2").arg(value).arg(text));
    }
    return entries;
}

// A parameter of the Params section: USINT from the minimum to the maximum.
std::string paramEntry(int number, const char* name, int minimum, int maximum)
{
    return "  Param" + std::to_string(number) + " = 0, ,, 0x0000, 0xC6, 1, \"" + name +
           "\", \"\", \"\",\n      " + std::to_string(minimum) + ", " + std::to_string(maximum) + ", " +
           std::to_string(minimum) + ", ,,,, ,,,, ;\n";
}

// The EnumPar section of the older files names the values of a parameter
// from its minimum up; the Params section's own pairs stay as they are.
TEST_F(LibraryAnalysis, EnumParEntriesNameTheValuesOfTheirParameters)
{
    korvo::test::ScopedTempDir folder;
    const std::string text = eds::test::ValidEds() + "[Params]\n" + paramEntry(1, "Speed", 1, 3) +
                             paramEntry(2, "Mode", 0, 1) + "  Enum2 = 0, \"Off\", 1, \"On\";\n" +
                             "[EnumPar]\n  Enum1 = \"Slow\", \"Medium\", \"Fast\";\n";
    const Analysis analysis = analyse(eds::test::WriteEds(folder, text), CAnalyzeEDS::MODE_FULL);
    ASSERT_EQ(analysis.result, 1) << errors();
    CAppParam* found = nullptr;
    ASSERT_EQ(analysis.device->GetAt<CAppParam>(QStringLiteral("Params\\Param1"), found), 1);
    auto* speed = dynamic_cast<CUserParamEnumSingleEIP*>(found);
    ASSERT_NE(speed, nullptr) << "Param1 stays a " << found->GetRuntimeClass()->m_lpszClassName;
    EXPECT_EQ(entriesOf(speed),
              (QStringList{QStringLiteral("1=Slow"), QStringLiteral("2=Medium"), QStringLiteral("3=Fast")}));
    ASSERT_EQ(analysis.device->GetAt<CAppParam>(QStringLiteral("Params\\Param2"), found), 1);
    EXPECT_EQ(entriesOf(dynamic_cast<CUserParamEnumSingleEIP*>(found)),
              (QStringList{QStringLiteral("0=Off"), QStringLiteral("1=On")}));
    EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << errors();
}

// The sections of the published format are read in both modes, each into
// its group (keyed as the tokenizer writes it, blanks dropped).
TEST_F(LibraryAnalysis, ThePublishedSectionsAreRead)
{
    korvo::test::ScopedTempDir folder;
    for (const char* section : {"Time Sync Class",
                                "Originator Connection List",
                                "Originator Connection List Class",
                                "Connection Configuration",
                                "Connection Configuration Class",
                                "Target Connection List Class",
                                "TCP/IP Interface Class",
                                "Ethernet Link Class",
                                "DLR Class",
                                "QoS Class",
                                "LLDP Management Class",
                                "Identity Class",
                                "Message Router Class",
                                "Safety Supervisor Class",
                                "Base Energy Class",
                                "Electrical Energy Class",
                                "Power Management Class",
                                "SNMP Class",
                                "RSTP Bridge Class",
                                "Event Log Class",
                                "Motion Axis Class",
                                "Modbus Class",
                                "Discrete Input Point Class",
                                "Analog Output Point Class",
                                "IO_Info"}) {
        const QString key = QString::fromLatin1(section).remove(u' ');
        for (int mode : {CAnalyzeEDS::MODE_FULL, CAnalyzeEDS::MODE_FAST}) {
            SCOPED_TRACE(std::string(section) + (mode == CAnalyzeEDS::MODE_FULL ? " full" : " fast"));
            const std::string text = eds::test::ValidEds() + "[" + section +
                                     "]\n  Revision = 2;\n  Object_Name = \"Its object\";\n";
            const Analysis analysis = analyse(eds::test::WriteEds(folder, text), mode);
            ASSERT_EQ(analysis.result, 1) << errors();
            CAppParam* found = nullptr;
            EXPECT_EQ(analysis.device->GetAt<CAppParam>(key, found), 1) << key.toStdString();
            if (mode == CAnalyzeEDS::MODE_FULL) {
                QString name;
                EXPECT_EQ(analysis.device->GetValue(key + QStringLiteral("\\Object_Name"), name), 1);
                EXPECT_EQ(name.toStdString(), "Its object");
            }
        }
    }
}

} // namespace
} // namespace korvo::shipped
