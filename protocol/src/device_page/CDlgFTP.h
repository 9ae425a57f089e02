#pragma once
// The FTP target of a download, an upload or a verify (dialog 20163): the
// module's address (shown, never editable), the account, the folder on the
// module and the files that go. The password is typed into a password
// field and leaves the dialog only through its fields.

#include "CDeviceDialog.h"

#include "BaseNeighbours.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgFTP : public CDeviceDialog
{
public:
    static constexpr unsigned kDialogId = 20163;
    static constexpr unsigned kAddressId = 11196;
    static constexpr unsigned kUserNameId = 11197;
    static constexpr unsigned kPasswordId = 11198;
    static constexpr unsigned kPathId = 11199;
    static constexpr unsigned kFileBoxId = 11119;
    static constexpr unsigned kFileLabelId = 11233;
    static constexpr unsigned kFileId = 11234;
    static constexpr unsigned kArchiveBoxId = 11120;
    static constexpr unsigned kArchiveId = 11235;
    static constexpr unsigned kDefaultsId = 11122;

    explicit CDlgFTP(QWidget* parent = nullptr);
    ~CDlgFTP() override;

    // Set by the creator: the mode (kFtpDialog...) and the fields; on OK
    // the fields hold what the user confirmed.
    int m_nMode = kFtpDialogDownload;
    FtpDialogFields m_fields;

    void OnInitDialog() override;
    void OnOK();

private:
    void ShowFiles(bool shown);
    void ApplyHardwareSwitches();

    QLineEdit* m_pAddress;
    QLineEdit* m_pUserName;
    QLineEdit* m_pPassword;
    QLineEdit* m_pPath;
    QCheckBox* m_pFileBox;
    QLabel* m_pFileLabel;
    QLineEdit* m_pFile;
    QCheckBox* m_pArchiveBox;
    QLineEdit* m_pArchive;
    QPushButton* m_pDefaults;
    QPushButton* m_pOk;
};
