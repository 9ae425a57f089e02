// The item lists of a channel window over an item document with the full
// implementation and declared modules: rows, sorting, the declaration sheet
// and its marks, rename and delete, driven by clicks and keys.

#include "CDocTag.h"
#include "CItemAddPage.h"
#include "CItemAddProp.h"
#include "CListViewTag.h"
#include "ConsoleStrings.h"
#include "MessageBoxes.h"
#include "ScriptedDialogRunner.h"
#include "UseTagFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace item_list_view_test {

// Fixture that sets two real list panes over one document, the upper for inputs and the lower for
// outputs, and plays the user with clicks, keys and commands. A test declares a device with
// DeclareHere, puts records into a module with AddItem and then calls Show to fill the panes from
// the module's node. Dialogs run through the scripted runner and message boxes go to the host, so
// the answers have to be queued before the command that needs them.
class ItemListView : public UseTagFixture
{
protected:
    ItemListView()
    {
        document.UseFullItems(host);
        document.SetItemViews(&lower, &upper);
        document.SetItemTree(&tree, [this](HTREEITEM item) { return Label(item); });
        ui.host = &host;
        ui.runner = &runner;
        // The direction decides which items a pane lists and how its first column is titled, so
        // both are set before OnInitialUpdate runs in the loop below.
        upper.m_nDirection = CListViewTag::Input;
        lower.m_nDirection = CListViewTag::Output;
        for (CListViewTag* list : {&upper, &lower}) {
            list->SetDocument(&document);
            list->SetUi(ui);
            list->OnInitialUpdate();
            list->resize(900, 300);
            list->show();
        }
    }
    // Declares the device in the document's own item implementation, not in the fixture's, since
    // that is the one the panes work on. The result is looked up by the tree item's key and stays
    // owned by the device map.
    st_topic* DeclareHere(int number, const QList<DeclaredModule>& modules)
    {
        HTREEITEM item = NewDeviceItem();
        Declare(item, number, modules, -1, document.GetFullItems());
        return document.GetDeviceMap().Lookup(CUseTag::DeviceKey(item));
    }
    // Appends a record straight to the module, past the name rules and the modified count, so a
    // test starts with a count of 0 and may set up states such as read-only items. Direction 0 is
    // input and 1 is output. The place counts bits for bit items and bytes for the other types, so
    // a bit at 13 lies in byte 1 as bit 5. The count is written for arrays only.
    static st_tag* AddItem(st_module* module, const QString& name, quint32 dataType, quint32 direction,
                           quint32 kind, quint32 place, quint32 count = 1)
    {
        auto item = std::make_unique<st_tag>();
        item->strName = name;
        item->dwDataType = dataType;
        item->dwDirection = direction;
        item->desc.dwKind = kind;
        item->desc.dwPlace = place;
        if (kind == kItemKindArray)
            item->desc.array.dwCount = count;
        // Taken before the move: ownership passes to the module, but the record stays where it is,
        // so the pointer holds for as long as the module keeps the item.
        st_tag* record = item.get();
        module->items.push_back(std::move(item));
        return record;
    }
    // Hands the same node to both panes, and each picks the items of its own direction. Call it
    // after AddItem, because a record pushed straight into the module does not tell the panes.
    void Show(st_module* module)
    {
        upper.ShowNodeItems(module->pNode.get());
        lower.ShowNodeItems(module->pNode.get());
    }
    static QStringList Names(const CListViewTag& list)
    {
        QStringList names;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            names.append(list.topLevelItem(row)->text(0));
        return names;
    }
    // Clicks the middle of a column's header. The position is relative to the viewport, which is
    // also the widget that takes the mouse events, so the column has to be scrolled into view; the
    // width of 900 set in the constructor serves that.
    void ClickHeader(CListViewTag& list, int column)
    {
        QHeaderView* header = list.header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, header->height() / 2));
    }
    // Replaces the selection. The rows are positions in the order shown now, so they shift after a
    // sort or a delete. The current item is not moved, which matters for keys that act on it.
    void Select(CListViewTag& list, const QList<int>& rows)
    {
        list.clearSelection();
        for (int row : rows)
            list.topLevelItem(row)->setSelected(true);
    }

    // Declared before the panes and so destroyed after them, as they hold a pointer to it.
    CDocTag document{1, 0};
    CListViewTag upper;
    CListViewTag lower;
    ScriptedDialogRunner runner;
    ItemUi ui;
};

