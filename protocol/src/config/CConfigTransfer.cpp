/*
 * Moves the configuration between the PC and the module over FTP and compares the two copies.
 * Download, Upload and Verify take the same path: LoadTargetAddress refreshes the members, Offer
 * copies them into the dialog's fields, RunDialog takes the accepted values back, and the transfer
 * then runs on them. Download hands its files to the online session, which reports its own
 * failures, while Upload and Verify go through Fetch and show the outcome themselves. The one
 * transfer lives in a state shared by the whole process, between createTransfer and
 * destroyTransfer.
 */
#include "CConfigTransfer.h"

#include "COnlineSession.h"

#include "FtpClient.h"
#include "UserTextTools.h"

#include "UserAddressChecks.h"

#include "BaseConfDataFile.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseLanguage.h"
#include "BaseNeighbours.h"
#include "BaseRegistrations.h"

#include "CAppHostInterface.h"
#include "CAppTools.h"
#include "RegistryDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <memory>

namespace {

constexpr unsigned kArchiveFailedText = 11611;
constexpr unsigned kConfigNameText = 11614;
constexpr unsigned kTransferErrorBox = kBoxOk | kBoxExclamation;
constexpr unsigned kTransferInformationBox = kBoxOk | kBoxInformation;

const QString kArchiveName = QStringLiteral("configuration.apa");
const QString kUploadedFile = QStringLiteral("EipConfDataUploaded.BIN");
// Differs from the upload's local name, so a verify does not overwrite a file that the user
// uploaded before.
const QString kVerifyFile = QStringLiteral("Uploaded.bin");
const QString kPathUnlocked = QStringLiteral("NO");

constexpr char kBackupFunction[] = "BackupConfigChoice";
using PFN_BackupConfigChoice = int (*)(const char16_t*, const char16_t*, int*);

// The folder is kept beside the transfer and not in it, so it can be set before the transfer is
// built and outlasts its destruction.
struct TransferState
{
    std::unique_ptr<CConfigTransfer> transfer;
    QString configManagerFolder;
};

TransferState& transferState()
{
    static TransferState state;
    return state;
}

void createTransfer()
{
    transferState().transfer = std::make_unique<CConfigTransfer>();
}

void destroyTransfer()
{
    transferState().transfer.reset();
}

// The load sequence asks by row name; null means that the row belongs to another source. The row
// is static because its address is handed out.
const ST_ROW_OBJECT* transferRow(const char16_t* name)
{
    static const ST_ROW_OBJECT row{&createTransfer, &destroyTransfer};
    return name && QStringView(name) == u"configuration transfer" ? &row : nullptr;
}

bool isTransferSeparator(QChar character)
{
    return character == u'/' || character == u'\\';
}

QString confDataFileName()
{
    QString name;
    GetConfDataFileName(name);
    return name;
}

QString withoutTrailingTransferSeparators(QString folder)
{
    while (!folder.isEmpty() && isTransferSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

QString configManagerPath()
{
    const QString& given = transferState().configManagerFolder;
    const QString folder = given.isEmpty() ? korvo::registry::installedProgramFolder() : given;
    // A relative folder is resolved against the current directory here, so the library is loaded
    // by its full path.
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(ConfigManagerLibraryFile());
}

// The configuration manager writes the archive; 1 when it says it did. The
// library stays loaded: the console holds it too.
int writeBackupArchive(const QString& archivePath, const QString& configName, int& error)
{
    QLibrary library(configManagerPath());
    const auto backup =
        library.load() ? reinterpret_cast<PFN_BackupConfigChoice>(library.resolve(kBackupFunction)) : nullptr;
    // A missing library or function gives 0 and leaves error untouched, so the caller has to test
    // the result as well as the error.
    if (!backup)
        return 0;
    return backup(reinterpret_cast<const char16_t*>(archivePath.utf16()),
                  reinterpret_cast<const char16_t*>(configName.utf16()), &error);
}

void showTransferError(const QString& text)
{
    CAppTools::MessageBoxW(text, kTransferErrorBox);
}

QByteArray readWholeFile(QFile& file)
{
    QByteArray bytes = file.readAll();
    file.close();
    return bytes;
}

} // namespace

CConfigTransfer* GetConfigTransfer()
{
    return transferState().transfer.get();
}

void InstallConfigTransfer()
{
    AddRowObjectSource(&transferRow);
}

void SetConfigManagerFolder(const QString& folder)
{
    transferState().configManagerFolder = folder;
}

// Works on the text alone, without looking at the disk: "/plant/line1/" loses its last slash, the
// scan stops at the slash before "line1", and the name becomes "line1". A folder made only of
// separators trims to nothing and gives 0, as does one without a separator; name is then left as
// it was.
int GetConfigurationName(const QString& folder, QString& name)
{
    const QString trimmed = withoutTrailingTransferSeparators(folder);
    qsizetype last = trimmed.size() - 1;
    while (last >= 0 && !isTransferSeparator(trimmed.at(last)))
        --last;
    if (last < 0)
        return 0;
    name = trimmed.mid(last + 1);
    return 1;
}

CConfigTransfer::~CConfigTransfer()
{
    WipeText(m_strPassword);
}

void CConfigTransfer::LoadHostFtpDefaults()
{
    const st_hardware_custom* hardware = GetHardwareCustom();
    // Without a hardware record the members keep the values of the last accepted dialog, which are
    // then offered again.
    if (!hardware)
        return;
    std::array<quint8, 4> bytes{};
    m_dwModuleIp = ParseIpAddressText(hardware->IP_Address, bytes.data())
                       ? quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]
                       : 0;
    m_strFtpDirectory = hardware->Path;
    m_strPassword = hardware->Password;
    m_strUserName = hardware->User_Name;
}

void CConfigTransfer::LoadTargetAddress()
{
    // The order matters: the configuration's own address has to come after the record's defaults
    // to replace them. When the configuration has none, the address set before stays.
    LoadHostFtpDefaults();
    quint32 address = 0;
    if (GetModuleIp(address))
        m_dwModuleIp = address;
}

void CConfigTransfer::StoreSettings() {}

FtpDialogFields CConfigTransfer::Offer(const QString& fileName, const QString& archiveName) const
{
    FtpDialogFields fields;
    fields.dwModuleIp = m_dwModuleIp;
    fields.strFileName = fileName;
    fields.strArchiveName = archiveName;
    fields.strFtpDirectory = m_strFtpDirectory;
    fields.strPassword = m_strPassword;
    fields.strUserName = m_strUserName;
    // The path lock is read from the record for each dialog and has no member, so RunDialog does
    // not carry it over. Without a record the path is open to editing.
    const st_hardware_custom* hardware = GetHardwareCustom();
    fields.strPathLock = hardware ? hardware->IsReadOnly : kPathUnlocked;
    return fields;
}

int CConfigTransfer::RunDialog(int mode, FtpDialogFields& fields)
{
    CDeviceDialogService* dialogs = GetDeviceDialogService();
    // Any answer but 1 counts as a refusal and leaves the members as LoadTargetAddress set them.
    // On acceptance only the address, directory and login are taken over; the file and archive
    // names stay in fields, where the caller reads them.
    if (!dialogs || dialogs->RunFtp(mode, fields) != 1)
        return 0;
    m_strFtpDirectory = fields.strFtpDirectory;
    m_strPassword = fields.strPassword;
    m_strUserName = fields.strUserName;
    m_dwModuleIp = fields.dwModuleIp;
    StoreSettings();
    return 1;
}

int CConfigTransfer::Fetch(const QString& remoteFile, const QString& localFile, const QString& archiveName)
{
    // The cursor ends with this method, so it is gone before the caller shows a message box.
    const kel::detail::WaitCursor wait;
    int code = 0;
    if (FtpGetFile(m_dwModuleIp, remoteFile, localFile, GetConfigPath(), archiveName, m_strFtpDirectory,
                   m_strUserName, m_strPassword, &code))
        return 0;
    return code;
}

QString CConfigTransfer::ModuleAddressText() const
{
    QString text;
    FormatIpHostOrder(m_dwModuleIp, text);
    return text;
}

int CConfigTransfer::Download()
{
    // Checked before the dialog, since without a session nothing could send the files.
    COnlineSession* session = GetOnlineSession();
    if (!session)
        return 0;
    LoadTargetAddress();
    FtpDialogFields fields = Offer(confDataFileName(), kArchiveName);
    if (!RunDialog(kFtpDialogDownload, fields))
        return 0;
    const QString archivePath = JoinFolder(GetStoredDataPath(), fields.strArchiveName);
    const bool withArchive = fields.bArchive != 0;
    if (withArchive) {
        QString configName;
        // The archive is named and written before anything is sent, so a failure up to here leaves
        // the module untouched.
        if (!GetConfigurationName(GetConfigPath(), configName)) {
            showTransferError(ProtocolString(kConfigNameText));
            return 0;
        }
        int error = 0;
        // Success needs both a result other than 0 and an error still at 0.
        if (!writeBackupArchive(archivePath, configName, error) || error != 0) {
            // What a failed backup left there is no archive of the configuration.
            QFile::remove(archivePath);
            showTransferError(KelFormat(ProtocolString(kArchiveFailedText), fields.strArchiveName));
            return 0;
        }
    }
    const kel::detail::WaitCursor wait;
    int code = 0;
    // An empty archive name tells the session to send the configuration file alone. The session
    // shows the failure text itself, so code is not used again here.
    const int sent = session->DownloadAndReboot(m_dwModuleIp, fields.strFileName,
                                                withArchive ? fields.strArchiveName : QString(),
                                                m_strFtpDirectory, m_strPassword, m_strUserName, &code);
    // The local archive serves only this transfer and goes whether or not the sending worked.
    if (withArchive)
        QFile::remove(archivePath);
    return sent;
}

void CConfigTransfer::Upload()
{
    LoadTargetAddress();
    FtpDialogFields fields = Offer(kUploadedFile, kArchiveName);
    if (!RunDialog(kFtpDialogUpload, fields))
        return;
    const QString archiveName = fields.bArchive ? fields.strArchiveName : QString();
    // The module's file is stored under the fixed upload name, which the messages below repeat.
    const int code = Fetch(confDataFileName(), kUploadedFile, archiveName);
    if (code == 0 && !archiveName.isEmpty()) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("EipConfDataUploaded.BIN uploaded in the configuration directory. "
                                     "Configuration.apa uploaded in %s."),
                      withoutTrailingTransferSeparators(GetStoredDataPath())),
            kTransferInformationBox);
        return;
    }
    if (code == 0) {
        CAppTools::MessageBoxW(
            QStringLiteral("EipConfDataUploaded.BIN uploaded in the configuration directory."),
            kTransferInformationBox);
        return;
    }
    // Stays empty when there is no session or the code has no text of its own; the message then
    // ends after the module's address.
    QString reason;
    if (COnlineSession* session = GetOnlineSession())
        session->GetUploadErrorText(code, confDataFileName(), archiveName, reason);
    showTransferError(
        KelFormat(QStringLiteral("Impossible to get configuration from %s. "), ModuleAddressText()) + reason);
}

