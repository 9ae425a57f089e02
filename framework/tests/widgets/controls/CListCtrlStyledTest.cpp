/*
 * Checks a list control that keeps styles and user data in records beside its rows, columns and
 * cells. Tests set colours or fonts at one or more of these levels and ask ResolveStyle what a
 * given cell ends up with, normal or selected. A colour counts only together with its style bit,
 * so the two are set as a pair except where that rule itself is tested. Inserting, deleting,
 * sorting and reordering must keep the records in step with what is shown. One test also paints
 * the list and compares the pixels with the same rules.
 */
#include "KelWidgetsTestSupport.h"

#include "CListCtrlStyled.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Styled = CListCtrlStyled;

// The four colours differ from each other, so a result tells which setting won.
const QColor kRed(200, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kBlue(0, 0, 200);
const QColor kYellow(230, 230, 0);

// A list of three columns and three rows, the middle one without user data.
struct StyledList
{
    StyledList()
    {
        // Rows 0 and 2 carry user data 1000 and 1002; row 1 goes in without LVIF_PARAM, which lets
        // the tests tell absent user data from given data. Three columns of 100 pixels fit into
        // the width of 320, so the painting test can see them all.
        list.resize(320, 140);
        list.InsertColumn(0, QStringLiteral("Name"), Styled::LVCFMT_LEFT, 100);
        list.InsertColumn(1, QStringLiteral("Value"), Styled::LVCFMT_LEFT, 100);
        list.InsertColumn(2, QStringLiteral("Unit"), Styled::LVCFMT_LEFT, 100);
        for (int row = 0; row < 3; ++row) {
            if (row == 1)
                list.InsertItem(row, QStringLiteral("row %1").arg(row));
            else
                list.InsertItem(Styled::LVIF_TEXT | Styled::LVIF_PARAM, row,
                                QStringLiteral("row %1").arg(row), 0, 0, 0, quintptr(1000 + row));
            list.SetItemText(row, 1, QStringLiteral("v%1").arg(row));
        }
    }
    CListCtrlStyled list;
};

TEST(KelStyledList, UserDataLivesApartFromTheRecords)
{
    StyledList f;
    EXPECT_EQ(f.list.GetItemData(0), 1000u);
    EXPECT_EQ(f.list.GetItemData(1), 0u);
    // SetItemData changes user data only in a row that already has some, so row 1 returns false
    // and still reads 0. A row that does not exist, such as 7, reads 0 as well, so 0 alone does
    // not tell these cases apart.
    EXPECT_FALSE(f.list.SetItemData(1, 5));
    EXPECT_EQ(f.list.GetItemData(1), 0u);
    EXPECT_TRUE(f.list.SetItemData(2, 1000));
    EXPECT_EQ(f.list.GetItemData(7), 0u);
    Styled::LVITEM item;
    item.iItem = 1;
    item.mask = Styled::LVIF_TEXT | Styled::LVIF_PARAM;
    // GetItem clears LVIF_PARAM in the mask when the row has no user data, so a caller can tell an
    // absent value from a stored 0.
    ASSERT_TRUE(f.list.GetItem(item));
    EXPECT_EQ(item.mask & Styled::LVIF_PARAM, 0u);
    EXPECT_EQ(item.lParam, 0u);
    EXPECT_EQ(item.pszText, "row 1");
    // SetItem keeps a given user data in the record.
    item.mask = Styled::LVIF_PARAM;
    item.lParam = 77;
    ASSERT_TRUE(f.list.SetItem(item));
    // SetItem gave the row its first user data, which SetItemData had refused to do.
    EXPECT_EQ(f.list.GetItemData(1), 77u);
}

TEST(KelStyledList, FindItemScansForwardWithoutWrapping)
{
    StyledList f;
    Styled::LVFINDINFO find;
    find.flags = Styled::LVFI_PARAM;
    find.lParam = 1000;
    // The search begins with the row after the given index, so -1 includes row 0, while a start at
    // 0 passes over it and finds row 2.
    EXPECT_EQ(f.list.FindItem(find, -1), 0);
    ASSERT_TRUE(f.list.SetItemData(2, 1000));
    EXPECT_EQ(f.list.FindItem(find, 0), 2);
    // Row 0 matches too, but the search ends at the last row and gives -1.
    EXPECT_EQ(f.list.FindItem(find, 2), -1);
}

int byDataDescending(quintptr first, quintptr second, quintptr data)
{
    // The second argument of SortItems must reach each comparison unchanged.
    EXPECT_EQ(data, 42u);
    // The result is 1 when first is the smaller, which puts larger user data on top. Comparing
    // avoids the wrap that subtracting unsigned values would bring, as in 0 - 1002.
    return first < second ? 1 : first > second ? -1 : 0;
}

TEST(KelStyledList, SortingComparesUserDataAndKeepsTheStyles)
{
    StyledList f;
    f.list.SetRowBgColor(0, kRed);
    f.list.SetRowStyle(0, Styled::STYLE_BACK_COLOR);
    // User data 1000, 0 and 1002 sort to 1002, 1000, 0, so the old rows come out in the order 2,
    // 0, 1. The red of old row 0 must go with it to row 1.
    ASSERT_TRUE(f.list.SortItems(&byDataDescending, 42));
    EXPECT_EQ(f.list.GetItemText(0, 0), "row 2");
    EXPECT_EQ(f.list.GetItemText(1, 0), "row 0");
    EXPECT_EQ(f.list.ResolveStyle(1, 0, false).back, kRed);
}

TEST(KelStyledList, ColumnsKeepTheRecordsInStep)
{
    StyledList f;
    f.list.SetItemBgColor(0, 2, kBlue);
    f.list.SetItemStyle(0, 2, Styled::STYLE_BACK_COLOR);
    // A column inserted before it moves the cell record along.
    EXPECT_EQ(f.list.InsertColumn(1, QStringLiteral("New")), 1);
    EXPECT_EQ(f.list.GetColumnCount(), 4);
    EXPECT_EQ(f.list.ResolveStyle(0, 3, false).back, kBlue);
    // Index 2 is now the old Value column, which was never given the blue.
    EXPECT_NE(f.list.ResolveStyle(0, 2, false).back, kBlue);
    EXPECT_TRUE(f.list.DeleteColumn(1));
    EXPECT_EQ(f.list.ResolveStyle(0, 2, false).back, kBlue);
    EXPECT_THROW(f.list.DeleteColumn(9), std::invalid_argument);
    // A column at the end of filled rows.
    EXPECT_EQ(f.list.InsertColumn(9, QStringLiteral("Last")), 3);
    // An insert position past the end is taken as the end, so 9 became 3, whereas DeleteColumn(9)
    // throws. The older cells keep their text and the new ones are empty.
    EXPECT_EQ(f.list.GetItemText(0, 1), "v0");
    EXPECT_EQ(f.list.GetItemText(0, 3), "");
    EXPECT_EQ(f.list.headerItem()->text(3), "Last");
    EXPECT_EQ(f.list.headerItem()->text(1), "Value");
    EXPECT_THROW(f.list.SetColStyle(7, 0), std::invalid_argument);
    // An existing row with a missing column throws. With row 9 and column 9 below nothing is
    // thrown, so a missing row takes precedence over a missing column.
    EXPECT_THROW(f.list.SetItemStyle(0, 5, 0), std::invalid_argument);
    // A row that does not exist changes nothing.
    f.list.SetRowStyle(9, Styled::STYLE_BOLD);
    f.list.SetItemStyle(9, 9, Styled::STYLE_BOLD);
}

TEST(KelStyledList, DeletingTheOnlyColumnDeletesEveryRow)
{
    CListCtrlStyled list;
    list.InsertColumn(0, QStringLiteral("Only"));
    list.InsertItem(0, QStringLiteral("a"));
    list.InsertItem(1, QStringLiteral("b"));
    // Rows do not stay behind as empty lines when their last column goes; both counts drop to 0.
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 0);
}

