// The dialog templates of the offline device pages: each item a child
// named by its control id, placed as the designed dialog places it.

#include "OfflinePages.h"

#include "CMFCCtrlList.h"
#include "PagePlacedControl.h"

#include "CAppPageBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

using kel::widgets::AddDialogItem;

QWidget* label(QWidget* page, const QRect& rect, const QString& text, unsigned id = 0)
{
    // Id 0 serves captions that no code here needs to tell apart; captions to be shown, hidden or
    // changed later get an id of their own.
    return AddDialogItem(page, id, QStringLiteral("STATIC"), rect, text);
}

QLineEdit* edit(QWidget* page, unsigned id, const QRect& rect)
{
    return PlacePageControl(new QLineEdit, page, id, rect);
}

QCheckBox* check(QWidget* page, unsigned id, const QRect& rect, const QString& text)
{
    return PlacePageControl(new QCheckBox(text), page, id, rect);
}

CMFCCtrlList* parameterList(QWidget* page, const QRect& rect)
{
    auto* list = PlacePageControl(new CMFCCtrlList, page, 13605, rect);
    // Called by hand once the list has been placed on its page, before any caller receives it.
    list->PreSubclassWindow();
    return list;
}

QPlainTextEdit* description(QWidget* page, const QRect& rect)
{
    auto* text = PlacePageControl(new QPlainTextEdit, page, 13515, rect);
    text->setReadOnly(true);
    return text;
}

// The device name, number, active configuration and comment of the device
// and local-slave pages.
void designation(QWidget* page, int commentHeight)
{
    // The block takes its place from fixed coordinates and leaves only the comment's height to the
    // page. The comment starts at 64, so a height of 44 ends at 108 and one of 40 at 104; what a
    // page adds below must start after that.
    label(page, QRect(8, 10, 100, 20), QStringLiteral("Device Name :"));
    edit(page, 11018, QRect(110, 8, 220, 22));
    label(page, QRect(8, 38, 100, 20), QStringLiteral("Number :"));
    AddDialogItem(page, 11019, QStringLiteral("COMBOBOX"), QRect(110, 36, 80, 22));
    // The right-to-left direction puts the box to the right of its text. The check box ends at 340
    // + 180 = 520, level with the right edge of the comment field at 110 + 410.
    check(page, 11022, QRect(340, 36, 180, 22), QStringLiteral("Active Configuration :"))
        ->setLayoutDirection(Qt::RightToLeft);
    label(page, QRect(8, 66, 100, 20), QStringLiteral("Comment :"));
    PlacePageControl(new QPlainTextEdit, page, 11020, QRect(110, 64, 410, commentHeight));
}

void buildDeviceGeneral(QWidget* page)
{
    page->resize(620, 470);
    designation(page, 44);
    // Created hidden, so it appears only if the page's code shows it. It sits to the right of the
    // name field, which ends at 330.
    AddDialogItem(page, 11159, QStringLiteral("BUTTON"), QRect(340, 6, 180, 26),
                  QStringLiteral("&Change EDS File"))
        ->hide();
    // Fills the gap that the shared block leaves in its second row, between the number box ending
    // at 190 and the active check box starting at 340.
    check(page, 11087, QRect(200, 36, 130, 22), QStringLiteral(" Link Parameters"));
    // Frames and their contents are all added to the page itself, not nested, so the contents use
    // page coordinates. Each frame is added before what it surrounds, to keep it beneath those
    // controls. This one spans 114 to 284, and the description inside ends at 276.
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 114, 604, 170),
                  QStringLiteral("Network Properties"));
    parameterList(page, QRect(16, 132, 588, 80));
    label(page, QRect(16, 216, 100, 20), QStringLiteral("Description :"));
    description(page, QRect(16, 236, 588, 40));
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 290, 604, 172), QStringLiteral("Ping"));
    AddDialogItem(page, 11121, QStringLiteral("BUTTON"), QRect(16, 310, 90, 26), QStringLiteral("Ping"));
    // Control ids are unique only within one page: 11119 is the loop box here, but a different
    // check box on the connection and slave pages. Look a control up through its own page.
    check(page, 11119, QRect(16, 342, 90, 22), QStringLiteral("Loop"));
    check(page, 11120, QRect(16, 368, 110, 22), QStringLiteral("Stop on Error"));
    AddDialogItem(page, 11174, QStringLiteral("BUTTON"), QRect(16, 396, 90, 26), QStringLiteral("Clear"));
    auto* results = PlacePageControl(new QTreeWidget, page, 13606, QRect(130, 310, 474, 144));
    // The results are a flat list, so the space for expand marks is dropped.
    results->setRootIsDecorated(false);
}

void buildConnection(QWidget* page)
{
    page->resize(640, 440);
    label(page, QRect(8, 6, 200, 20), QStringLiteral("Configured Connections :"));
    // The tree and the parameter list share top 26 and height 300, so both end at 326 and the
    // buttons start below at 334. A change to one height has to be made to the other as well.
    auto* tree = PlacePageControl(new QTreeWidget, page, 11128, QRect(8, 26, 220, 300));
    tree->setHeaderHidden(true);
    label(page, QRect(236, 6, 200, 20), QStringLiteral("Connections Parameters :"));
    parameterList(page, QRect(236, 26, 396, 300));
    AddDialogItem(page, 11129, QStringLiteral("BUTTON"), QRect(8, 334, 100, 26), QStringLiteral("Add"));
    AddDialogItem(page, 11123, QStringLiteral("BUTTON"), QRect(116, 334, 100, 26), QStringLiteral("Remove"));
    // Hidden at first, though it keeps its place beside the buttons.
    check(page, 11119, QRect(236, 334, 160, 22), QStringLiteral("Display by Group"))->hide();
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 366, 624, 68), QStringLiteral("Description"));
    description(page, QRect(16, 384, 608, 42));
}

