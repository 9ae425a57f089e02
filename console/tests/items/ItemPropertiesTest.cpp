// The item properties sheet of one item (with Previous and Next) and of
// several items, opened from an item list and answered by script.

#include "CDocTag.h"
#include "CListViewTag.h"
#include "CPageTagGen.h"
#include "CPageTagParam.h"
#include "CPageTagParamMulti.h"
#include "CTagSheet.h"
#include "ConsoleStrings.h"
#include "ScriptedDialogRunner.h"
#include "UseTagFixture.h"

#include "CAppFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cfloat>

namespace item_properties_test {

// The sheet's controls carry their numeric identifiers as object names. An identifier that is not
// on the sheet gives null, which the callers use unchecked, so it has to exist.
QLineEdit* Edit(QWidget& sheet, const char* id)
{
    return sheet.findChild<QLineEdit*>(QString::fromLatin1(id));
}

QComboBox* Formats(QWidget& sheet)
{
    return sheet.findChild<QComboBox*>(QStringLiteral("1009"));
}

QCheckBox* Box(QWidget& sheet, const char* id)
{
    return sheet.findChild<QCheckBox*>(QString::fromLatin1(id));
}

void Press(QWidget& sheet, int id)
{
    // The runner passes a plain QDialog; the cast holds because the scripts here answer item
    // sheets only. A click on a disabled button has no effect in Qt.
    static_cast<CTagSheet&>(sheet).GetButton(id)->click();
}

QStringList FormatTexts(QWidget& sheet)
{
    QStringList texts;
    for (int index = 0; index < Formats(sheet)->count(); ++index)
        texts.append(Formats(sheet)->itemText(index));
    return texts;
}

// Picks a format from the list with the keyboard.
void ChooseFormat(QWidget& sheet, const QString& text)
{
    // Key presses act as a user's choice does, while setCurrentIndex would not emit the combo
    // box's activated signal. The text has to be an entry of the list, since findText gives -1
    // otherwise. At most one of the two loops runs.
    QComboBox* list = Formats(sheet);
    list->setFocus();
    const int target = list->findText(text);
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
}

// Replaces the content through key events, so the field reports a user's edit; setText would not
// emit textEdited.
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Fixture with one document behind two item lists and a runner that answers each sheet with the
// next queued script. Tests add items to the module, show and select them, queue a script and then
// open the sheet.
class ItemProperties : public UseTagFixture
{
protected:
    ItemProperties()
    {
        // The full item store has to be in place before GetFullItems is used below to declare the
        // device in it.
        document.UseFullItems(host);
        document.SetItemViews(&lower, &upper);
        document.SetItemTree(&tree, [this](HTREEITEM item) { return Label(item); });
        ui.host = &host;
        ui.runner = &runner;
        for (CListViewTag* list : {&upper, &lower}) {
            list->SetDocument(&document);
            list->SetUi(ui);
            list->OnInitialUpdate();
        }
        lower.m_nDirection = CListViewTag::Output;
        HTREEITEM item = NewDeviceItem();
        // Module A's 32 input bits take bytes 0 to 3, so module B begins at byte 4. B, the last
        // module, is the one the tests fill.
        Declare(item, 3, {{QStringLiteral("A"), 32, 0}, {QStringLiteral("B"), 128, 0}}, -1,
                document.GetFullItems());
        device = document.GetDeviceMap().Lookup(CUseTag::DeviceKey(item));
        module = device->modules.back().get();
    }
    // Puts a record straight into the module, past the store's own insertion, so the document does
    // not count as modified. The returned pointer stays valid when more items are added, because
    // the list holds owning pointers and the records themselves do not move. By default only the
    // format is set, without limits or deadband.
    st_tag* Add(const QString& name, quint32 dataType, quint32 place, quint32 format = kFormatUnsigned,
                quint32 flags = kItemFormatSet)
    {
        auto item = std::make_unique<st_tag>();
        item->strName = name;
        item->dwDataType = dataType;
        item->desc.dwKind = kItemKindSingle;
        item->desc.dwPlace = place;
        ST_ITEM_PROPS& props = item->desc.Props();
        props.dwFlags = flags;
        props.dwFormat = format;
        props.dwReal = dataType == kItemReal ? 1 : 0;
        st_tag* record = item.get();
        module->items.push_back(std::move(item));
        return record;
    }
    // Call it after the items are added, as the rows are built from the module at this moment. At
    // least one row is needed, because the first becomes the current one.
    void ShowAndSelect(const QList<int>& rows)
    {
        upper.ShowNodeItems(module->pNode.get());
        upper.clearSelection();
        for (int row : rows)
            upper.topLevelItem(row)->setSelected(true);
        // NoUpdate moves the current row without touching the selection; a plain setCurrentItem
        // would reduce several selected rows to one.
        upper.setCurrentItem(upper.topLevelItem(rows.front()), 0, QItemSelectionModel::NoUpdate);
    }
    // The script has to be queued beforehand: the sheet opens, is answered and closes within this
    // call.
    void Open() { upper.OnCommand(CListViewTag::kItemProperties); }

