#pragma once
// The network detection: the devices that answer a ListIdentity broadcast
// become nodes of the network list (device, and for a modular station its
// chassis and one node per slot), with their MAC address and host name,
// identified against the device library; an EDS the library lacks is taken
// from the device's File object. Also the two rules that name the network
// root and each detected device.

#include "UserRuleBoilerplate.h"

#include "BaseNetwork.h"
#include "CAnalyzeEDS.h"
#include "CEdsFileName.h"

#include "CAppKeyToPtr.h"
#include "CAppParamGroup.h"
#include "CAppRuleValue.h"

#include <CipLink.h>

#include <QString>

#include <memory>
#include <vector>

class CAppParamGroup;

// One detected device of the current scan, owning its identities.
struct stEquipment
{
    quint16 wModuleCount = 0;
    quint16 wModulesPresent = 0;
    quint8 byMacAddress[6] = {};
    quint16 wHostNameLength = 0;
    char szHostName[256] = {};
    CipLinkDetectedDevice stIdentity = {};
    std::unique_ptr<CEdsFileName> pChassisEds;
    std::vector<CEdsFileName> pModuleEds;
    std::unique_ptr<CEdsFileName> pEquipmentEds;

    // The four address bytes as received, first octet first.
    void AddressBytes(quint8 bytes[4]) const;
    // The address with the first octet in the most significant byte.
    quint32 HostOrderAddress() const;
    QString DottedAddress() const;
};

// "Rule Command Upload": the scan behind the network list's Read Network.
class CUserNetwork : public CBaseRuleCommandUpload
{
    USER_RULE_CLASS_BODY(CUserNetwork)
    CUserNetwork();

    int OnCommand(CBaseLnkConfig* link) override;
    void Detect() override;

    void ScanNetwork();
    // 0 for an address ending in 0 or 255 and for the module's own.
    int AcceptDetectedAddress(const quint8 ip[4]) const;
    void BuildNetworkTree(stEquipment* record);
    // 0 when identified (found or not), 52 after a fault.
    int GetModuleEquipment(stEquipment* record);
    // 1 when the device's EDS archive was read and unpacked.
    int UploadDeviceEds(stEquipment* record);
    void QueryModularDevice(CEdsFileName identity, stEquipment* record);
    // A copy of the library's EDS template with the identity's library
    // file analysed into it; 1 when the analysis succeeded.
    int LoadEquipmentEds(const CEdsFileName& identity, std::unique_ptr<CAppParamGroup>& tree);

    CAppKeyToPtr<stEquipment> m_mapEquipment{1};
    int m_nDetected = 0;
    quint8 m_dwModuleIp[4] = {};
    CAnalyzeEDS m_oAnalyze;
    int m_bLibraryChanged = 0;

private:
    quint32 DetectionTimeLimit() const;
    void ReadDeviceObjects(stEquipment* record);
    void EndScan(bool refreshLibrary);
    bool AddDetected(stEquipment* record, const QString& key);
    void QueryByPattern(CAppParamGroup* tree, const CEdsFileName& identity, stEquipment* record);
    void QueryByBackplane(CAppParamGroup* tree, const CEdsFileName& identity, stEquipment* record);
};

// "Rule Net Root Node Name": "Network (a.b.c.d)" for the chosen adapter,
// "Network (Automatic)" without one.
class CUserRuleNameNetRoot : public CAppRuleValue
{
    USER_RULE_CLASS_BODY(CUserRuleNameNetRoot)
    QString GetValue(CAppParam* param) override;
};

// "Rule Net Node Name": the device's name, " : " and its address.
class CUserRuleNameNetEquipment : public CAppRuleValue
{
    USER_RULE_CLASS_BODY(CUserRuleNameNetEquipment)
    QString GetValue(CAppParam* param) override;
};

// The string, or "String %d not found".
QString LoadStringOrId(unsigned id);
// The 8-bit text as a string value of the parameter at the path: 1 when
// the parameter exists.
int SetAnsiValue(CAppParamGroup* group, const QString& path, const QByteArray& text);

// The compressor the upload unpacks with; tests give another (empty puts
// the program folder's back). Past the time limit it is killed.
void SetEdsPackerPath(const QString& path);
QString GetEdsPackerPath();
void SetEdsPackerTimeLimit(int milliseconds);

const CAppDynamic::ST_REGISTRATION& GetUserNetworkRegistration();
const CAppDynamic::ST_REGISTRATION& GetNameNetRootRegistration();
const CAppDynamic::ST_REGISTRATION& GetNameNetEquipmentRegistration();
