// The rack-optimization entries that a full analysis copies into an adapter
// of the library's adapter list from the library's template rackopt.qx.

#include "DeviceLibraryScene.h"

#include "CAnalyzeEDS.h"
#include "CBaseLnkConfig.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"

#include "CAppDynamic.h"
#include "CAppResources.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::EdsText;

// The paths at which the copies appear in the analysed device. The last part is also the entry's
// key in rackopt.qx, which is how a later test finds the connection there.
const QString kConnection = QStringLiteral("ConnectionManager\\579_Adapter_1734_Connection1");
const QString kAssembly = QStringLiteral("Assembly\\579_1734_Assem1");
const QString kRackOptFailed = QStringLiteral("Error during testing or adding rack optimization.");

// An adapter of the 1734 family (product code 0x55) with its own assembly
// and connection.
std::string AdapterEds(unsigned code = 0x55, bool withCreateDate = true)
{
    std::string text = EdsText(1, 12, code, 1, 1, "1.0", "Adapter");
    // Cuts from the start of the CreateDate line to the start of the CreateTime line, so exactly
    // one required key goes missing. This relies on EdsText writing CreateDate before CreateTime.
    if (!withCreateDate)
        text.replace(text.find("  CreateDate"), text.find("  CreateTime") - text.find("  CreateDate"), "");
    return text + "[Assembly]\r\n"
                  "  Assem1 = \"Input\", \"20 04 24 64\", 4, 0x0000, ,, 32,;\r\n"
                  "[Connection Manager]\r\n"
                  "  Connection1 = 0x04010002, 0x44640405, ,,Assem1, ,,Assem1, ,, ,,\r\n"
                  "      \"Own\", \"\", \"20 04 24 01 2C 64 2C 64\";\r\n";
}

// Holds an opened library and analyses one device at a time against it. The members are destroyed
// in reverse order, so the device goes before the folder and the scene.
class RackOptimization : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copies are made by class name, as the loaded library has its
        // classes registered.
        CAppDynamic::SetRegisterClass(&CUserParamConnection::m_stRegisterClass);
        CAppDynamic::SetRegisterClass(&CUserParamAssembly::m_stRegisterClass);
        // A fatal failure in SetUp() keeps the test body from running, so the tests can count on
        // an open library.
        ASSERT_TRUE(scene.openLibrary()) << scene.errors().join('\n').toStdString();
    }

    // Analyses the text, written under the name, into a fresh device group.
    int Analyse(const std::string& text, const std::string& name, int mode = CAnalyzeEDS::MODE_FULL)
    {
        // The file name is part of the input, since some cases below differ by it. The result is
        // -1 when the analyser cannot be initialised, otherwise whatever Run() returns.
        korvo::test::writeFileText(folder / name, text);
        // Cleared so that scene.errors() covers this analysis only, even when a test calls
        // Analyse() in a loop.
        scene.link.sink.messages.clear();
        scene.link.sink.levels.clear();
        // Replaces the device of the previous call, so pointers obtained through At() do not
        // outlive the next Analyse().
        device = std::make_unique<CAppParamGroup>(QStringLiteral("Device"));
        auto* type = new CAppParamNumeric(QStringLiteral("EDS type"));
        type->SetVariant(CAppVariant(qint32(-1)));
        device->SetAt(QStringLiteral("EDS_TYPE"), type);
        CAnalyzeEDS analyzer;
        if (!analyzer.Init(mode))
            return -1;
        return analyzer.Run(QString::fromStdString((folder / name).string()), device.get());
    }
    // Gives null both when the path is missing and when the object there is not a T. Tests for
    // absence therefore ask for the base class CAppParam, so that an entry of an unexpected class
    // is not mistaken for a missing one.
    template <typename T> T* At(const QString& path)
    {
        CAppParam* found = nullptr;
        if (!device->GetAt(path, found))
            return nullptr;
        return CAppDynamic::GetPtrClass(T::GetThisClass(), found) ? static_cast<T*>(found) : nullptr;
    }
    // Reads the text from the library's resources so that no wording is fixed here. A failed
    // lookup leaves it empty, and the test that uses it first checks that it is not, as two empty
    // texts would compare equal.
    QString RackOptHelp()
    {
        QString help;
        static_cast<CAppParamGroup*>(scene.link.library()->GetResources())
            ->GetValue(QStringLiteral("SYS_CONST\\HELP_RO_CONN"), help);
        return help;
    }

    korvo::test::DeviceLibraryScene scene;
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<CAppParamGroup> device;
};

TEST_F(RackOptimization, AdapterGetsItsFamilysConnectionAndAssemblyWithTheHelpText)
{
    ASSERT_EQ(Analyse(AdapterEds(), "0001000C00550101.eds"), 1) << scene.errors().join('\n').toStdString();
    EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join('\n').toStdString();
    auto* connection = At<CUserParamConnection>(kConnection);
    ASSERT_NE(connection, nullptr);
    // The class alone does not tell a rack connection from the device's own, so the I/O type is
    // checked as well.
    EXPECT_EQ(connection->GetIOType(), CUserParamConnection::kRackAdapterConnection);
    EXPECT_EQ(connection->GetName(), QStringLiteral("Rack Optimization"));
    auto* assembly = At<CUserParamAssembly>(kAssembly);
    ASSERT_NE(assembly, nullptr);
    ASSERT_FALSE(RackOptHelp().isEmpty());
    EXPECT_EQ(connection->GetHelp(), RackOptHelp());
    EXPECT_EQ(assembly->GetHelp(), RackOptHelp());
    // The device's own entries stay, and nothing of the other family came.
    EXPECT_NE(At<CUserParamConnection>(QStringLiteral("ConnectionManager\\Connection1")), nullptr);
    EXPECT_EQ(At<CAppParam>(QStringLiteral("ConnectionManager\\579_Adapter_1794_Connection1")), nullptr);
}