// Covers each data type, single items and arrays, and the optional properties. The property flags
// decide whether format, limits, scaling and constant are shown: without its flag the format reads
// Default and the others stay blank. The deadband appears for numeric items even without a flag.
TEST_F(ItemListView, ColumnsAndRowTextsOfEveryKind)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 0}, {QStringLiteral("B"), 64, 64}});
    st_module* module = device->modules.back().get();
    AddItem(module, QStringLiteral("BIT"), kItemBit, 0, kItemKindSingle, 13);
    st_tag* bytes = AddItem(module, QStringLiteral("BYTES"), kItemByte, 0, kItemKindArray, 2, 3);
    st_tag* word = AddItem(module, QStringLiteral("WORD"), kItemWord, 0, kItemKindSingle, 4);
    st_tag* dword = AddItem(module, QStringLiteral("DWORD"), kItemDword, 0, kItemKindSingle, 0);
    st_tag* real = AddItem(module, QStringLiteral("REAL"), kItemReal, 1, kItemKindArray, 0, 1);
    // No flag is set here, yet the row below is expected to show 2.5, while its format stays
    // Default.
    bytes->desc.Props().fDeadband = 2.5f;
    ST_ITEM_PROPS& wordProps = word->desc.Props();
    wordProps.dwFlags = kItemFormatSet | kItemLowerSet | kItemScalingSet;
    wordProps.dwFormat = kFormatSigned;
    wordProps.lower.lValue = -5;
    wordProps.scaling.lValue = 3;
    ST_ITEM_PROPS& dwordProps = dword->desc.Props();
    dwordProps.dwFlags = kItemFormatSet | kItemUpperSet | kItemConstantSet;
    dwordProps.dwFormat = kFormatHexadecimal;
    // The largest unsigned value, beside a constant of -1 with the same 32 bits: the limit has to
    // print unsigned as 4294967295 and the constant signed as -1, both under the hexadecimal
    // format.
    dwordProps.upper.dwValue = 4294967295u;
    dwordProps.constant.lValue = -1;
    ST_ITEM_PROPS& realProps = real->desc.Props();
    realProps.dwFlags = kItemFormatSet | kItemLowerSet | kItemUpperSet;
    realProps.dwFormat = kFormatSigned;
    realProps.lower.fValue = -1.5f;
    realProps.upper.fValue = 1e10f;
    Show(module);
    EXPECT_EQ(upper.headerItem()->text(0), QStringLiteral("Input Item Name"));
    EXPECT_EQ(lower.headerItem()->text(0), QStringLiteral("Output Item Name"));
    EXPECT_EQ(upper.headerItem()->toolTip(2), QStringLiteral("Offset in the device"));
    EXPECT_FALSE(upper.headerItem()->toolTip(8).isEmpty());
    EXPECT_EQ(upper.columnWidth(4), 35);
    // Input bytes of the module start at byte 2 of the device.
    const QMap<QString, QStringList> rows = {
        {QStringLiteral("BIT"), {"BIT", "Input bit", "3", "1", "5", "", "", "", "", "", ""}},
        {QStringLiteral("BYTES"),
         {"BYTES", "Array of 3 input bytes", "4", "2", "", "Default", "", "", "2.5", "", ""}},
        {QStringLiteral("WORD"), {"WORD", "Input word", "6", "4", "", "Signed", "-5", "", "0", "3", ""}},
        {QStringLiteral("DWORD"),
         {"DWORD", "Input dword", "2", "0", "", "Hexadecimal", "", "4294967295", "0", "", "-1"}},
    };
    ASSERT_EQ(upper.topLevelItemCount(), 4);
    // Rows are matched by name, so this test does not depend on their order. A name missing from
    // the map yields an empty list, which fails the comparison.
    for (int row = 0; row < upper.topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = upper.topLevelItem(row);
        QStringList texts;
        for (int column = 0; column < CListViewTag::kColumnCount; ++column)
            texts.append(item->text(column));
        EXPECT_EQ(texts, rows.value(item->text(0))) << item->text(0).toStdString();
    }
    ASSERT_EQ(lower.topLevelItemCount(), 1);
    QTreeWidgetItem* realRow = lower.topLevelItem(0);
    EXPECT_EQ(realRow->text(1), QStringLiteral("Array of 1 output real"));
    EXPECT_EQ(realRow->text(6), QStringLiteral("-1.5"));
    // Reals print in the short general form, so 1e10 turns into an exponent instead of a row of
    // zeros.
    EXPECT_EQ(realRow->text(7), QStringLiteral("1e+10"));
    EXPECT_EQ(realRow->data(0, CListViewTag::kImageRole).toInt(), 41);
    EXPECT_EQ(
        upper.findItems(QStringLiteral("BIT"), Qt::MatchExactly).front()->data(0, CListViewTag::kImageRole),
        32);
}

