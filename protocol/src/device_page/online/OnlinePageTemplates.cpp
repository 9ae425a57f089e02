// Dialogs 20146 and 20150 "Port Configuration", 20135 "TCP/IP" and 20158
// "QoS": their items, each named by its control id.

#include "OnlinePageTemplates.h"

#include "CMFCCtrlList.h"
#include "CPageOnlineAddress.h"
#include "CUserLnkEIPOnlineAction.h"
#include "CUserLnkPing.h"
#include "CUserLnkPortConfiguration.h"
#include "CUserLnkQOS.h"
#include "CUserLnkTCPIPProperties.h"

#include "BaseRegistrations.h"

#include "CAppPageBuilders.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using kel::widgets::AddDialogItem;

// Common width of the four pages; full-width items subtract 12 for a margin of 6 on both sides.
constexpr int kPageWidth = 484;

// Gives a ready-made widget its parent, id and rectangle and returns it with its own type, so that
// a caller can go on configuring it.
template <typename T> T* place(T* widget, QWidget* page, unsigned id, const QRect& rect)
{
    widget->setParent(page);
    widget->setObjectName(QString::number(id));
    widget->setGeometry(rect);
    return widget;
}

// The radio buttons of the parts in their group's order, and the three
// buttons that talk to the device.
void addWriteControls(QWidget* page, int top)
{
    // The offsets count from top: the box ends at top + 74 and the last button at top + 76, so
    // what follows must start below that.
    AddDialogItem(page, 0, QStringLiteral("GROUPBOX"), QRect(6, top, 300, 74),
                  QStringLiteral("Set Values to Device"));
    // The radio buttons share the page as their parent, which makes Qt treat them as one exclusive
    // group: checking one clears the others.
    place(new QRadioButton(QStringLiteral("General Parameters")), page, 11195, QRect(14, top + 18, 140, 20));
    place(new QRadioButton(QStringLiteral("TCP/IP Parameters")), page, 11196, QRect(158, top + 18, 140, 20));
    place(new QRadioButton(QStringLiteral("Host Name")), page, 11198, QRect(14, top + 44, 140, 20));
    place(new QRadioButton(QStringLiteral("Physical Interface")), page, 11197, QRect(158, top + 44, 140, 20));
    AddDialogItem(page, 11131, QStringLiteral("BUTTON"), QRect(316, top, 162, 24),
                  QStringLiteral("&Get Values from Device"));
    AddDialogItem(page, 11128, QStringLiteral("BUTTON"), QRect(316, top + 26, 162, 24),
                  QStringLiteral("&Set All Values to Device"));
    AddDialogItem(page, 11129, QStringLiteral("BUTTON"), QRect(316, top + 52, 162, 24),
                  QStringLiteral("Set Values t&o Device"));
}

// Adds only the label. The combo box beside it is left to each page, because the two pages create
// it in different ways.
void addInstanceControls(QWidget* page, int top)
{
    AddDialogItem(page, 11207, QStringLiteral("STATIC"), QRect(6, top + 2, 180, 20),
                  QStringLiteral("Physical Interface Instance :"));
}

// Builds the items from top to bottom: instance row, list, write controls, message field. The
// field ends at 332 + 34 = 366, which leaves a margin of 6 within the height of 372.
void buildOnlineAddress(QWidget* page)
{
    page->setMinimumSize(kPageWidth, 372);
    addInstanceControls(page, 6);
    place(new QComboBox, page, 11205, QRect(190, 6, 120, 24));
    // FillEthernetLinkInstances looks for this button by the name 11121 among the children of the
    // combo box's parent, so both must stay on the same page.
    AddDialogItem(page, 11121, QStringLiteral("BUTTON"), QRect(316, 6, 80, 24), QStringLiteral("Refresh"));
    auto* list = place(new CMFCCtrlList, page, 13605, QRect(6, 36, kPageWidth - 12, 210));
    // Called by hand, once the list has its parent, id and rectangle.
    list->PreSubclassWindow();
    addWriteControls(page, 252);
    place(new QPlainTextEdit, page, 13515, QRect(6, 332, kPageWidth - 12, 34))->setReadOnly(true);
}

// Has the same upper part as buildOnlineAddress, but the combo box, list and message field come
// from AddDialogItem by class name. The chassis row at 336 lies below the write controls, which
// end at 252 + 76 = 328.
void buildPortConfiguration(QWidget* page)
{
    page->setMinimumSize(kPageWidth, 400);
    addInstanceControls(page, 6);
    AddDialogItem(page, 11205, QStringLiteral("COMBOBOX"), QRect(190, 6, 120, 24));
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 36, kPageWidth - 12, 210));
    addWriteControls(page, 252);
    AddDialogItem(page, 11162, QStringLiteral("STATIC"), QRect(6, 338, 90, 20),
                  QStringLiteral("Chassis Size :"));
    AddDialogItem(page, 11157, QStringLiteral("EDIT"), QRect(100, 336, 60, 24));
    AddDialogItem(page, 11146, QStringLiteral("BUTTON"), QRect(170, 336, 210, 24),
                  QStringLiteral("Set Chassis Size in the Device"));
    AddDialogItem(page, 13515, QStringLiteral("STATIC"), QRect(6, 366, kPageWidth - 12, 28));
}

