// The module's general page on modules placed by the chassis page: the
// slots offered (none with the chassis size taken from the device, the
// empty legal ones and the module's own), a two-slot module moved on OK of
// its sheet, the slot choice undone by Cancel, the comment kept, the reset
// refused offline and without a slot.

#include "ChassisPageScene.h"

#include "CHelpPage.h"
#include "CModuleSheet.h"
#include "CPageChassis.h"
#include "CPageGeneralModule.h"
#include "DevicePageFactories.h"
#include "NodeSheetLauncher.h"

#include "UserConfigKeys.h"
#include "UserDeviceKeys.h"
#include "UserTreeWalk.h"

#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CBaseLnkConfig.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace chassistest;

// The module's further page: the module sheet applies the slot only when the
// module has pages after its general page.
class ModuleNextPage : public CHelpPage
{
public:
    ModuleNextPage() { SetTitle(QStringLiteral("Next")); }
};

// Reads the entries in combo order, so the comparisons in the tests pin the order as well as the
// content. The page must contain a combo box with this object name, because the result of the
// search is used directly.
QStringList SlotComboTexts(QWidget* page)
{
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("11140"));
    QStringList texts;
    for (int index = 0; index < combo->count(); ++index)
        texts.append(combo->itemText(index));
    return texts;
}

// Imitates a user's pick from the list. Qt emits activated only for user interaction, not for
// setCurrentIndex, so the signal is emitted by hand once the index is set. A text that is not
// offered ends this helper with a failure and leaves the combo as it was.
void ChooseSlot(QWidget* page, const QString& text)
{
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("11140"));
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Each test gets a fresh scene. The device and chassis pointers stay null until Place has run, and
// afterwards point into the configuration tree of that scene, which the tests then edit through
// the module's page.
class ModulePage : public ::testing::Test
{
protected:
    // The modules placed through the chassis page (the eight-slot chassis
    // when asked), which then closes.
    void Place(bool eightSlots, const std::vector<std::pair<const char*, int>>& modules)
    {
        // The scene's constructor cannot fail a test itself, so its outcome is checked here before
        // anything touches the library or the tree.
        ASSERT_TRUE(scene.ready) << scene.library.link.lastError.toStdString();
        device = scene.AddDevice(QStringLiteral("DEVICE_1"));
        ASSERT_NE(device, nullptr);
        chassis = ChassisPageScene::Chassis(device);
        // The chassis page belongs to this method and is destroyed when it returns. The tests
        // therefore see the tree as that page left it, with no second page listening to the same
        // chassis.
        std::unique_ptr<CHelpPage> shown = scene.ShowPage(QStringLiteral("CPageChassis"), device);
        auto* page = static_cast<CPageChassis*>(shown.get());
        // The chassis has to be chosen before the modules are added: a slot such as 5 has a row in
        // the list only with the eight-slot chassis. Without this choice the device keeps its four
        // slots.
        if (eightSlots)
            ChooseChassis(page, 1);
        // The slot number is also the row selected in the configured list, row 0 being the
        // adapter.
        for (const auto& [module, slot] : modules)
            AddByButton(page, QString::fromLatin1(module), slot);
    }

    ChassisPageScene scene;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* chassis = nullptr;
};

TEST_F(ModulePage, ASingleSlotModuleIsOfferedTheEmptyLegalSlotsAndItsOwn)
{
    // The input card may stand in 1, 2 or 3 of the four-slot chassis. With a second card in 3, the
    // card in 1 can stay or go to 2, so two entries are expected.
    ASSERT_NO_FATAL_FAILURE(Place(false, {{"Input card", 1}, {"Input card", 3}}));
    ASSERT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,Input card,[Empty],Input card"));
    std::unique_ptr<CHelpPage> page =
        scene.ShowPage(QStringLiteral("CPageGeneralModule"), EntryAt(chassis, 1));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageClassName(), QStringLiteral("CPageGeneralModule"));
    EXPECT_EQ(SlotComboTexts(page.get()), QStringList({"01", "02"}))
        << "3 holds another module, 0 is not legal";
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("11140"))->currentText(), QStringLiteral("01"));
    EXPECT_TRUE(page->findChild<QComboBox*>(QStringLiteral("11140"))->isVisible());
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11018"))->text(), QStringLiteral("Input card"));
    EXPECT_TRUE(page->findChild<QLineEdit*>(QStringLiteral("11018"))->isReadOnly());
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("11151"))->isEnabled()) << "offline";
}