TEST_F(RackOptimization, DevicesOutsideTheListAndTheFastModeGetNothing)
{
    struct Case
    {
        const char* name;
        unsigned code;
        const char* file;
        int mode;
    };
    // Each case departs from the successful analysis in one respect: the product code with its
    // matching file name, the mode, or a file name with _rackopt in it. None of them may report an
    // error.
    for (const Case& c : {Case{"another product code", 0x99, "0001000C00990101.eds", CAnalyzeEDS::MODE_FULL},
                          Case{"fast mode", 0x55, "0001000C00550101.eds", CAnalyzeEDS::MODE_FAST},
                          Case{"a rackopt file", 0x55, "0001000C0055_rackopt.eds", CAnalyzeEDS::MODE_FULL}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Analyse(AdapterEds(c.code), c.file, c.mode), 1) << scene.errors().join('\n').toStdString();
        EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join('\n').toStdString();
        EXPECT_EQ(At<CAppParam>(kConnection), nullptr);
        EXPECT_EQ(At<CAppParam>(kAssembly), nullptr);
    }
}

TEST_F(RackOptimization, LibraryWithoutAnAdapterListReportsEveryEtherNetIpDevice)
{
    // The result 1 confirms that the list was there to remove; otherwise the test would prove
    // nothing.
    ASSERT_EQ(scene.libraryRoot()->RemoveParam(QStringLiteral("RACK_OPTIMIZATION\\ADAPTERS")), 1);
    for (const char* file : {"0001000C00550101.eds", "0001000C00990101.eds"}) {
        SCOPED_TRACE(file);
        // Both passes analyse the same text with product code 0x55, and only the file name
        // differs. The analysis still returns 1: a failed rack optimization is reported once but
        // does not fail the device.
        EXPECT_EQ(Analyse(AdapterEds(), file), 1);
        EXPECT_EQ(scene.errors().filter(kRackOptFailed).size(), 1) << scene.errors().join('\n').toStdString();
        EXPECT_EQ(At<CAppParam>(kConnection), nullptr);
    }
}

TEST_F(RackOptimization, TemplateThatCannotBeAnalysedIsReported)
{
    // Written after the library was opened and still effective, because the template is read
    // during the analysis. The vendor code is not a number, so the template itself cannot be
    // analysed.
    scene.writeLibraryFile(QStringLiteral("rackopt.qx"), "[Device]\n  VendCode = abc;\n");
    EXPECT_EQ(Analyse(AdapterEds(), "0001000C00550101.eds"), 1);
    const QStringList errors = scene.errors();
    ASSERT_EQ(errors.filter(kRackOptFailed).size(), 1) << errors.join('\n').toStdString();
    // Besides the general message, an error has to name the template, so that the fault is not
    // looked for in the adapter's file.
    EXPECT_FALSE(errors.filter(QStringLiteral("rackopt.qx")).isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(At<CAppParam>(kConnection), nullptr);
}

TEST_F(RackOptimization, TemplateWithoutTheFamilysEntriesAddsNothing)
{
    std::string text = scene.readLibraryFile(QStringLiteral("rackopt.qx"));
    // The range runs from the 1734 connection up to the 1794 one. The 1734 assembly lies outside
    // it and is still copied, so a missing entry is passed over without an error and without
    // stopping the others.
    const size_t start = text.find("        579_Adapter_1734_Connection1");
    const size_t end = text.find("        579_Adapter_1794_Connection1");
    // Both positions have to be found before the cut: erase() throws when it starts at npos, and a
    // missing end would give a wrong length.
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    scene.writeLibraryFile(QStringLiteral("rackopt.qx"), text.erase(start, end - start));
    ASSERT_EQ(Analyse(AdapterEds(), "0001000C00550101.eds"), 1) << scene.errors().join('\n').toStdString();
    EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join('\n').toStdString();
    EXPECT_EQ(At<CAppParam>(kConnection), nullptr);
    EXPECT_NE(At<CUserParamAssembly>(kAssembly), nullptr);
}

// The template is read by an analyser of its own: the adapter's required
// keys are still checked and its own result is returned.
TEST_F(RackOptimization, AdapterLackingARequiredKeyIsStillRefused)
{
    EXPECT_EQ(Analyse(AdapterEds(0x55, false), "0001000C00550101.eds"), 0);
    EXPECT_EQ(
        scene.errors()
            .filter(QStringLiteral(
                "Error: the required key CREATEDATE of the EDS file 0001000C00550101.eds is not found."))
            .size(),
        1)
        << scene.errors().join('\n').toStdString();
    // The copies were made before the check.
    EXPECT_NE(At<CUserParamConnection>(kConnection), nullptr);
}

} // namespace