// The parameter box ends at 242 + 64 = 306, 6 above the minimum height. Its text is placed in page
// coordinates, so moving the box means moving the text as well.
void buildTcpIpProperties(QWidget* page)
{
    page->setMinimumSize(kPageWidth, 312);
    AddDialogItem(page, 11112, QStringLiteral("STATIC"), QRect(6, 8, 90, 20),
                  QStringLiteral("Configuration :"));
    AddDialogItem(page, 11111, QStringLiteral("COMBOBOX"), QRect(100, 6, 160, 24));
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 36, kPageWidth - 12, 200));
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"), QRect(6, 242, kPageWidth - 12, 64),
                  QStringLiteral("Parameter"));
    AddDialogItem(page, 13515, QStringLiteral("STATIC"), QRect(14, 260, kPageWidth - 28, 40));
}

void buildQualityOfService(QWidget* page)
{
    page->setMinimumSize(kPageWidth, 312);
    // Id 11198 is also the "Host Name" radio button of the port pages; ids are told apart within
    // one page only.
    AddDialogItem(page, 11198, QStringLiteral("BUTTON"), QRect(6, 6, 120, 22), QStringLiteral("Enable"));
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 36, kPageWidth - 12, 200));
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"), QRect(6, 242, kPageWidth - 12, 64),
                  QStringLiteral("Parameter"));
    AddDialogItem(page, 13515, QStringLiteral("STATIC"), QRect(14, 260, kPageWidth - 28, 40));
}

// Ties a class name, as the load rows spell it, to the registration of that class.
struct OnlineLinkClass
{
    const char16_t* className;
    CAppDynamic::ST_REGISTRATION registration;
};

// A link page is found only if it has an entry here, and its name must match the load row exactly,
// including case.
const OnlineLinkClass kOnlineLinkClasses[] = {
    {u"CUserLnkTCPIPProperties", KEL_REGISTRATION_ROW(CUserLnkTCPIPProperties)},
    {u"CUserLnkPortConfiguration", KEL_REGISTRATION_ROW(CUserLnkPortConfiguration)},
    {u"CUserLnkQOS", KEL_REGISTRATION_ROW(CUserLnkQOS)},
    {u"CUserLnkEIPOnlineAction", KEL_REGISTRATION_ROW(CUserLnkEIPOnlineAction)},
    {u"CUserLnkPing", KEL_REGISTRATION_ROW(CUserLnkPing)},
};

} // namespace

// Ties each builder to the dialog id of its page class. UnregisterOnlinePageTemplates lists the
// same four ids, so a page added here must be added there too.
void RegisterOnlinePageTemplates()
{
    kel::widgets::RegisterPageBuilder(CPageOnlineAddress::kDialogId, &buildOnlineAddress);
    kel::widgets::RegisterPageBuilder(CUserLnkPortConfiguration::kDialog, &buildPortConfiguration);
    kel::widgets::RegisterPageBuilder(CUserLnkTCPIPProperties::kDialog, &buildTcpIpProperties);
    kel::widgets::RegisterPageBuilder(CUserLnkQOS::kDialog, &buildQualityOfService);
}

void UnregisterOnlinePageTemplates()
{
    for (unsigned id : {CPageOnlineAddress::kDialogId, CUserLnkPortConfiguration::kDialog,
                        CUserLnkTCPIPProperties::kDialog, CUserLnkQOS::kDialog})
        kel::widgets::UnregisterPageBuilder(id);
}

// Goes from the row number to a class name through the load rows, and from the name to the table
// above. The pointer leads into that static table, so the caller must not free it.
const CAppDynamic::ST_REGISTRATION* GetOnlineLinkRegistration(int row)
{
    for (const ST_LOAD_ROW& candidate : GetLoadRows()) {
        // The row number is compared only for entries of kind REGISTRATION, and an entry without a
        // name is skipped because the name is the key of the next step.
        if (candidate.m_nKind != ST_LOAD_ROW::REGISTRATION || candidate.m_nRow != row ||
            !candidate.m_lpszName)
            continue;
        const QStringView name(candidate.m_lpszName);
        // If no name matches, the outer loop goes on with the remaining load rows.
        for (const OnlineLinkClass& link : kOnlineLinkClasses)
            if (name == QStringView(link.className))
                return &link.registration;
    }
    // Reached for a row that is not listed and for one whose class is not in the table.
    return nullptr;
}
