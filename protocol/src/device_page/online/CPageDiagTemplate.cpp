// Dialog 20151 "Diagnostic": its items, each named by its control id, and
// the registration of the page in the table of page factories.

#include "CPageDiag.h"
#include "CPageDiagPLC.h"
#include "CPageOnlineInfo.h"
#include "CUserLnkEIPOnlineAction.h"
#include "CUserLnkPing.h"

#include "CGridCtrl.h"

#include "CMFCCtrlEditDumpView.h"
#include "CPageOnlineAddress.h"
#include "OnlinePageItems.h"
#include "OnlinePageTemplates.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "BaseRegistrations.h"

#include "CAppPageBuilders.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using kel::widgets::AddDialogItem;

void buildTopControls(QWidget* page)
{
    if (auto* tree = qobject_cast<QTreeWidget*>(
            AddDialogItem(page, 11128, QStringLiteral("SysTreeView32"), QRect(8, 8, 220, 300))))
        tree->setHeaderHidden(true);
    // OnTimer finds this box by its id as a QAbstractButton, so it has to stay a button type.
    PlaceOnlinePageItem(new QCheckBox(QStringLiteral("Refresh Every 500 ms")), page, 11119,
                        QRect(8, 314, 160, 20));
    AddDialogItem(page, 11199, QStringLiteral("STATIC"), QRect(172, 314, 56, 20));
    AddDialogItem(page, 11224, QStringLiteral("GROUPBOX"), QRect(8, 338, 220, 44),
                  QStringLiteral("Enable/Disable Connections"));
    // Radio buttons with the same parent exclude each other in Qt, so the pair needs no button
    // group.
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("Enable")), page, 11222, QRect(16, 356, 90, 20));
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("Disable")), page, 11221, QRect(120, 356, 90, 20));
    AddDialogItem(page, 11194, QStringLiteral("GROUPBOX"), QRect(236, 8, 380, 44),
                  QStringLiteral("Prod/Cons Counters :"));
    PlaceOnlinePageItem(new QCheckBox(QStringLiteral("Refresh")), page, 11193, QRect(244, 26, 100, 20));
    AddDialogItem(page, 11121, QStringLiteral("BUTTON"), QRect(352, 24, 80, 24), QStringLiteral("Reset"));
}

void buildListControls(QWidget* page)
{
    auto* list = PlaceOnlinePageItem(new CMFCCtrlList, page, 11173, QRect(236, 56, 380, 220));
    // In MFC the framework makes this call when a control is attached; here the builder makes it,
    // once the list is in place.
    list->PreSubclassWindow();
    PlaceOnlinePageItem(new QPlainTextEdit, page, 13515, QRect(236, 280, 380, 40))->setReadOnly(true);
    // Lies over the top of the list, in the same column and at the same height, as the text shown
    // in its place.
    AddDialogItem(page, 11192, QStringLiteral("STATIC"), QRect(236, 56, 380, 20),
                  QStringLiteral("No informations on this node."));
}

// Builds the frame, status and length of one direction, with each position counted from top. The
// input group at 56 ends at 56 + 118 = 174, four pixels above the output group at 178. The data
// view is placed by the caller, since the two directions differ there.
void buildDirection(QWidget* page, int top, unsigned group, const QString& title, unsigned statusLabel,
                    unsigned status, unsigned lengthLabel, unsigned length)
{
    AddDialogItem(page, group, QStringLiteral("GROUPBOX"), QRect(236, top, 380, 118), title);
    AddDialogItem(page, statusLabel, QStringLiteral("STATIC"), QRect(244, top + 18, 60, 20),
                  QStringLiteral("Status :"));
    // Disabled against typing; RefreshIoDirection can still set the text.
    AddDialogItem(page, status, QStringLiteral("EDIT"), QRect(306, top + 18, 80, 20))->setEnabled(false);
    AddDialogItem(page, lengthLabel, QStringLiteral("STATIC"), QRect(394, top + 18, 100, 20),
                  QStringLiteral("Length (bytes) :"));
    AddDialogItem(page, length, QStringLiteral("EDIT"), QRect(496, top + 18, 80, 20))->setEnabled(false);
}