void buildSimpleList(QWidget* page)
{
    page->resize(560, 400);
    // The list ends at 308 and the description frame runs from 314 to 392, which leaves a margin
    // of 8 on the page of 400.
    parameterList(page, QRect(8, 8, 544, 300));
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 314, 544, 78), QStringLiteral("Description"));
    description(page, QRect(16, 332, 528, 52));
}

void assemblyRow(QWidget* page, int top, const QString& title, unsigned instance, unsigned size,
                 const QString& unit)
{
    // The caption is 20 high and the fields are 22, so it starts 2 lower to line up with their
    // text. With top 176, the captions lie at 178 and the fields at 176. The range in the unit
    // text is only shown; no limit is set on the fields here.
    label(page, QRect(16, top + 2, 140, 20), title);
    edit(page, instance, QRect(160, top, 60, 22));
    edit(page, size, QRect(230, top, 60, 22));
    label(page, QRect(296, top + 2, 110, 20), unit);
}

void buildSlaveGeneral(QWidget* page)
{
    page->resize(560, 420);
    designation(page, 40);
    // This caption has an id because it is hidden along with its field below; showing the offset
    // means showing both 11178 and 11175.
    label(page, QRect(8, 112, 200, 20), QStringLiteral("Connection Health Bit Offset :"), 11178)->hide();
    auto* offset = edit(page, 11175, QRect(210, 110, 80, 22));
    offset->setReadOnly(true);
    offset->hide();
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 140, 544, 136), QStringLiteral("Assemblies"));
    // The headings stand at 160 and 230, the same left edges that assemblyRow gives its two
    // fields; move them together.
    label(page, QRect(160, 156, 60, 18), QStringLiteral("Instance"));
    label(page, QRect(230, 156, 60, 18), QStringLiteral("Size"));
    assemblyRow(page, 176, QStringLiteral("Outputs (T->O)"), 1003, 1004, QStringLiteral("(1-509) Bytes"));
    // Starts at 410, just past the unit text, which ends at 296 + 110 = 406. The rows follow at
    // steps of 30, so each check box repeats the top of its row.
    check(page, 11119, QRect(410, 176, 100, 22), QStringLiteral("Variable"));
    assemblyRow(page, 206, QStringLiteral("Inputs (O->T)"), 1001, 1002, QStringLiteral("(1-505) Bytes"));
    check(page, 11120, QRect(410, 206, 100, 22), QStringLiteral("Variable"));
    // This size is counted in words and may be 0, unlike the two byte sizes above, and the row has
    // no check box for a variable size.
    assemblyRow(page, 236, QStringLiteral("Configuration"), 1005, 1006, QStringLiteral("(0-200) Words"));
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 284, 544, 100), QStringLiteral("Heartbeat"));
    check(page, 11228, QRect(16, 302, 120, 22), QStringLiteral("Heartbeat"));
    // The two heartbeat captions carry ids, so page code can reach them together with their
    // fields.
    label(page, QRect(16, 330, 170, 20), QStringLiteral("Heartbeat Listen Only"), 11230);
    edit(page, 1007, QRect(190, 328, 60, 22));
    label(page, QRect(16, 356, 170, 20), QStringLiteral("Heartbeat Input Only"), 11229);
    edit(page, 1008, QRect(190, 354, 60, 22));
}

void buildSlaveClass1Tag(QWidget* page)
{
    page->resize(560, 300);
    designation(page, 40);
    label(page, QRect(8, 112, 100, 20), QStringLiteral("Connection No :"));
    // The same id as the offset field of the general slave page, but here it is visible from the
    // start and holds the connection number, for display only.
    edit(page, 11175, QRect(110, 110, 80, 22))->setReadOnly(true);
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(8, 140, 544, 90),
                  QStringLiteral("Producer Tag"));
    label(page, QRect(16, 162, 90, 20), QStringLiteral("Tag Name :"));
    // The field itself cuts input at 255 characters, so a longer tag name never reaches the code
    // that reads it.
    edit(page, 11231, QRect(110, 160, 420, 22))->setMaxLength(255);
    label(page, QRect(16, 192, 90, 20), QStringLiteral("Size :"));
    edit(page, 11232, QRect(110, 190, 80, 22));
    label(page, QRect(196, 192, 60, 20), QStringLiteral("Bytes"));
}

} // namespace

void RegisterOfflinePageTemplates()
{
    // Ties each dialog id to the function that fills its page, so this has to run before a page
    // with one of these ids is built.
    kel::widgets::RegisterPageBuilder(kDeviceGeneralDialog, &buildDeviceGeneral);
    kel::widgets::RegisterPageBuilder(kConnectionDialog, &buildConnection);
    kel::widgets::RegisterPageBuilder(kSimpleListDialog, &buildSimpleList);
    kel::widgets::RegisterPageBuilder(kSlaveGeneralDialog, &buildSlaveGeneral);
    kel::widgets::RegisterPageBuilder(kSlaveClass1TagDialog, &buildSlaveClass1Tag);
}

void UnregisterOfflinePageTemplates()
{
    // Must name the same ids as the registration above; a template added there needs its id here
    // too, or its builder stays registered.
    for (unsigned id : {kDeviceGeneralDialog, kConnectionDialog, kSimpleListDialog, kSlaveGeneralDialog,
                        kSlaveClass1TagDialog})
        kel::widgets::UnregisterPageBuilder(id);
}