struct ColourCase
{
    const char* name;
    // Prepares a fresh list. The row, column and selected flag then go to ResolveStyle, and back
    // is the background expected from it.
    std::function<void(CListCtrlStyled&)> style;
    int row;
    int column;
    bool selected;
    QColor back;
};

TEST(KelStyledList, ColoursResolveCellOverRowOverColumn)
{
    // The background a normal cell has when no setting applies to it.
    const QColor base = QPalette().color(QPalette::Base);
    // This and columnGreen are building blocks for the table: each sets a colour together with the
    // bit that turns it on.
    auto rowRed = [](CListCtrlStyled& l) {
        l.SetRowBgColor(0, kRed);
        l.SetRowStyle(0, Styled::STYLE_BACK_COLOR);
    };
    auto columnGreen = [](CListCtrlStyled& l) {
        l.SetColBgColor(1, kGreen);
        l.SetColStyle(1, Styled::STYLE_BACK_COLOR);
    };
    const ColourCase cases[] = {
        {"a colour without its bit changes nothing", [](CListCtrlStyled& l) { l.SetRowBgColor(0, kRed); }, 0,
         1, false, base},
        {"the row's colour with its bit", rowRed, 0, 1, false, kRed},
        {"the row wins over the column",
         [&](CListCtrlStyled& l) {
             // Both settings cover cell (0, 1). Green is set last and still loses, so rank decides
             // and not the order of the calls.
             rowRed(l);
             columnGreen(l);
         },
         0, 1, false, kRed},
        {"the column where the row has none", columnGreen, 1, 1, false, kGreen},
        {"the cell wins over both",
         [&](CListCtrlStyled& l) {
             rowRed(l);
             columnGreen(l);
             l.SetItemBgColor(0, 1, kBlue);
             l.SetItemStyle(0, 1, Styled::STYLE_BACK_COLOR);
         },
         0, 1, false, kBlue},
        {"a cell with 0x40 ignores the column",
         [&](CListCtrlStyled& l) {
             // Column 1 would colour this cell green. STYLE_NO_COLUMN on the cell takes the column
             // out, and as row 1 has no colour either, the base colour is left.
             columnGreen(l);
             l.SetItemStyle(1, 1, Styled::STYLE_NO_COLUMN);
         },
         1, 1, false, base},
        {"a column with 0x80 hides the row's colours",
         [&](CListCtrlStyled& l) {
             // STYLE_NO_ROW on the column turns the usual rank round: the row's red no longer
             // counts in this column, which leaves green.
             rowRed(l);
             columnGreen(l);
             l.SetColStyle(1, Styled::STYLE_BACK_COLOR | Styled::STYLE_NO_ROW);
         },
         0, 1, false, kGreen},
        {"unless the row has 0x40",
         [&](CListCtrlStyled& l) {
             // STYLE_NO_COLUMN on the row takes the column out together with its STYLE_NO_ROW, so
             // the column can no longer hide the row and red stays.
             l.SetRowBgColor(0, kRed);
             l.SetRowStyle(0, Styled::STYLE_BACK_COLOR | Styled::STYLE_NO_COLUMN);
             columnGreen(l);
             l.SetColStyle(1, Styled::STYLE_BACK_COLOR | Styled::STYLE_NO_ROW);
         },
         0, 1, false, kRed},
        {"a selected row with normal styles only is highlighted", rowRed, 0, 1, true,
         QPalette().color(QPalette::Highlight)},
        {"a selected row with its selected colour",
         [&](CListCtrlStyled& l) {
             // Selected rows have styles of their own. The red belongs to the normal state, and
             // yellow replaces the highlight because both the selected colour and its bit are set.
             rowRed(l);
             l.SetRowSelectedBgColor(0, kYellow);
             l.SetRowSelectedStyle(0, Styled::STYLE_BACK_COLOR);
         },
         0, 1, true, kYellow},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        StyledList f;
        c.style(f.list);
        EXPECT_EQ(f.list.ResolveStyle(c.row, c.column, c.selected).back, c.back);
    }
}

