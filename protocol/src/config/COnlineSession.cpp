/*
 * Keeps the online state of the explicit messaging driver and runs the requests that depend on it.
 * GoOnline starts the driver and sets m_bOnline, GoOffline stops it and clears the flag, and
 * CheckOnline is the gate in front of requests, detection and ping. DownloadAndReboot stands
 * apart: it needs only FTP and the rebooter library, so it works offline too. Addresses come in
 * two byte orders, and each method converts, or does not, to suit the function it calls. The
 * session is built and destroyed by the library's load sequence.
 */
#include "COnlineSession.h"

#include "FtpClient.h"

#include "BaseConfigModel.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CAppTools.h"
#include "CipLink.h"
#include "CipProbe.h"
#include "COutputInfoInterface.h"
#include "KorvoRebooter.h"
#include "RegistryDefaults.h"
#include "TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <memory>

namespace {

constexpr unsigned kDriverErrorText = 11429;
constexpr unsigned kOfflineText = 11431;
constexpr unsigned kConfigurationOfflineText = 11443;
constexpr unsigned kPingFastText = 11457;
constexpr unsigned kPingSuccessText = 11458;
constexpr unsigned kPingFailedText = 11459;

// The driver's general time-out of explicit requests, and its receive mode
// with one reply semaphore a request, which the diagnostics client needs.
constexpr quint32 kExplicitTimeoutMs = 5000;
constexpr quint32 kReceiveModePerRequest = 1;
// The value reads the same in either byte order, so StartDetection can pass it without a swap.
constexpr quint32 kBroadcast = 0xFFFFFFFF;
constexpr unsigned kErrorBox = kBoxOk | kBoxExclamation;
constexpr unsigned kInformationBox = kBoxOk | kBoxInformation;

const QString kRebooterFile = QStringLiteral("libKORVO_Rebooter.so");
constexpr char kRebootFunction[] = "RebootTarget";

// The rebooter folder sits beside the session, so it can be set while no session exists and
// survives the session's end.
struct SessionState
{
    std::unique_ptr<COnlineSession> session;
    QString rebooterFolder;
};

SessionState& sessionState()
{
    static SessionState state;
    return state;
}

void goOfflineAtUnload()
{
    // The hook is a plain function without an object, so it looks the session up when it runs and
    // does nothing if there is none.
    if (COnlineSession* session = GetOnlineSession())
        session->GoOffline();
}

void createSession()
{
    sessionState().session = std::make_unique<COnlineSession>();
    // Set only once the session exists; destroySession clears it in the reverse order, so the hook
    // is not left in place without a session behind it. Going offline is the hook's part and not
    // that of destroySession.
    SetGoOfflineHook(&goOfflineAtUnload);
}

void destroySession()
{
    SetGoOfflineHook(nullptr);
    sessionState().session.reset();
}

const ST_ROW_OBJECT* sessionRow(const char16_t* name)
{
    // Static because the load sequence receives its address; a name other than this row's gets
    // null.
    static const ST_ROW_OBJECT row{&createSession, &destroySession};
    return name && QStringView(name) == u"online session" ? &row : nullptr;
}

// A failure shown to the user and kept at error level in the output.
void reportError(const QString& text)
{
    CAppTools::MessageBoxW(text, kErrorBox);
    SendHostMessage(text + u'\n', COutputInfoInterface::Error);
}

void reportDriverError(const char* function, quint32 status)
{
    reportError(KelFormat(ProtocolString(kDriverErrorText), function, status));
}

// The octets of an address as stored, first octet first.
std::array<int, 4> octetsOf(quint32 ip)
{
    // A stored address has its first octet in the lowest byte: 0x0A01A8C0 swaps to 0xC0A8010A and
    // gives 192, 168, 1, 10. The octets are returned as int so that they are formatted as numbers.
    const quint32 host = SwapBytes32(ip);
    return {int(host >> 24), int((host >> 16) & 0xFFu), int((host >> 8) & 0xFFu), int(host & 0xFFu)};
}

struct PingReason
{
    quint32 status;
    const char* text;
};

// The ICMP status codes of the echo, and the diagnostics client's own.
constexpr PingReason kPingReasons[] = {
    {11001, "The reply buffer was too small."},
    {11002, "The destination network was unreachable."},
    {11003, "The destination host was unreachable."},
    {11004, "The destination protocol was unreachable."},
    {11005, "The destination port was unreachable."},
    {11006, "Insufficient IP resources were available."},
    {11007, "A bad IP option was specified."},
    {11008, "A hardware error occurred."},
    {11009, "The packet was too big."},
    {11010, "Request timed out."},
    {11011, "Bad request."},
    {11012, "Bad route."},
    {11013, "The time to live (TTL) expired in transit."},
    {11014, "The time to live expired during fragment reassembly."},
    {11015, "Parameter problem."},
    {11016, "Datagrams are arriving too fast to be processed and datagrams may have been discarded."},
    {11017, "An IP option was too big."},
    {11018, "Bad destination. "},
    {50000, "IcmpCreateFile. "},
    {50001, "Allocation memory error. "},
    {50002, "Bad parameter sent to CipProbe.dll. "},
};

// The text of an FTP code of one direction, whose first file's code is
// given (the second file's follows it); the text stays for any other code.
void ftpErrorText(int code, int firstFileCode, const char* fileFormat, const QString& firstFile,
                  const QString& secondFile, QString& text)
{
    // Relies on the second file's code being the first one's plus 1, in both directions. The
    // format must hold one %s for the file name. With any other code the caller's text is left
    // alone, so callers pass in an empty one.
    if (code == kFtpConnectionError)
        text = QStringLiteral("Connection error.");
    else if (code == kFtpDirectoryError)
        text = QStringLiteral("Set current configuration error.");
    else if (code == firstFileCode)
        text = KelFormat(QString::fromLatin1(fileFormat), firstFile);
    else if (code == firstFileCode + 1)
        text = KelFormat(QString::fromLatin1(fileFormat), secondFile);
}

QString programFolder()
{
    return korvo::registry::installedProgramFolder();
}

} // namespace

