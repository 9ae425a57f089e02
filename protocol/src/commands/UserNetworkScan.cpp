// The scan of the network: records of the devices that answer, their MAC
// address and host name, their identification and their nodes.
#include "UserNetwork.h"

#include "COnlineSession.h"

#include "BaseHostMessages.h"
#include "COutputInfoInterface.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <CipProbe.h>

#include <QElapsedTimer>
#include <QThread>

#include <cstring>

USER_RULE_DEFINE(CUserNetwork, CBaseRuleCommandUpload, u"Rule Command Upload", GetUserNetworkRegistration)

namespace {

constexpr char kDetectionSource[] = "UserNetwork";
// Milliseconds without a newly detected device, not the length of the whole scan.
constexpr quint32 kDefaultTimeLimit = 20000;
// Below this the progress would have no step to count in.
constexpr quint32 kLeastTimeLimit = 100;
constexpr unsigned long kPollPause = 10;
constexpr unsigned long kDevicePause = 100;
constexpr quint32 kChassisIcon = 13228;
constexpr quint32 kModuleIcon = 13229;
constexpr quint32 kGenericIcon = 285;

// Callers use the link without testing it, so a null one has to be stopped here.
CBaseLnkConfig* networkLink()
{
    CBaseLnkConfig* link = GetNetConfigLink();
    if (!link)
        RaiseBadPointer(kDetectionSource, __LINE__);
    return link;
}

void registerIcons()
{
    CAppResources* resources = networkLink()->GetResources();
    if (!resources)
        RaiseBadPointer(kDetectionSource, __LINE__);
    resources->AddIcon(QStringLiteral("Chassis"), QString(), kChassisIcon, 0);
    resources->AddIcon(QStringLiteral("EDSModule"), QString(), kModuleIcon, 0);
    resources->AddIcon(QStringLiteral("EDSGeneric"), QString(), kGenericIcon, 0);
}

// Reads the configured module's own address, which AcceptDetectedAddress later uses to leave the
// module out of its own list. Fewer than four bytes are refused, since the copy takes exactly
// four.
void readModuleAddress(quint8 out[4])
{
    CAppParamGroup* root = GetUserConfigRoot();
    CAppParamArray* address = nullptr;
    if (!root || !root->GetAt(QStringLiteral("TCPIP\\GEN_IPADDR"), address) || !address)
        RaiseBadPointer(kDetectionSource, __LINE__);
    QByteArray bytes;
    address->GetData(bytes);
    if (bytes.size() < 4)
        RaiseBadPointer(kDetectionSource, __LINE__);
    std::memcpy(out, bytes.constData(), 4);
}

void refreshLink(CBaseLnkConfig* link)
{
    if (link)
        link->OnUserActive();
}

} // namespace

// The address is held as it came from the network, so the first octet is the first byte whatever
// the host's byte order.
void stEquipment::AddressBytes(quint8 bytes[4]) const
{
    std::memcpy(bytes, &stIdentity.dwIpAddress, 4);
}

quint32 stEquipment::HostOrderAddress() const
{
    quint8 b[4];
    AddressBytes(b);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

// Also the key of the record in m_mapEquipment, so equal addresses meet there as duplicates.
QString stEquipment::DottedAddress() const
{
    quint8 b[4];
    AddressBytes(b);
    return KelFormat(QStringLiteral("%d.%d.%d.%d"), int(b[0]), int(b[1]), int(b[2]), int(b[3]));
}

CUserNetwork::CUserNetwork() = default;

// Called in two ways: when not executing, it only tells whether the command is available, which
// needs an online session. When executing, the analyzer is set up before the base command runs, as
// loading a device's EDS depends on it.
int CUserNetwork::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kDetectionSource, __LINE__);
    if (!IsCommandExecute()) {
        COnlineSession* session = GetOnlineSession();
        return session && session->m_bOnline ? 1 : 0;
    }
    m_oAnalyze.Init(CAnalyzeEDS::MODE_FULL);
    CBaseRuleCommandUpload::OnCommand(link);
    return 1;
}

void CUserNetwork::Detect()
{
    GetProgressDialog()->SetStatus(QStringLiteral("Devices Detection..."));
    try {
        ScanNetwork();
    } catch (...) {
    }
}

int CUserNetwork::AcceptDetectedAddress(const quint8 ip[4]) const
{
    if (ip[3] == 0 || ip[3] == 255)
        return 0;
    return std::memcmp(ip, m_dwModuleIp, 4) == 0 ? 0 : 1;
}

quint32 CUserNetwork::DetectionTimeLimit() const
{
    quint32 limit = kDefaultTimeLimit;
    CAppResources* resources = networkLink()->GetResources();
    const QString key = QStringLiteral("SYS_CONST\\MAX_TIME_NETWORK_DETECTION");
    CAppParam* param = nullptr;
    quint32 value = 0;
    if (resources && resources->GetAt(key, param) && param && resources->GetValue(key, value))
        limit = value;
    // ScanNetwork divides by a hundredth of the limit in whole numbers; a limit of 99 would make
    // that divisor zero.
    return std::max(limit, kLeastTimeLimit);
}

// The records serve only while the scan runs; the nodes built from them stay in the list. The
// library view is refreshed only if the scan changed the library, and the mark is then cleared.
void CUserNetwork::EndScan(bool refreshLibrary)
{
    m_mapEquipment.RemoveAll(1);
    if (refreshLibrary && m_bLibraryChanged == 1)
        refreshLink(GetEquipListLink());
    m_bLibraryChanged = 0;
}