void buildDataControls(QWidget* page)
{
    buildDirection(page, 56, 11189, QStringLiteral("Input"), 11185, 11186, 11198, 11196);
    PlaceOnlinePageItem(new CMFCCtrlEditDump, page, 11184, QRect(244, 98, 364, 70));
    buildDirection(page, 178, 11188, QStringLiteral("Output"), 11190, 11191, 11197, 11195);
    PlaceOnlinePageItem(new CMFCCtrlEditDump, page, 11201, QRect(244, 220, 364, 70));
    // Same rectangle as the output dump above, so only one of the two should be visible at a time.
    PlaceOnlinePageItem(new CGridCtrl, page, 11187, QRect(244, 220, 364, 70));
    PlaceOnlinePageItem(new QCheckBox(QStringLiteral("Hexa")), page, 11225, QRect(244, 296, 60, 20));
    AddDialogItem(page, 11215, QStringLiteral("BUTTON"), QRect(312, 294, 100, 24),
                  QStringLiteral("Set Values"));
    AddDialogItem(page, 11216, QStringLiteral("BUTTON"), QRect(416, 294, 150, 24),
                  QStringLiteral("Dismiss Modification"));
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"), QRect(236, 324, 380, 90),
                  QStringLiteral("Status"));
    // SetStatusText looks this box up as a QPlainTextEdit, so another widget type would not be
    // found.
    PlaceOnlinePageItem(new QPlainTextEdit, page, 11200, QRect(244, 342, 364, 64))->setReadOnly(true);
}

// The counter list and the input and output groups take up the same area from y 56 down. All of
// them are created here, and which ones are seen is decided later by showing and hiding.
void buildDiagnosticPage(QWidget* page)
{
    page->setMinimumSize(624, 420);
    buildTopControls(page);
    buildListControls(page);
    buildDataControls(page);
}

} // namespace

void RegisterDiagPageTemplate()
{
    kel::widgets::RegisterPageBuilder(CPageDiag::kDialogId, &buildDiagnosticPage);
}

void InstallOnlinePages()
{
    RegisterDiagPageTemplate();
    // The factory makes a new page at each call and hands it to the caller; the third argument is
    // not used.
    RegisterDevicePage(QStringLiteral("CPageDiag"), [](CAppParam* node, CAppResources* resources, int) {
        return new CPageDiag(node, resources);
    });
    RegisterOnlineInfoPage();
    RegisterOnlineActionPageTemplate();
    RegisterPingPageTemplate();
    // No template is registered for this page here, because its constructor does that itself.
    RegisterDevicePage(QStringLiteral("CPageDiagPLC"), [](CAppParam* node, CAppResources* resources, int) {
        return new CPageDiagPLC(node, resources);
    });
    RegisterOnlinePageTemplates();
    RegisterDevicePage(QStringLiteral("CPageOnlineAddress"),
                       [](CAppParam* node, CAppResources* resources, int) {
                           return new CPageOnlineAddress(node, resources);
                       });
    AddRowRegistrationSource(&GetOnlineLinkRegistration);
}

void UninstallOnlinePages()
{
    // The framework outlives this library: no builder of ours may stay
    // behind in its table once the library is gone.
    kel::widgets::UnregisterPageBuilder(CUserLnkPing::kDialogId);
    kel::widgets::UnregisterPageBuilder(CUserLnkEIPOnlineAction::kDialogId);
    UnregisterOnlineInfoPage();
    // The factories are functions of this library just as the builders are, so they have to be
    // taken back as well.
    UnregisterDevicePage(QStringLiteral("CPageDiag"));
    UnregisterDevicePage(QStringLiteral("CPageDiagPLC"));
    // This builder is registered by the page's constructor, not by InstallOnlinePages, so it is
    // absent if no such page was ever made.
    kel::widgets::UnregisterPageBuilder(CPageDiagPLC::kDialogId);
    kel::widgets::UnregisterPageBuilder(CPageDiag::kDialogId);
    UnregisterDevicePage(QStringLiteral("CPageOnlineAddress"));
    UnregisterOnlinePageTemplates();
}
