// The library's load and unload: the loadable module through QLibrary, and
// the load steps in this process with a fake configuration model.
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "UserParamRegistrations.h"
#include "EdsLibraryRegistrations.h"
#include "UserRegistrations.h"
#include "UserCommandRegistrations.h"
#include "DevicePageControlsRegistrations.h"
#include "ListingService.h"
#include "OnlineParamRegistrations.h"
#include "OnlinePageTemplates.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "ProtocolTestDoubles.h"
#include "SettingsSandbox.h"

#include "CAppDynamic.h"
#include "CAppLog.h"
#include "CAppTools.h"

#include <QFileInfo>
#include <QLibrary>

#include <gtest/gtest.h>

namespace {

using korvo::test::RecordingSink;
using korvo::test::SettingsSandbox;

// Kept with its %s unfilled, as the string table gives it; the text can be loaded while the
// library is in and not after.
const char kOwnText[] = "The item %s cannot be inserted.";

QString modulePath()
{
    return QStringLiteral(KORVO_BIN_DIR "/libKORVO_Protocol.so");
}

TEST(ProtocolModule, LoadsBindsAndLeavesNothingBehindTwice)
{
    ASSERT_TRUE(QFileInfo::exists(modulePath())) << modulePath().toStdString();
    SettingsSandbox sandbox;
    // The baseline for both cycles: what is registered before the module is loaded must be exactly
    // what is left after it is unloaded.
    const QStringList frameworkClasses = CAppDynamic::GetRegisteredClasses();
    // A second pass shows that the module can be loaded and bound again after it was unloaded.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        RecordingSink sink;
        {
            QLibrary library(modulePath());
            ASSERT_TRUE(library.load()) << library.errorString().toStdString();
            auto initDll = reinterpret_cast<PFN_InitDLL>(library.resolve("InitDLL"));
            ASSERT_NE(initDll, nullptr);
            // A call without a sink must be refused and must not spoil the proper call that
            // follows.
            EXPECT_EQ(initDll(nullptr, 0), 0);
            EXPECT_EQ(initDll(&sink, 1), 1) << "the library's register is not bound";
            EXPECT_EQ(CAppLog::GetPtr(), &sink);
            EXPECT_EQ(CAppTools::LoadStringW(kItemNotInsertedText), kOwnText);
            // The library's built classes join the framework's, in its order;
            // the device library gives the module its rule rows, the device pages
            // their list's combo, the commands and the listing their rules, the
            // online pages their link pages, the EDS parameters their editor
            // pages.
            QStringList expected = frameworkClasses;
            // The same sources are given to this process's row table, so that the loop below can
            // tell which rows have a class. Each row adds at most one name, in table order, and
            // the comparison takes the order into account.
            AddRowRegistrationSource(&GetEdsParamRegistration);
            AddRowRegistrationSource(&GetDeviceLibraryRegistration);
            AddRowRegistrationSource(&GetDevicePageControlRegistration);
            AddRowRegistrationSource(&GetListingRegistration);
            AddRowRegistrationSource(&GetOnlineLinkRegistration);
            AddRowRegistrationSource(&GetOnlineParamRegistration);
            RegisterUserModelClasses();
            RegisterUserCommandClasses();
            for (const ST_LOAD_ROW& row : GetLoadRows()) {
                if (GetRowRegistration(row))
                    expected.append(QString::fromUtf16(row.m_lpszName).toUpper());
            }
            EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), expected);
            // The sink lives for one cycle, so the log must let go of it. QLibrary's destructor
            // does not unload, hence the explicit call below.
            CAppLog::SetPtr(nullptr);
            ASSERT_TRUE(library.unload()) << library.errorString().toStdString();
        }
        EXPECT_TRUE(CAppTools::LoadStringW(kItemNotInsertedText).isEmpty())
            << "the string table is still chained";
        EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), frameworkClasses);
        EXPECT_TRUE(sink.messages.isEmpty());
    }
}

struct RecordingConfigModel : CUserConfigModel
{
    QStringList calls;
    void LoadLocalAdapterIp() override
    {
        // The path is read at the moment of the call, so the entry also shows that the folders
        // were set up by then.
        calls.append(QStringLiteral("LoadLocalAdapterIp ") + GetEdsLibraryPath());
    }
    QString GetLocalAdapterIp() override { return QStringLiteral("0.0.0.0"); }
    void DeleteChannelConfigFiles(quint32, quint32) override { calls.append(QStringLiteral("Delete")); }
};

// At namespace scope so that the hook's lambda can count without a capture; SetUp brings it back
// to 0.
int offlineCalls = 0;

class ModuleStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        offlineCalls = 0;
        SetConfigModel(&model);
        SetGoOfflineHook([] { ++offlineCalls; });
    }
    // The model and the sink are members of the fixture, so the pointers to them must be dropped
    // before they are destroyed. This also covers a test that stopped at an ASSERT.
    void TearDown() override
    {
        SetGoOfflineHook(nullptr);
        SetConfigModel(nullptr);
        CAppLog::SetPtr(nullptr);
    }
    SettingsSandbox sandbox;
    RecordingConfigModel model;
    RecordingSink sink;
};

TEST_F(ModuleStepsTest, LoadRunsTheAttachStepsAndUnloadTakesThemBack)
{
    // Text put in beforehand, so that the check after the unload shows it was cleared and not
    // merely never set.
    SharedMessageText() = QStringLiteral("left over");
    // Just the address of this variable is used, as a module handle that the test can recognise.
    int instance = 0;
    ASSERT_EQ(LoadProtocolModule(&instance), 1) << GetProtocolModuleError().toStdString();
    EXPECT_EQ(GetExtensionModule().m_Module.m_bInitialized, 1);
    EXPECT_EQ(GetExtensionModule().m_Module.m_hInstance, &instance);
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("LoadLocalAdapterIp ") + sandbox.storedData() +
                                       QStringLiteral("/Device Library/ETHERNET_IP_EDS/")});
    EXPECT_EQ(CAppTools::LoadStringW(kBadPointerText), "Bad pointer");
    EXPECT_EQ(InitProtocolLibrary(&sink, 0), 1);
    EXPECT_EQ(GetOutputInfo(), &sink);

    UnloadProtocolModule();
    EXPECT_EQ(offlineCalls, 1);
    EXPECT_EQ(GetExtensionModule().m_Module.m_bInitialized, 0);
    EXPECT_TRUE(SharedMessageText().isEmpty());
    EXPECT_EQ(GetOutputInfo(), nullptr);
    EXPECT_TRUE(CAppTools::LoadStringW(kBadPointerText).isEmpty());
}

TEST_F(ModuleStepsTest, AFailedBindingIsRecordedAndRefusesInit)
{
    // An error already in the module makes the binding count as failed, without a real clash of
    // names.
    GetExtensionModule().m_Module.m_strError = QStringLiteral("duplicate alias");
    EXPECT_EQ(LoadProtocolModule(nullptr), 0);
    EXPECT_EQ(IsProtocolModuleLoaded(), 0);
    EXPECT_EQ(GetProtocolModuleError(), "duplicate alias");
    EXPECT_TRUE(model.calls.isEmpty()) << "attach went on after the failure";
    EXPECT_EQ(InitProtocolLibrary(&sink, 1), 0);
    EXPECT_EQ(GetOutputInfo(), nullptr);
    // Unloading after a failed load still clears the error, which lies in shared module state and
    // would otherwise be there at the next load.
    UnloadProtocolModule();
    EXPECT_TRUE(GetExtensionModule().m_Module.m_strError.isEmpty());
}

} // namespace
