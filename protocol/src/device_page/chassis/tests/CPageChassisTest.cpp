// The chassis page on the scene's library: the chassis offered and the one
// a new device gets, its slot rows and the configured size, the modules
// loaded again, and a chassis changed (grown, cut with and without the
// user's yes, modules the new chassis refuses removed, the device's own
// EDS placed again).

#include "ChassisPageScene.h"

#include "CPageChassis.h"
#include "DevicePageFactories.h"

#include "UserConfigKeys.h"

#include "BaseHostMessages.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using namespace chassistest;

QString Text(CAppParamGroup* group, const QString& key)
{
    QString text;
    group->GetValue(key, text);
    return text;
}

// The chassis offered, in the order of the combo box. Controls are found by their numeric id as
// object name, 11134 for this one.
QStringList ComboTexts(CHelpPage* page)
{
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("11134"));
    QStringList texts;
    for (int index = 0; index < combo->count(); ++index)
        texts.append(combo->itemText(index));
    return texts;
}

QStringList AvailableTexts(CHelpPage* page)
{
    QStringList texts;
    QTreeWidget* available = AvailableList(page);
    for (int index = 0; index < available->topLevelItemCount(); ++index)
        texts.append(available->topLevelItem(index)->text(0));
    return texts;
}

// The label shows the number of the last slot, not the count: 3 for four rows, and -1 when there
// are none.
QString SizeText(CHelpPage* page)
{
    return page->findChild<QLabel*>(QStringLiteral("11157"))->text();
}

// The scene comes up with the default library before SetUp, and each test gets its own. SetUp adds
// the device but opens no page, so that a test can pick the page mode or open the page twice.
// Tests with a changed library list build their scene themselves.
class ChassisPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.ready) << scene.library.link.lastError.toStdString();
        device = scene.AddDevice(QStringLiteral("DEVICE_1"));
        ASSERT_NE(device, nullptr) << scene.library.errors().join(u'\n').toStdString();
        chassis = ChassisPageScene::Chassis(device);
        ASSERT_NE(chassis, nullptr);
    }
    // ShowPage runs before the assignment destroys the page held so far; a test that opens the
    // page again resets shown first, so that two pages do not stand on the model together.
    CPageChassis* Open()
    {
        shown = scene.ShowPage(QStringLiteral("CPageChassis"), device);
        return static_cast<CPageChassis*>(shown.get());
    }
    // The answers for the message boxes to come: 6 is yes and 7 is no, as in Windows.
    QList<int>& Answers() { return scene.library.link.sink.boxAnswers; }
    QStringList Boxes() const { return scene.library.link.sink.boxes; }

    ChassisPageScene scene;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* chassis = nullptr;
    std::unique_ptr<CHelpPage> shown;
};

// Opening the page is enough to fill in the model: the first chassis of the list is taken, its
// four slots get entries, and the adapter goes to slot 0. Rows and model are checked separately,
// since either could be right without the other.
TEST_F(ChassisPage, ANewChassisIsTheFirstChoiceWithTheDeviceInItsLegalSlot)
{
    CPageChassis* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ComboTexts(page), QStringList({"Chassis 4", "Chassis 8"}));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("11134"))->currentIndex(), 0);
    EXPECT_EQ(AvailableTexts(page), QStringList({"Input card", "Output card"}))
        << "AI-8 fits only the 8 slots";
    EXPECT_EQ(RowTexts(page), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"));
    EXPECT_EQ(ConfiguredList(page)->item(2, 0)->text(), QStringLiteral("02"));
    EXPECT_EQ(SizeText(page), QStringLiteral("3")) << "one less than the slots";
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"));
    EXPECT_EQ(chassis->GetName(), QStringLiteral("Chassis 4"));
    EXPECT_EQ(Text(chassis, userkeys::kEdsFile), kChassis4);
    EXPECT_EQ(Text(chassis, QStringLiteral("INF_CATALOG")), QStringLiteral("CH-4"));
    EXPECT_EQ(chassis->GetRef(), device->GetKey());
    EXPECT_TRUE(scene.library.errors().isEmpty()) << scene.library.errors().join(u'\n').toStdString();
}

// The device's EDS names a rack the library does not hold: nothing to
// choose, no rows, the size shows -1, and the model stays as it was.
TEST(ChassisPageLibrary, WithoutALibraryChassisThePageIsEmptyAndTheModelUntouched)
{
    std::string list = DefaultEdsList();
    const size_t from = list.find("  <Chassis>");
    // The end includes the closing tag and its line end, so that the whole block gives way to one
    // empty element.
    const size_t to = list.find("</Chassis>", from) + std::string("</Chassis>\r\n").size();
    list.replace(from, to - from, "  <Chassis/>\r\n");
    ChassisPageScene scene(list);
    ASSERT_TRUE(scene.ready);
    CAppParamGroup* device = scene.AddDevice(QStringLiteral("DEVICE_1"));
    ASSERT_NE(device, nullptr);
    CAppParamGroup* chassis = ChassisPageScene::Chassis(device);
    // Counted before the page opens, because opening is what would add slot entries.
    const unsigned before = chassis->GetCount();
    std::unique_ptr<CHelpPage> page = scene.ShowPage(QStringLiteral("CPageChassis"), device);
    EXPECT_TRUE(ComboTexts(page.get()).isEmpty());
    EXPECT_EQ(ConfiguredList(page.get())->rowCount(), 0);
    EXPECT_EQ(SizeText(page.get()), QStringLiteral("-1"));
    EXPECT_EQ(chassis->GetCount(), before);
    EXPECT_EQ(Text(chassis, userkeys::kEdsFile), QString());
    EXPECT_EQ(chassis->GetName(), QStringLiteral("Chassis"));
}