    CDocTag document{1, 0};
    CListViewTag upper;
    CListViewTag lower;
    ScriptedDialogRunner runner;
    ItemUi ui;
    st_topic* device = nullptr;
    st_module* module = nullptr;
};

TEST_F(ItemProperties, BitItemShowsItsByteAndBitOnTheIdentificationPageOnly)
{
    Add(QStringLiteral("LONE"), kItemBit, 13);
    ShowAndSelect({0});
    // The expectations sit inside the script, so a sheet that never opened would pass unnoticed
    // without this flag.
    bool checked = false;
    runner.answers.push_back([&](QDialog& sheet) {
        auto& tags = static_cast<CTagSheet&>(sheet);
        EXPECT_EQ(tags.GetTabs()->count(), 1);
        // Place 13 is bit 5 of byte 1, since 13 = 1 * 8 + 5.
        EXPECT_EQ(Edit(sheet, "1002")->text(), QStringLiteral("1"));
        EXPECT_EQ(Edit(sheet, "1003")->text(), QStringLiteral("5"));
        EXPECT_FALSE(Edit(sheet, "1003")->isHidden());
        EXPECT_EQ(Edit(sheet, "5263")->text(), QStringLiteral("4")); // the module's first byte
        EXPECT_EQ(Edit(sheet, "5265")->text(), QStringLiteral("Input bit"));
        // The only item of the view: no walking.
        EXPECT_TRUE(tags.GetButton(CTagSheet::kNext)->isHidden());
        EXPECT_TRUE(tags.GetButton(CTagSheet::kPrevious)->isHidden());
        EXPECT_EQ(tags.GetButton(1)->text(), QStringLiteral("&OK"));
        EXPECT_EQ(tags.GetButton(9)->text(), QStringLiteral("Help"));
        checked = true;
        sheet.reject();
    });
    upper.setFocus();
    // This test opens the sheet with the space key instead of the menu command that Open sends.
    QTest::keyClick(&upper, Qt::Key_Space);
    EXPECT_TRUE(checked);
}

TEST_F(ItemProperties, FormatListsAndTheRangePresets)
{
    Add(QStringLiteral("REAL"), kItemReal, 0, kFormatSigned);
    Add(QStringLiteral("BYTE"), kItemByte, 4, kFormatSigned);
    Add(QStringLiteral("DWORD"), kItemDword, 8, kFormatUnsigned);
    struct Case
    {
        int row;
        QStringList formats;
        const char* lower;
        const char* upper;
    };
    // The limits are those of the item's type in its current format: a signed byte runs from -128
    // to 127, an unsigned double word up to 2^32 - 1 = 4294967295, and a real over the whole float
    // range, shown with six digits. A real is not offered the unsigned, BCD and hexadecimal
    // formats.
    for (const Case& row :
         {Case{0, {"Default", "Signed", "In % of scale"}, "-3.40282e+38", "3.40282e+38"},
          Case{1, {"Default", "Unsigned", "Signed", "BCD", "Hexadecimal", "In % of scale"}, "-128", "127"},
          Case{2,
               {"Default", "Unsigned", "Signed", "BCD", "Hexadecimal", "In % of scale"},
               "0",
               "4294967295"}}) {
        ShowAndSelect({row.row});
        // The script holds row by reference, which is fine because Open runs it before the loop
        // moves on.
        runner.answers.push_back([&](QDialog& sheet) {
            static_cast<CTagSheet&>(sheet).GetTabs()->setCurrentIndex(1);
            EXPECT_EQ(FormatTexts(sheet), row.formats);
            // The limit fields open only once the range box is checked, and checking it fills in
            // both presets.
            EXPECT_FALSE(Edit(sheet, "1155")->isEnabled());
            QTest::mouseClick(Box(sheet, "5267"), Qt::LeftButton);
            EXPECT_TRUE(Edit(sheet, "1155")->isEnabled());
            EXPECT_EQ(Edit(sheet, "1155")->text(), QString::fromLatin1(row.lower));
            EXPECT_EQ(Edit(sheet, "1087")->text(), QString::fromLatin1(row.upper));
            QTest::mouseClick(Box(sheet, "5268"), Qt::LeftButton);
            EXPECT_EQ(Edit(sheet, "1088")->text(), QStringLiteral("1"));
            EXPECT_EQ(Edit(sheet, "1089")->text(), QStringLiteral("0"));
            // Going back to Default takes the range away altogether: the box is cleared and
            // locked, and the limit is emptied rather than just disabled.
            ChooseFormat(sheet, QStringLiteral("Default"));
            EXPECT_FALSE(Box(sheet, "5267")->isEnabled());
            EXPECT_FALSE(Box(sheet, "5267")->isChecked());
            EXPECT_TRUE(Edit(sheet, "1155")->text().isEmpty());
            sheet.reject();
        });
        Open();
    }
}

TEST_F(ItemProperties, OkStoresTheValuesAndMarksTheItemsModified)
{
    st_tag* word = Add(QStringLiteral("WORD"), kItemWord, 0, kFormatUnsigned);
    ShowAndSelect({0});
    runner.answers.push_back([&](QDialog& sheet) {
        static_cast<CTagSheet&>(sheet).GetTabs()->setCurrentIndex(1);
        // The format is chosen before the range box is checked, so the presets are those of a
        // signed word, -32768 to 32767.
        ChooseFormat(sheet, QStringLiteral("Signed"));
        Type(Edit(sheet, "1143"), QStringLiteral("150"));
        QTest::mouseClick(Box(sheet, "5267"), Qt::LeftButton);
        // Two values are now wrong at once: 150 is above the 100 allowed for the deadband and
        // -40000 is below -32768. OK reports them one at a time, the deadband first.
        Type(Edit(sheet, "1155"), QStringLiteral("-40000"));
        Press(sheet, 1);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(host.boxes.back(), ConsoleString(61715).arg("0", "100"));
        // A refused value gets the focus with its text selected, so the next typing replaces it.
        EXPECT_EQ(sheet.focusWidget(), Edit(sheet, "1143"));
        EXPECT_EQ(Edit(sheet, "1143")->selectedText(), QStringLiteral("150"));
        Type(Edit(sheet, "1143"), QStringLiteral("2.5"));
        Press(sheet, 1);
        EXPECT_EQ(host.boxes.back(), ConsoleString(61714).arg("-32768", "32767"));
        Type(Edit(sheet, "1155"), QStringLiteral("-40"));
        Press(sheet, 1);
    });
    Open();
    const ST_ITEM_PROPS props = word->desc.Props();
    EXPECT_EQ(props.dwFormat, quint32(kFormatSigned));
    // Only the lower limit was typed, yet both limit flags are set: the upper one keeps its preset
    // of 32767 from the range box.
    EXPECT_EQ(props.dwFlags, kItemFormatSet | kItemDeadbandSet | kItemLowerSet | kItemUpperSet);
    EXPECT_EQ(props.lower.lValue, -40);
    EXPECT_EQ(props.upper.lValue, 32767);
    EXPECT_EQ(props.fDeadband, 2.5f);
    EXPECT_EQ(document.GetItemsModified(), 1u);
    // The open list shows the new lower limit without being filled again.
    EXPECT_EQ(upper.topLevelItem(0)->text(6), QStringLiteral("-40"));
}

TEST_F(ItemProperties, NextKeepsTheFormatThePlaceAndThePage)
{
    st_tag* first = Add(QStringLiteral("FIRST"), kItemWord, 0, kFormatUnsigned);
    Add(QStringLiteral("SECOND"), kItemWord, 2, kFormatUnsigned);
    ShowAndSelect({0});
    QRect place;
    // Next ends this sheet and opens another for the following item, so two scripts are queued for
    // the one Open.
    runner.answers.push_back([&](QDialog& sheet) {
        auto& tags = static_cast<CTagSheet&>(sheet);
        EXPECT_TRUE(tags.GetButton(CTagSheet::kNext)->isEnabled());
        EXPECT_FALSE(tags.GetButton(CTagSheet::kPrevious)->isEnabled());
        tags.move(120, 80);
        place = tags.geometry();
        tags.GetTabs()->setCurrentIndex(1);
        ChooseFormat(sheet, QStringLiteral("Hexadecimal"));
        Press(sheet, CTagSheet::kNext);
    });
    // The starting values are ones the checks after Open would reject, so they fail if the second
    // sheet never comes up.
    int nextPage = -1;
    QRect nextPlace;
    bool nextEnabled = true;
    runner.answers.push_back([&](QDialog& sheet) {
        auto& tags = static_cast<CTagSheet&>(sheet);
        nextPage = tags.GetTabs()->currentIndex();
        nextPlace = tags.geometry();
        nextEnabled = tags.GetButton(CTagSheet::kNext)->isEnabled();
        EXPECT_EQ(Edit(sheet, "5087")->text(), QStringLiteral("SECOND"));
        sheet.reject();
    });
    Open();
    EXPECT_EQ(runner.runs, 2);
    // Next alone stored the format; the second sheet's reject does not take it back.
    EXPECT_EQ(Unpacked(first->desc.Props().dwFormat), quint32(kFormatHexadecimal));
    EXPECT_EQ(nextPage, 1);
    // Only the left and bottom edges are compared, so the two sheets may differ in size.
    EXPECT_EQ(nextPlace.left(), place.left());
    EXPECT_EQ(nextPlace.bottom(), place.bottom());
    EXPECT_FALSE(nextEnabled); // the last item
    // The selection in the list moves along with Next and leaves the first item.
    ASSERT_EQ(upper.selectedItems().size(), 1);
    EXPECT_EQ(upper.selectedItems().front()->text(0), QStringLiteral("SECOND"));
}

TEST_F(ItemProperties, CancelAfterAPageChangeLeavesTheName)
{
    st_tag* word = Add(QStringLiteral("WORD"), kItemWord, 0);
    Add(QStringLiteral("TAKEN"), kItemWord, 2);
    ShowAndSelect({0});
    runner.answers.push_back([&](QDialog& sheet) {
        auto& tags = static_cast<CTagSheet&>(sheet);
        // The name differs from TAKEN only in case and is still refused as in use.
        Type(Edit(sheet, "5087"), QStringLiteral("taken"));
        tags.GetTabs()->setCurrentIndex(1);
        EXPECT_EQ(tags.GetTabs()->currentIndex(), 0); // refused: the page stays
        EXPECT_EQ(host.boxes.back(), ConsoleString(7040));
        // A free name lets the page change through, but that alone does not settle it: after the
        // Cancel below the item is still called WORD and the document is unmodified.
        Type(Edit(sheet, "5087"), QStringLiteral("RENAMED"));
        tags.GetTabs()->setCurrentIndex(1);
        EXPECT_EQ(tags.GetTabs()->currentIndex(), 1);
        Press(sheet, 2);
    });
    Open();
    EXPECT_EQ(word->strName, QStringLiteral("WORD"));
    EXPECT_EQ(document.GetItemsModified(), 0u);
}

TEST_F(ItemProperties, SeveralItemsShareWhatTheyHaveInCommon)
{
    // The two items agree in format, differ in deadband (1 and 2), and only A has limits. The
    // sheet shows this as a filled, an empty and a half-checked control.
    st_tag* a = Add(QStringLiteral("A"), kItemWord, 0, kFormatUnsigned,
                    kItemFormatSet | kItemLowerSet | kItemUpperSet | kItemDeadbandSet);
    st_tag* b = Add(QStringLiteral("B"), kItemWord, 2, kFormatUnsigned, kItemFormatSet | kItemDeadbandSet);
    a->desc.Props().fDeadband = 1;
    a->desc.Props().upper.dwValue = 100;
    b->desc.Props().fDeadband = 2;
    ShowAndSelect({0, 1});
    EXPECT_TRUE(upper.CanShowProperties());
    runner.answers.push_back([&](QDialog& sheet) {
        auto& tags = static_cast<CTagSheet&>(sheet);
        EXPECT_EQ(tags.GetTabs()->count(), 1);
        EXPECT_TRUE(tags.GetButton(CTagSheet::kNext)->isHidden());
        EXPECT_TRUE(Edit(sheet, "1143")->text().isEmpty());
        EXPECT_EQ(Formats(sheet)->currentText(), QStringLiteral("Unsigned"));
        EXPECT_EQ(FormatTexts(sheet).size(), 7); // six formats and the empty entry
        EXPECT_EQ(Box(sheet, "5267")->checkState(), Qt::PartiallyChecked);
        // A half-checked range box leaves the limits open for typing, unlike an unchecked one.
        EXPECT_TRUE(Edit(sheet, "1155")->isEnabled());
        Type(Edit(sheet, "1143"), QStringLiteral("150"));
        Press(sheet, 1);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(host.boxes.back(), ConsoleString(61715).arg("0", "100"));
        // An empty deadband stands for no change, so after OK each item keeps its own, 1 and 2.
        // The half-checked box likewise leaves A's limits as they were.
        Edit(sheet, "1143")->clear();
        Press(sheet, 1);
    });
    Open();
    EXPECT_EQ(Unpacked(a->desc.Props().fDeadband), 1.0f);
    EXPECT_EQ(Unpacked(b->desc.Props().fDeadband), 2.0f);
    EXPECT_EQ(Unpacked(a->desc.Props().dwFlags) & (kItemLowerSet | kItemUpperSet),
              kItemLowerSet | kItemUpperSet);
    EXPECT_EQ(Unpacked(a->desc.Props().upper.dwValue), 100u);
    // OK marks the items modified even though the values checked here are the same as before.
    EXPECT_EQ(document.GetItemsModified(), 1u);

    // Typing a limit checks the range box; both items need both limits.
    runner.answers.push_back([&](QDialog& sheet) {
        // Only the upper limit is typed. A already has a lower one, B has none, so the refusal
        // names B and puts the focus on the lower limit.
        Type(Edit(sheet, "1087"), QStringLiteral("50"));
        EXPECT_EQ(Box(sheet, "5267")->checkState(), Qt::Checked);
        Press(sheet, 1);
        EXPECT_EQ(host.boxes.back(), KelFormat(ConsoleString(7038), QStringLiteral("B")));
        EXPECT_EQ(sheet.focusWidget(), Edit(sheet, "1155"));
        sheet.reject();
    });
    Open();
    // The typed 50 went nowhere: the refused OK stored nothing in A, although A itself had both
    // limits.
    EXPECT_EQ(Unpacked(a->desc.Props().upper.dwValue), 100u);
}

} // namespace item_properties_test
