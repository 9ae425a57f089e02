#pragma once
// The module's files moved by FTP: the configuration file and, when asked,
// the backup archive sent to the module (download) and fetched back
// (upload, verify). One transfer at a time, each on a connection of its
// own that ends with the call. Failures come back as small codes, which the
// online session turns into texts:
//   1 no connection, or the login refused
//   2 the FTP directory could not be made current
//   3, 4 sending the first, the second file failed
//   5, 6 fetching the first, the second file failed

#include <QString>

inline constexpr int kFtpConnectionError = 1;
inline constexpr int kFtpDirectoryError = 2;
inline constexpr int kFtpSendFirstError = 3;
inline constexpr int kFtpSendSecondError = 4;
inline constexpr int kFtpFetchFirstError = 5;
inline constexpr int kFtpFetchSecondError = 6;

// Sends the first file from the configuration folder and the second (none
// when empty) from the stored-data folder, under their own names, into the
// FTP directory (the login directory when empty). moduleIp: host order.
// 1 when everything was sent, else 0 with the code set.
int FtpPutFiles(quint32 moduleIp, const QString& firstFile, const QString& secondFile,
                const QString& ftpDirectory, const QString& userName, const QString& password, int* error);

// Fetches the remote first file into localFolder/localFirst and the second
// (none when empty) into the stored-data folder under its own name. A file
// that was there stays whole until the fetched one has fully arrived.
int FtpGetFile(quint32 moduleIp, const QString& remoteFirst, const QString& localFirst,
               const QString& localFolder, const QString& secondFile, const QString& ftpDirectory,
               const QString& userName, const QString& password, int* error);

// Opens the process's FTP connection to the dotted address (closing the one
// before); true once logged in.
bool FtpConnect(const QString& address, const QString& userName, const QString& password);
// Closes the process's FTP connection, when there is one.
void FtpClose();

// The stored-data folder up to and including its last separator; the
// position of that separator, or -1 (the text then is the folder as stored).
int GetConfigDirectory(QString& text);

// The server's port: 21, unless a test gives its own server's (0 puts 21
// back).
void SetFtpServerPort(quint16 port);