TEST_F(ChassisPage, TheConfiguredModulesAreShownAgainAndAnUnknownOneIsReported)
{
    CPageChassis* page = Open();
    AddByButton(page, QStringLiteral("Output card"), 3);
    ASSERT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],Output card,Output card"));
    // A module whose EDS the library does not know.
    CAppParamGroup* stranger = nullptr;
    // The slot starts at 0 for each entry, so one without the value is not mistaken for the entry
    // of slot 1.
    ForEachChildGroup(chassis, [&](CAppParamGroup* entry) {
        quint32 slot = 0;
        entry->GetValue(userkeys::kSlotIndex, slot);
        if (slot == 1)
            stranger = entry;
    });
    ASSERT_NE(stranger, nullptr);
    // Changes the model directly, not through the page; the change shows in the rows once the page
    // is opened again.
    stranger->SetName(QStringLiteral("Stranger"));
    stranger->SetValue(userkeys::kEdsFile, QStringLiteral("00FF00FF00FF0101.eds"));
    shown.reset();
    scene.library.link.sink.messages.clear();
    page = Open();
    // The unknown module's row is blank rather than [Empty], and the message names it by its entry
    // name, not by its file.
    EXPECT_EQ(RowTexts(page),
              QStringLiteral("Chassis adapter,,Slot taken by the module Output card,Output card"));
    EXPECT_TRUE(scene.library.link.sink.messages.contains(
        QStringLiteral("The EDS Stranger is not found in the device library.")))
        << scene.library.link.sink.messages.join(u'\n').toStdString();
}

TEST_F(ChassisPage, AGrownChassisGetsEmptySlotsAndACutOneAsksOnce)
{
    CPageChassis* page = Open();
    ChooseChassis(page, 1);
    EXPECT_EQ(RowTexts(page),
              QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty],[Empty],[Empty],[Empty],[Empty]"));
    EXPECT_EQ(SlotNames(chassis),
              QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty],[Empty],[Empty],[Empty],[Empty]"));
    EXPECT_EQ(SizeText(page), QStringLiteral("7"));
    EXPECT_EQ(Text(chassis, userkeys::kEdsFile), kChassis8);
    EXPECT_EQ(AvailableTexts(page), QStringList({"Analog card", "Input card", "Output card"}));
    AddByButton(page, QStringLiteral("Input card"), 2);
    AddByButton(page, QStringLiteral("Analog card"), 5);
    // Wanted at 7, the output card takes 6 and 7. With the analog card in 5, two modules now stand
    // past slot 3, the last one of the smaller chassis.
    AddByButton(page, QStringLiteral("Output card"), 7);
    const QString placed = QStringLiteral(
        "Chassis adapter,[Empty],Input card,[Empty],[Empty],Analog card,Output card,Output card");
    ASSERT_EQ(SlotNames(chassis), placed);
    ASSERT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();

    // No: the chassis and the model stay.
    Answers() = {7};
    // Both the analog and the output card would go, yet the user is asked once for the whole
    // change. After a no the combo box has to return to index 1, or it would show a chassis the
    // model does not have.
    ChooseChassis(page, 0);
    EXPECT_EQ(Boxes(),
              QStringList{"This chassis will delete modules in the configuration. Do you want to continue?"});
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("11134"))->currentIndex(), 1);
    EXPECT_EQ(SlotNames(chassis), placed);
    EXPECT_EQ(ConfiguredList(page)->rowCount(), 8);
    EXPECT_EQ(Text(chassis, userkeys::kEdsFile), kChassis8);

    // Yes: the slots past the end go; the input card fits slot 2 of the
    // smaller chassis and stays.
    Answers() = {6};
    ChooseChassis(page, 0);
    // Boxes gather over the whole test: one question from the refused change and one from this.
    EXPECT_EQ(Boxes().size(), 2);
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],Input card,[Empty]"));
    EXPECT_EQ(RowTexts(page), QStringLiteral("Chassis adapter,[Empty],Input card,[Empty]"));
    EXPECT_EQ(Text(chassis, userkeys::kEdsFile), kChassis4);
    EXPECT_EQ(chassis->GetName(), QStringLiteral("Chassis 4"));
    EXPECT_EQ(SizeText(page), QStringLiteral("3"));
}

