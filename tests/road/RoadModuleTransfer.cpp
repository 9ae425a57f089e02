// The loopback module of the transfer steps and the Online commands over it.

#include "RoadModuleTransfer.h"

#include "LoadedLibrary.h"
#include "RoadConsole.h"

#include "BaseNeighbours.h"

#include "EipTestDevice.h"
#include "FtpTestServer.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QFile>

#include <arpa/inet.h>

#include <filesystem>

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

// The FTP dialog as the user fills it in: the module's address, the user
// and the password of the loopback module; the rest as offered.
class OnlineCommands::FtpDialog final : public CDeviceDialogService
{
public:
    explicit FtpDialog(const LoopbackModule& module) : m_module(module) {}

    int RunTopicName(QString&, quint32) override { return 2; }
    int RunChooseAdapter() override { return 2; }
    int RunFtp(int mode, FtpDialogFields& fields) override
    {
        offers.push_back({mode, fields.dwModuleIp, fields.strFileName, fields.strArchiveName,
                          fields.strUserName, fields.strFtpDirectory, fields.bArchive});
        fields.dwModuleIp = m_module.ModuleIp();
        fields.strUserName = m_module.User();
        fields.strPassword = m_module.Password();
        fields.bArchive = archive ? 1 : 0;
        return 1;
    }

    std::vector<FtpDialogOffer> offers;
    bool archive = true;

private:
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
        need(getDialogs, "GetDeviceDialogService()");
        need(setDialogs, "SetDeviceDialogService(CDeviceDialogService*)");
        need(getAdapter, "GetSelectedAdapterIp()");
        need(setAdapter, "SetSelectedAdapterIp(unsigned int)");
        need(setFtpPort, "SetFtpServerPort(unsigned short)");
    }

    LoadedLibrary library;
    CDeviceDialogService* (*getDialogs)() = nullptr;
    void (*setDialogs)(CDeviceDialogService*) = nullptr;
    quint32 (*getAdapter)() = nullptr;
    void (*setAdapter)(quint32) = nullptr;
    void (*setFtpPort)(quint16) = nullptr;
    CDeviceDialogService* formerDialogs = nullptr;
    quint32 formerAdapter = 0;
};

OnlineCommands::OnlineCommands(RoadConsole& road, const LoopbackModule& module)
    : m_road(road), m_dialog(std::make_unique<FtpDialog>(module))
{
    auto library = std::make_unique<Library>(m_error);
    if (!m_error.isEmpty())
        return;
    m_library = std::move(library);
    m_library->formerDialogs = m_library->getDialogs();
    m_library->setDialogs(m_dialog.get());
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
    m_library->setDialogs(m_library->formerDialogs);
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
