// A window that holds one of each control of the family and a styled list,
// filled through a link as a page would be: for looking at them on a real
// display. The optional argument closes it after that many milliseconds.

#include "CAppCtrlButton.h"
#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlSlider.h"
#include "CAppCtrlStatic.h"
#include "CAppCtrlTree.h"
#include "CAppIconTable.h"
#include "CAppLnkWnd.h"
#include "CAppTools.h"
#include "CListCtrlStyled.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The key under which main registers the icon; both buttons name it in SetIcon.
constexpr unsigned kIcon = 9100;

// Draws a disc 14 pixels wide with a one-pixel margin in a 16 by 16 picture. The transparent fill
// comes first because a new pixmap's content is undefined. A pixmap needs the application object,
// so this may be called only after main has made it.
QIcon makeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(30, 130, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    return QIcon(pixmap);
}

// The page as its template would give it: plain items named by their ids.
template <typename Item>
Item* item(QGridLayout* layout, QWidget* page, unsigned id, int row, int column, int rowSpan = 1)
{
    // The page owns the item as its parent. The id in decimal becomes the object name, so 101 is
    // named "101", and main passes the same id to _AddCtrl to put a control on that item.
    auto* widget = new Item(page);
    widget->setObjectName(QString::number(id));
    layout->addWidget(widget, row, column, rowSpan, 1);
    return widget;
}

// Columns are made before rows, since the texts of columns 1 and 2 need a place to go. After that,
// each colour is paired with a style flag that names it, at row, column or cell level, so that the
// levels can be compared in one picture.
void fillList(CListCtrlStyled* list)
{
    list->InsertColumn(0, QStringLiteral("Name"), CListCtrlStyled::LVCFMT_LEFT, 140);
    list->InsertColumn(1, QStringLiteral("Value"), CListCtrlStyled::LVCFMT_LEFT, 110);
    list->InsertColumn(2, QStringLiteral("Unit"), CListCtrlStyled::LVCFMT_LEFT, 60);
    const char* rows[][3] = {{"Active device", "192.168.1.20", ""},
                             {"Request interval", "0x0064", "ms"},
                             {"Timeout multiplier", "4", ""},
                             {"Run/idle header", "On", ""}};
    // InsertItem creates the row with its name; the other two cells can be set only once the row
    // exists. The bound of 4 must match the number of entries in rows.
    for (int row = 0; row < 4; ++row) {
        list->InsertItem(row, QString::fromLatin1(rows[row][0]));
        list->SetItemText(row, 1, QString::fromLatin1(rows[row][1]));
        list->SetItemText(row, 2, QString::fromLatin1(rows[row][2]));
    }
    list->SetRowBgColor(0, QColor(255, 236, 160));
    list->SetRowStyle(0, CListCtrlStyled::STYLE_BACK_COLOR | CListCtrlStyled::STYLE_BOLD);
    list->SetColTxtColor(2, QColor(0, 0, 180));
    list->SetColStyle(2, CListCtrlStyled::STYLE_TEXT_COLOR | CListCtrlStyled::STYLE_ITALIC);
    // One cell, the "4" of the third row, gets both a background and a text colour, so both flags
    // are combined.
    list->SetItemBgColor(2, 1, QColor(230, 60, 60));
    list->SetItemTxtColor(2, 1, Qt::white);
    list->SetItemStyle(2, 1, CListCtrlStyled::STYLE_BACK_COLOR | CListCtrlStyled::STYLE_TEXT_COLOR);
    // These colours belong to the selected state, so the last row has to be selected below for
    // them to show.
    list->SetRowSelectedBgColor(3, QColor(120, 200, 120));
    list->SetRowSelectedStyle(3, CListCtrlStyled::STYLE_BACK_COLOR | CListCtrlStyled::STYLE_UNDERLINE);
    // The second value is the state and the third the mask of bits to change, so only the
    // selection of row 3 is touched.
    list->SetItemState(3, CListCtrlStyled::LVIS_SELECTED, CListCtrlStyled::LVIS_SELECTED);
}

} // namespace

