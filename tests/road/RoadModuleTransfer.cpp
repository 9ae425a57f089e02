// The loopback module of the transfer steps and the Online commands over it.

#include "RoadModuleTransfer.h"

#include "LoadedLibrary.h"
#include "RoadConsole.h"

#include "BaseNeighbours.h"

#include "EipTestDevice.h"
#include "FtpTestServer.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <arpa/inet.h>

#include <array>
#include <bit>
#include <filesystem>
#include <functional>

namespace korvo::road {
namespace {

// The library the console loads for its EtherNet/IP channel.
const QString kProtocolLibrary = QStringLiteral("libKORVO_Protocol.so");
// The module's FTP folder, as the shipped hardware record of the module
// offers it ("/EIP").
constexpr char kModuleFolder[] = "EIP";

quint32 RunLoopback(quint8 block, quint8 host)
{
    return korvo::test::OwnLoopback(0x7F000000u | quint32(block) << 8 | host);
}

} // namespace

LoopbackModule::LoopbackModule(quint8 block)
    : m_folder(std::make_unique<korvo::test::ScopedTempDir>()), m_password(korvo::test::RandomPassword()),
      m_moduleIp(RunLoopback(block, 2)), m_adapterIp(RunLoopback(block, 1))
{
    if (!korvo::test::HaveFtpServer()) {
        m_startError = QStringLiteral("python3 with pyftpdlib is not installed: the module's FTP server "
                                      "cannot run");
        return;
    }
    const std::string address = korvo::test::Ipv4Text(m_moduleIp);
    m_device = std::make_unique<korvo::test::EipTestDevice>("--address " + address + " --time-limit 120");
    if (!m_device->Ready()) {
        m_startError =
            QStringLiteral("the test device did not start: ") + QString::fromStdString(m_device->ReadyLine());
        return;
    }
    // The module keeps its files in the folder its hardware record names.
    std::filesystem::create_directories(*m_folder / "module" / kModuleFolder);
    m_ftp = std::make_unique<korvo::test::FtpTestServer>(address, (*m_folder / "module").string(),
                                                         (*m_folder / "ftp.log").string(),
                                                         User().toStdString(), m_password);
    if (m_ftp->Port() == 0)
        m_startError =
            QStringLiteral("the FTP server did not start: ") + QString::fromStdString(m_ftp->StartError());
}

LoopbackModule::~LoopbackModule() = default;

quint16 LoopbackModule::FtpPort() const
{
    return m_ftp ? m_ftp->Port() : 0;
}

QString LoopbackModule::ModuleFile(const QString& name) const
{
    return QString::fromStdString((*m_folder / "module" / kModuleFolder / name.toStdString()).string());
}

QString LoopbackModule::FtpLog() const
{
    const std::filesystem::path log = *m_folder / "ftp.log";
    return std::filesystem::exists(log) ? QString::fromStdString(korvo::test::readFileText(log)) : QString();
}

QString LoopbackModule::Resets() const
{
    return m_device
               ? QString::fromStdString(korvo::test::JsonMemberText(m_device->Control("stats"), "resets"))
               : QString();
}

// The library's own FTP dialog as the user fills it in: what it offers is
// read from its fields; the user and the password of the loopback module
// are typed, the archive box clicked as asked, then Download (or Upload,
// Verify) clicked. The loopback module's address is the one thing no user
// types there (the address field is the configuration's, locked): it is
// put into that field as the module's network would answer.
class OnlineCommands::FtpDialog final
{
public:
    explicit FtpDialog(const LoopbackModule& module) : m_module(module) {}

    int Run(QDialog& dialog)
    {
        if (dialog.objectName() != QStringLiteral("20163"))
            return 2;
        auto edit = [&dialog](const char* id) {
            return dialog.findChild<QLineEdit*>(QString::fromLatin1(id));
        };
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("11120"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
        if (!edit("11196") || !edit("11197") || !edit("11198") || !box || !ok)
            return 2;
        std::array<quint8, 4> shown{};
        inet_pton(AF_INET, edit("11196")->text().toLatin1().constData(), shown.data());
        offers.push_back({modeOf(ok->text()), ntohl(std::bit_cast<quint32>(shown)), edit("11234")->text(),
                          edit("11235")->text(), edit("11197")->text(), edit("11199")->text(),
                          box->isChecked() ? 1 : 0});
        edit("11196")->setText(QString::fromStdString(korvo::test::Ipv4Text(m_module.ModuleIp())));
        type(edit("11197"), m_module.User());
        type(edit("11198"), m_module.Password());
        if (box->isVisible() && box->isChecked() != archive)
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
        return dialog.result() == QDialog::Accepted ? 1 : 2;
    }

    std::vector<FtpDialogOffer> offers;
    bool archive = true;

private:
    static int modeOf(const QString& ok)
    {
        return ok == QStringLiteral("Verify") ? 1 : ok == QStringLiteral("Upload") ? 2 : 0;
    }
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    const LoopbackModule& m_module;
};

// The functions of the loaded library that give it the dialog, the adapter
// and the FTP port.
struct OnlineCommands::Library
{
    explicit Library(QString& error) : library(kProtocolLibrary)
    {
        auto need = [this, &error](auto& function, const char* signature) {
            using Pointer = std::remove_reference_t<decltype(function)>;
            function = library.FunctionAs<Pointer>(QString::fromLatin1(signature));
            if (!function && error.isEmpty())
                error = library.Error();
        };
        need(setRunner, "SetDeviceDialogRunner(std::function<int (QDialog&)> const&)");
        need(getAdapter, "GetSelectedAdapterIp()");
        need(setAdapter, "SetSelectedAdapterIp(unsigned int)");
        need(setFtpPort, "SetFtpServerPort(unsigned short)");
    }

    LoadedLibrary library;
    void (*setRunner)(const std::function<int(QDialog&)>&) = nullptr;
    quint32 (*getAdapter)() = nullptr;
    void (*setAdapter)(quint32) = nullptr;
    void (*setFtpPort)(quint16) = nullptr;
    quint32 formerAdapter = 0;
};

OnlineCommands::OnlineCommands(RoadConsole& road, const LoopbackModule& module)
    : m_road(road), m_dialog(std::make_unique<FtpDialog>(module))
{
    auto library = std::make_unique<Library>(m_error);
    if (!m_error.isEmpty())
        return;
    m_library = std::move(library);
    m_library->setRunner([dialog = m_dialog.get()](QDialog& shown) { return dialog->Run(shown); });
    m_library->formerAdapter = m_library->getAdapter();
    // The adapter as the driver takes it: the address's bytes in order.
    m_library->setAdapter(htonl(module.AdapterIp()));
    m_library->setFtpPort(module.FtpPort());
}

OnlineCommands::~OnlineCommands()
{
    if (!m_library)
        return;
    Run(kGoOffline);
    m_library->setFtpPort(0);
    m_library->setAdapter(m_library->formerAdapter);
    m_library->setRunner({});
}

bool OnlineCommands::Run(unsigned command)
{
    if (!m_library)
        return false;
    // As the user clicks it, in the channel window.
    if (QTreeWidget* channel = m_road.ChannelTree())
        Focus(channel);
    const bool run = m_road.RunCommand(command);
    m_road.Settle();
    return run;
}

const std::vector<FtpDialogOffer>& OnlineCommands::FtpDialogs() const
{
    return m_dialog->offers;
}

void OnlineCommands::SetArchiveChecked(bool checked)
{
    m_dialog->archive = checked;
}

} // namespace korvo::road
