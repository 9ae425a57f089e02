// The device pages to look at on a real display: a device sheet with
// Previous and Next whose first page holds the parameter list (a numeric,
// a scaled, a named, a choice, a text and an address parameter) above the
// help text of the selected row, with the splitter bar between them, and
// the network adapter dialog over the host's addresses. With a folder as
// the first argument both windows are also saved there as PNG pictures;
// a second argument closes them after that many milliseconds.

#include "CDlgChooseAdapter.h"
#include "CHelpPage.h"
#include "CMFCCtrlList.h"
#include "CNextPrevSheet.h"
#include "CSplitterBar.h"
#include "DeviceDialogService.h"

#include "UserEdsClassScope.h"
#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"

#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

namespace {

template <typename Param>
Param* add(CAppParamGroup& group, const QString& key, Param* param, const char* help)
{
    group.SetAt(key, param);
    param->SetHelp(QString::fromUtf8(help));
    return param;
}

void fill(CAppParamGroup& device)
{
    auto* timeout =
        add(device, QStringLiteral("TIMEOUT"), new CAppParamNumeric(QStringLiteral("Watchdog timeout")),
            "Time without an answer before the connection is closed.");
    timeout->SetType(CAppVariant::VT_UI4);
    timeout->SetMinValue(CAppVariant(quint32(10)));
    timeout->SetMaxValue(CAppVariant(quint32(60000)));
    timeout->SetUnit(QStringLiteral("ms"));
    timeout->SetVariant(CAppVariant(quint32(2500)));

    auto* speed =
        add(device, QStringLiteral("SPEED"), new CUserParamNumericEIP(QStringLiteral("Conveyor speed")),
            "Belt speed of the conveyor.");
    speed->SetType(CAppVariant::VT_UI2);
    speed->SetUnit(QStringLiteral("m/s"));
    speed->SetVariant(CAppVariant(quint32(125)));

    auto* level =
        add(device, QStringLiteral("LEVEL"), new CUserParamNumAndEnum(QStringLiteral("Filter level")),
            "Input filter: a named level or a number of samples.");
    level->SetType(CAppVariant::VT_UI2);
    level->AddEntry(CAppVariant(quint32(0)), QStringLiteral("Off"));
    level->AddEntry(CAppVariant(quint32(4)), QStringLiteral("Normal"));
    level->AddEntry(CAppVariant(quint32(16)), QStringLiteral("Strong"));
    level->SetVariant(CAppVariant(quint32(4)));

    auto* mode = add(device, QStringLiteral("MODE"), new CAppParamEnumSingle(QStringLiteral("Fault action")),
                     "What the outputs do when the connection fails.");
    mode->AddEntry(0, QStringLiteral("Hold last state"));
    mode->AddEntry(1, QStringLiteral("Clear outputs"));
    mode->SetVariant(CAppVariant(quint32(1)));

    add(device, QStringLiteral("LABEL"), new CAppParamValue(QStringLiteral("Location")),
        "Where the device stands.")
        ->SetVariant(CAppVariant(QStringLiteral("Hall 2, line 4")));

    auto* address = add(device, QStringLiteral("IP"), new CAppParamAddress(QStringLiteral("IP address")),
                        "The device's address on the EtherNet/IP network.");
    address->SetPartNumber(4);
    address->SetData(QByteArray::fromHex("C0A8010A"));
}

// The device's general page: the list above its help text.
class GalleryPage : public CHelpPage
{
public:
    GalleryPage(CAppParamGroup& device, CAppResources& resources) : m_device(device), m_resources(resources)
    {
        SetTitle(QStringLiteral("General"));
        resize(560, 360);
    }

    int OnInitDialog() override
    {
        m_pList = new CMFCCtrlList;
        m_pList->setParent(this);
        m_pList->setGeometry(8, 8, 520, 230);
        auto* help = new QLabel(this);
        help->setObjectName(QString::number(CMFCCtrlList::kHelpTextId));
        help->setWordWrap(true);
        help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        help->setGeometry(8, 242, 544, 100);
        help->setFrameShape(QFrame::StyledPanel);
        m_pList->PreSubclassWindow();
        m_pList->SetStandardColumns(1);
        m_pList->BindGroup(CMFCCtrlList::AfterFill(), &m_device, &m_resources);
        m_pList->BuildRows();
        auto* bar = new CSplitterBar;
        bar->Create(this, QRect(8, 238, 520, 4), 1200, true);
        bar->SetPanes(m_pList, help);
        return 1;
    }
    int OnSetActive() override
    {
        m_pList->SetCurrentItem(1);
        return 1;
    }

private:
    CAppParamGroup& m_device;
    CAppResources& m_resources;
    CMFCCtrlList* m_pList = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallDevicePages();
    // The EDS parameter classes, as the library registers them at load.
    usereds::test::ClassScope classes;
    CAppResources resources;
    resources.Init();
    CAppParamGroup device(QStringLiteral("Device"));
    fill(device);

    CNextPrevSheet sheet(QStringLiteral("Properties of DEVICE_1"));
    sheet.AddPage(new GalleryPage(device, resources));
    auto* connections = new CHelpPage;
    connections->SetTitle(QStringLiteral("Connections"));
    sheet.AddPage(connections);
    sheet.SetHasPrevious(1);
    sheet.SetHasNext(1);
    sheet.resize(600, 470);
    sheet.move(20, 20);
    sheet.Open();

    CDlgChooseAdapter adapter;
    adapter.Open();
    adapter.move(660, 20);

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!folder.isEmpty()) {
        QTimer::singleShot(500, [&] {
            QDir().mkpath(folder);
            sheet.grab().save(folder + QStringLiteral("/device-sheet.png"));
            adapter.grab().save(folder + QStringLiteral("/adapter-dialog.png"));
        });
    }
    if (argc > 2)
        QTimer::singleShot(QString::fromLocal8Bit(argv[2]).toInt(), &application, &QApplication::quit);
    return application.exec();
}
