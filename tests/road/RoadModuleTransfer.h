#pragma once
// The scanner module of the transfer steps, on loopback addresses of this
// run: the Python EtherNet/IP test device stands in for the module, with
// the tests' FTP server (one user, a password of this run) on the same
// address; the driver goes online on another address of the run. And the
// Online menu's commands, with the FTP dialog filled in as the user fills
// it: the module's address, the user and the password of that server.

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace korvo::test {
class EipTestDevice;
class FtpTestServer;
class ScopedTempDir;
} // namespace korvo::test

namespace korvo::road {

class RoadConsole;

// The Online menu's commands.
inline constexpr unsigned kGoOnline = 20014;
inline constexpr unsigned kGoOffline = 20015;
inline constexpr unsigned kDownload = 20016;
inline constexpr unsigned kVerify = 20024;
inline constexpr unsigned kUpload = 20025;

class LoopbackModule
{
public:
    // The module on 127.B.block.2, the driver's adapter on 127.B.block.1,
    // B being the block of this run.
    explicit LoopbackModule(quint8 block);
    ~LoopbackModule();
    LoopbackModule(const LoopbackModule&) = delete;
    LoopbackModule& operator=(const LoopbackModule&) = delete;

    // Empty once the device and the server listen, else what failed.
    const QString& StartError() const { return m_startError; }
    quint32 ModuleIp() const { return m_moduleIp; } // host order
    quint32 AdapterIp() const { return m_adapterIp; }
    quint16 FtpPort() const;
    QString User() const { return QStringLiteral("module"); }
    QString Password() const { return QString::fromStdString(m_password); }
    // A file as the module holds it (the FTP server's folder).
    QString ModuleFile(const QString& name) const;
    // Every command the FTP server received.
    QString FtpLog() const;
    // The Identity resets the device counted.
    QString Resets() const;

private:
    std::unique_ptr<korvo::test::ScopedTempDir> m_folder;
    std::unique_ptr<korvo::test::EipTestDevice> m_device;
    std::unique_ptr<korvo::test::FtpTestServer> m_ftp;
    std::string m_password;
    quint32 m_moduleIp = 0;
    quint32 m_adapterIp = 0;
    QString m_startError;
};

// What the FTP dialog was offered.
struct FtpDialogOffer
{
    int mode = -1; // download 0, verify 1, upload 2
    quint32 moduleIp = 0;
    QString fileName;
    QString archiveName;
    QString userName;
    QString ftpDirectory;
    int archive = 0;
};

// The Online commands of the console over the loopback module, run from
// its menu in the channel window. The library's own FTP dialog is filled in
// by keys and clicks through the library's dialog runner, and the driver's adapter and the FTP
// port of the loopback module are given to the library, as no window of
// the console sets them in a test run.
class OnlineCommands
{
public:
    OnlineCommands(RoadConsole& road, const LoopbackModule& module);
    // Offline again, the library's dialog runner, adapter and FTP port as
    // they were.
    ~OnlineCommands();
    OnlineCommands(const OnlineCommands&) = delete;
    OnlineCommands& operator=(const OnlineCommands&) = delete;

    // Empty when the library was reached, else why not.
    const QString& Error() const { return m_error; }
    // The command as a user clicks it; false when nothing carries it.
    bool Run(unsigned command);
    // Every FTP dialog shown, in order.
    const std::vector<FtpDialogOffer>& FtpDialogs() const;
    // The archive check box as the user leaves it (checked at first).
    void SetArchiveChecked(bool checked);

private:
    struct Library;
    class FtpDialog;
    RoadConsole& m_road;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<FtpDialog> m_dialog;
    QString m_error;
};

} // namespace korvo::road
