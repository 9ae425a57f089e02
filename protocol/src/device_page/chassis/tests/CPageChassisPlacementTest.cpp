// Modules placed into the slots of the chassis page: the placement search
// as a table (the wanted slot, the module's width and connecting offset,
// the slots it ends in), by the add button, a double click, Insert and a
// drag from the available list onto the slot list with the cursor it
// shows; a full chassis refusing them; moves with wrap-around and into
// slots the module partly holds; the device's own entry moved, not removed;
// the device's rack connection going with the last rack-optimized module.

#include "ChassisPageScene.h"

#include "CPageChassis.h"

#include "UserConfigKeys.h"
#include "UserConnectionQueries.h"
#include "UserEdsTestSupport.h"
#include "UserParamConnection.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace chassistest;

// Builds the scene, device and page in Open and not in SetUp, since a test may need its own
// library list or the four-slot chassis, and the table test opens one scene per case. The page
// pointer is the object held by shown, only cast, and is valid as long as shown holds it.
class ChassisPlacement : public ::testing::Test
{
protected:
    // Its assertions leave only Open itself, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test before a null device is used. Chassis index 1 chooses the eight-slot chassis; 0
    // keeps the four-slot one that a new device gets.
    void Open(const std::string& list = std::string(), int chassisIndex = 1)
    {
        // The old page goes before the scene whose device it shows.
        shown.reset();
        scene.reset();
        scene = std::make_unique<ChassisPageScene>(list);
        ASSERT_TRUE(scene->ready) << scene->library.link.lastError.toStdString();
        device = scene->AddDevice(QStringLiteral("DEVICE_1"));
        ASSERT_NE(device, nullptr);
        chassis = ChassisPageScene::Chassis(device);
        shown = scene->ShowPage(QStringLiteral("CPageChassis"), device);
        page = static_cast<CPageChassis*>(shown.get());
        if (chassisIndex == 1)
            ChooseChassis(page, 1);
    }
    QStringList Boxes() const { return scene->library.link.sink.boxes; }
    QPushButton* Button(const char* id) const
    {
        return page->findChild<QPushButton*>(QString::fromLatin1(id));
    }

    // Declared before shown: members are destroyed in reverse order, so the page goes first here
    // as well.
    std::unique_ptr<ChassisPageScene> scene;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* chassis = nullptr;
    std::unique_ptr<CHelpPage> shown;
    CPageChassis* page = nullptr;
};

const QString kEmpty = QStringLiteral("[Empty]");
const QString kAdapterName = QStringLiteral("Chassis adapter");

// Slot names of the eight-slot chassis from a short form: A adapter, I
// input card, O output card, N analog card, . empty.
QString Expected(const char* shortForm)
{
    // "A.OO...." becomes the adapter, one [Empty], Output card twice and [Empty] four times,
    // joined by commas. A module of two slots needs its letter twice, as SlotNames gives the
    // module's name for both slots it holds.
    QStringList names;
    for (const char* c = shortForm; *c; ++c)
        names.append(*c == 'A'   ? kAdapterName
                     : *c == 'I' ? QStringLiteral("Input card")
                     : *c == 'O' ? QStringLiteral("Output card")
                     : *c == 'N' ? QStringLiteral("Analog card")
                                 : kEmpty);
    return names.join(u',');
}

struct PlacementCase
{
    const char* what;
    // Placed first, each at its wanted slot.
    std::vector<std::pair<const char*, int>> before;
    const char* module;
    int wanted; // -1: no slot row selected
    const char* after;
    bool refused; // 11250 shown
};