// Works in a fixed order: the icon is registered, the plain items are laid out, the link takes the
// page, and then each item gets its control and a value. The window is shown last, when everything
// is filled.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    kel::widgets::RegisterIcon(kIcon, makeIcon());

    QWidget page;
    page.setWindowTitle(QStringLiteral("Framework controls"));
    auto* layout = new QGridLayout(&page);
    item<QPushButton>(layout, &page, 101, 0, 0)->setText(QStringLiteral("&Apply"));
    item<QPushButton>(layout, &page, 102, 0, 1)->setText(QStringLiteral("Flat"));
    item<QCheckBox>(layout, &page, 103, 1, 0)->setText(QStringLiteral("Run/idle header"));
    item<QLabel>(layout, &page, 104, 1, 1);
    item<QLineEdit>(layout, &page, 105, 2, 0);
    item<QLineEdit>(layout, &page, 106, 3, 0);
    item<QComboBox>(layout, &page, 107, 2, 1);
    // Spans rows 0 to 4 in column 3, beside all the other items; column 2 stays empty.
    item<QSlider>(layout, &page, 108, 0, 3, 5);
    item<QTreeWidget>(layout, &page, 109, 4, 0)->setMinimumHeight(120);
    item<QTreeWidget>(layout, &page, 110, 4, 1)->setMinimumSize(330, 120);
    // Room for the base buttons right of the numeric fields.
    layout->setHorizontalSpacing(34);

    // Declared after the page, so it is destroyed before it. The page must be added as a view
    // before the first _AddCtrl, which looks for its ids there.
    CAppLnkWnd link;
    link._AddView(&page);
    auto* button = static_cast<CAppCtrlButton*>(link._AddCtrl(101, new CAppCtrlButton));
    button->SetIcon(kIcon, 0, 16, 16);
    auto* flat = static_cast<CAppCtrlButton*>(link._AddCtrl(102, new CAppCtrlButton));
    flat->SetFlat(1);
    flat->SetIcon(kIcon, 0, 16, 16);
    flat->SetAlign(1);
    flat->setMinimumHeight(44);
    static_cast<CAppCtrlCheck*>(link._AddCtrl(103, new CAppCtrlCheck))->SetValue(1);
    auto* text = static_cast<CAppCtrlStatic*>(link._AddCtrl(104, new CAppCtrlStatic));
    text->SetLink(&link);
    text->SetValue(QStringLiteral("Static text\nover two lines"));
    // Accepts 1 to 255. The value 100 is then switched to hexadecimal, where its digits are 64.
    auto* numeric = static_cast<CAppCtrlEditNumeric*>(link._AddCtrl(105, new CAppCtrlEditNumeric(1, 255)));
    numeric->SetValue(CAppVariant(quint16(100)));
    numeric->SetBase(CAppTools::BASE_HEXADECIMAL);
    // A valid 7 goes in first; the text is then replaced directly by something that is not a
    // number.
    auto* wrong = static_cast<CAppCtrlEditNumeric*>(link._AddCtrl(106, new CAppCtrlEditNumeric(1, 255)));
    wrong->SetValue(CAppVariant(quint8(7)));
    wrong->setText(QStringLiteral("7x")); // shown in the error colours
    auto* combo = static_cast<CAppCtrlCombo*>(link._AddCtrl(107, new CAppCtrlCombo));
    for (const char* entry : {"Point to point", "Multicast", "Null"})
        combo->AddItem(0, QString::fromLatin1(entry));
    // Chosen by index, as all three entries carry the value 0: index 1 is "Multicast".
    combo->SetCurrentItem(1);
    auto* slider = static_cast<CAppCtrlSlider*>(link._AddCtrl(108, new CAppCtrlSlider(0, 100)));
    slider->SetValue(75);
    auto* tree = static_cast<CAppCtrlTree*>(link._AddCtrl(109, new CAppCtrlTree));
    // A null parent makes this a top-level item. The two devices are hung below it before it is
    // expanded, and the selection then finds "Drive 2" by its key rather than its text.
    QTreeWidgetItem* channel =
        tree->AddItem(1, QStringLiteral("CH"), nullptr, QStringLiteral("Channel 1"), 0);
    tree->AddItem(2, QStringLiteral("DEV_1"), channel, QStringLiteral("Adapter 1"), 0);
    tree->AddItem(3, QStringLiteral("DEV_2"), channel, QStringLiteral("Drive 2"), 0);
    tree->ExpandNode(channel, 1);
    tree->SelectNode(QStringLiteral("DEV_2"));
    auto* list = static_cast<CListCtrlStyled*>(link._AddCtrl(110, new CListCtrlStyled));
    fillList(list);
    // This control takes no template item and no id: it goes straight into the free cell at row 3,
    // column 1, and the layout makes the page its parent.
    auto* string = new CAppCtrlEditString(255);
    layout->addWidget(string, 3, 1);
    string->SetValue(QStringLiteral("Text field"));
    string->setMaximumHeight(28);

    page.resize(640, 360);
    page.show();
    // An argument that is not a number reads as 0, which closes the window as soon as the loop
    // runs.
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt(), &application, &QApplication::quit);
    return application.exec();
}
