// The items declaration sheet and its pages, driven by clicks and keys over
// the full item implementation with declared modules; the name dialogs are
// answered by script.

#include "CItemAddPage.h"
#include "CItemAddProp.h"
#include "CItemBitNameDlg.h"
#include "CItemOtherNameDlg.h"
#include "ConsoleStrings.h"
#include "ItemImages.h"
#include "MessageBoxes.h"
#include "ScriptedDialogRunner.h"
#include "UseTagFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cfloat>

namespace item_add_pages_test {

// Selects rows first .. last of a page's list by clicks: a click on the
// first, a shift click on the last.
void SelectRows(CItemAddPage& page, int first, int last)
{
    // Clicks go to the viewport, which is where an item view takes its mouse events, and a row
    // scrolled out of sight has no visible point there. So the row is scrolled to first and its
    // rectangle read afterwards, since scrolling moves it.
    QTreeWidget* list = page.GetList();
    list->scrollToItem(list->topLevelItem(first));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(first)).center());
    if (last != first) {
        list->scrollToItem(list->topLevelItem(last));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          list->visualItemRect(list->topLevelItem(last)).center());
    }
}

QList<int> SelectedRows(CItemAddPage& page)
{
    QList<int> rows;
    for (QTreeWidgetItem* item : page.GetList()->selectedItems())
        rows.append(page.GetList()->indexOfTopLevelItem(item));
    // The list gives its selected items in no promised order, so the rows are sorted before a test
    // compares them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A name dialog's answer: a mode (and, for bytes, a type) clicked, then OK.
ScriptedDialogRunner::Answer Name(const char* mode, const char* type = nullptr, const QString& text = {})
{
    // Runs later, when the click under test opens the dialog, so everything is captured by value.
    // The two pointers are copied as pointers and what they point at must still exist then, as the
    // string literals passed here do.
    return [=](QDialog& dialog) {
        if (type)
            dialog.findChild<QRadioButton*>(QString::fromLatin1(type))->click();
        dialog.findChild<QRadioButton*>(QString::fromLatin1(mode))->click();
        if (!text.isEmpty())
            dialog.findChild<QLineEdit*>(QStringLiteral("1006"))->setText(text);
        dialog.findChild<QPushButton*>(QStringLiteral("1007"))->click();
    };
}

// Puts a sheet with the wanted pages over the second of two declared modules. A test adds its
// pages and existing items, calls Start and then clicks. The pages share the module, the name map
// and the scripted dialogs, so a test can check a page's work through those records.
class ItemAddPages : public UseTagFixture
{
protected:
    ItemAddPages()
    {
        // FIRST takes 8 input bits, so the input of SECOND starts at byte 1 of the device. The 16
        // input and 64 output bits of SECOND give the bit page 16 rows and the output page 64 / 8
        // = 8.
        device = Declare(NewDeviceItem(), 3,
                         {{QStringLiteral("FIRST"), 8, 0}, {QStringLiteral("SECOND"), 16, 64}});
        module = device->modules.back().get();
        module->strRoot = QStringLiteral("ROOT");
        for (const auto& each : device->modules)
            for (const auto& item : each->items)
                names.insert(item->strName, item.get());
        ui.host = &host;
        ui.runner = &runner;
        sheet = std::make_unique<CItemAddProp>(ConsoleString(33670), ui);
        sheet->m_pDevice = device;
        sheet->m_pModule = module;
    }
    template <typename Page> Page* AddPage(unsigned caption)
    {
        auto* page = new Page(ui, sheet.get());
        page->m_pItems = &items;
        page->m_pDevice = device;
        page->m_pModule = module;
        page->m_pNames = &names;
        page->m_bListStyle = true;
        sheet->AddPage(page, ConsoleString(caption));
        return page;
    }
    // Comes after the pages are added. The clicks are aimed at row rectangles, which need a shown
    // and laid-out window. A failed ASSERT here leaves only this method, not the test that called
    // it.
    void Start()
    {
        sheet->OnInitDialog();
        sheet->resize(700, 500);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    // Puts a record into the module and the name map as if it had been there before the sheet
    // opened, with its edit state left at the normal one. The place counts bits for a bit item and
    // bytes for a word, and the direction stays at its default, input, unless the test changes it.
    st_tag* Existing(const QString& name, quint32 dataType, quint32 place, bool readOnly)
    {
        auto item = std::make_unique<st_tag>();
        item->strName = name;
        item->dwDataType = dataType;
        item->desc.dwKind = kItemKindSingle;
        item->desc.dwPlace = place;
        item->byReadOnly = readOnly ? 1 : 0;
        // The map and the caller keep this plain pointer while the module owns the record; moving
        // the unique_ptr does not move the record itself.
        st_tag* record = item.get();
        module->items.push_back(std::move(item));
        names.insert(name, record);
        return record;
    }
    st_tag* Named(const QString& name) const { return names.value(name, nullptr); }

    st_topic* device = nullptr;
    st_module* module = nullptr;
    ItemNameMap names;
    ScriptedDialogRunner runner;
    ItemUi ui;
    // Declared last and so destroyed first, while the runner, the name map and the ui that its
    // pages refer to still exist.
    std::unique_ptr<CItemAddProp> sheet;
};

TEST_F(ItemAddPages, BitPageRowsColumnsAndTheFirstRunOfASelection)
{
    CItemAddPage* page = AddPage<CInItemBitAddDlg>(33657);
    AddPage<CInItemOtherAddDlg>(33049);
    Start();
    EXPECT_EQ(sheet->GetTabs()->tabText(0), QStringLiteral("Discrete Input Items"));
    EXPECT_EQ(sheet->GetTabs()->tabText(1), QStringLiteral("Numeric Input Items"));
    QTreeWidget* list = page->GetList();
    ASSERT_EQ(list->topLevelItemCount(), 16);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Offset/equip."));
    EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("Item Name"));
    // The second module's input starts at byte 1 of the device.
    EXPECT_EQ(list->topLevelItem(11)->text(0), QStringLiteral("2"));
    // Bit 11 lies in byte 11 / 8 = 1 of the module, with remainder 3 as the bit; the byte taken by
    // FIRST makes it byte 2 of the device.
    EXPECT_EQ(list->topLevelItem(11)->text(1), QStringLiteral("1"));
    EXPECT_EQ(list->topLevelItem(11)->text(2), QStringLiteral("3"));
    EXPECT_EQ(page->RowImage(0), kFreeBitImage);
    EXPECT_EQ(SelectedRows(*page), QList<int>{0});
    EXPECT_TRUE(page->GetDefineButton()->isEnabled());
    EXPECT_FALSE(page->GetDeleteButton()->isEnabled());
    EXPECT_FALSE(page->GetRootEdit()->text().isEmpty());

    SelectRows(*page, 3, 3);
    // The control click on row 5 would leave two separate runs, 3 and 5; the page keeps just the
    // first one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->topLevelItem(5)).center());
    EXPECT_EQ(SelectedRows(*page), QList<int>{3});

    // Ctrl+A selects every row; the buttons follow once the key settles.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(*page).size(), 16);
    // The button update is put off by a timer, so the test first sees it running and then lets the
    // event loop go on until it has stopped.
    EXPECT_TRUE(page->GetButtonTimer().isActive());
    QTRY_VERIFY(!page->GetButtonTimer().isActive());
    EXPECT_TRUE(page->GetDefineButton()->isEnabled());
}

TEST_F(ItemAddPages, DefinesSingleBitsAndWordsFromPatterns)
{
    CItemAddPage* bits = AddPage<CInItemBitAddDlg>(33657);
    CItemAddPage* bytes = AddPage<COutItemOtherAddDlg>(33056);
    Start();
    SelectRows(*bits, 8, 10);
    // Queued before the click, since the dialog is run and answered while mouseClick is still
    // going on.
    runner.answers.push_back(Name("5284"));
    QTest::mouseClick(bits->GetDefineButton(), Qt::LeftButton);
    ASSERT_EQ(runner.runs, 1);
    for (int row = 8; row <= 10; ++row) {
        const QString name = QStringLiteral("ROOT-IX%1").arg(row);
        ASSERT_NE(Named(name), nullptr) << name.toStdString();
        EXPECT_EQ(Unpacked(Named(name)->desc.dwPlace), quint32(row));
        EXPECT_EQ(Named(name)->dwEditState, kItemAdded);
        EXPECT_EQ(Unpacked(Named(name)->desc.wType), GetAppType(kItemBit, 0, kItemKindSingle));
        EXPECT_EQ(bits->RowImage(row), 2);
        EXPECT_EQ(bits->RowName(row), name);
    }
    EXPECT_FALSE(bits->GetDefineButton()->isEnabled());
    EXPECT_TRUE(bits->GetDeleteButton()->isEnabled());

    sheet->GetTabs()->setCurrentIndex(1);
    ASSERT_EQ(bytes->RowCount(), 8);
    // Rows 2 to 7 are six bytes and give three words. The number in the name goes up by one for
    // each word, 2, 3, 4, while the place goes up by two bytes, 2, 4, 6.
    SelectRows(*bytes, 2, 7);
    runner.answers.push_back(Name("5284", "5279"));
    QTest::mouseClick(bytes->GetDefineButton(), Qt::LeftButton);
    const QList<std::pair<QString, int>> words = {
        {QStringLiteral("ROOT-QW2"), 2}, {QStringLiteral("ROOT-QW3"), 4}, {QStringLiteral("ROOT-QW4"), 6}};
    for (const auto& [name, place] : words) {
        ASSERT_NE(Named(name), nullptr) << name.toStdString();
        EXPECT_EQ(Unpacked(Named(name)->desc.dwPlace), quint32(place));
        EXPECT_EQ(Named(name)->dwDirection, kItemOutput);
        EXPECT_EQ(Named(name)->dwDataType, kItemWord);
        EXPECT_EQ(bytes->RowImage(place), 10);
        EXPECT_EQ(bytes->RowImage(place + 1), 11);
        EXPECT_EQ(Unpacked(Named(name)->desc.Props().upper.dwValue), 65535u);
        EXPECT_EQ(Unpacked(Named(name)->desc.Props().dwFormat), 1u);
    }
}

TEST_F(ItemAddPages, DwordAndRealArraysGetTheirRowImagesAndDefaults)
{
    CItemAddPage* bytes = AddPage<COutItemOtherAddDlg>(33056);
    Start();
    // Eight bytes hold 8 / 4 = 2 dwords, which makes the count 2. An element has an opening image,
    // two middle ones and a closing one; the very first opening (19) and the very last closing
    // (23) differ from those inside the array (20 and 22).
    SelectRows(*bytes, 0, 7);
    runner.answers.push_back(Name("5283", "5282"));
    QTest::mouseClick(bytes->GetDefineButton(), Qt::LeftButton);
    st_tag* array = Named(QStringLiteral("ROOT-QDW0-2"));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(Unpacked(array->desc.dwKind), kItemKindArray);
    EXPECT_EQ(Unpacked(array->desc.array.dwCount), 2u);
    EXPECT_EQ(Unpacked(array->desc.Props().upper.dwValue), 4294967295u);
    QList<int> images;
    for (int row = 0; row < 8; ++row)
        images.append(bytes->RowImage(row));
    EXPECT_EQ(images, (QList<int>{19, 21, 21, 22, 20, 21, 21, 23}));
    EXPECT_EQ(bytes->RowName(0), QStringLiteral("[0] ROOT-QDW0-2"));
    EXPECT_EQ(bytes->RowName(4), QStringLiteral("[1]"));
    // These shapes are asked of ItemRowImages directly, without a page. For an array of two words,
    // 12 and 14 are the first element and 13 and 15 the second, in the same scheme as the dwords
    // above.
    EXPECT_EQ(ItemRowImages(kItemReal, kItemKindSingle, 1), (std::vector<int>{24, 25, 25, 26}));
    EXPECT_EQ(ItemRowImages(kItemBit, kItemKindArray, 3), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(ItemRowImages(kItemWord, kItemKindArray, 2), (std::vector<int>{12, 14, 13, 15}));
    EXPECT_EQ(ItemRowImages(kItemByte, kItemKindArray, 3), (std::vector<int>{7, 8, 9}));
    // The images are drawn: every one of the 42 has a picture.
    for (int index = 0; index < kItemImageCount; ++index)
        EXPECT_FALSE(ItemImage(index).isNull()) << index;

    EXPECT_TRUE(IsNameRowImage(24));
    EXPECT_FALSE(IsNameRowImage(25));
}

// Four bytes from row 4 make exactly one real, named after that row. Limits and scaling are filled
// in although dwFlags stays 0.
TEST_F(ItemAddPages, NewRealItemHoldsTheFloatRange)
{
    CItemAddPage* bytes = AddPage<COutItemOtherAddDlg>(33056);
    Start();
    SelectRows(*bytes, 4, 7);
    runner.answers.push_back(Name("5284", "5281"));
    QTest::mouseClick(bytes->GetDefineButton(), Qt::LeftButton);
    st_tag* real = Named(QStringLiteral("ROOT-QF4"));
    ASSERT_NE(real, nullptr);
    const ST_ITEM_PROPS props = real->desc.Props();
    EXPECT_EQ(props.dwFormat, 2u);
    EXPECT_EQ(props.dwReal, 1u);
    EXPECT_EQ(props.dwFlags, 0u);
    EXPECT_EQ(props.lower.fValue, -FLT_MAX);
    EXPECT_EQ(props.upper.fValue, FLT_MAX);
    EXPECT_EQ(props.scaling.fValue, 1.0f);
    EXPECT_EQ(bytes->RowImage(4), 24);
    EXPECT_EQ(bytes->RowImage(7), 26);
}

// Deletes a mixed selection: row 1 is read-only, row 2 was there before, row 5 is added here, and
// rows 3 and 4 are free. The read-only item is passed over and reported after the question, while
// the others are still deleted.
TEST_F(ItemAddPages, DeleteSkipsReadOnlyItemsWithOneMessage)
{
    Existing(QStringLiteral("LOCKED"), kItemBit, 1, true);
    st_tag* plain = Existing(QStringLiteral("PLAIN"), kItemBit, 2, false);
    CItemAddPage* bits = AddPage<CInItemBitAddDlg>(33657);
    Start();
    EXPECT_EQ(bits->RowName(1), QStringLiteral("LOCKED"));
    SelectRows(*bits, 5, 5);
    runner.answers.push_back(Name("5284"));
    QTest::mouseClick(bits->GetDefineButton(), Qt::LeftButton);
    ASSERT_NE(Named(QStringLiteral("ROOT-IX5")), nullptr);
    // Counted after ROOT-IX5 was added. Only that record leaves the list on deletion, since PLAIN
    // is kept there and marked, so the count falls by one, not two.
    const size_t before = module->items.size();
    SelectRows(*bits, 1, 5);
    EXPECT_FALSE(bits->GetDefineButton()->isEnabled());
    EXPECT_TRUE(bits->GetDeleteButton()->isEnabled());
    host.boxes.clear();
    // The answer No must leave everything as it was, selection included: the second click on the
    // delete button works on the same rows without selecting them again.
    host.answers = {mb::kIdNo};
    QTest::mouseClick(bits->GetDeleteButton(), Qt::LeftButton);
    EXPECT_EQ(plain->dwEditState, kItemNormal);
    host.boxes.clear();
    host.answers = {mb::kIdYes};
    QTest::mouseClick(bits->GetDeleteButton(), Qt::LeftButton);
    EXPECT_EQ(host.boxes, (QStringList{ConsoleString(7035), ConsoleString(180)}));
    // The existing item is only marked; the one added here goes at once.
    EXPECT_EQ(plain->dwEditState, kItemDeleted);
    EXPECT_EQ(Named(QStringLiteral("ROOT-IX5")), nullptr);
    EXPECT_EQ(module->items.size(), before - 1);
    EXPECT_EQ(bits->RowImage(2), kFreeBitImage);
    EXPECT_EQ(bits->RowImage(5), kFreeBitImage);
    EXPECT_EQ(bits->RowImage(1), 2);
    EXPECT_EQ(Named(QStringLiteral("LOCKED"))->dwEditState, kItemNormal);
}

// The input area has bits 0 to 15, so bit 40 has no row. The word at byte 7 would also cover byte
// 8, but the eight output rows end at 7.
TEST_F(ItemAddPages, AnItemBeyondTheAreaLeavesTheRowsAlone)
{
    Existing(QStringLiteral("FAR"), kItemBit, 40, false);
    st_tag* word = Existing(QStringLiteral("EDGE"), kItemWord, 7, false);
    word->dwDirection = kItemOutput;
    CItemAddPage* bits = AddPage<CInItemBitAddDlg>(33657);
    CItemAddPage* bytes = AddPage<COutItemOtherAddDlg>(33056);
    Start();
    for (int row = 0; row < bits->RowCount(); ++row)
        EXPECT_EQ(bits->RowImage(row), kFreeBitImage) << row;
    sheet->GetTabs()->setCurrentIndex(1);
    // A word on the last byte shows its first byte only.
    EXPECT_EQ(bytes->RowImage(7), 10);
    EXPECT_EQ(bytes->RowName(7), QStringLiteral("EDGE"));
}

// The new root reaches the module when the page is left, before any OK, so Cancel has to put ROOT
// back. The root edit turns the typed text to uppercase.
TEST_F(ItemAddPages, CancelPutsTheRootBackAfterAPageWasLeft)
{
    CItemAddPage* bits = AddPage<CInItemBitAddDlg>(33657);
    CItemAddPage* bytes = AddPage<CInItemOtherAddDlg>(33049);
    Start();
    bits->GetRootEdit()->selectAll();
    QTest::keyClicks(bits->GetRootEdit(), QStringLiteral("pump"));
    EXPECT_EQ(bits->GetRootEdit()->text(), QStringLiteral("PUMP"));
    sheet->GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(module->strRoot, QStringLiteral("PUMP"));
    // A page first shown after the edit takes the new root.
    EXPECT_EQ(bytes->GetRootEdit()->text(), QStringLiteral("PUMP"));
    SelectRows(*bytes, 0, 0);
    runner.answers.push_back(Name("5284"));
    QTest::mouseClick(bytes->GetDefineButton(), Qt::LeftButton);
    EXPECT_NE(Named(QStringLiteral("PUMP-IB0")), nullptr);
    sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(module->strRoot, QStringLiteral("ROOT"));
}

// No page is left here, so OK itself must take the root from the page in front.
TEST_F(ItemAddPages, OkKeepsTheRootOfTheActivePage)
{
    CItemAddPage* bits = AddPage<CInItemBitAddDlg>(33657);
    Start();
    bits->GetRootEdit()->setText(QStringLiteral("VALVE"));
    sheet->findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(module->strRoot, QStringLiteral("VALVE"));
}

} // namespace item_add_pages_test
