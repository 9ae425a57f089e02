// Dialog 20142 "Module Informations": its items, each named by its control
// id, and the registration of the page in the table of page factories.

#include "CPageOnlineInfo.h"
#include "CPageOnlineInfoControls.h"

#include "OnlinePageItems.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "CAppPageBuilders.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace pageinfo;

namespace {

using kel::widgets::AddDialogItem;

// Creates the page's controls with fixed positions and enters the page in two registries.
// buildInformationPage is the builder stored under the dialog id, and it calls buildObjectControls
// for the upper group before adding the list and the buttons. The factory stored under the page's
// name creates the page object and gives it its mode. The control ids tie the items to the page's
// other sources, so an item placed under another id would not be found there.
void buildObjectControls(QWidget* page)
{
    AddDialogItem(page, kObjectGroup, QStringLiteral("GROUPBOX"), QRect(8, 8, 608, 70),
                  QStringLiteral("Object"));
    // The shortcut letters are distinct across the page: I, C, T, H and Q here, W, E and R on the
    // buttons below. A new item needs another letter.
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("&Identity")), page, kIdentityRadio,
                        QRect(16, 26, 110, 20));
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("&Connection Manager")), page, kManagerRadio,
                        QRect(130, 26, 160, 20));
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("&TCP/IP Interface")), page, kTcpIpRadio,
                        QRect(294, 26, 140, 20));
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("E&thernet Link")), page, kEthernetRadio,
                        QRect(16, 50, 110, 20));
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("&Quality of Service")), page, kQosRadio,
                        QRect(130, 50, 160, 20));
    AddDialogItem(page, kInstanceLabel, QStringLiteral("STATIC"), QRect(300, 50, 60, 20),
                  QStringLiteral("Instance:"));
    PlaceOnlinePageItem(new QComboBox, page, kInstanceCombo, QRect(362, 48, 150, 22));
    PlaceOnlinePageItem(new QPushButton(QStringLiteral("Refresh")), page, kRefreshInstances,
                        QRect(518, 47, 90, 24));
}

void buildInformationPage(QWidget* page)
{
    // Leaves a margin around the items: the list ends at 8 + 608 = 616 of 624, the buttons at 384
    // + 26 = 410 of 420.
    page->setMinimumSize(624, 420);
    buildObjectControls(page);
    auto* list = PlaceOnlinePageItem(new CMFCCtrlList, page, pageinfo::kList, QRect(8, 84, 608, 290));
    list->PreSubclassWindow();
    PlaceOnlinePageItem(new QPushButton(QStringLiteral("&Write Quality of Service")), page, kWriteQos,
                        QRect(8, 384, 180, 26));
    PlaceOnlinePageItem(new QPushButton(QStringLiteral("R&efresh")), page, kRefresh,
                        QRect(236, 384, 190, 26));
    PlaceOnlinePageItem(new QPushButton(QStringLiteral("&Reset Device")), page, kReset,
                        QRect(436, 384, 180, 26));
}

} // namespace

void RegisterOnlineInfoTemplate()
{
    kel::widgets::RegisterPageBuilder(CPageOnlineInfo::kDialogId, &buildInformationPage);
}

void RegisterOnlineInfoPage()
{
    // The builder is registered before the factory, so a page created through the factory finds
    // its template.
    RegisterOnlineInfoTemplate();
    RegisterDevicePage(QStringLiteral("CPageOnlineInfo"),
                       [](CAppParam* node, CAppResources* resources, int mode) {
                           auto* page = new CPageOnlineInfo(node, resources);
                           // The constructor takes no mode and the page starts in device mode, so
                           // the mode must be set before the page is handed out.
                           page->SetPageMode(mode);
                           return page;
                       });
}

void UnregisterOnlineInfoPage()
{
    // Undone in reverse order: the factory goes first, so no page can be requested by name once
    // its builder is gone.
    UnregisterDevicePage(QStringLiteral("CPageOnlineInfo"));
    kel::widgets::UnregisterPageBuilder(CPageOnlineInfo::kDialogId);
}