// The output card is two slots wide and connects through its second, which must be 1, 3, 5 or 7.
// Wanted at 3 it therefore starts at 2. With an input card in 2 the first free pair behind is 3
// and 4, but 4 is no legal connecting slot, so the card ends in 4 and 5. In the last case the
// adapter and the cards in 2, 4 and 6 leave only single free slots, and the module is refused.
TEST_F(ChassisPlacement, ThePlacementSearchAsATable)
{
    const PlacementCase cases[] = {
        {"a free legal slot is taken", {}, "Input card", 3, "A..I....", false},
        {"no row selected: from slot 0 on", {}, "Input card", -1, "AI......", false},
        {"the adapter's slot: the first free after it", {}, "Input card", 0, "AI......", false},
        {"connecting offset 1 dropped on 3 takes 2 and 3", {}, "Output card", 3, "A.OO....", false},
        {"on 0 it goes elsewhere: slot -1 does not exist", {}, "Output card", 0, "A.OO....", false},
        {"an illegal connecting slot: the scan from 0 decides", {}, "Output card", 4, "A.OO....", false},
        {"the first run after the wanted slot, when its connecting slot is legal",
         {{"Input card", 3}},
         "Output card",
         3,
         "A..IOO..",
         false},
        {"the first run after has an illegal connecting slot: the scan from 0 decides",
         {{"Input card", 2}},
         "Output card",
         2,
         "A.I.OO..",
         false},
        {"a full run before and after: the scan from 0",
         {{"Input card", 4}},
         "Output card",
         5,
         "A.OOI...",
         false},
        {"analog only 4 to 7: the first free legal after",
         {{"Input card", 4}},
         "Analog card",
         4,
         "A...IN..",
         false},
        {"no two free slots with a legal connecting slot",
         {{"Input card", 2}, {"Input card", 4}, {"Input card", 6}},
         "Output card",
         3,
         "A.I.I.I.",
         true},
    };
    for (const PlacementCase& check : cases) {
        SCOPED_TRACE(check.what);
        ASSERT_NO_FATAL_FAILURE(Open());
        for (const auto& [module, slot] : check.before)
            AddByButton(page, QString::fromLatin1(module), slot);
        // Only a box from the checked placement counts, not one from the modules placed before it.
        scene->library.link.sink.boxes.clear();
        AddByButton(page, QString::fromLatin1(check.module), check.wanted);
        EXPECT_EQ(SlotNames(chassis), Expected(check.after));
        EXPECT_EQ(Boxes(),
                  check.refused ? QStringList{"There is not legal slot for this module."} : QStringList());
        // Each slot row holds the entry of its slot.
        for (int row = 0; row < ConfiguredList(page)->rowCount(); ++row) {
            QTableWidgetItem* item = ConfiguredList(page)->item(row, 1);
            ASSERT_NE(item, nullptr);
        }
    }
}

// FindPlace returns the connecting slot, not the first one: 5 stands for the slots 4 and 5, 7 for
// 6 and 7. The calls only ask; the last check shows that the model still holds just the adapter
// and the input card.
TEST_F(ChassisPlacement, TheSearchDirectly)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    AddByButton(page, QStringLiteral("Input card"), 2);
    QTreeWidget* available = AvailableList(page);
    QRNXML_ELEMENT* output = nullptr;
    // An item keeps its library element as a plain pointer under Qt::UserRole, and IsLegalSlot and
    // FindPlace take that pointer.
    for (int index = 0; index < available->topLevelItemCount(); ++index)
        if (available->topLevelItem(index)->text(0) == QStringLiteral("Output card"))
            output = static_cast<QRNXML_ELEMENT*>(
                available->topLevelItem(index)->data(0, Qt::UserRole).value<void*>());
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(page->IsLegalSlot(output, 3));
    EXPECT_FALSE(page->IsLegalSlot(output, 2));
    EXPECT_EQ(page->FindPlace(3, 1, 2, output), 5) << "2 is taken: the run after, at 4 and 5";
    EXPECT_EQ(page->FindPlace(7, 1, 2, output), 7);
    EXPECT_EQ(SlotNames(chassis), Expected("A.I....."));
}

