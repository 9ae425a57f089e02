#pragma once
// One FTP connection to the scanner module over libcurl: the login, one
// change of directory, and files sent and fetched in binary, all on the
// control connection the login opened. The module speaks plain FTP in
// active mode (PORT) only. The user name and password are given to libcurl
// by option, never in a URL, and are not kept here.

#include <QByteArray>
#include <QString>

#include <memory>

class FtpSession
{
public:
    // What a fetch ended with.
    enum class FetchResult { Fetched, Failed, NotReplaced };

    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Connects to the server named by the URL "ftp://<address>" at the port
    // and logs in; false when the URL names no server, nothing answers,
    // the server stalls or the login is refused.
    bool Connect(const QString& address, quint16 port, const QByteArray& user, const QByteArray& password);
    // Makes the directory current with one "CWD" as given; false when the
    // server refuses it. Control characters are refused without sending.
    bool ChangeDirectory(const QString& directory);
    // Sends the local file under the remote name (relative to the current
    // directory); false when the file cannot be read or the transfer fails.
    bool Send(const QString& localPath, const QString& remoteName);
    // Fetches the remote file into the local path. The file is written
    // beside it first and takes its place only once the whole transfer
    // went through, so a failed fetch leaves what was there. NotReplaced:
    // the transfer went through but the local file could not be replaced.
    FetchResult Fetch(const QString& remoteName, const QString& localPath);

private:
    struct Handle;
    // A transfer after a change of directory must run on the connection
    // that made it current: a new connection would be back in the login
    // directory.
    bool StillInDirectory() const;

    std::unique_ptr<Handle> m_handle;
    QByteArray m_baseUrl;
    bool m_directoryChanged = false;
};

// The text names an FTP directory that may be sent in a command: no control
// characters (which would end the command or start another).
bool IsSendableFtpText(const QString& text);