TEST(KelStyledList, FontsMergeFieldByFieldAndSelectedRowsKeepNormalFonts)
{
    StyledList f;
    // Kept as the start for the cell font below, which is to differ from the base in the underline
    // only.
    const QFont base = f.list.GetBaseFont();
    f.list.SetColStyle(1, Styled::STYLE_ITALIC);
    // The column's italic and the row's bold meet in cell (0, 1). Fonts add up field by field,
    // whereas with colours one level wins outright.
    f.list.SetRowStyle(0, Styled::STYLE_BOLD);
    const Styled::ResolvedStyle merged = f.list.ResolveStyle(0, 1, false);
    ASSERT_TRUE(merged.hasFont);
    EXPECT_TRUE(merged.font.italic());
    EXPECT_EQ(merged.font.weight(), QFont::Bold);
    // Only the row: its own font.
    const Styled::ResolvedStyle rowOnly = f.list.ResolveStyle(0, 0, false);
    EXPECT_EQ(rowOnly.font.weight(), QFont::Bold);
    EXPECT_FALSE(rowOnly.font.italic());
    // Neither row 1 nor column 0 has a font style, so there is no font to apply.
    EXPECT_FALSE(f.list.ResolveStyle(1, 0, false).hasFont);
    // An explicit cell font overlays what differs from the base.
    QFont underlined = base;
    underlined.setUnderline(true);
    f.list.SetItemFont(0, 1, &underlined);
    // The cell font adds only its underline; italic still comes from the column and bold from the
    // row. Taking the cell font whole would lose both.
    const Styled::ResolvedStyle three = f.list.ResolveStyle(0, 1, false);
    EXPECT_TRUE(three.font.underline());
    EXPECT_TRUE(three.font.italic());
    EXPECT_EQ(three.font.weight(), QFont::Bold);
    // Selected without selected styles: highlight colours, normal fonts.
    const Styled::ResolvedStyle selected = f.list.ResolveStyle(0, 1, true);
    EXPECT_EQ(selected.text, QPalette().color(QPalette::HighlightedText));
    EXPECT_TRUE(selected.font.underline());
    EXPECT_EQ(selected.font.weight(), QFont::Bold);
}

