#pragma once
// The "Port Configuration" page of a device of the configuration: the
// device's port-configuration group (its own, edited in place under the
// sheet's undo) filled from the live device, each row marked read or
// refused, written back whole or one part at a time. The page starts from
// the device's configured address and host name, and a host name changed
// here becomes the device's configured one when the page is left online.
// The buttons that talk to the device work only while online.

#include "CHelpPage.h"

#include <QString>
#include <QStringList>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CMFCCtrlList;
class QComboBox;
class QRadioButton;

class CPageOnlineAddress : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20146;
    static constexpr unsigned kInstanceComboId = 11205;
    static constexpr unsigned kInstanceLabelId = 11207;
    static constexpr unsigned kSetAllId = 11128;
    static constexpr unsigned kSetPartId = 11129;
    static constexpr unsigned kGetValuesId = 11131;
    static constexpr unsigned kRefreshInstancesId = 11121;
    static constexpr unsigned kGeneralRadioId = 11195;
    static constexpr unsigned kTcpIpRadioId = 11196;
    static constexpr unsigned kPhysicalRadioId = 11197;
    static constexpr unsigned kHostNameRadioId = 11198;
    static constexpr unsigned kListId = 13605;
    // The narrowest first column that is not widened after autosizing.
    static constexpr int kNarrowColumn = 130;

    CPageOnlineAddress(CAppParam* node, CAppResources* resources);
    ~CPageOnlineAddress() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    // Reads the radio group into the selected part.
    int UpdateData(int save) override;

    void OnGetValues();
    void OnSetAllValues();
    void OnSetPartValues();
    void OnRefreshInstances();
    // After every fill and refresh of the list.
    void OnlineAddressListCallback(CMFCCtrlList* list);

    // The width of the first column after autosizing: one narrower than
    // kNarrowColumn grows by 1.15, truncated to whole pixels.
    static int WidenNarrowColumn(int width);

    CAppParamGroup* GetGroup() const { return m_pGroup; }
    const QStringList& GetFailedKeys() const { return m_FailedKeys; }
    const QStringList& GetConfirmedKeys() const { return m_ConfirmedKeys; }
    int AreValuesNotRead() const { return m_bValuesNotRead; }
    int GetSelectedPart() const { return m_nSelectedPart; }
    // The device address of the last fill of the instance list, as stored.
    quint32 GetInstancesAddress() const { return m_dwInstancesAddress; }

private:
    QWidget* control(unsigned id) const;
    CMFCCtrlList* list() const;
    void connectButtons();
    void enableDeviceButtons();
    void copyConfiguredValues();
    void carryHostName();
    void rebuildRows();
    // The device's address as stored; "Bad pointer" without NET_IPADDR.
    quint32 DeviceAddress() const;
    quint8 SelectedInstance() const;
    void FillInstances(quint32 address);
    bool isOnline() const;

    QComboBox* m_pInstances = nullptr;
    QRadioButton* m_pGeneralRadio = nullptr;
    int m_nSelectedPart = 0;
    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pGroup = nullptr;
    QStringList m_FailedKeys;
    QStringList m_ConfirmedKeys;
    int m_bValuesNotRead = 1;
    quint32 m_dwInstancesAddress = 0;
};
