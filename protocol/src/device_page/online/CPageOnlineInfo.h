#pragma once
// The "Module Informations" page of a live target: the scanner module of
// the channel (module mode 0), a device (device mode 1) or a module in a
// chassis slot, reached through its device's backplane (chassis-module
// mode 2). It reads the target's Identity, Connection Manager, TCP/IP
// Interface, Ethernet Link and Quality of Service objects into a copy of
// the protocol description's template group of each object, shown in the
// parameter list (rows not read show "###"), writes the Quality of
// Service object, resets the target and compares the identity read with
// the one the configuration expects. Nothing is read before Refresh.

#include "CHelpPage.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CMFCCtrlList;
struct CipProbeIdentity;

class CPageOnlineInfo : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20142;
    // The row flag of a value not read ("###").
    static constexpr quint32 kUnreadFlag = 0x4000;
    // The row flag of a row the list does not show.
    static constexpr quint32 kHiddenFlag = 1;

    enum PageMode { kModuleMode = 0, kDeviceMode = 1, kChassisModuleMode = 2 };
    enum Object { kIdentity = 0, kConnectionManager, kTcpIpInterface, kEthernetLink, kQualityOfService };

    CPageOnlineInfo(CAppParam* node, CAppResources* resources);
    ~CPageOnlineInfo() override;

    void SetPageMode(int mode) { m_nPageMode = mode; }
    int GetPageMode() const { return m_nPageMode; }
    int GetSelectedObject() const { return m_nObject; }
    int GetRadioSelection() const { return m_nRadio; }

    int OnInitDialog() override;
    int OnSetActive() override;
    int UpdateData(int save) override;

    void OnResetDevice();
    void OnRefresh();
    void OnIdentity();
    void OnConnectionManager();
    void OnTcpIpInterface();
    void OnEthernetLink();
    void OnQualityOfService();
    void OnWriteQualityOfService();
    void OnRefreshInstances();

    void SelectObject(int object);
    int ReadIdentity();
    int ReadModuleIdentity();
    int ReadFlexModule(quint32 storedAddress, int slot);
    int ReadConnectionManager();
    int ReadTcpIp();
    int ReadEthernetLink();
    int ReadQualityOfService();
    int GetTargetAddress(quint32* address) const;
    int CompareIdentity(const CipProbeIdentity& identity);
    int CompareModuleWithEds(const CipProbeIdentity& identity);
    void MarkAllUnread();
    void ShowInstanceControls(int show);

    // The group the list shows (the page's copy of the template).
    CAppParamGroup* GetDisplayGroup() const { return m_pDisplayGroup.get(); }
    const QStringList& GetFailedKeys() const { return m_FailedKeys; }
    const QStringList& GetConfirmedKeys() const { return m_ConfirmedKeys; }
    quint32 GetInstanceListAddress() const { return m_dwInstanceAddress; }

    static bool IsHeaderKey(const QString& key);
    // The texts of the set bits of a TCP/IP configuration capability.
    static QString CapabilityText(quint32 capability);

private:
    QWidget* control(unsigned id) const;
    template <typename T> T* controlAs(unsigned id) const { return qobject_cast<T*>(control(id)); }
    CMFCCtrlList* list() const;
    void connectSignals();
    CAppParamGroup* templateGroup(const QString& path) const;
    CAppParamGroup* modularDevice() const;
    bool isFlexModuleNode() const;
    void refreshValues();
    void refillRows();
    void OnlineInfoListCallback(CMFCCtrlList* shown);
    int imageIndex(const QString& name) const;

    // Writers of one row; each clears the row's unread mark.
    void setWord(const QString& key, quint16 value);
    void setNumber(const QString& key, quint32 value);
    void setByte(const QString& key, quint8 value);
    void setText(const QString& key, const QString& text);
    void setAddress(const QString& key, const QByteArray& bytes);
    void setBytes(const QString& key, const QByteArray& bytes);
    void clearUnread(const QString& key);
    void writeIdentityRows(const CipProbeIdentity& identity, int nameLimit);
    void writeExtendedStatus(unsigned value);
    void reportReadFailure(quint32 status, quint32 cipStatus);
    using RecordRequest = std::function<uint32_t(quint32 address, uint8_t* cipStatus, uint32_t* status)>;
    int requestRecord(bool markUnread, const RecordRequest& request);
    void qualityOfServiceFailed();
    // 1 with the reply data; 0 when the adapter did not answer or answered
    // with an error (reported); -1 when no path could be built (reported).
    int sendFlexRequest(quint32 storedAddress, int slot, unsigned attribute, QByteArray& replyBytes);

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    int m_nRadio = -1;
    int m_nPageMode = kDeviceMode;
    int m_nObject = kIdentity;
    std::unique_ptr<CAppParamGroup> m_pDisplayGroup;
    quint32 m_dwInstanceAddress = 0;
    QStringList m_FailedKeys;
    QStringList m_ConfirmedKeys;
};

// The page's dialog template (every page makes sure of it).
void RegisterOnlineInfoTemplate();
// The template and the factory "CPageOnlineInfo" (the factory's mode is the
// page mode).
void RegisterOnlineInfoPage();
void UnregisterOnlineInfoPage();
