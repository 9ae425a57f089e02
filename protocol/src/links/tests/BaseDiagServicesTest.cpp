// What the entry layer builds of the device tools: the CIP status texts,
// the slot-indexed chassis modules, the device states of the diagnostic
// mode and its end, and the enabled state of the selected device.
#include "LinkTestSupport.h"

#include "BaseConfigServices.h"
#include "BaseDiagServices.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::LinkScene;

std::string basediagservicesText(const QString& value)
{
    return value.toStdString();
}

// Holds what recordStatus receives. The callback is a plain function without a context argument,
// so the list has to be static; it outlives a test and must be cleared before use.
QList<QList<quint32>>& statusCalls()
{
    static QList<QList<quint32>> calls;
    return calls;
}

void recordStatus(quint32 mode, quint32 state, quint32 diagnostic)
{
    statusCalls().append({mode, state, diagnostic});
}

CAppParamGroup* moduleInSlot(quint32 slot)
{
    auto* module = new CAppParamGroup(QStringLiteral("Module %1").arg(slot));
    auto* index = new CAppParamNumeric;
    // The maximum is opened to the full 32 bits so that the parameter itself does not stand in the
    // way of a slot as high as kMaxChassisSlots.
    index->SetMaxValue(CAppVariant(quint32(0xFFFFFFFFu)));
    module->SetAt(QStringLiteral("INDEX_SLOT"), index);
    module->SetValue(QStringLiteral("INDEX_SLOT"), slot);
    return module;
}

TEST(DeviceTools, CipStatusTextsEndWithTheUnknownText)
{
    struct Case
    {
        quint32 status;
        const char* text;
    };
    // 43 is the first status past the known texts, and the largest 32-bit value shows that high
    // numbers do not run past the table.
    for (const Case& check :
         {Case{0, "OK"}, Case{43, "Unknown CIP Status"}, Case{0xFFFFFFFFu, "Unknown CIP Status"}}) {
        QString status;
        GetCipStatusText(check.status, status);
        EXPECT_EQ(basediagservicesText(status), check.text) << check.status;
    }
    QString last;
    // 42 is the last status with a text of its own, which fixes the upper edge of the table from
    // the other side.
    GetCipStatusText(42, last);
    EXPECT_NE(basediagservicesText(last), "Unknown CIP Status");
}

TEST(DeviceTools, ModulesAreIndexedByTheirSlot)
{
    CAppParamGroup chassis;
    // The slots are given out of order, and module C sits one past the last permitted slot.
    chassis.SetAt(QStringLiteral("GRP_MODULE_A"), moduleInSlot(2));
    chassis.SetAt(QStringLiteral("GRP_MODULE_B"), moduleInSlot(0));
    chassis.SetAt(QStringLiteral("GRP_MODULE_C"), moduleInSlot(kMaxChassisSlots));
    chassis.SetAt(QStringLiteral("NOT_A_MODULE"), new CAppParamNumeric);
    QList<CAppParamGroup*> slotModules;
    BuildSlotModuleArray(slotModules, &chassis);
    // The highest accepted slot is 2, so the list has three entries; module C and the entry that
    // is no module add nothing. The assertion stops the test before the index accesses below.
    ASSERT_EQ(slotModules.size(), 3);
    EXPECT_EQ(basediagservicesText(slotModules.at(0)->GetName()), "Module 0");
    // An empty slot keeps its place as a null entry, so users of the list have to check for null.
    EXPECT_EQ(slotModules.at(1), nullptr);
    EXPECT_EQ(basediagservicesText(slotModules.at(2)->GetName()), "Module 2");
    // The list still holds three entries here, so this also shows that old content is dropped when
    // there is no chassis.
    BuildSlotModuleArray(slotModules, nullptr);
    EXPECT_TRUE(slotModules.isEmpty());
}

TEST(DeviceTools, EndingTheDiagnosticModePutsTheStatesBack)
{
    LinkScene scene;
    EXPECT_EQ(SetDiagnosticRunning(0), 0) << "no tree yet";
    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")));
    // The list is shared by the whole process, so earlier entries are dropped before the callback
    // is set.
    statusCalls().clear();
    SetHostStatusCallback(&recordStatus);
    CAppParamGroup* drive = nullptr;
    scene.config()->GetRootGroup()->GetAt<CAppParamGroup>(QStringLiteral("DEVICE_1"), drive);
    // Gives DEVICE_1 a parameter in which its diagnostic state can be stored.
    drive->SetAt(QStringLiteral("STATE_FOR_DIAG"), new CAppParamNumeric);
    // Not running: nothing to end.
    EXPECT_EQ(SetDiagnosticRunning(0), 1);
    EXPECT_TRUE(statusCalls().isEmpty());
    SetDiagnosticMode(1);
    // Remembered so that the check below can prove that ending the mode updated the tree again.
    const qsizetype updates = scene.configTree.updates.size();
    EXPECT_EQ(SetDiagnosticRunning(0), 1);
    EXPECT_EQ(IsDiagnosticMode(), 0);
    // Ending the mode reports to the host exactly once, with mode 2 and zeros for the state and
    // the diagnostic.
    EXPECT_EQ(statusCalls(), (QList<QList<quint32>>{{2, 0, 0}}));
    EXPECT_GT(scene.configTree.updates.size(), updates);
    // 9 is not an expected state, so a read that leaves the variable untouched makes the check
    // fail.
    quint8 state = 9;
    drive->GetValue(QStringLiteral("STATE_FOR_DIAG"), state);
    EXPECT_EQ(state, 1);
}

TEST(DeviceTools, OnlyDeviceNodesToggleAndNeverInTheDiagnosticMode)
{
    LinkScene scene;
    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")));
    CBaseLnkConfig* link = scene.config();
    // The answer depends on the selected tree node, so the test moves the selection; the channel
    // is no device and gets 0.
    link->GetTreeViewNode().SelectItem(
        link->GetTreeViewNode().FindParamItem(scene.at(link, QStringLiteral("CHANNEL"))));
    EXPECT_EQ(CanToggleEquipmentState(), 0);
    link->GetTreeViewNode().SelectItem(
        link->GetTreeViewNode().FindParamItem(scene.at(link, QStringLiteral("DEVICE_1"))));
    EXPECT_EQ(CanToggleEquipmentState(), 1);
    // The selection is still DEVICE_1, so the refusal comes from the mode alone.
    SetDiagnosticMode(1);
    EXPECT_EQ(CanToggleEquipmentState(), 0);
    // The mode has to be off again before toggling, which then acts on the selected device: its
    // state goes from 1 to 0 and, with the second call, back to 1.
    SetDiagnosticMode(0);
    ToggleEquipmentState();
    quint8 state = 9;
    link->GetRootGroup()->GetValue(QStringLiteral("DEVICE_1\\EQUIPMENT STATE"), state);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(IsModified(), 1);
    ToggleEquipmentState();
    link->GetRootGroup()->GetValue(QStringLiteral("DEVICE_1\\EQUIPMENT STATE"), state);
    EXPECT_EQ(state, 1);
}

} // namespace
