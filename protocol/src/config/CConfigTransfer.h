#pragma once
// The three transfers between the PC and the scanner module: download (the
// module's configuration file and, when asked, the configuration's backup
// archive go to the module, which is then rebooted), upload (the module's
// file and the archive come back into local files) and verify (the module's
// file is compared byte for byte with the saved one). Each asks the FTP
// dialog to confirm the module's address and the login, then works on the
// UI thread under the wait cursor. One transfer exists while the library is
// loaded; it offers the values of the last transfer again, unless the
// console's hardware record gives its own defaults.
//
// The password lives only in this object: it is never written, logged or
// shown, and it is wiped when the library unloads.

#include <QString>

struct FtpDialogFields;

class CConfigTransfer
{
public:
    CConfigTransfer() = default;
    ~CConfigTransfer();
    CConfigTransfer(const CConfigTransfer&) = delete;
    CConfigTransfer& operator=(const CConfigTransfer&) = delete;

    // The hardware record's FTP defaults, then the module's address of the
    // configuration when it has one.
    void LoadTargetAddress();
    // The FTP defaults of the console's hardware record, when it gave one.
    void LoadHostFtpDefaults();
    // After an accepted dialog: nothing is kept beyond the members.
    void StoreSettings();
    // 1 when the files were sent (the reboot call included), else 0.
    int Download();
    void Upload();
    void Verify();

private:
    // The fields the dialog starts from in the mode.
    FtpDialogFields Offer(const QString& fileName, const QString& archiveName) const;
    // 1 when the dialog was accepted; its values are then the members'.
    int RunDialog(int mode, FtpDialogFields& fields);
    // Fetches the module's file into the configuration folder; the FTP code.
    int Fetch(const QString& remoteFile, const QString& localFile, const QString& archiveName);
    QString ModuleAddressText() const;

    quint32 m_dwModuleIp = 0; // host order: the first octet in the highest byte
    QString m_strUserName;
    QString m_strPassword;
    QString m_strFtpDirectory;
};

// The process's transfer while the library is loaded, else null.
CConfigTransfer* GetConfigTransfer();
// Builds the transfer into the library's load sequence at its row; called
// before the sequence runs.
void InstallConfigTransfer();

// The configuration's name: the last component of the configuration folder
// (trailing separators aside); 0 when the folder has no separator.
int GetConfigurationName(const QString& folder, QString& name);

// The folder the configuration manager (which writes the backup archive) is
// loaded from: the program's own. Tests give another (empty puts it back).
void SetConfigManagerFolder(const QString& folder);