TEST_F(ModulePage, AChassisSizedByTheDeviceShowsNoSlotCombo)
{
    ASSERT_NO_FATAL_FAILURE(Place(false, {{"Input card", 1}}));
    auto* size = new CAppParamNumeric(devicekeys::kChassisSize);
    size->SetType(CAppVariant::VT_UI4);
    size->SetVariant(CAppVariant(quint32(4)));
    // This entry in the chassis node is the only difference from a chassis sized by its own EDS.
    // With it present the page must hide the combo and its label and also leave the list empty,
    // even though the module still has a slot index.
    chassis->SetAt(devicekeys::kChassisSize, size);
    std::unique_ptr<CHelpPage> page =
        scene.ShowPage(QStringLiteral("CPageGeneralModule"), EntryAt(chassis, 1));
    EXPECT_FALSE(page->findChild<QComboBox*>(QStringLiteral("11140"))->isVisible());
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("11150"))->isVisible());
    EXPECT_TRUE(SlotComboTexts(page.get()).isEmpty());

    // No slot to reset: Yes to the question, then the refusal.
    scene.library.link.sink.boxAnswers = {6};
    // OnReset is called directly because the reset button is disabled while offline, where a
    // simulated click would do nothing.
    static_cast<CPageGeneralModule*>(page.get())->OnReset();
    EXPECT_EQ(scene.library.link.sink.boxes,
              QStringList({"This action will reset the module. Do you want to continue?",
                           "Impossible to get slot number."}));
    // No to the question: nothing more.
    scene.library.link.sink.boxes.clear();
    scene.library.link.sink.boxAnswers = {7};
    static_cast<CPageGeneralModule*>(page.get())->OnReset();
    // One box means the question alone was shown; the refusal seen above would have made it two.
    EXPECT_EQ(scene.library.link.sink.boxes.size(), 1);
}

// A two-slot module connecting through its second slot, at 4-5, moved to
// connecting slot 3 by its sheet's OK: it stands in 2-3, 4 and 5 are empty.
TEST_F(ModulePage, OkMovesEveryPartOfTheModuleAndEmptiesTheSlotsLeft)
{
    // The output card is two slots wide and connects through its second part, so adding it at 5
    // fills 5 - 1 = 4 as well. Both parts carry the same name in the list of slots.
    ASSERT_NO_FATAL_FAILURE(Place(true, {{"Output card", 5}}));
    ASSERT_EQ(SlotNames(chassis),
              QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty],Output card,Output card,"
                             "[Empty],[Empty]"));
    // Slot 5 holds the connecting part, the one the general page has to be opened on; slot 4 holds
    // the other half.
    CAppParamGroup* node = EntryAt(chassis, 5);
    CModuleSheet sheet(QStringLiteral("Output card"));
    sheet.SetHasNext(1);
    sheet.AddPage(CreateDevicePage(QStringLiteral("CPageGeneralModule"), node, nullptr));
    sheet.AddPage(new ModuleNextPage);
    sheet.Open();
    QWidget* page = sheet.GetPage(0);
    // The legal connecting slots are 1, 3, 5 and 7. Choosing 3 takes 2-3 and 7 takes 6-7, all
    // empty, while 5 is the module's own place. Choosing 1 would take 0-1.
    EXPECT_EQ(SlotComboTexts(page), QStringList({"03", "05", "07"})) << "1 would need the adapter's slot";
    ChooseSlot(page, QStringLiteral("03"));
    quint32 slot = 0;
    // Picking the slot writes it into the connecting part before any button is pressed, which is
    // why Cancel needs an undo, tested separately below.
    node->GetValue(userkeys::kSlotIndex, slot);
    EXPECT_EQ(slot, 3u) << "the choice is stored at once";
    EXPECT_FALSE(sheet.GetButton(CNextPrevSheet::ID_NEXT)->isEnabled());
    QTest::mouseClick(sheet.GetButton(CNextPrevSheet::ID_OK), Qt::LeftButton);
    ASSERT_EQ(sheet.IsFinished(), 1);
    // With 3 as the connecting slot the other half belongs in 3 - 1 = 2. The list keeps its eight
    // entries: the two slots left behind must be filled with empty ones, not dropped.
    EXPECT_EQ(SlotNames(chassis),
              QStringLiteral("Chassis adapter,[Empty],Output card,Output card,[Empty],[Empty],"
                             "[Empty],[Empty]"));
    node->GetValue(userkeys::kSlotIndex, slot);
    EXPECT_EQ(slot, 3u);
    // Comparing pointers shows that node still refers to the live entry, so code holding it across
    // the move keeps working.
    EXPECT_EQ(EntryAt(chassis, 3), node) << "the connecting part moved, not a copy";
}