// Slot 3 is the last of the four slots and legal for the input card, so nothing would be lost and
// no question is needed.
TEST_F(ChassisPage, ASmallerChassisWithModulesOnlyBelowItsEndAsksNothing)
{
    CPageChassis* page = Open();
    ChooseChassis(page, 1);
    AddByButton(page, QStringLiteral("Input card"), 3);
    ChooseChassis(page, 0);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],Input card"));
}

// With wider legal slots: a two-slot module cut by the new end loses both
// slots, a module whose connecting slot the new chassis does not list goes
// with all its slots, and the device's own EDS, cut away, is placed again.
TEST(ChassisPageChange, RefusedModulesGoWithAllTheirSlotsAndTheDeviceComesBack)
{
    std::string list = DefaultEdsList();
    // Replaces the first match and fails the test when there is none, so that a changed default
    // list does not go unnoticed.
    auto replace = [&list](const std::string& from, const std::string& to) {
        const size_t at = list.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        list.replace(at, from.size(), to);
    };
    // The output card may now connect through any slot from 1 to 7 of the eight but only through 1
    // of the four; the input card keeps 1 and 2 of the four. So modules can stand below slot 4 and
    // still be refused by the smaller chassis.
    replace("LegalSlot=\"1 3 5 7 \"", "LegalSlot=\"1 2 3 4 5 6 7 \"");
    replace("LegalSlot=\"1 3 \"", "LegalSlot=\"1 \"");
    replace("LegalSlot=\"1 2 3 \"", "LegalSlot=\"1 2 \"");
    // The adapter may stand in slot 6 of the eight.
    const size_t adapter = list.find(kAdapter.toStdString());
    list.replace(list.find("LegalSlot=\"0 \"", list.find(kChassis8.toStdString(), adapter)), 14,
                 "LegalSlot=\"0 6 \"");
    ChassisPageScene scene(list);
    ASSERT_TRUE(scene.ready);
    CAppParamGroup* device = scene.AddDevice(QStringLiteral("DEVICE_1"));
    ASSERT_NE(device, nullptr);
    CAppParamGroup* chassis = ChassisPageScene::Chassis(device);
    std::unique_ptr<CHelpPage> shown = scene.ShowPage(QStringLiteral("CPageChassis"), device);
    auto* page = static_cast<CPageChassis*>(shown.get());
    ChooseChassis(page, 1);
    AddByButton(page, QStringLiteral("Input card"), 3);
    AddByButton(page, QStringLiteral("Output card"), 2);
    ASSERT_EQ(
        SlotNames(chassis),
        QStringLiteral("Chassis adapter,Output card,Output card,Input card,[Empty],[Empty],[Empty],[Empty]"));
    // Both cards stand below slot 4, so nothing is cut off and no answer is prepared, though the
    // smaller chassis refuses them.
    ChooseChassis(page, 0);
    // The output card connects through slot 2 (the four slots list only 1)
    // and the input card stands in 3 (they list 1 and 2).
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"));

    ChooseChassis(page, 1);
    // The card takes 3 and 4 and so stands across the new end: 4 would be cut and 3 left without
    // its other half.
    AddByButton(page, QStringLiteral("Output card"), 4);
    ASSERT_EQ(
        SlotNames(chassis),
        QStringLiteral("Chassis adapter,[Empty],[Empty],Output card,Output card,[Empty],[Empty],[Empty]"));
    // The adapter moved to slot 6, out of the smaller chassis.
    ConfiguredList(page)->selectRow(0);
    // Next from 0 is 6, the adapter's only other legal slot.
    page->OnMoveNext();
    ASSERT_EQ(
        SlotNames(chassis),
        QStringLiteral("[Empty],[Empty],[Empty],Output card,Output card,[Empty],Chassis adapter,[Empty]"));
    scene.library.link.sink.boxAnswers = {6};
    // The slots 4 to 7 are cut, the rest of the output card in 3 goes as well, and the adapter,
    // lost with slot 6, is placed again in its legal slot 0.
    ChooseChassis(page, 0);
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"))
        << "the two-slot module cut at slot 4 loses slot 3 too, the adapter is back";
    EXPECT_EQ(RowTexts(page), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"));
}

TEST_F(ChassisPage, TheChassisOnlySheetHidesTheSizeAndKeepsTheChassis)
{
    // The mode goes in through ShowPage, so the sheet is made here and not by Open. The chassis
    // cannot be changed on it, but the slot rows are filled as on the full page.
    shown = scene.ShowPage(QStringLiteral("CPageChassis"), device, kChassisOnlyPageMode);
    auto* page = static_cast<CPageChassis*>(shown.get());
    EXPECT_EQ(page->IsChassisOnlyMode(), 1);
    EXPECT_FALSE(page->findChild<QComboBox*>(QStringLiteral("11134"))->isEnabled());
    for (const char* id : {"11146", "11147", "11157", "11158"})
        EXPECT_FALSE(page->findChild<QWidget*>(QString::fromLatin1(id))->isVisible()) << id;
    EXPECT_EQ(RowTexts(page), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"));
}

} // namespace