void CConfigTransfer::Verify()
{
    LoadTargetAddress();
    FtpDialogFields fields = Offer(confDataFileName(), QString());
    if (!RunDialog(kFtpDialogVerify, fields))
        return;
    if (Fetch(fields.strFileName, kVerifyFile, QString()) != 0) {
        showTransferError(
            KelFormat(QStringLiteral("Impossible to get configuration from %s. "), ModuleAddressText()));
        return;
    }
    const QString notFound = QStringLiteral("%s not found. Save the configuration to create this file.");
    QString savedPath;
    GetConfDataFilePath(savedPath);
    // The saved file is the one on disk, so changes not yet saved in the configuration take no
    // part in the comparison.
    QFile saved(savedPath);
    if (!saved.open(QIODevice::ReadOnly)) {
        showTransferError(KelFormat(notFound, savedPath));
        return;
    }
    const QString fetchedPath = JoinFolder(GetConfigPath(), kVerifyFile);
    QFile fetched(fetchedPath);
    if (!fetched.open(QIODevice::ReadOnly)) {
        showTransferError(KelFormat(notFound, fetchedPath));
        return;
    }
    const QString mismatch = QStringLiteral("Configuration mismatch.");
    // Different sizes settle the matter without reading either file.
    if (saved.size() != fetched.size()) {
        showTransferError(mismatch);
        return;
    }
    const QByteArray savedBytes = readWholeFile(saved);
    const QByteArray fetchedBytes = readWholeFile(fetched);
    // Both files are in memory and closed by now, so the fetched copy can go before the
    // comparison, whatever its result.
    QFile::remove(fetchedPath);
    if (savedBytes != fetchedBytes) {
        showTransferError(mismatch);
        return;
    }
    CAppTools::MessageBoxW(QStringLiteral("Project setting match the configuration on the KORVO."),
                           kTransferInformationBox);
}