TEST_F(ModulePage, CancelLeavesTheModuleWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(Place(true, {{"Output card", 5}}));
    const QString before = SlotNames(chassis);
    CAppParam* node = EntryAt(chassis, 5);
    CModuleSheet sheet(QStringLiteral("Output card"));
    sheet.AddPage(CreateDevicePage(QStringLiteral("CPageGeneralModule"), node, nullptr));
    sheet.AddPage(new ModuleNextPage);
    // The runner takes the place of the modal loop: it opens the sheet, changes the slot and
    // cancels, all before returning the result. It stays installed until replaced, hence the reset
    // to an empty one right after the call.
    SetNodeSheetRunner([](CNextPrevSheet& running) {
        running.Open();
        ChooseSlot(running.GetPage(0), QStringLiteral("07"));
        running.OnCommand(CNextPrevSheet::ID_CANCEL);
        return running.Result();
    });
    EXPECT_EQ(DoModalWithUndo(node, sheet), 2u);
    SetNodeSheetRunner({});
    // The chassis is looked up again from the device instead of using the pointer taken by Place,
    // so the check does not depend on the undo keeping the same objects in the tree.
    EXPECT_EQ(SlotNames(ChassisPageScene::Chassis(device)), before);
    quint32 slot = 0;
    ASSERT_NE(node, nullptr);
    node->GetGroup()->GetValue(userkeys::kSlotIndex, slot);
    // The runner had stored 7 in the node, so reading 5 here shows the undo restored the value and
    // not just the list of names.
    EXPECT_EQ(slot, 5u);
}

TEST_F(ModulePage, TheCommentIsStoredOnLeavingAndKeptToItsLimit)
{
    ASSERT_NO_FATAL_FAILURE(Place(false, {{"Input card", 2}}));
    CAppParamGroup* node = EntryAt(chassis, 2);
    std::unique_ptr<CHelpPage> page = scene.ShowPage(QStringLiteral("CPageGeneralModule"), node);
    auto* comment = page->findChild<QPlainTextEdit*>(QStringLiteral("11020"));
    comment->setFocus();
    QTest::keyClicks(comment, QStringLiteral("Left rack"));
    // Leaving the page is what writes the comment into the node, so the stored value is read only
    // after this call.
    EXPECT_EQ(page->OnKillActive(), 1);
    QString text;
    node->GetValue(userkeys::kComment, text);
    EXPECT_EQ(text, QStringLiteral("Left rack"));
    // Setting the text from code bypasses the keyboard, so this shows the limit also holds for
    // text that arrives in one piece, such as 300 characters at once.
    comment->setPlainText(QString(300, u'x'));
    EXPECT_EQ(comment->toPlainText().size(), CPageGeneralModule::kCommentLimit);
    EXPECT_EQ(page->OnKillActive(), 1);
    node->GetValue(userkeys::kComment, text);
    // The literal 255 is deliberate in effect: a change of kCommentLimit alone would still satisfy
    // the check on the editor but fail here.
    EXPECT_EQ(text.size(), 255);
}

TEST_F(ModulePage, InDiagnosticModeTheCommentAndTheSlotAreReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(Place(false, {{"Input card", 2}}));
    // The mode is on only while the page is created and shown. The checks run after it is switched
    // off again, so the page must have taken its read-only state at that time, and later tests do
    // not inherit the mode.
    SetDiagnosticMode(1);
    std::unique_ptr<CHelpPage> page =
        scene.ShowPage(QStringLiteral("CPageGeneralModule"), EntryAt(chassis, 2));
    SetDiagnosticMode(0);
    EXPECT_TRUE(page->findChild<QPlainTextEdit*>(QStringLiteral("11020"))->isReadOnly());
    EXPECT_FALSE(page->findChild<QComboBox*>(QStringLiteral("11140"))->isEnabled());
}

// Properties on a modular device and on one of its modules, through the
// node sheets the console's command opens: the chassis page second on the
// device's sheet (after its general page when that is loaded), the module's
// general page first on the module's.
TEST_F(ModulePage, PropertiesOpenThePagesOfTheDeviceAndOfTheModule)
{
    ASSERT_NO_FATAL_FAILURE(Place(false, {{"Input card", 2}}));
    InstallNodeSheets();
    QStringList pages;
    // This runner never opens the sheet. It notes the class of each page in order and reports a
    // cancelled sheet, so nothing is applied to the tree. It holds a reference to the local list
    // and must be removed before the test returns.
    SetNodeSheetRunner([&pages](CNextPrevSheet& sheet) {
        for (int index = 0; index < sheet.GetPageCount(); ++index)
            pages.append(sheet.GetPage(index)->GetPageClassName());
        return int(CNextPrevSheet::END_CANCEL);
    });
    CNodeSheetLauncher launcher;
    CAppParam* module = EntryAt(chassis, 2);
    launcher.ShowNodePropertySheet(module, GetUserConfigLink()->GetResources(), 0, nullptr, nullptr);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.first(), QStringLiteral("CPageGeneralModule"));
    pages.clear();
    CAppParam* station = device;
    launcher.ShowNodePropertySheet(station, GetUserConfigLink()->GetResources(), 0, nullptr, nullptr);
    EXPECT_TRUE(pages.contains(QStringLiteral("CPageChassis"))) << pages.join(u',').toStdString();
    pages.clear();
    launcher.ShowChassisSheet(device, GetUserConfigLink()->GetResources());
    // The chassis sheet is compared as a whole list, so any additional page would fail the test,
    // unlike the device's property sheet, where only the presence of the page is required.
    EXPECT_EQ(pages, QStringList{"CPageChassis"});
    SetNodeSheetRunner({});
}

} // namespace
