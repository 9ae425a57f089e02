// A device's EDS data loaded under the wait window with the modules of its
// chassis, and stripped again: the keys that stay, and the edited values
// kept or dropped by the unload's mode.

#include "UserDeviceTestSupport.h"

#include "UserParamNumericEIP.h"
#include "BaseHostMessages.h"
#include "UserDeviceModel.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <set>

namespace {

using usereds::test::NodeAt;

// The device and its own-file module share this name; LoadDeviceEdsData must recognise such a
// module by it and leave it unbuilt.
const QString kDeviceFile = QStringLiteral("0001000C00550101.eds");
const QString kUserDeviceLoadModuleFile = QStringLiteral("0001000700630101.eds");
const QString kSecondModuleFile = QStringLiteral("0001000700640101.eds");
const QString kUserDeviceLoadProxyFile = QStringLiteral("00010002001E0101.eds");

// The host's output that also notes the wait window's status line at each
// message: the analysis of each module warns once, so the status shown
// while a module is analysed is seen.
struct StatusWatch : korvo::test::RecordingSink
{
    // The former output is saved in the initialiser list, before the body installs this object in
    // its place.
    StatusWatch() : former(GetOutputInfo()) { SetOutputInfo(this); }
    // Puts the former output back, so the watch has to be destroyed while that one still exists; a
    // local in the test body ends before the fixture's scene.
    ~StatusWatch() { SetOutputInfo(former); }
    StatusWatch(const StatusWatch&) = delete;
    StatusWatch& operator=(const StatusWatch&) = delete;

    void AddMessage(QString text, int level) override
    {
        RecordingSink::AddMessage(text, level);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* status = window->findChild<QLabel*>(QStringLiteral("11144"));
            // Notes the status only while the window is visible, and only when it differs from the
            // last one noted, so several messages during one module's analysis count once.
            if (window->objectName() == QStringLiteral("11302") && window->isVisible() && status &&
                (statuses.isEmpty() || statuses.last() != status->text()))
                statuses.append(status->text());
        }
    }

    COutputInfoInterface* former;
    QStringList statuses;
};

class DeviceLoad : public ::testing::Test
{
protected:
    // Also called again by FailedBuildStopsTheLoad for a clean tree in each case: assigning device
    // frees the former tree, and chassis is then pointed into the new one.
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened) << scene.Errors().join('\n').toStdString();
        for (const QString& name :
             {kDeviceFile, kUserDeviceLoadModuleFile, kSecondModuleFile, kUserDeviceLoadProxyFile})
            ASSERT_TRUE(scene.LinkFixture(name.toStdString()));
        device = scene.NewNode(QStringLiteral("Rack"), kDeviceFile);
        ASSERT_NE(device, nullptr);
        chassis = AdoptChild(device.get(), QStringLiteral("GRP_CHASSISMODULE_1"),
                             std::make_unique<CAppParamGroup>());
        ASSERT_NE(chassis, nullptr);
        // Whatever the setup itself reported is dropped, so the tests can count message boxes from
        // zero.
        scene.ClearOutput();
    }

    CAppParamGroup* AddModule(const QString& fileName)
    {
        // The number is the count before adding, so modules become GRP_MODULE_0, GRP_MODULE_1 and
        // so on in the order of the calls.
        const QString key = QStringLiteral("GRP_MODULE_%1").arg(chassis->GetCount());
        return AdoptChild(chassis, key, scene.NewNode(key, fileName));
    }

    // The vendor name serves as the sign of loaded EDS data: it is absent from a new node and is
    // stripped again by an unload.
    static bool IsLoaded(CAppParamGroup* node) { return NodeAt<CAppParam>(node, devicekeys::kVendorName); }

    // The keys of the node's children.
    static std::set<QString> KeysOf(CAppParamGroup* node)
    {
        // Direct children only; a change deeper in the tree does not show in the set.
        std::set<QString> keys;
        ForEachChildOf(node, [&](CAppParam* child) { keys.insert(child->GetKey()); });
        return keys;
    }

    // Declared before device, so the device's tree is destroyed first, while the scene is still
    // there. The chassis pointer owns nothing and is valid only as long as device.
    usereds::test::DeviceModelScene scene;
    std::unique_ptr<CAppParamGroup> device;
    CAppParamGroup* chassis = nullptr;
};

