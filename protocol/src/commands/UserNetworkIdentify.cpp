// The identification of a detected device by its EDS in the device
// library; an EDS the library lacks is read from the device's File object,
// unpacked with the EDS compressor in a private folder and offered to the
// library.
#include "UserNetwork.h"

#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"

#include "BaseHostMessages.h"
#include "COutputInfoInterface.h"

#include "CAppFormat.h"

#include "RegistryDefaults.h"

#include <CipProbe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kFaultResult = 52;
// The largest EDS archive taken from a device, as the File object's
// upload allows.
constexpr quint32 kLargestArchive = 4u * 1024u * 1024u;
constexpr char kArchiveName[] = "DecompressEDS.gz";

struct PackerSettings
{
    // Empty stands for the packer in the program folder; GetEdsPackerPath makes that choice on
    // each call.
    QString path;
    // In milliseconds.
    int timeLimit = 30000;
};

PackerSettings& packerSettings()
{
    // One instance for the whole process, built on first use, so the setters also affect the scans
    // that follow.
    static PackerSettings settings;
    return settings;
}

// The device's archive, empty when it could not be read.
QByteArray readDeviceArchive(quint32 ip)
{
    quint32 size = 0;
    quint8 cipStatus = 0;
    uint32_t status = 0;
    // Both answers count: the call must return 1 and the status must be 0, otherwise the size is
    // not used.
    if (EIP_File_GetEDSFileSize(ip, &size, &cipStatus, &status) != 1 || status != 0)
        return {};
    // The size is the device's own statement, so it is bounded before memory is reserved for it.
    // 4194304 bytes still pass, 4194305 are refused with a message, and 0 ends quietly as no
    // archive.
    if (size == 0 || size > kLargestArchive) {
        if (size > kLargestArchive)
            SendHostMessage(
                KelFormat(QStringLiteral("The EDS file of the device is too large (%lu bytes); it "
                                         "is not taken.\n"),
                          size),
                COutputInfoInterface::Error);
        return {};
    }
    // One zero byte more than the archive is reserved and cut off again after the read. The limit
    // above keeps the size well within int.
    QByteArray buffer(int(size) + 1, '\0');
    if (EIP_File_GetEDSFile(ip, size, reinterpret_cast<uint8_t*>(buffer.data()), &cipStatus, &status) != 1 ||
        status != 0)
        return {};
    buffer.truncate(int(size));
    return buffer;
}

bool writeArchive(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so nothing is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // The error is looked at after close, because buffered bytes may reach the disk only then and
    // a full disk would show up late.
    return written && file.error() == QFileDevice::NoError;
}

// False when the compressor could not be started or ran past its limit.
bool unpackArchive(const QString& folder, const QString& archive)
{
    const QString program = GetEdsPackerPath();
    if (!QFileInfo(program).isExecutable())
        return false;
    QProcess packer;
    packer.setWorkingDirectory(folder);
    packer.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go as a list, so a folder path with spaces stays one argument.
    packer.start(program, {QStringLiteral("-d"), archive});
    if (!packer.waitForStarted())
        return false;
    if (!packer.waitForFinished(packerSettings().timeLimit)) {
        packer.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed and the
        // folder is removed.
        packer.waitForFinished();
        SendHostMessage(QStringLiteral("The EDS compressor did not end in time; the EDS file of the device "
                                       "is not taken.\n"),
                        COutputInfoInterface::Error);
        return false;
    }
    // True means the process ended in time. Its exit code plays no part; what counts afterwards is
    // which files lie in the folder.
    return true;
}

// Offers every unpacked "*.EDS" of the folder itself (no link, no folder)
// to the library; whether the library took one.
bool offerUnpackedFiles(const QString& folder)
{
    CEdsInserter inserter;
    inserter.SetLoadingMode();
    CAnalyzeEDS analyzer;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FAST))
        return false;
    bool changed = false;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Upper-casing the name first lets "device.eds" match as well, while the archive itself,
        // ending in ".gz", is passed over.
        if (!entry.fileName().toUpper().endsWith(QLatin1String(".EDS")))
            continue;
        // One accepted file is enough for true; a refused one does not stop the others from being
        // offered.
        if (g_pLoadEdsRule->AddEdsToLibrary(inserter, analyzer, entry.absoluteFilePath()) != 0)
            changed = true;
    }
    return changed;
}

} // namespace

