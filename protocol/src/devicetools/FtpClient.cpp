/*
 * Runs complete file transfers over a single FTP connection that the whole process shares, held in
 * a function-local static. A transfer logs in, changes directory if asked, moves the first file,
 * then the optional second, and closes the connection before returning. Failures after the login
 * and before it alike pass through failTransfer, which closes the connection and hands out the
 * code. The state has no lock, and opening a connection drops the previous one, so transfers must
 * not overlap.
 */
#include "FtpClient.h"

#include "FtpSession.h"
#include "UserTextTools.h"

#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "CAppTools.h"
#include "TextCodec.h"

#include <QFile>

#include <memory>

namespace {

constexpr quint16 kFtpPort = 21;
constexpr unsigned kReplaceFailedStyle = kBoxOk | kBoxExclamation;

struct FtpState
{
    std::unique_ptr<FtpSession> connection;
    quint16 port = kFtpPort;
};

FtpState& ftpState()
{
    static FtpState state;
    return state;
}

// The session takes the login as bytes, so it is encoded here with the same codec the session
// applies to directory and file names.
QByteArray ftpEightBit(const QString& text)
{
    return QByteArray::fromStdString(korvo::textcodec::encode(text.toStdU16String()));
}

// The code of the failure; 0 always answers.
int failTransfer(int* error, int code)
{
    // Also reached when the login failed; closing with nothing open does no harm.
    FtpClose();
    if (error)
        *error = code;
    return 0;
}

// Connects and makes the directory current; 0 (with the code) when either
// fails.
int openTransfer(quint32 moduleIp, const QString& ftpDirectory, const QString& userName,
                 const QString& password, int* error)
{
    FtpClose();
    QString address;
    FormatIpHostOrder(moduleIp, address);
    if (!FtpConnect(address, userName, password))
        return failTransfer(error, kFtpConnectionError);
    // With an empty directory no CWD is sent, so the session does not insist that later files run
    // on the same connection.
    if (!ftpDirectory.isEmpty() && !ftpState().connection->ChangeDirectory(ftpDirectory))
        return failTransfer(error, kFtpDirectoryError);
    return 1;
}

// Needs a successful openTransfer first, as the connection is used without a check. NotReplaced
// still counts as a failure; the box only tells the user which local file stood in the way.
bool fetchFile(const QString& remote, const QString& local)
{
    const FtpSession::FetchResult result = ftpState().connection->Fetch(remote, local);
    if (result == FtpSession::FetchResult::NotReplaced)
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("Impossible to delete %s. Please delete this file and retry."), local),
            kReplaceFailedStyle);
    return result == FtpSession::FetchResult::Fetched;
}

QString storedDataFolder()
{
    QString folder;
    // The result can be ignored: without a separator the text stays the whole stored path.
    GetConfigDirectory(folder);
    return folder;
}

} // namespace

bool FtpConnect(const QString& address, const QString& userName, const QString& password)
{
    FtpClose();
    auto session = std::make_unique<FtpSession>();
    if (!session->Connect(address, ftpState().port, ftpEightBit(userName), ftpEightBit(password)))
        return false;
    // Handed over only after the login, so a refused session ends here and the shared state stays
    // empty.
    ftpState().connection = std::move(session);
    return true;
}

void FtpClose()
{
    ftpState().connection.reset();
}

int FtpPutFiles(quint32 moduleIp, const QString& firstFile, const QString& secondFile,
                const QString& ftpDirectory, const QString& userName, const QString& password, int* error)
{
    if (!openTransfer(moduleIp, ftpDirectory, userName, password, error))
        return 0;
    if (!ftpState().connection->Send(JoinFolder(GetConfigPath(), firstFile), firstFile))
        return failTransfer(error, kFtpSendFirstError);
    // A failure here leaves the first file on the server.
    if (!secondFile.isEmpty() &&
        !ftpState().connection->Send(JoinFolder(storedDataFolder(), secondFile), secondFile))
        return failTransfer(error, kFtpSendSecondError);
    FtpClose();
    return 1;
}

int FtpGetFile(quint32 moduleIp, const QString& remoteFirst, const QString& localFirst,
               const QString& localFolder, const QString& secondFile, const QString& ftpDirectory,
               const QString& userName, const QString& password, int* error)
{
    if (!openTransfer(moduleIp, ftpDirectory, userName, password, error))
        return 0;
    if (!fetchFile(remoteFirst, JoinFolder(localFolder, localFirst)))
        return failTransfer(error, kFtpFetchFirstError);
    // By now the first local file has already been replaced, and it stays so if this fetch fails.
    if (!secondFile.isEmpty() && !fetchFile(secondFile, JoinFolder(storedDataFolder(), secondFile)))
        return failTransfer(error, kFtpFetchSecondError);
    FtpClose();
    return 1;
}

int GetConfigDirectory(QString& text)
{
    text = GetStoredDataPath();
    // Either separator counts, whichever comes last. "/var/data/set" gives 9 and leaves
    // "/var/data/".
    const qsizetype slash = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    if (slash < 0)
        return -1;
    text.truncate(slash + 1);
    return int(slash);
}

void SetFtpServerPort(quint16 port)
{
    // Read by the next FtpConnect; an open connection keeps its port.
    ftpState().port = port ? port : kFtpPort;
}
