#pragma once
// The protocol library's one gateway to the network: the driver started
// on the adapter the user chose and stopped again, unconnected requests,
// the detection of devices, a ping, and the download of the configuration
// files by FTP with the module's reboot after it. One session exists while
// the library is loaded; its online flag says whether the driver runs, and
// every operation that needs the network refuses while it is 0.
//
// Addresses come in two orders, as the callers hold them: "as stored"
// (first octet in the lowest-addressed byte, as the address controls keep
// it) for requests and pings, and host order (first octet in the most
// significant byte) for the module of a download.

#include <QString>

#include <cstdint>

struct CipLinkDetectedDevice;

// The status of a request refused because the configuration is offline.
inline constexpr quint32 kOfflineStatus = 0xFFFF0001;

class COnlineSession
{
public:
    // 1 while the driver is started, else 0.
    int m_bOnline = 0;

    // 1 when online (the status untouched); else the offline message in a
    // box and at error level, the offline status, and 0.
    int CheckOnline(quint32* status);
    // Starts the driver on the chosen adapter; 1 on success. A failure is
    // shown and logged with the driver's status.
    int GoOnline();
    // Stops the driver when it runs; 1 when offline afterwards.
    int GoOffline();
    // Sends one unconnected request and waits for its reply; the driver's
    // answer. replyLength: the room of the reply buffer on entry, the reply's
    // length on return.
    int SendReceiveUnconnected(quint32 ip, quint16 length, const quint8* request, quint16* replyLength,
                               quint8* reply, quint32* status, quint32* extendedStatus);
    // Asks the user, then broadcasts the detection request; 1 when it went.
    int StartDetection();
    // The next detected device; the driver's answer (0 when offline).
    int GetDeviceDetected(CipLinkDetectedDevice* device, quint32* status);
    // Sends the file from the configuration folder and the archive (none
    // when empty) from the stored-data folder to the module by FTP, then has
    // the module rebooted. 1 when the files went (a missing reboot module
    // does not undo that), else 0 with the FTP code.
    int DownloadAndReboot(quint32 moduleIp, const QString& fileName, const QString& archiveName,
                          const QString& ftpDirectory, const QString& password, const QString& userName,
                          int* ftpError);
    // One ping; 1 with the success line, 0 with the failure line (offline:
    // 0 and the text untouched).
    int Ping(quint32 ip, QString& text);
    // The reasons of a download's and of an upload's FTP code, naming the
    // file concerned; the text is left as it was for a code of the other
    // direction.
    void GetDownloadErrorText(int ftpError, const QString& firstFile, const QString& secondFile,
                              QString& text) const;
    void GetUploadErrorText(int ftpError, const QString& firstFile, const QString& secondFile,
                            QString& text) const;
};

// The process's session while the library is loaded, else null.
COnlineSession* GetOnlineSession();
// Builds the session into the library's load sequence at its row; called
// before the sequence runs.
void InstallOnlineSession();

// The reason of a failed ping's status.
QString GetPingFailureReason(quint32 status);

// The folder the reboot module is loaded from: the program's own. Tests
// give another (empty puts the program's back).
void SetRebooterFolder(const QString& folder);
QString GetRebooterPath();