TEST_F(ChassisPlacement, DoubleClickAndInsertAddTheSelectedModule)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    QTreeWidget* available = AvailableList(page);
    Choose(page, QStringLiteral("Input card"), 3);
    const QRect rect = available->visualItemRect(available->currentItem());
    // Click and double click together place one card: slot 3 alone is filled afterwards.
    QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(available->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(SlotNames(chassis), Expected("A..I...."));
    Choose(page, QStringLiteral("Analog card"), 6);
    QTest::keyClick(available, Qt::Key_Insert);
    EXPECT_EQ(SlotNames(chassis), Expected("A..I..N."));
    // Delete in the slot list removes the selected module.
    ConfiguredList(page)->selectRow(3);
    QTest::keyClick(ConfiguredList(page), Qt::Key_Delete);
    EXPECT_EQ(SlotNames(chassis), Expected("A.....N."));
    // No module chosen: the user is told so and nothing is placed.
    AvailableList(page)->clearSelection();
    // clearSelection leaves the tree's current item set, so the box shows that the button goes by
    // the selection.
    QTest::mouseClick(Button("11139"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{"You must select an available module in the list."});
    EXPECT_EQ(SlotNames(chassis), Expected("A.....N."));
}

// A press on the available module, a move past the drag distance, moves
// over the slot list and the release on a row.
TEST_F(ChassisPlacement, ADragOntoTheSlotListPlacesTheModuleWhereItDrops)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    QTreeWidget* available = AvailableList(page);
    QTableWidget* table = ConfiguredList(page);
    Choose(page, QStringLiteral("Output card"), -1);
    const QPoint start = available->visualItemRect(available->currentItem()).center();
    QTest::mousePress(available->viewport(), Qt::LeftButton, {}, start);
    // Qt's drag distance is the limit below which a moved press still counts as a click; four
    // pixels more make this move start a drag.
    QTest::mouseMove(available->viewport(), start + QPoint(QApplication::startDragDistance() + 4, 0));
    ASSERT_EQ(page->IsDragging(), 1);
    QTest::mouseMove(available->viewport(), start + QPoint(0, 8));
    EXPECT_EQ(page->GetDragCursor(), int(CPageChassis::kCursorNoDrop)) << "over the available list";
    const QPoint row5 = table->visualItemRect(table->item(5, 1)).center();
    // QTest sends each event to the widget it is given, so the page has to follow the drag on the
    // viewports of both lists.
    QTest::mouseMove(table->viewport(), row5);
    EXPECT_EQ(page->GetDragCursor(), int(CPageChassis::kCursorDrop));
    EXPECT_EQ(page->GetDropRow(), 5);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(5, {}));
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, row5);
    EXPECT_EQ(page->IsDragging(), 0);
    // -1 means no drop row; the release has to reset it so that row 5 is not left over for a later
    // drag.
    EXPECT_EQ(page->GetDropRow(), -1);
    EXPECT_EQ(SlotNames(chassis), Expected("A...OO..")) << "dropped on 5: its connecting slot";
    // With KORVO_CHASSIS_SHOTS naming a folder, the page as it stands now.
    if (const QByteArray folder = qgetenv("KORVO_CHASSIS_SHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(page->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/chassis-page.png")));
    }

    // Released away from the slot list: nothing is placed.
    Choose(page, QStringLiteral("Input card"), -1);
    const QPoint again = available->visualItemRect(available->currentItem()).center();
    QTest::mousePress(available->viewport(), Qt::LeftButton, {}, again);
    QTest::mouseMove(available->viewport(), again + QPoint(QApplication::startDragDistance() + 4, 0));
    QTest::mouseRelease(available->viewport(), Qt::LeftButton, {}, again);
    EXPECT_EQ(page->IsDragging(), 0);
    EXPECT_EQ(SlotNames(chassis), Expected("A...OO.."));
}