COnlineSession* GetOnlineSession()
{
    return sessionState().session.get();
}

void InstallOnlineSession()
{
    AddRowObjectSource(&sessionRow);
}

QString GetPingFailureReason(quint32 status)
{
    // A status in the table gives its fixed text, as 11010 gives "Request timed out."; one outside
    // it, such as 11050, is shown as a number.
    for (const PingReason& reason : kPingReasons)
        if (reason.status == status)
            return QString::fromLatin1(reason.text);
    return KelFormat(QStringLiteral("Extended error returned: %ld"), status);
}

void SetRebooterFolder(const QString& folder)
{
    sessionState().rebooterFolder = folder;
}

QString GetRebooterPath()
{
    // An empty override means the program's own folder, so setting an empty folder restores the
    // default.
    const QString folder =
        sessionState().rebooterFolder.isEmpty() ? programFolder() : sessionState().rebooterFolder;
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(kRebooterFile);
}

// Tells the user on each refused call, so callers return 0 without a message of their own. The
// status may be null and is written only when offline; when online it keeps what the caller had in
// it.
int COnlineSession::CheckOnline(quint32* status)
{
    if (m_bOnline)
        return 1;
    reportError(ProtocolString(kOfflineText));
    if (status)
        *status = kOfflineStatus;
    return 0;
}

int COnlineSession::GoOnline()
{
    // The selected adapter's address is swapped here from its stored order to the one the driver
    // takes.
    const quint32 adapter = SwapBytes32(GetSelectedAdapterIp());
    quint32 status = 0;
    if (!CipLink_Init(adapter, kExplicitTimeoutMs, kReceiveModePerRequest, &status)) {
        reportDriverError("CipLink_Init", status);
        return 0;
    }
    SendHostMessage(QStringLiteral("Configuration online."), COutputInfoInterface::Information);
    // Set only after the driver has started; a failed start returns earlier and leaves the flag as
    // it was.
    m_bOnline = 1;
    return 1;
}

int COnlineSession::GoOffline()
{
    // Being offline already counts as success, so the unload hook can call this without asking
    // first.
    if (!m_bOnline)
        return 1;
    quint32 status = 0;
    // When the driver does not stop, the flag stays set, so a later call tries again.
    if (!CipLink_Exit(&status)) {
        reportDriverError("CipLink_Exit", status);
        return 0;
    }
    SendHostMessage(ProtocolString(kConfigurationOfflineText), COutputInfoInterface::Information);
    m_bOnline = 0;
    return 1;
}

int COnlineSession::SendReceiveUnconnected(quint32 ip, quint16 length, const quint8* request,
                                           quint16* replyLength, quint8* reply, quint32* status,
                                           quint32* extendedStatus)
{
    if (!CheckOnline(status))
        return 0;
    // Cleared only past the gate, which has its own status to report. Both may be null. Clearing
    // them keeps the codes of an earlier request from being read as this one's.
    if (status)
        *status = 0;
    if (extendedStatus)
        *extendedStatus = 0;
    return int(CipLink_SendReceiveEm_UnConnected(SwapBytes32(ip), 0, length, request, replyLength, reply,
                                                 status, extendedStatus));
}

int COnlineSession::StartDetection()
{
    quint32 status = 0;
    if (!CheckOnline(&status))
        return 0;
    const QString question =
        QStringLiteral("This detection of the devices on the network will send a Broadcast request on the "
                       "network board(s) of this PC. Click on OK to continue.");
    // A broadcast reaches the whole network, so it goes out only after the user agrees. A cancel
    // returns 0 like a failure, but shows nothing more.
    if (CAppTools::MessageBoxW(question, kBoxOkCancel | kBoxInformation) != kAnswerOk)
        return 0;
    if (!CipLink_StartDetection(kBroadcast, &status)) {
        const QString text = KelFormat(QStringLiteral("Error. The function \"%s\" returns %lu."),
                                       "Network_StartDetection", status);
        reportError(text);
        return 0;
    }
    return 1;
}

