// A property sheet to look at on a real display: a list page of a device's
// parameters with the numeric editor open over the first value, an address
// page and the numeric page of the first value. The optional first
// argument closes it after that many milliseconds; a second one opens the
// tab of that index.

#include "CAppCtrlList.h"
#include "CAppLnkParamValues.h"
#include "CAppLnkSheet.h"
#include "CAppPageBuilders.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

namespace {

// Each dialog number joins two places: main registers a page builder under it, and a link's
// AddView asks for a page by the same number. kListId joins the list item the builder places to
// the control OnUserInit puts on it.
constexpr unsigned kListDialog = 62000;
constexpr unsigned kAddressDialog = 62001;
constexpr unsigned kListId = 62010;
constexpr unsigned kAddressId = 62011;

// A page of the device's parameters in a list whose cells edit in place.
class ListLink : public CAppLnkSheet
{
public:
    void OnUserCreate() override { AddView(kListDialog, QStringLiteral("Parameters")); }
    // The list is set up before it is filled: link, edit mode, columns, then rows. main gives this
    // link the device group as its user parameter, so the rows come from that group.
    int OnUserInit() override
    {
        auto* list = static_cast<CAppCtrlList*>(_AddCtrl(kListId, new CAppCtrlList(1)));
        list->SetLink(this);
        list->SetModeEditInPlace(1);
        list->PreSubclassWindow();
        AddColumn(list, nullptr);
        SetValue(list, GetUserParam()->GetGroup(), nullptr, QString());
        // Stays null until the page has been initialised, which is why the timer in main tests it
        // before opening the editor.
        m_pList = list;
        return CAppLnkSheet::OnUserInit();
    }
    int OnUserChange(unsigned controlId) override { return OnListChange(controlId, nullptr); }
    CAppCtrlList* m_pList = nullptr;
};

// Adds no control of its own, so whatever happens to the address item when the page is initialised
// is left to CAppLnkSheet.
class AddressLink : public CAppLnkSheet
{
public:
    void OnUserCreate() override { AddView(kAddressDialog, QStringLiteral("Address")); }
};

// Makes an unsigned parameter with the range 0 to maximum. Type, limits and value all use the same
// 32-bit kind, and the type is set first. The object is new and nothing here deletes it; the
// callers put it into the device group.
CAppParamNumeric* numeric(const QString& name, quint32 maximum, quint32 value)
{
    auto* param = new CAppParamNumeric(name);
    param->SetType(CAppVariant::VT_UI4);
    param->SetMinValue(CAppVariant(quint32(0)));
    param->SetMaxValue(CAppVariant(maximum));
    param->SetVariant(CAppVariant(value));
    return param;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Both builders are registered before any link names its page in OnUserCreate and before the
    // window opens.
    kel::widgets::RegisterPageBuilder(kListDialog, [](QWidget* page) {
        page->setMinimumSize(440, 230);
        kel::widgets::AddDialogItem(page, kListId, QStringLiteral("SysListView32"), QRect(8, 8, 400, 150));
        kel::widgets::AddDialogItem(page, 13515, QStringLiteral("STATIC"), QRect(8, 166, 400, 40));
    });
    kel::widgets::RegisterPageBuilder(kAddressDialog, [](QWidget* page) {
        kel::widgets::AddDialogItem(page, 100, QStringLiteral("STATIC"), QRect(8, 12, 90, 20),
                                    QStringLiteral("IP address:"));
        kel::widgets::AddDialogItem(page, kAddressId, QStringLiteral("MaskAddr16"), QRect(100, 8, 200, 24));
    });

    CAppResources resources;
    resources.Init();
    CAppParamGroup device(QStringLiteral("Pump station"));
    // The value 5 lies within 0 to 100 and differs from the default of 10 set next, so the two can
    // be told apart on the page.
    CAppParamNumeric* timeoutParam = numeric(QStringLiteral("Timeout"), 100, 5);
    timeoutParam->SetDefaultValue(CAppVariant(quint32(10)));
    timeoutParam->SetHelp(QStringLiteral("Seconds without an answer before the connection is dropped."));
    device.SetAt(QStringLiteral("TIMEOUT"), timeoutParam);
    device.SetAt(QStringLiteral("RPI"), numeric(QStringLiteral("Packet interval"), 3200, 20));
    auto* label = new CAppParamValue(QStringLiteral("Label"));
    label->SetVariant(CAppVariant(QStringLiteral("pump 1")));
    device.SetAt(QStringLiteral("LABEL"), label);
    auto* mode = new CAppParamEnumSingle(QStringLiteral("Mode"));
    mode->AddEntry(0, QStringLiteral("Off"));
    mode->AddEntry(1, QStringLiteral("On"));
    mode->SetVariant(CAppVariant(quint32(1)));
    device.SetAt(QStringLiteral("MODE"), mode);
    auto* address = new CAppParamAddress(QStringLiteral("Address"));
    // Four parts, matching the four bytes that the hex text below yields.
    address->SetPartNumber(4);
    address->SetData(QByteArray::fromHex("C0A8010A"));
    device.SetAt(QStringLiteral("IP"), address);

    CAppSheet sheet;
    sheet.SetName(device.GetName());
    sheet.EnableNext(1);
    // The links are declared after the resources, the device and the sheet, so they are destroyed
    // before the objects whose addresses the loop below gives them. The window comes later still
    // and goes first.
    ListLink list;
    AddressLink addressPage;
    CAppLnkParamNumeric numericPage;
    CAppParam* timeout = nullptr;
    device.GetAt<CAppParam>(QStringLiteral("TIMEOUT"), timeout);
    // The casts give the braced list one common pointer type, which it needs to be deduced.
    // OnUserCreate comes last in the body, once the link has its resources, parameter, profile and
    // sheet.
    for (CAppLnkSheet* link : {static_cast<CAppLnkSheet*>(&list), static_cast<CAppLnkSheet*>(&addressPage),
                               static_cast<CAppLnkSheet*>(&numericPage)}) {
        link->SetResources(&resources);
        link->SetUserParam(link == &numericPage ? timeout : &device);
        link->SetProfile(&resources);
        link->SetSheet(&sheet);
        link->OnUserCreate();
    }
    CAppSheetDialog window(sheet);
    window.Open();
    // The tabs are there only after Open. Text that is not a number reads as 0 and so picks the
    // first tab.
    if (argc > 2)
        window.GetTabs()->setCurrentIndex(QString::fromLocal8Bit(argv[2]).toInt());
    // Runs inside the event loop, 200 ms after it is set, when the window has had time to appear.
    // Row 0, column 1 is the first parameter's value cell. An earlier quit, say with a first
    // argument of 50, ends the loop before the editor opens.
    QTimer::singleShot(200, [&list] {
        if (list.m_pList)
            list.m_pList->EditSubItem(0, 1);
    });
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt(), &application, &QApplication::quit);
    // The result is taken before the sheet is finished, so the exit code is that of the event
    // loop.
    const int result = application.exec();
    window.Finish(2);
    return result;
}