void SetEdsPackerPath(const QString& path)
{
    packerSettings().path = path;
}

QString GetEdsPackerPath()
{
    if (!packerSettings().path.isEmpty())
        return packerSettings().path;
    return QDir(QFileInfo(korvo::registry::installedProgramFolder()).absoluteFilePath())
        .filePath(QStringLiteral("EdsPacker"));
}

void SetEdsPackerTimeLimit(int milliseconds)
{
    // Zero or a negative limit restores the 30 seconds.
    packerSettings().timeLimit = milliseconds > 0 ? milliseconds : 30000;
}

int CUserNetwork::UploadDeviceEds(stEquipment* record)
{
    // offerUnpackedFiles uses the load rule without a check of its own, so this test has to stay
    // ahead of it.
    if (!record || !g_pLoadEdsRule)
        return 0;
    const QByteArray archive = readDeviceArchive(record->HostOrderAddress());
    if (archive.isEmpty())
        return 0;
    // The folder and its contents are deleted when this object goes out of scope, so every return
    // below cleans up. The X's are replaced with random characters, which keeps two uploads apart.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("DecompressEDS-XXXXXX")));
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(QLatin1String(kArchiveName));
    if (!writeArchive(path, archive) || !unpackArchive(folder.path(), path))
        return 0;
    // The flag is only ever set here, so a later device that adds nothing does not undo an earlier
    // change.
    if (offerUnpackedFiles(folder.path()))
        m_bLibraryChanged = 1;
    // The result is 1 even when the library took none of the files; callers that need the EDS must
    // search the library again.
    return 1;
}

// Looks the identity up in the library, fetches the EDS from the device if needed, and goes on to
// the modular query only for an identified device. A device that stays unknown is reported to the
// host but still returns 0, so it does not count as a fault.
int CUserNetwork::GetModuleEquipment(stEquipment* record)
{
    try {
        const CipLinkDetectedDevice& id = record->stIdentity;
        record->pEquipmentEds = std::make_unique<CEdsFileName>(id.wVendorId, id.wDeviceType, id.wProductCode,
                                                               id.byMajorRevision, id.byMinorRevision);
        bool found = record->pEquipmentEds->FindInLibrary(CEdsFileName::TYPE_DEVICE);
        // An unknown identity is searched a second time after the upload, since the archive may
        // not have held a matching EDS. If the library knows the identity but its file is gone,
        // the success of the upload alone decides.
        if (!found && UploadDeviceEds(record) == 1)
            found = record->pEquipmentEds->FindInLibrary(CEdsFileName::TYPE_DEVICE);
        else if (found && !record->pEquipmentEds->LibraryFileExists())
            found = UploadDeviceEds(record) == 1;
        if (found) {
            QueryModularDevice(*record->pEquipmentEds, record);
            return 0;
        }
        // The length is bounded by the array, as a name that fills it entirely would have no
        // terminating zero.
        const QByteArray name(id.szProductName, int(qstrnlen(id.szProductName, sizeof id.szProductName)));
        SendHostMessage(KelFormat(QStringLiteral("EDS file not found in base for the device %s Version "
                                                 "%02d.%02d\n"),
                                  FromAnsi(name), int(id.byMajorRevision), int(id.byMinorRevision)),
                        COutputInfoInterface::Error);
        return 0;
    } catch (...) {
        // Exceptions from the lookup, the upload and the modular query all end here, so one bad
        // device reaches the caller as a result code instead of an exception.
        SendHostMessage(KelFormat(QStringLiteral("Exception in the function %s.\n"), "GetModuleEquipment"),
                        COutputInfoInterface::Error);
        return kFaultResult;
    }
}