// Follows the sort code through a series of header clicks and then shows the device's own node,
// which belongs to no module.
TEST_F(ItemListView, DeviceNodeEmptiesBothPanesAndColumnZeroSortsByName)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 16}});
    st_module* module = device->modules.front().get();
    AddItem(module, QStringLiteral("beta"), kItemBit, 0, kItemKindSingle, 0);
    AddItem(module, QStringLiteral("ALPHA"), kItemBit, 0, kItemKindSingle, 1);
    AddItem(module, QStringLiteral("Gamma"), kItemBit, 0, kItemKindSingle, 2);
    AddItem(module, QStringLiteral("OUT"), kItemBit, 1, kItemKindSingle, 0);
    Show(module);
    EXPECT_EQ(upper.topLevelItemCount(), 3);
    EXPECT_EQ(lower.topLevelItemCount(), 1);
    // The first click sorts by name without regard to case; a case-sensitive order would put Gamma
    // before beta. The second click on the same column reverses it.
    ClickHeader(upper, 0);
    EXPECT_EQ(upper.GetSortCode(), 8);
    EXPECT_EQ(Names(upper), (QStringList{"ALPHA", "beta", "Gamma"}));
    ClickHeader(upper, 0);
    EXPECT_EQ(upper.GetSortCode(), 109);
    EXPECT_EQ(Names(upper), (QStringList{"Gamma", "beta", "ALPHA"}));
    ClickHeader(upper, 4); // does not sort
    EXPECT_EQ(upper.GetSortCode(), 109);
    // Returns from the name order to the order of places. The three bits share byte 0 and so show
    // the same offset; they come out by bit, 0, 1 and 2.
    ClickHeader(upper, 2);
    EXPECT_EQ(upper.GetSortCode(), 0);
    EXPECT_EQ(Names(upper), (QStringList{"beta", "ALPHA", "Gamma"}));

    // Without a module there is nothing to list and nowhere to put a new item, so adding is
    // refused as well.
    upper.ShowNodeItems(device->pNode.get());
    lower.ShowNodeItems(device->pNode.get());
    EXPECT_EQ(upper.topLevelItemCount(), 0);
    EXPECT_EQ(lower.topLevelItemCount(), 0);
    EXPECT_FALSE(upper.CanAddItems());
}

// The pages offered follow from the module's size: 4 input bits do not fill a byte and leave only
// the bit page, while 16 bits add the numeric page. Neither module has outputs, so no output page
// is expected.
TEST_F(ItemListView, FourInputBitsOfferOnlyTheDiscreteInputPage)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 4, 0}, {QStringLiteral("B"), 16, 0}});
    QStringList captions;
    // Queued before the key press because the sheet runs inside the command. The answer notes the
    // tabs and then rejects the dialog, which ends the run without a change.
    runner.answers.push_back([&](QDialog& dialog) {
        auto& sheet = static_cast<CItemAddProp&>(dialog);
        for (int index = 0; index < sheet.GetTabs()->count(); ++index)
            captions.append(sheet.GetTabs()->tabText(index));
        dialog.reject();
    });
    Show(device->modules.front().get());
    ASSERT_TRUE(upper.CanAddItems());
    EXPECT_TRUE(upper.IsCommandEnabled(CListViewTag::kAddItems));
    upper.setFocus();
    QTest::keyClick(&upper, Qt::Key_Insert);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Discrete Input Items")});

    captions.clear();
    runner.answers.push_back([&](QDialog& dialog) {
        auto& sheet = static_cast<CItemAddProp&>(dialog);
        for (int index = 0; index < sheet.GetTabs()->count(); ++index)
            captions.append(sheet.GetTabs()->tabText(index));
        dialog.reject();
    });
    Show(device->modules.back().get());
    upper.OnCommand(CListViewTag::kAddItems);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Discrete Input Items"), QStringLiteral("Numeric Input Items")}));
}

