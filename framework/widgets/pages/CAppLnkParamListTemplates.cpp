// The dialog templates of the list and value pages, registered when the
// library loads: the lists, the value controls, the buttons, and the
// parameter box with the name and description fields.

#include "CAppPageBuilders.h"

#include <QRect>
#include <QWidget>

namespace {

using kel::widgets::AddDialogItem;

// Minimum size of the pages built here except the tree page, which sets its own. The parameter box
// derives its place and height from these two values, while the lists above it have fixed heights,
// so a change here must be checked against both.
constexpr int kListPageWidth = 432;
constexpr int kListPageHeight = 312;

// The "Parameter" box at the foot of the page: the description, and the
// name where the page has one.
void addParameterBox(QWidget* page, bool withName)
{
    // Both variants end 6 pixels above the foot of the page: with a name the box starts at 206 and
    // is 100 high, without one it starts at 226 and is 80 high. Whatever a builder puts above must
    // stop before that line.
    const int top = withName ? 206 : 226;
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"),
                  QRect(6, top, kListPageWidth - 12, kListPageHeight - top - 6), QStringLiteral("Parameter"));
    int row = top + 18;
    if (withName) {
        // Id 0 is shared by several captions, so it can't single one out; a text that a page fills
        // in needs an id of its own, like 13516 below.
        AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, row, 80, 20), QStringLiteral("Name :"));
        AddDialogItem(page, 13516, QStringLiteral("STATIC"), QRect(96, row, kListPageWidth - 112, 20));
        row += 24;
    }
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, row, 80, 20), QStringLiteral("Description :"));
    // The description takes the height that is left: from 248 it is 50 high, without a name row it
    // starts at 244 and is 54 high, so it stops at 298 either way.
    AddDialogItem(page, 13515, QStringLiteral("STATIC"),
                  QRect(96, row, kListPageWidth - 112, kListPageHeight - row - 14));
}

// Texts and ids are paired by position, so the two arrays must keep the same order and length as
// the loop's 4. With top 6 the buttons start at 6, 36, 66 and 96, 24 high with gaps of 6.
void addMoveButtons(QWidget* page, int left, int top)
{
    const char* texts[] = {"&Add", "&Remove", "Move &Up", "Move &Down"};
    const unsigned ids[] = {13506, 13508, 13510, 13511};
    for (int i = 0; i < 4; ++i)
        AddDialogItem(page, ids[i], QStringLiteral("BUTTON"), QRect(left, top + i * 30, 90, 24),
                      QString::fromUtf8(texts[i]));
}

void buildList(QWidget* page)
{
    page->setMinimumSize(kListPageWidth, kListPageHeight);
    // The box without a name starts lower, which lets this list run down to 218.
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 6, kListPageWidth - 36, 212));
    addParameterBox(page, false);
}

void buildConfigList(QWidget* page)
{
    page->setMinimumSize(kListPageWidth, kListPageHeight);
    AddDialogItem(page, 13512, QStringLiteral("SysListView32"), QRect(6, 6, 140, 190));
    // The lists span x 6 to 146 and 176 to 316, and the buttons start at 336.
    AddDialogItem(page, 13528, QStringLiteral("SysListView32"), QRect(176, 6, 140, 190));
    addMoveButtons(page, 336, 6);
    addParameterBox(page, true);
}

void buildFilterList(QWidget* page)
{
    page->setMinimumSize(kListPageWidth, kListPageHeight);
    AddDialogItem(page, 13550, QStringLiteral("STATIC"), QRect(6, 8, 80, 20), QStringLiteral("Filter :"));
    AddDialogItem(page, 13549, QStringLiteral("COMBOBOX"), QRect(90, 6, 220, 24));
    // The filter row pushes the list down to 36; at 164 high it still ends at 200, above the box
    // at 206.
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 36, kListPageWidth - 36, 164));
    addParameterBox(page, true);
}

void buildMultiColumnList(QWidget* page)
{
    page->setMinimumSize(kListPageWidth, kListPageHeight);
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 6, kListPageWidth - 140, 194));
    addMoveButtons(page, kListPageWidth - 100, 6);
    addParameterBox(page, true);
}

