// The device library's tables and seed files through the EDS analyser as
// the library runs it: the real EDS files, the generic files and the
// templates analyse without an error, the fast analysis of the library
// template gives every key the library list writes, and the generic files
// are classified as the library expects.

#include "LibraryDescription.h"

#include "EdsFixtureHost.h"

#include "TestSupport.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

namespace korvo::shipped {
namespace {

// The analyser's host with the shipped library as its device library.
class LibraryHost : public eds::test::Host
{
public:
    explicit LibraryHost(CAppParamGroup* library) : m_library(library) {}
    CAppParamGroup* GetLibraryRootGroup() override { return m_library; }

private:
    CAppParamGroup* m_library;
};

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
    LibraryHost host{library.root()};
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

} // namespace
} // namespace korvo::shipped