// The colour most pixels of a rectangle have.
QColor mostOf(const QImage& image, const QRect& area)
{
    // Text covers fewer pixels than the fill behind it, so the most frequent colour is the
    // background. An empty rectangle counts nothing and gives black.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

TEST(KelStyledList, PaintingShowsTheResolvedColours)
{
    StyledList f;
    f.list.SetRowBgColor(0, kRed);
    f.list.SetRowStyle(0, Styled::STYLE_BACK_COLOR | Styled::STYLE_BOLD);
    f.list.SetColBgColor(2, kGreen);
    f.list.SetColStyle(2, Styled::STYLE_BACK_COLOR);
    f.list.SetItemBgColor(2, 1, kBlue);
    f.list.SetItemStyle(2, 1, Styled::STYLE_BACK_COLOR);
    f.list.SetRowSelectedBgColor(1, kYellow);
    f.list.SetRowSelectedStyle(1, Styled::STYLE_BACK_COLOR);
    // Selecting row 1 switches it to its selected styles, so yellow must also cover the cell in
    // green column 2.
    f.list.SetItemState(1, Styled::LVIS_SELECTED, Styled::LVIS_SELECTED);
    // Without the focus, which the style marks on the current row.
    f.list.setFocusPolicy(Qt::NoFocus);
    f.list.show();
    QApplication::processEvents();
    const QImage image = f.list.viewport()->grab().toImage();
    // When KEL_SAVE_GRAB holds a file name, the grabbed picture is saved there and can be looked
    // at after a failed run.
    if (qEnvironmentVariableIsSet("KEL_SAVE_GRAB"))
        image.save(qEnvironmentVariable("KEL_SAVE_GRAB"));
    // visualRect is relative to the viewport, which is also what was grabbed, so no offset is
    // needed. Two pixels are cut from each side to keep the cell edges out of the count.
    auto cell = [&](int row, int column) {
        return f.list.visualRect(f.list.model()->index(row, column)).adjusted(2, 2, -2, -2);
    };
    EXPECT_EQ(mostOf(image, cell(0, 0)), kRed);
    // Row 0 and column 2 cross here and the row's red wins; cell (2, 2) has no row colour and
    // stays green.
    EXPECT_EQ(mostOf(image, cell(0, 2)), kRed);
    EXPECT_EQ(mostOf(image, cell(1, 2)), kYellow);
    EXPECT_EQ(mostOf(image, cell(2, 1)), kBlue);
    EXPECT_EQ(mostOf(image, cell(2, 2)), kGreen);
    // A bold row draws its text in the bold font.
    EXPECT_EQ(f.list.ResolveStyle(0, 0, false).font.weight(), QFont::Bold);
}

TEST(KelStyledList, APaintOfACellWithoutItsRecordDrawsPlainly)
{
    StyledList f;
    // Columns inserted behind the list's back have no records.
    f.list.setColumnCount(4);
    f.list.InsertItem(3, QStringLiteral("late"));
    f.list.SetItemText(0, 3, QStringLiteral("x"));
    f.list.show();
    // Painting has to cope with the missing record although ResolveStyle throws for the same cell,
    // because Qt does not support exceptions that leave an event handler.
    EXPECT_NO_THROW(f.list.viewport()->grab());
    EXPECT_THROW(f.list.ResolveStyle(0, 3, false), std::invalid_argument);
}

TEST(KelStyledList, ColumnOrderMovesTheColumnStyles)
{
    StyledList f;
    f.list.SetColBgColor(0, kGreen);
    f.list.SetColStyle(0, Styled::STYLE_BACK_COLOR);
    // Entry i names the column shown at place i: column 2 first, then 0, then 1. Styles are looked
    // up by place afterwards, so the green of column 0 is found at index 1.
    const int order[] = {2, 0, 1};
    ASSERT_TRUE(f.list.SetColumnOrderArray(3, order));
    EXPECT_EQ(f.list.ResolveStyle(1, 1, false).back, kGreen);
    EXPECT_EQ(f.list.header()->visualIndex(2), 0);
    // The list has no column 5, so the array is refused with an exception.
    const int bad[] = {5, 0, 1};
    EXPECT_THROW(f.list.SetColumnOrderArray(3, bad), std::invalid_argument);
}

TEST(KelStyledList, DeletingRowsFreesTheirRecords)
{
    StyledList f;
    f.list.SetRowStyle(1, Styled::STYLE_BOLD);
    EXPECT_TRUE(f.list.DeleteItem(1));
    EXPECT_EQ(f.list.GetItemCount(), 2);
    // The row below the deleted one has moved up from index 2 to 1.
    EXPECT_EQ(f.list.GetItemText(1, 0), "row 2");
    // A missing row only gives false here, while a missing column makes DeleteColumn throw.
    EXPECT_FALSE(f.list.DeleteItem(5));
    EXPECT_TRUE(f.list.DeleteAllItems());
    EXPECT_EQ(f.list.GetItemCount(), 0);
}

} // namespace