// Runs the same script twice, first with Cancel and then with OK. Edits on the sheet are
// provisional: Cancel has to drop the new item, revive the deleted one and keep the old root,
// while OK makes them all final.
TEST_F(ItemListView, SheetOkKeepsAddedItemsAndDropsDeletedOnesCancelTheReverse)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 16}});
    st_module* module = device->modules.front().get();
    module->strRoot = QStringLiteral("ROOT");
    AddItem(module, QStringLiteral("OLD"), kItemBit, 0, kItemKindSingle, 0);
    Show(module);
    // Define ROOT-IX4 and delete OLD on the bit page, then OK.
    auto defineAndDelete = [&](bool accept) {
        // The accept flag is captured by value because the returned answer runs after this outer
        // lambda has ended.
        return [this, accept](QDialog& dialog) {
            auto& sheet = static_cast<CItemAddProp&>(dialog);
            CItemAddPage* page = sheet.GetPage(0);
            QTreeWidget* list = page->GetList();
            list->clearSelection();
            // On a bit page the row index is the bit, so row 4 makes ROOT-IX4 and row 0 below is
            // OLD.
            list->topLevelItem(4)->setSelected(true);
            // Brings the buttons in line with the selection just made in code; a click on a
            // disabled button does nothing.
            page->UpdateButtons();
            // Goes to the front of the queue so that the name dialog opened by the next click
            // takes it, ahead of answers meant for later dialogs.
            runner.answers.push_front(
                [](QDialog& names) { names.findChild<QPushButton*>(QStringLiteral("1007"))->click(); });
            page->GetDefineButton()->click();
            list->clearSelection();
            list->topLevelItem(0)->setSelected(true);
            page->UpdateButtons();
            host.answers = {mb::kIdYes};
            page->GetDeleteButton()->click();
            // Set after the definition, so the new item still carries the old root ROOT in its
            // name.
            page->GetRootEdit()->setText(QStringLiteral("NEW"));
            sheet.findChild<QPushButton*>(QString::number(accept ? 1 : 2))->click();
        };
    };
    runner.answers.push_back(defineAndDelete(false));
    upper.OnCommand(CListViewTag::kAddItems);
    // The sheet and the name dialog inside it; the question asked on delete goes to the host and
    // is no run.
    EXPECT_EQ(runner.runs, 2);
    EXPECT_EQ(ItemNames(module), QStringList{QStringLiteral("OLD")});
    EXPECT_EQ(module->items.front()->dwEditState, kItemNormal);
    EXPECT_EQ(module->strRoot, QStringLiteral("ROOT"));
    EXPECT_EQ(document.GetItemsModified(), 0u);

    // The second pass can use the name ROOT-IX4 again only because Cancel really removed the first
    // one.
    runner.answers.push_back(defineAndDelete(true));
    upper.OnCommand(CListViewTag::kAddItems);
    EXPECT_EQ(ItemNames(module), QStringList{QStringLiteral("ROOT-IX4")});
    EXPECT_EQ(module->items.front()->dwEditState, kItemNormal);
    EXPECT_EQ(module->strRoot, QStringLiteral("NEW"));
    // An added item, a deleted one and a new root, accepted together, leave the count at 1.
    EXPECT_EQ(document.GetItemsModified(), 1u);
    EXPECT_EQ(Names(upper), QStringList{QStringLiteral("ROOT-IX4")});
    EXPECT_TRUE(upper.topLevelItem(0)->isSelected());
}

