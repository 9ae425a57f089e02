// Dialog 20144 "Online Parameters": the parameter list, its description
// box and the two buttons, each item named by its control id; and the
// page's place in the table of page factories.

#include "CPageParamOnline.h"
#include "OnlineParamRegistrations.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "CAppPageBuilders.h"

#include <QPlainTextEdit>

namespace {

using kel::widgets::AddDialogItem;

void buildParamOnlinePage(QWidget* page)
{
    page->resize(480, 360);
    auto* list = new CMFCCtrlList;
    list->setParent(page);
    list->setObjectName(QString::number(CPageParamOnline::kListId));
    list->setGeometry(QRect(8, 8, 464, 240));
    list->PreSubclassWindow();
    auto* description = new QPlainTextEdit(page);
    description->setObjectName(QString::number(CPageParamOnline::kDescriptionId));
    description->setGeometry(QRect(8, 256, 464, 56));
    description->setReadOnly(true);
    AddDialogItem(page, CPageParamOnline::kEdsValuesId, QStringLiteral("BUTTON"), QRect(8, 320, 200, 28),
                  QStringLiteral("Get the Values from the &EDS"));
    AddDialogItem(page, CPageParamOnline::kSynchronizeId, QStringLiteral("BUTTON"), QRect(352, 320, 120, 28),
                  QStringLiteral("Sy&nchronize"));
}

} // namespace

void RegisterParamOnlinePage()
{
    kel::widgets::RegisterPageBuilder(CPageParamOnline::kDialogId, &buildParamOnlinePage);
    RegisterDevicePage(
        QStringLiteral("CPageParamOnline"),
        [](CAppParam* node, CAppResources* resources, int) { return new CPageParamOnline(node, resources); });
}

void UnregisterParamOnlinePage()
{
    UnregisterDevicePage(QStringLiteral("CPageParamOnline"));
    kel::widgets::UnregisterPageBuilder(CPageParamOnline::kDialogId);
}