int COnlineSession::GetDeviceDetected(CipLinkDetectedDevice* device, quint32* status)
{
    if (!CheckOnline(status))
        return 0;
    // A driver failure is passed on through the result and status without a message, unlike in
    // StartDetection.
    return int(CipLink_GetDeviceDetected(device, status));
}

int COnlineSession::DownloadAndReboot(quint32 moduleIp, const QString& fileName, const QString& archiveName,
                                      const QString& ftpDirectory, const QString& password,
                                      const QString& userName, int* ftpError)
{
    int code = 0;
    // This method takes the password before the user name, while FtpPutFiles takes the user name
    // first. Both are strings, so the compiler would not notice a swap. The module's address is in
    // host order and is passed on as it is.
    if (!FtpPutFiles(moduleIp, fileName, archiveName, ftpDirectory, userName, password, &code)) {
        if (ftpError)
            *ftpError = code;
        QString reason;
        // A code without a text leaves the reason empty, and the message then carries only its
        // general part.
        GetDownloadErrorText(code, fileName, archiveName, reason);
        const QString text =
            KelFormat(QStringLiteral("Impossible to download the configuration. %s Please check "
                                     "with a Ping command if the module is connected."),
                      reason);
        CAppTools::MessageBoxW(text, kErrorBox);
        SendHostMessage(text, COutputInfoInterface::Error);
        return 0;
    }
    // From here on the files are in the module, so every path returns 1, even when the reboot
    // cannot be called.
    if (ftpError)
        *ftpError = 0;
    const QString done = QStringLiteral("Configuration successfully downloaded in the module.\n");
    SendHostMessage(done, COutputInfoInterface::Information);
    const QString path = GetRebooterPath();
    QLibrary library(path);
    // The rebooter is optional: when its file is missing or does not load, the user is told of the
    // download alone. The file is checked first, so no load is tried on a path that holds none.
    if (!QFileInfo(path).isFile() || !library.load()) {
        CAppTools::MessageBoxW(done, kInformationBox);
        return 1;
    }
    const auto reboot = reinterpret_cast<PFN_RebootTarget>(library.resolve(kRebootFunction));
    if (!reboot) {
        // Unloaded before the boxes open, so the library is not held while they wait for an
        // answer.
        library.unload();
        CAppTools::MessageBoxW(done, kInformationBox);
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("The function %s is not found in %s."), kRebootFunction, kRebooterFile),
            kErrorBox);
        return 1;
    }
    // The two encoded strings are kept in variables because reboot receives pointers into them.
    // Their lengths count encoded bytes without the closing zero, which can differ from the number
    // of characters in the QString.
    const std::string directory = korvo::textcodec::encode(ftpDirectory.toStdU16String());
    const std::string file = korvo::textcodec::encode(fileName.toStdU16String());
    reboot(moduleIp, directory.c_str(), quint32(directory.size()), file.c_str(), quint32(file.size()));
    // Only after reboot has returned, since its code lies in this library.
    library.unload();
    return 1;
}

int COnlineSession::Ping(quint32 ip, QString& text)
{
    quint32 status = 0;
    // When offline, text stays as it was, because CheckOnline has already shown its message.
    if (!CheckOnline(&status))
        return 0;
    quint32 milliseconds = 0;
    quint8 ttl = 0;
    quint8 bytesSent = 0;
    const std::array<int, 4> octets = octetsOf(ip);
    // The probe gets the address in its stored order, unlike the driver calls above, which get it
    // swapped. Only a result of exactly 1 is a reply.
    if (CipProbe_Ping(ip, &milliseconds, &ttl, &bytesSent, &status) == 1) {
        // A reply within the same millisecond has a text of its own without a time, so it takes
        // one argument fewer. The order of the arguments has to match the placeholders of each
        // text.
        text = milliseconds == 0
                   ? KelFormat(ProtocolString(kPingFastText), octets[0], octets[1], octets[2], octets[3],
                               int(bytesSent), int(ttl))
                   : KelFormat(ProtocolString(kPingSuccessText), octets[0], octets[1], octets[2], octets[3],
                               int(bytesSent), int(milliseconds), int(ttl));
        return 1;
    }
    // A failed ping opens no box here; the caller gets the text with its reason and decides how to
    // show it.
    text = KelFormat(ProtocolString(kPingFailedText), octets[0], octets[1], octets[2], octets[3],
                     GetPingFailureReason(status));
    return 0;
}

void COnlineSession::GetDownloadErrorText(int ftpError, const QString& firstFile, const QString& secondFile,
                                          QString& text) const
{
    // Starts from the code of the first file sent, so the next code names the archive.
    ftpErrorText(ftpError, kFtpSendFirstError, "Error downloading %s.", firstFile, secondFile, text);
}

void COnlineSession::GetUploadErrorText(int ftpError, const QString& firstFile, const QString& secondFile,
                                        QString& text) const
{
    // The same mapping for fetched files; CConfigTransfer::Upload uses it to complete its own
    // message.
    ftpErrorText(ftpError, kFtpFetchFirstError, "Error uploading %s.", firstFile, secondFile, text);
}