// Deletes in three steps: a read-only item alone, then one of several, then the rest. It checks
// where the selection goes each time.
TEST_F(ItemListView, DeleteSkipsReadOnlyItemsAndSelectsNoRowOnceAllAreGone)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 0}});
    st_module* module = device->modules.front().get();
    AddItem(module, QStringLiteral("LOCKED"), kItemBit, 0, kItemKindSingle, 0)->byReadOnly = 1;
    AddItem(module, QStringLiteral("ONE"), kItemBit, 0, kItemKindSingle, 1);
    AddItem(module, QStringLiteral("TWO"), kItemBit, 0, kItemKindSingle, 2);
    Show(module);
    // The key still reaches the delete code although the selection cannot be edited. Two boxes
    // come up in this order, and the item stays in spite of the queued Yes.
    Select(upper, {0});
    EXPECT_FALSE(upper.CanEditSelection());
    host.answers = {mb::kIdYes};
    upper.setFocus();
    QTest::keyClick(&upper, Qt::Key_Delete);
    EXPECT_EQ(host.boxes, (QStringList{ConsoleString(7035), ConsoleString(180)}));
    EXPECT_EQ(module->items.size(), 3u);

    // TWO leaves from row 2, and the selection moves to ONE, now the last row at 1. The count of 1
    // shows that the refused delete before was not counted.
    Select(upper, {2});
    host.answers = {mb::kIdYes};
    upper.OnCommand(CListViewTag::kDeleteItems);
    EXPECT_EQ(Names(upper), (QStringList{"LOCKED", "ONE"}));
    ASSERT_EQ(upper.selectedItems().size(), 1);
    EXPECT_EQ(upper.selectedItems().front()->text(0), QStringLiteral("ONE"));
    EXPECT_EQ(document.GetItemsModified(), 1u);

    // The flag is changed on the record without a new Show, so the delete has to read it from the
    // item and not from the row. One Yes is queued for both rows.
    module->items.front()->byReadOnly = 0;
    Select(upper, {0, 1});
    host.answers = {mb::kIdYes};
    upper.OnCommand(CListViewTag::kDeleteItems);
    EXPECT_EQ(upper.topLevelItemCount(), 0);
    EXPECT_TRUE(module->items.empty());
    EXPECT_TRUE(upper.selectedItems().isEmpty());
}

// Renames first through the editor and then by setting the row's text, which reaches the list as
// the same kind of item change. A refused name leaves the record as it was.
TEST_F(ItemListView, RenameInPlaceChecksTheNameAndTheDevice)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 16}});
    st_module* module = device->modules.front().get();
    st_tag* first = AddItem(module, QStringLiteral("FIRST"), kItemBit, 0, kItemKindSingle, 0);
    AddItem(module, QStringLiteral("OTHER"), kItemBit, 1, kItemKindSingle, 0);
    Show(module);
    Select(upper, {0});
    // F2 edits the current item, and selecting a row does not make it current.
    upper.setCurrentItem(upper.topLevelItem(0));
    upper.setFocus();
    QTest::keyClick(&upper, Qt::Key_F2);
    auto* editor = upper.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // OTHER is an output and does not appear in this pane, so the refusal shows that names must be
    // unique across both directions.
    QTest::keyClicks(editor, QStringLiteral("OTHER"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits on its next turn
    EXPECT_EQ(first->strName, QStringLiteral("FIRST"));
    EXPECT_EQ(host.boxes.back(), ConsoleString(7040));
    EXPECT_EQ(upper.topLevelItem(0)->text(0), QStringLiteral("FIRST"));

    upper.topLevelItem(0)->setText(0, QStringLiteral("Other"));
    EXPECT_EQ(first->strName, QStringLiteral("FIRST")); // the item rules want capitals
    // The count below is 1 because the two refused names before this one did not add to it.
    upper.topLevelItem(0)->setText(0, QStringLiteral("RENAMED"));
    EXPECT_EQ(first->strName, QStringLiteral("RENAMED"));
    EXPECT_EQ(document.GetItemsModified(), 1u);
    first->byReadOnly = 1;
    upper.topLevelItem(0)->setText(0, QStringLiteral("AGAIN"));
    EXPECT_EQ(first->strName, QStringLiteral("RENAMED"));
    EXPECT_EQ(host.boxes.back(), QStringLiteral("This item cannot be renamed"));
}

// Compares the actions by object name, so their order in the menu is not checked. With only a
// read-only item selected, two of the four are disabled.
TEST_F(ItemListView, ContextMenuEnablesWhatTheSelectionAllows)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 0}});
    st_module* module = device->modules.front().get();
    AddItem(module, QStringLiteral("LOCKED"), kItemBit, 0, kItemKindSingle, 0)->byReadOnly = 1;
    AddItem(module, QStringLiteral("B"), kItemBit, 0, kItemKindSingle, 1);
    Show(module);
    Select(upper, {0});
    std::unique_ptr<QMenu> menu = upper.BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    QMap<QString, bool> enabled;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            enabled.insert(action->objectName(), action->isEnabled());
    EXPECT_EQ(enabled,
              (QMap<QString, bool>{{"33073", true}, {"32087", false}, {"32082", false}, {"32080", true}}));
    // One item that is not read-only is enough to make a mixed selection editable; LOCKED alone
    // would not be.
    Select(upper, {0, 1});
    EXPECT_FALSE(upper.CanShowProperties()); // several bit items
    EXPECT_TRUE(upper.CanEditSelection());
}