// The "Setting" box around a value page's controls.
void addSettingBox(QWidget* page)
{
    // Set here for the value pages, whose builders call this first and don't set a size
    // themselves.
    page->setMinimumSize(kListPageWidth, kListPageHeight);
    AddDialogItem(page, 13514, QStringLiteral("GROUPBOX"), QRect(6, 6, kListPageWidth - 12, 194),
                  QStringLiteral("Setting"));
}

void buildNumeric(QWidget* page)
{
    addSettingBox(page);
    AddDialogItem(page, 13605, QStringLiteral("EDIT"), QRect(20, 30, 200, 24));
    AddDialogItem(page, 13525, QStringLiteral("STATIC"), QRect(260, 32, 100, 20));
    AddDialogItem(page, 13520, QStringLiteral("STATIC"), QRect(20, 76, 90, 20), QStringLiteral("Maximum :"));
    AddDialogItem(page, 13521, QStringLiteral("STATIC"), QRect(120, 76, 160, 20));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(20, 106, 90, 20), QStringLiteral("Minimum :"));
    AddDialogItem(page, 13522, QStringLiteral("STATIC"), QRect(120, 106, 160, 20));
    AddDialogItem(page, 13518, QStringLiteral("STATIC"), QRect(20, 144, 90, 20), QStringLiteral("Default :"));
    // Left without a caption: CAppLnkParamNumeric writes the parameter's default value on it when
    // the page becomes active.
    AddDialogItem(page, 13501, QStringLiteral("BUTTON"), QRect(120, 140, 160, 26));
    addParameterBox(page, true);
}

void buildString(QWidget* page)
{
    addSettingBox(page);
    AddDialogItem(page, 13526, QStringLiteral("STATIC"), QRect(20, 34, 70, 20), QStringLiteral("Value :"));
    AddDialogItem(page, 13605, QStringLiteral("EDIT"), QRect(96, 30, kListPageWidth - 124, 26));
    addParameterBox(page, true);
}

// Serves both choice pages, since CAppLnkParamEnumSingle and CAppLnkParamEnumMulti name the same
// dialog 13590; a change here shows on both.
void buildChoice(QWidget* page)
{
    addSettingBox(page);
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(20, 26, 280, 164));
    AddDialogItem(page, 13501, QStringLiteral("BUTTON"), QRect(320, 26, 90, 26), QStringLiteral("&Default"));
    AddDialogItem(page, 13525, QStringLiteral("STATIC"), QRect(320, 60, 90, 20));
    addParameterBox(page, true);
}

void buildTree(QWidget* page)
{
    // This page has its own size, so its parameter box is laid out by hand: addParameterBox would
    // place it for a page of 432 by 312.
    page->setMinimumSize(442, 272);
    AddDialogItem(page, 13605, QStringLiteral("SysTreeView32"), QRect(6, 6, 430, 170));
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"), QRect(6, 182, 430, 84),
                  QStringLiteral("Parameter"));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, 200, 80, 20), QStringLiteral("Description :"));
    AddDialogItem(page, 13515, QStringLiteral("STATIC"), QRect(96, 200, 330, 58));
}

// Runs during static initialisation and ties dialog ids to builders. An id must equal the kDialog
// of the page that asks for it, such as 13606 for CAppLnkParamTree.
struct ListTemplatesRegistrar
{
    ListTemplatesRegistrar()
    {
        kel::widgets::RegisterPageBuilder(13589, buildList);
        kel::widgets::RegisterPageBuilder(13592, buildConfigList);
        kel::widgets::RegisterPageBuilder(13596, buildFilterList);
        kel::widgets::RegisterPageBuilder(13597, buildMultiColumnList);
        kel::widgets::RegisterPageBuilder(13587, buildNumeric);
        kel::widgets::RegisterPageBuilder(13588, buildString);
        kel::widgets::RegisterPageBuilder(13590, buildChoice);
        kel::widgets::RegisterPageBuilder(13606, buildTree);
    }
};
const ListTemplatesRegistrar listTemplatesRegistrar;

} // namespace
