// The dialog templates of the list pages, registered when the library
// loads: the lists, the buttons, and the parameter box with the name and
// description fields.

#include "CAppPageBuilders.h"

#include <QRect>
#include <QWidget>

namespace {

using kel::widgets::AddDialogItem;

// The smallest size of a page. The parameter box is measured from it, so the lists above must end
// before that box begins, at 206 with a name or 226 without.
constexpr int kWidth = 432;
constexpr int kHeight = 312;

// The "Parameter" box at the foot of the page: the description, and the
// name where the page has one.
void addParameterBox(QWidget* page, bool withName)
{
    // The box starts 20 higher when it must also hold the name. Its lower edge stays 6 above the
    // foot of the page: the height is 312 - 206 - 6 = 100 with a name, 80 without.
    const int top = withName ? 206 : 226;
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"), QRect(6, top, kWidth - 12, kHeight - top - 6),
                  QStringLiteral("Parameter"));
    // The first row sits 18 below the top edge, leaving room for the box's title.
    int row = top + 18;
    if (withName) {
        AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, row, 80, 20), QStringLiteral("Name :"));
        AddDialogItem(page, 13516, QStringLiteral("STATIC"), QRect(96, row, kWidth - 112, 20));
        row += 24;
    }
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, row, 80, 20), QStringLiteral("Description :"));
    // Takes the height that is left, ending 14 above the foot of the page: 50 high from row 248
    // with a name, 54 from row 244 without.
    AddDialogItem(page, 13515, QStringLiteral("STATIC"), QRect(96, row, kWidth - 112, kHeight - row - 14));
}

void addMoveButtons(QWidget* page, int left, int top)
{
    const char* texts[] = {"&Add", "&Remove", "Move &Up", "Move &Down"};
    // Paired with the texts by index. The numbers have a gap after 13506 and 13508, so they cannot
    // be counted up in the loop.
    const unsigned ids[] = {13506, 13508, 13510, 13511};
    // One button every 30 pixels: from top 6 they start at 6, 36, 66 and 96, and the last ends at
    // 120.
    for (int i = 0; i < 4; ++i)
        AddDialogItem(page, ids[i], QStringLiteral("BUTTON"), QRect(left, top + i * 30, 90, 24),
                      QString::fromUtf8(texts[i]));
}

// With no name field the list can be taller, ending at 218 above a box that starts at 226.
void buildList(QWidget* page)
{
    page->setMinimumSize(kWidth, kHeight);
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 6, kWidth - 36, 212));
    addParameterBox(page, false);
}

// Two lists side by side, from 6 to 146 and from 176 to 316, with the move buttons to the right
// from 336 to 426.
void buildConfigList(QWidget* page)
{
    page->setMinimumSize(kWidth, kHeight);
    AddDialogItem(page, 13512, QStringLiteral("SysListView32"), QRect(6, 6, 140, 190));
    AddDialogItem(page, 13528, QStringLiteral("SysListView32"), QRect(176, 6, 140, 190));
    addMoveButtons(page, 336, 6);
    addParameterBox(page, true);
}

void buildFilterList(QWidget* page)
{
    page->setMinimumSize(kWidth, kHeight);
    AddDialogItem(page, 13550, QStringLiteral("STATIC"), QRect(6, 8, 80, 20), QStringLiteral("Filter :"));
    AddDialogItem(page, 13549, QStringLiteral("COMBOBOX"), QRect(90, 6, 220, 24));
    // Starts below the filter row and ends at 200, 6 above the box.
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 36, kWidth - 36, 164));
    addParameterBox(page, true);
}

void buildMultiColumnList(QWidget* page)
{
    page->setMinimumSize(kWidth, kHeight);
    // 292 wide, so it ends at 298 and leaves the buttons their column from 332 on.
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 6, kWidth - 140, 194));
    addMoveButtons(page, kWidth - 100, 6);
    addParameterBox(page, true);
}

struct Registrar
{
    Registrar()
    {
        kel::widgets::RegisterPageBuilder(13589, buildList);
        kel::widgets::RegisterPageBuilder(13592, buildConfigList);
        kel::widgets::RegisterPageBuilder(13596, buildFilterList);
        kel::widgets::RegisterPageBuilder(13597, buildMultiColumnList);
    }
};
// Its constructor enters the four builders under their dialog numbers while the library loads, so
// no start-up code has to call for it.
const Registrar registrar;

} // namespace