// Takes items the whole way from the sheet to the saved configuration and back into a second item
// implementation.
TEST_F(ItemListView, ItemsDeclaredOnThePagesAreSavedAndLoadedBack)
{
    st_topic* device = DeclareHere(3, {{QStringLiteral("A"), 16, 16}});
    st_module* module = device->modules.front().get();
    module->strRoot = QStringLiteral("ROOT");
    Show(module);
    // A bit and an array of four bits on the bit page and a word on the
    // numeric input page, then OK.
    runner.answers.push_back([this](QDialog& dialog) {
        auto& sheet = static_cast<CItemAddProp&>(dialog);
        // Defines items from the rows first to last of a page. A type names the radio button to
        // choose in the name dialog; null keeps the dialog's own choice. The name dialog's answer
        // is queued before the Define click that opens it.
        auto define = [this](CItemAddPage* page, int first, int last, const char* type) {
            page->GetList()->clearSelection();
            for (int row = first; row <= last; ++row)
                page->GetList()->topLevelItem(row)->setSelected(true);
            page->UpdateButtons();
            runner.answers.push_front([type](QDialog& names) {
                if (type)
                    names.findChild<QRadioButton*>(QString::fromLatin1(type))->click();
                names.findChild<QPushButton*>(QStringLiteral("1007"))->click();
            });
            page->GetDefineButton()->click();
        };
        // Bit 3 becomes ROOT-IX3, bits 8 to 11 one array ROOT-IX8-4, and bytes 0 and 1 the word
        // ROOT-IW0. The word covers the same input bits as the other two, and the overlap is
        // accepted.
        define(sheet.GetPage(0), 3, 3, nullptr);
        define(sheet.GetPage(0), 8, 11, "5283");
        sheet.GetTabs()->setCurrentIndex(2);
        define(sheet.GetPage(2), 0, 1, "5279");
        sheet.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    upper.OnCommand(CListViewTag::kAddItems);
    ASSERT_EQ(Names(upper), (QStringList{"ROOT-IW0", "ROOT-IX3", "ROOT-IX8-4"}));
    ASSERT_EQ(document.GetFullItems()->SaveItems(), 1);

    // A tree, a device map and an item implementation of their own, sharing only the host with the
    // document, so the items found below must come from what was saved. The device is declared
    // again with the same number and module sizes.
    FakeItemTree otherTree;
    CDeviceMap otherDevices;
    CUseTag loaded(host, otherDevices, 1, 0);
    loaded.SetTreeCtrl(&otherTree);
    HTREEITEM item = otherTree.AddLibraryItem(QStringLiteral("Device"));
    Declare(item, 3, {{QStringLiteral("A"), 16, 16}}, -1, &loaded);
    ASSERT_EQ(loaded.LoadItems(), 1);
    const st_module* copy = otherDevices.Lookup(CUseTag::DeviceKey(item))->modules.front().get();
    QStringList names;
    // Each name is joined with its place, a bit for ROOT-IX8-4@8 and a byte for ROOT-IW0@0, then
    // sorted so that the loading order does not matter.
    for (const auto& each : copy->items)
        names.append(each->strName + u'@' + QString::number(Unpacked(each->desc.dwPlace)));
    names.sort();
    EXPECT_EQ(names, (QStringList{"ROOT-IW0@0", "ROOT-IX3@3", "ROOT-IX8-4@8"}));
}

} // namespace item_list_view_test