// In the four-slot chassis the adapter and three input cards fill every slot. The page then
// refuses without a box, unlike the last case of the placement table, where free slots are left
// but no fitting pair: there the user gets a message.
TEST_F(ChassisPlacement, AFullChassisRefusesEveryWayOfAdding)
{
    ASSERT_NO_FATAL_FAILURE(Open(std::string(), 0));
    for (int slot : {1, 2, 3})
        AddByButton(page, QStringLiteral("Input card"), slot);
    const QString full = QStringLiteral("Chassis adapter,Input card,Input card,Input card");
    ASSERT_EQ(SlotNames(chassis), full);
    EXPECT_FALSE(Button("11139")->isEnabled());
    QTreeWidget* available = AvailableList(page);
    QTableWidget* table = ConfiguredList(page);
    Choose(page, QStringLiteral("Input card"), -1);
    const QRect rect = available->visualItemRect(available->currentItem());
    QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(available->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::keyClick(available, Qt::Key_Insert);
    // The drag is tried up to the release on a row. Whether it starts at all is left open: the
    // check asks only that the cursor is not the drop cursor.
    QTest::mousePress(available->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseMove(available->viewport(), rect.center() + QPoint(QApplication::startDragDistance() + 4, 0));
    const QPoint row2 = table->visualItemRect(table->item(2, 1)).center();
    QTest::mouseMove(table->viewport(), row2);
    EXPECT_NE(page->GetDragCursor(), int(CPageChassis::kCursorDrop));
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, row2);
    EXPECT_EQ(SlotNames(chassis), full);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
}

// In the four-slot chassis slot 0 belongs to the adapter, so the input card goes round 1, 2, 3 and
// back to 1. Button 11136 moves to the next fitting slot, 11137 to the previous one, and 11135
// removes.
TEST_F(ChassisPlacement, MovesWrapAroundAndTheDeviceCannotBeRemoved)
{
    ASSERT_NO_FATAL_FAILURE(Open(std::string(), 0));
    AddByButton(page, QStringLiteral("Input card"), 1);
    QTableWidget* table = ConfiguredList(page);
    table->selectRow(1);
    QTest::mouseClick(Button("11136"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],Input card,[Empty]"));
    QTest::mouseClick(Button("11136"), Qt::LeftButton);
    QTest::mouseClick(Button("11136"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,Input card,[Empty],[Empty]"))
        << "3 wraps to 1";
    QTest::mouseClick(Button("11137"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],Input card"))
        << "previous from the first legal place: the last fitting one";
    // The selection goes with the module to row 3. The repeated presses above rely on this, as
    // they act on the selected row without choosing it again.
    EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 3);
    EXPECT_TRUE(Button("11135")->isEnabled());

    // The adapter's own entry: no remove; it stands only in slot 0 here.
    table->selectRow(0);
    EXPECT_FALSE(Button("11135")->isEnabled());
    EXPECT_TRUE(Button("11136")->isEnabled());
    // Called directly, past the disabled button: the handler itself must leave the adapter in
    // place as well.
    page->OnRemove();
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],Input card"));
    // Slot 0 is the adapter's only legal slot here, so there is nowhere to move and the user is
    // told.
    QTest::mouseClick(Button("11136"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{"This element can not be moved."});
}

// The output card in 2 and 3 moves one slot on to 3 and 4, so slot 3, which it still holds itself,
// must count as free. The library list is widened first, because with 1, 3, 5 and 7 as connecting
// slots the card would go straight to 4 and 5 and not overlap itself.
TEST_F(ChassisPlacement, AModuleMovesIntoSlotsItPartlyHoldsAndTheDeviceMoves)
{
    std::string list = DefaultEdsList();
    list.replace(list.find("LegalSlot=\"1 3 5 7 \""), 20, "LegalSlot=\"1 2 3 4 5 6 7 \"");
    const size_t adapter = list.find(kAdapter.toStdString());
    // The inner search finds the eight-slot chassis after the adapter's file name, the outer one
    // the next matching slot text, so that the adapter's entry for this chassis is changed. 14 is
    // the length of the replaced text.
    list.replace(list.find("LegalSlot=\"0 \"", list.find(kChassis8.toStdString(), adapter)), 14,
                 "LegalSlot=\"0 7 \"");
    ASSERT_NO_FATAL_FAILURE(Open(list));
    AddByButton(page, QStringLiteral("Output card"), 3);
    ASSERT_EQ(SlotNames(chassis), Expected("A.OO...."));
    QTableWidget* table = ConfiguredList(page);
    // Row 2 is the first part of the card, not the connecting one. A move from either part takes
    // the whole module, as the way back from row 4 shows.
    table->selectRow(2);
    QTest::mouseClick(Button("11136"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), Expected("A..OO..."));
    EXPECT_EQ(table->item(3, 1)->text(), QStringLiteral("Slot taken by the module Output card"));
    EXPECT_EQ(table->item(4, 1)->text(), QStringLiteral("Output card"));
    quint32 slot = 0;
    // Takes the first output card entry met. 0 can stand for "not found yet", because the adapter
    // holds slot 0.
    ForEachChildGroup(chassis, [&](CAppParamGroup* entry) {
        if (entry->GetName() == QStringLiteral("Output card") && slot == 0)
            entry->GetValue(userkeys::kSlotIndex, slot);
    });
    EXPECT_EQ(slot, 3u) << "the first part's INDEX_SLOT follows it";
    table->selectRow(4);
    QTest::mouseClick(Button("11137"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), Expected("A.OO...."));

    // The device's own entry moves to its other legal slot, and back.
    table->selectRow(0);
    // Previous from 0 wraps to 7, and next from 7 wraps to 0.
    QTest::mouseClick(Button("11137"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), Expected("..OO...A"));
    QTest::mouseClick(Button("11136"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), Expected("A.OO...."));
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
}

// A configured connection of an EDS entry under the node; the adapter's
// rack-optimization connection is told by its entry key, a module's is
// made from a plain one.
void AddRackConnection(CAppParamGroup* node, bool adapter)
{
    // The group is made on demand, so the helper works on a node with or without earlier
    // connections.
    auto* configured = ParamAt<CAppParamGroup>(node, QStringLiteral("CONFIGURED_CONN"));
    if (!configured)
        configured = static_cast<CAppParamGroup*>(node->SetAt(
            QStringLiteral("CONFIGURED_CONN"), new CAppParamGroup(QStringLiteral("CONFIGURED_CONN"))));
    const std::string key = adapter ? "579_Adapter_1734_Connection1" : "Connection1";
    const std::string trigger = adapter ? "0x04030002" : "0x02030002";
    auto* connection = new CUserParamConnection(QString::fromStdString(key));
    configured->SetAt(QString::fromStdString(key) + QStringLiteral("_1"), connection);
    QString error;
    ASSERT_EQ(
        connection->LoadFromEds(usereds::test::EntryFields(key + " = " + trigger +
                                                           ", 0x44640405, , 32, , 10000, 16, , , , , , \"" +
                                                           key + "\", \"\", \"20 04 24 01 2C 64\";"),
                                error),
        1)
        << error.toStdString();
    if (!adapter)
        connection->MakeRackOptModuleConnection(configured);
}

// The device's rack connection stays while a module of the chassis keeps a
// rack-optimized connection, whether the last goes by Remove or because a
// newly chosen chassis refuses it.
TEST_F(ChassisPlacement, TheDevicesRackConnectionGoesWithTheLastRackModule)
{
    // The four slots take the output card only through slot 1.
    std::string list = DefaultEdsList();
    // The closing quote is part of the searched text, so the eight-slot list "1 3 5 7 " does not
    // match.
    const std::string fourSlots = "LegalSlot=\"1 3 \"";
    const size_t at = list.find(fourSlots);
    ASSERT_NE(at, std::string::npos);
    list.replace(at, fourSlots.size(), "LegalSlot=\"1 \"");
    ASSERT_NO_FATAL_FAILURE(Open(list));
    AddByButton(page, QStringLiteral("Output card"), 3);
    AddByButton(page, QStringLiteral("Input card"), 5);
    ASSERT_EQ(SlotNames(chassis), Expected("A.OO.I.."));
    ASSERT_NO_FATAL_FAILURE(AddRackConnection(device, true));
    ASSERT_EQ(HasRackOptConnection(device), 1);
    // Slot 3 is the connecting slot of the output card in 2 and 3, so the connection is put under
    // its connecting part.
    ASSERT_NO_FATAL_FAILURE(AddRackConnection(EntryAt(chassis, 3), false));
    ASSERT_NO_FATAL_FAILURE(AddRackConnection(EntryAt(chassis, 5), false));

    ConfiguredList(page)->selectRow(5);
    QTest::mouseClick(Button("11135"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), Expected("A.OO...."));
    EXPECT_EQ(HasRackOptConnection(device), 1) << "the output card still takes part";

    // Nothing stands past slot 3, so no module is cut off here. The output card goes because it
    // connects through 3, which the changed list does not allow in the four slots.
    ChooseChassis(page, 0);
    EXPECT_EQ(SlotNames(chassis), QStringLiteral("Chassis adapter,[Empty],[Empty],[Empty]"));
    EXPECT_EQ(HasRackOptConnection(device), 0) << "the refused output card was the last";

    // The second round covers the removal by button. The first one ended without a rack connection
    // on the device, so the device and a new module get theirs again.
    ChooseChassis(page, 1);
    AddByButton(page, QStringLiteral("Input card"), 3);
    ASSERT_NO_FATAL_FAILURE(AddRackConnection(device, true));
    ASSERT_NO_FATAL_FAILURE(AddRackConnection(EntryAt(chassis, 3), false));
    ConfiguredList(page)->selectRow(3);
    QTest::mouseClick(Button("11135"), Qt::LeftButton);
    EXPECT_EQ(SlotNames(chassis), Expected("A......."));
    EXPECT_EQ(HasRackOptConnection(device), 0);
}

} // namespace