TEST_F(DeviceLoad, ModulesOfTheDevicesOwnEdsAreCountedButNotBuilt)
{
    CAppParamGroup* first = AddModule(kUserDeviceLoadModuleFile);
    CAppParamGroup* own = AddModule(kDeviceFile);
    CAppParamGroup* third = AddModule(kSecondModuleFile);
    // Installed only now, so that the statuses noted are those of the load alone.
    StatusWatch watch;
    ASSERT_EQ(LoadDeviceEdsData(device.get()), 1) << scene.Boxes().join('\n').toStdString();
    EXPECT_TRUE(IsLoaded(device.get()));
    EXPECT_TRUE(IsLoaded(first));
    // The module in the middle names the device's own file and stays unbuilt, yet it takes number
    // 1, which is why the third module is shown as 2.
    EXPECT_FALSE(IsLoaded(own));
    EXPECT_TRUE(IsLoaded(third));
    // Only the modules that were analysed were seen, the third one counted 2.
    EXPECT_EQ(watch.statuses, (QStringList{QStringLiteral("Analyzing  (0) 0001000700630101.eds."),
                                           QStringLiteral("Analyzing  (2) 0001000700640101.eds.")}));
    EXPECT_TRUE(scene.Boxes().isEmpty()) << scene.Boxes().join('\n').toStdString();
    // The wait window is gone and left the title it was given.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QStringLiteral("11302"))
            continue;
        EXPECT_FALSE(window->isVisible());
        auto* title = window->findChild<QLabel*>(QStringLiteral("11143"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Please wait analyzing EDS files"));
    }
}

TEST_F(DeviceLoad, LoadedDeviceIsNotAnalysedAgainButItsModulesAre)
{
    // A device that already holds its EDS data: its own file is not even in
    // the library, so an analysis would fail with a message box.
    device->SetValue(userkeys::kEdsFile, QStringLiteral("0001000100010101.eds"));
    // A vendor name without a value is enough to make the device count as loaded, as the test of
    // IsLoaded looks for the key and not for its content.
    auto section = std::make_unique<CAppParamGroup>();
    AdoptChild(section.get(), QStringLiteral("VENDNAME"), std::make_unique<CAppParamValue>());
    AdoptChild(device.get(), devicekeys::kDevice, std::move(section));
    CAppParamGroup* module = AddModule(kUserDeviceLoadModuleFile);
    ASSERT_EQ(LoadDeviceEdsData(device.get()), 1) << scene.Boxes().join('\n').toStdString();
    EXPECT_TRUE(scene.Boxes().isEmpty());
    EXPECT_TRUE(IsLoaded(module));
}

TEST_F(DeviceLoad, FailedBuildStopsTheLoad)
{
    struct Case
    {
        const char* name;
        QString deviceFile;
        QString moduleFile;
        bool deviceLoaded;
    };
    // Both missing files end the load with 0 and one message box. They differ in how far it got: a
    // failed module leaves the device's own data in place, so nothing is rolled back.
    const Case cases[] = {
        {"the device", QStringLiteral("0001000100010101.eds"), kUserDeviceLoadModuleFile, false},
        {"a module", kDeviceFile, QStringLiteral("0001000100020101.eds"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        device->SetValue(userkeys::kEdsFile, c.deviceFile);
        CAppParamGroup* module = AddModule(c.moduleFile);
        // This module's file is in the library, so it could be built; that it stays empty shows
        // that the load stopped at the failure before it.
        CAppParamGroup* after = AddModule(kSecondModuleFile);
        EXPECT_EQ(LoadDeviceEdsData(device.get()), 0);
        EXPECT_EQ(scene.Boxes().size(), 1) << scene.Boxes().join('\n').toStdString();
        EXPECT_EQ(IsLoaded(device.get()), c.deviceLoaded);
        EXPECT_FALSE(IsLoaded(module));
        EXPECT_FALSE(IsLoaded(after));
    }
}

TEST_F(DeviceLoad, UnloadingLeavesOnlyWhatTheConfigurationStores)
{
    CAppParamGroup* module = AddModule(kUserDeviceLoadModuleFile);
    CAppParamGroup* own = AddModule(kDeviceFile);
    // The keys are taken before the load and after the modules are added, so they are exactly what
    // the unload has to leave.
    std::set<QString> deviceKeys = KeysOf(device.get());
    std::set<QString> moduleKeys = KeysOf(module);
    const std::set<QString> ownKeys = KeysOf(own);
    ASSERT_EQ(LoadDeviceEdsData(device.get()), 1) << scene.Boxes().join('\n').toStdString();
    ASSERT_TRUE(IsLoaded(module));
    // The module's EDS has parameters, the device's has none.
    ASSERT_EQ(NodeAt<CAppParam>(device.get(), devicekeys::kParams), nullptr);
    ASSERT_NE(NodeAt<CAppParam>(module, devicekeys::kParams), nullptr);
    EXPECT_EQ(UnloadDeviceEdsData(device.get(), 1), 0);
    // Mode 1 keeps the parameter values under one additional key, and only where there were
    // parameters: the module gains it, while the device and the unbuilt module must match their
    // former sets exactly.
    moduleKeys.insert(userkeys::kSavedParams);
    EXPECT_EQ(KeysOf(device.get()), deviceKeys);
    EXPECT_EQ(KeysOf(module), moduleKeys);
    EXPECT_EQ(KeysOf(own), ownKeys);
    // A library without its keyword list strips nothing.
    ASSERT_EQ(LoadDeviceEdsData(device.get()), 1);
    // The unload takes the keys to strip from this list, so without it the loaded data stays on
    // the device.
    ASSERT_EQ(scene.library.libraryRoot()->RemoveParam(devicekeys::kFullKeywords), 1);
    UnloadDeviceEdsData(device.get(), 1);
    EXPECT_TRUE(IsLoaded(device.get()));
}

TEST_F(DeviceLoad, EditsAreKeptAfterAConfirmedUseAndDroppedAfterACancelledOne)
{
    auto node = scene.NewNode(QStringLiteral("Drive"), kUserDeviceLoadProxyFile);
    const QString speed = QStringLiteral("Params\\Param1");
    struct Step
    {
        const char* name;
        quint32 edit;
        int mode;
        quint32 afterReload;
    };
    // The steps build on each other through the values saved in the node. The edit to 500 is
    // confirmed and comes back; 700 is cancelled, so the reload gives the 500 saved before it; 900
    // is confirmed and replaces that.
    const Step steps[] = {
        {"confirmed", 500, 1, 500},
        {"cancelled", 700, 2, 500},
        {"confirmed again", 900, 1, 900},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(LoadDeviceEdsData(node.get()), 1) << scene.Boxes().join('\n').toStdString();
        auto* param = NodeAt<CUserParamNumericEIP>(node.get(), speed);
        ASSERT_NE(param, nullptr);
        param->SetVariant(CAppVariant(step.edit));
        // The parameters are removed here, so param must not be used afterwards; the check below
        // looks the parameter up again after the reload.
        UnloadDeviceEdsData(node.get(), step.mode);
        EXPECT_EQ(NodeAt<CAppParam>(node.get(), devicekeys::kParams), nullptr);
        ASSERT_EQ(LoadDeviceEdsData(node.get()), 1);
        EXPECT_EQ(ParamVariant(NodeAt<CAppParam>(node.get(), speed)).ToULong(), step.afterReload);
        // The reload was only for the check, so it is undone with the cancelling mode, which
        // leaves the saved values as they are for the next step.
        UnloadDeviceEdsData(node.get(), 2);
    }
}

} // namespace