// Both readings are optional: a device that does not answer keeps the record's earlier values.
// Each has its own handler, so a failure with the MAC address does not cost the host name.
void CUserNetwork::ReadDeviceObjects(stEquipment* record)
{
    const quint32 ip = record->HostOrderAddress();
    quint8 cipStatus = 0;
    uint32_t status = 0;
    try {
        CipProbeEthernetLinkClass link{};
        if (CipProbe_GetClassEthernetLink(ip, 1, &link, sizeof link, &cipStatus, &status) == 1 && status == 0)
            std::memcpy(record->byMacAddress, link.byPhysicalAddress, sizeof record->byMacAddress);
    } catch (...) {
    }
    try {
        CipProbeTcpIpClass tcpIp{};
        status = 0;
        // The length comes from the device, so it is checked against the record's buffer before
        // the copy. A name that is too long is left out whole, not cut.
        if (CipProbe_GetClassTcpIp(ip, &tcpIp, sizeof tcpIp, &cipStatus, &status) == 1 && status == 0 &&
            tcpIp.wHostNameLength <= sizeof record->szHostName) {
            std::memcpy(record->szHostName, tcpIp.szHostName, tcpIp.wHostNameLength);
            record->wHostNameLength = tcpIp.wHostNameLength;
        }
    } catch (...) {
    }
}

// False when the record was not kept (a duplicate or a refused key).
bool CUserNetwork::AddDetected(stEquipment* record, const QString& key)
{
    // Takes over the record in either case: it goes into the map or is deleted here, so the caller
    // must not touch it after false. For a repeated address the first record stays.
    if (m_mapEquipment.GetAt(key)) {
        SendHostMessage(
            KelFormat(QStringLiteral("Duplicate IP address on the network: %s, or previous Network "
                                     "Detection may be cancelled. Retry at a later time if it was "
                                     "cancelled.\n"),
                      key),
            COutputInfoInterface::Error);
        delete record;
        return false;
    }
    if (!m_mapEquipment.InsertAfter(key, record, nullptr)) {
        delete record;
        return false;
    }
    return true;
}

// Polls the session for devices until none has turned up for the time limit, so a busy network may
// be scanned for much longer than that. Each accepted device is read, entered in the map and given
// its nodes before the next poll.
void CUserNetwork::ScanNetwork()
{
    try {
        m_bLibraryChanged = 0;
        registerIcons();
        readModuleAddress(m_dwModuleIp);
        m_mapEquipment.RemoveAll(1);
        COnlineSession* session = GetOnlineSession();
        if (!session || !session->StartDetection())
            return;
        CAppDlgProgress* progress = GetProgressDialog();
        if (progress->CheckCancelButton()) {
            m_mapEquipment.RemoveAll(1);
            return;
        }
        progress->SetRange(0, 100);
        progress->SetPos(0);
        QElapsedTimer clock;
        clock.start();
        qint64 start = clock.elapsed();
        quint32 elapsed = 0;
        const quint32 limit = DetectionTimeLimit();
        m_nDetected = 0;
        while (elapsed < limit) {
            // With the limit of 20000 one step is 200 ms, so 5000 ms of silence show as 25. The
            // bar falls back when a device is found.
            progress->SetPos(int(elapsed / (limit / 100)));
            CipLinkDetectedDevice detected{};
            quint32 status = 0;
            session->GetDeviceDetected(&detected, &status);
            if (progress->CheckCancelButton()) {
                m_mapEquipment.RemoveAll(1);
                return;
            }
            // No device is waiting: pause briefly, then measure the silence since the last one.
            if (status != 0) {
                QThread::msleep(kPollPause);
                elapsed = quint32(clock.elapsed() - start);
                continue;
            }
            // Taken before the device is read, so the time spent on reading it counts as soon as a
            // later poll finds nothing.
            start = clock.elapsed();
            auto* record = new stEquipment;
            record->stIdentity = detected;
            quint8 ip[4];
            record->AddressBytes(ip);
            if (!AcceptDetectedAddress(ip)) {
                delete record;
                elapsed = 0;
                continue;
            }
            // Kept as a separate string because the record may be gone after AddDetected.
            const QString key = record->DottedAddress();
            ReadDeviceObjects(record);
            SendHostMessage(KelFormat(QStringLiteral("Device detected: %s"), key),
                            COutputInfoInterface::Information);
            if (!AddDetected(record, key)) {
                elapsed = 0;
                continue;
            }
            if (progress->CheckCancelButton()) {
                EndScan(true);
                return;
            }
            // Nodes are made only on a result of 0; the device is counted below in either case.
            if (GetModuleEquipment(record) == 0) {
                BuildNetworkTree(record);
                refreshLink(GetNetConfigLink());
            }
            ++m_nDetected;
            progress->SetStatus(KelFormat(QStringLiteral("%d EtherNet/IP Stations Detected"), m_nDetected));
            QThread::msleep(kDevicePause);
            elapsed = 0;
        }
        EndScan(true);
    } catch (...) {
        SendHostMessage(KelFormat(QStringLiteral("Exception in the function %s.\n"), "ScanNetwork"),
                        COutputInfoInterface::Error);
        m_bLibraryChanged = 0;
        m_mapEquipment.RemoveAll(1);
    }
}
