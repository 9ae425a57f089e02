/*
 * Shows the account, path and file names of an FTP transfer and returns what the user entered. The
 * creator sets m_fields and m_nMode; OnInitDialog copies the fields into the widgets and fits the
 * dialog to download, verify or upload. The hardware record can then hide the archive row or lock
 * the account. OnOK writes the edits back to m_fields and accepts, while Cancel leaves m_fields as
 * it was.
 */
#include "CDlgFTP.h"

#include "UserTextTools.h"

#include "BaseGlobalEntry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* makeEdit(QWidget* parent, unsigned id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

QCheckBox* makeBox(QWidget* parent, unsigned id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

bool isYes(const QString& text)
{
    return text.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
}

// The record's switches of the dialog: the backup archive is offered when
// the dialog is enabled for it, and the account is locked when the record
// says the dialog is not editable. No record: empty switches.
bool archiveOffered(const st_hardware_custom* hardware)
{
    return hardware && isYes(hardware->FtpDialogEnabled);
}

// Only "no", in upper or lower case, locks the account; an empty or other text leaves it editable.
// The archive switch works the other way round and needs a "yes".
bool accountLocked(const st_hardware_custom* hardware)
{
    return hardware && hardware->FtpDialogEditable.compare(QStringLiteral("no"), Qt::CaseInsensitive) == 0;
}

} // namespace

CDlgFTP::CDlgFTP(QWidget* parent)
    : CDeviceDialog(kDialogId, QStringLiteral("KORVO for TZ46KMD27"), parent),
      m_pAddress(makeEdit(this, kAddressId)), m_pUserName(makeEdit(this, kUserNameId)),
      m_pPassword(makeEdit(this, kPasswordId)), m_pPath(makeEdit(this, kPathId)),
      m_pFileBox(makeBox(this, kFileBoxId, QString())),
      m_pFileLabel(new QLabel(QStringLiteral("File to Download :"), this)), m_pFile(makeEdit(this, kFileId)),
      m_pArchiveBox(makeBox(this, kArchiveBoxId, QString())), m_pArchive(makeEdit(this, kArchiveId)),
      m_pDefaults(new QPushButton(QStringLiteral("Default Values"), this)), m_pOk(nullptr)
{
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pFileLabel->setObjectName(QString::number(kFileLabelId));
    m_pFile->setReadOnly(true);
    m_pArchive->setReadOnly(true);
    // Disabled here and, outside verify mode, checked by OnInitDialog: the user sees that the file
    // is part of the transfer but cannot leave it out.
    m_pFileBox->setEnabled(false);
    m_pDefaults->setObjectName(QString::number(kDefaultsId));
    QDialogButtonBox* buttons = MakeButtons([this] { OnOK(); });
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    // The wording for a download; OnInitDialog replaces it only for the other two modes.
    m_pOk->setText(QStringLiteral("Download"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("IP Address :"), m_pAddress);
    form->addRow(QStringLiteral("User Name :"), m_pUserName);
    form->addRow(QStringLiteral("Password :"), m_pPassword);
    form->addRow(QStringLiteral("FTP Path :"), m_pPath);
    auto* files = new QGridLayout;
    files->addWidget(m_pFileLabel, 0, 0, 1, 2);
    files->addWidget(m_pFileBox, 1, 0);
    files->addWidget(m_pFile, 1, 1);
    files->addWidget(m_pArchiveBox, 2, 0);
    files->addWidget(m_pArchive, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(files);
    layout->addWidget(m_pDefaults);
    layout->addWidget(buttons);
}

CDlgFTP::~CDlgFTP()
{
    // The child widgets are destroyed after this body, so the edit still exists here.
    m_pPassword->clear();
}

void CDlgFTP::OnInitDialog()
{
    m_pDefaults->hide();
    // For display only: the address comes from m_fields and the user cannot edit it.
    m_pAddress->setEnabled(false);
    m_pPath->setReadOnly(m_fields.strPathLock.toUpper() == QStringLiteral("YES"));
    QString address;
    FormatIpHostOrder(m_fields.dwModuleIp, address);
    m_pAddress->setText(address);
    m_pUserName->setText(m_fields.strUserName);
    m_pPassword->setText(m_fields.strPassword);
    m_pPath->setText(m_fields.strFtpDirectory);
    m_pFile->setText(m_fields.strFileName);
    m_pArchive->setText(m_fields.strArchiveName);
    m_pArchiveBox->setChecked(true);
    if (m_nMode == kFtpDialogVerify) {
        ShowFiles(false);
        m_pOk->setText(QStringLiteral("Verify"));
    } else {
        m_pFileBox->setChecked(true);
    }
    ApplyHardwareSwitches();
    if (m_nMode == kFtpDialogUpload) {
        m_pOk->setText(QStringLiteral("Upload"));
        m_pFileLabel->setText(QStringLiteral("File to Upload"));
    }
}

void CDlgFTP::ShowFiles(bool shown)
{
    // The casts give the braced list one element type, which could not be deduced from the
    // different widget pointers.
    for (QWidget* widget : {static_cast<QWidget*>(m_pFileLabel), static_cast<QWidget*>(m_pFile),
                            static_cast<QWidget*>(m_pArchive), static_cast<QWidget*>(m_pFileBox),
                            static_cast<QWidget*>(m_pArchiveBox)})
        widget->setVisible(shown);
}

void CDlgFTP::ApplyHardwareSwitches()
{
    const st_hardware_custom* hardware = GetHardwareCustom();
    // Hides but never shows, so the archive row stays hidden in verify mode even when the record
    // offers it.
    if (!archiveOffered(hardware)) {
        m_pArchiveBox->hide();
        m_pArchive->hide();
    }
    const bool locked = accountLocked(hardware);
    m_pUserName->setEnabled(!locked);
    m_pPassword->setEnabled(!locked);
}

void CDlgFTP::OnOK()
{
    quint8 bytes[4] = {};
    // The bytes 192, 168, 1, 10 give 0xC0A8010A, the host order that OnInitDialog passed to the
    // formatter. A text that does not parse leaves dwModuleIp unchanged.
    if (ParseIpAddressText(m_pAddress->text(), bytes))
        m_fields.dwModuleIp =
            quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    // The box is hidden in verify mode, so its state is not the user's choice and bArchive keeps
    // the creator's value.
    if (m_nMode != kFtpDialogVerify)
        m_fields.bArchive = m_pArchiveBox->isChecked() ? 1 : 0;
    m_fields.strUserName = m_pUserName->text();
    // Has to come before the assignment, after which the field no longer holds the old password.
    WipeText(m_fields.strPassword);
    m_fields.strPassword = m_pPassword->text();
    m_fields.strFtpDirectory = m_pPath->text();
    accept();
}
