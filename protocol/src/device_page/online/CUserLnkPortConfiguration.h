#pragma once
// The "Port Configuration" link page of a device found on the network: a
// copy of the library's port-configuration group filled from the live
// device, each row marked read or refused, written back whole or one part
// at a time, and the chassis size of a modular device set online. The copy
// is the page's own; closing the page drops whatever was not written.

#include "CAppLnkParamList.h"

#include <QString>
#include <QStringList>

#include <memory>

class CAppCtrlCombo;
class CAppCtrlEditNumeric;
class CAppParamGroup;
class QRadioButton;

class CUserLnkPortConfiguration : public CAppLnkParamList
{
    KEL_DECLARE_DYNCREATE(CUserLnkPortConfiguration)

public:
    static constexpr unsigned kDialog = 20150;
    static constexpr unsigned kInstanceComboId = 11205;
    static constexpr unsigned kGetValuesId = 11131;
    static constexpr unsigned kSetAllId = 11128;
    static constexpr unsigned kSetPartId = 11129;
    static constexpr unsigned kSetChassisId = 11146;
    static constexpr unsigned kChassisSizeId = 11157;
    static constexpr unsigned kChassisLabelId = 11162;
    static constexpr unsigned kGeneralRadioId = 11195;
    static constexpr unsigned kTcpIpRadioId = 11196;
    static constexpr unsigned kPhysicalRadioId = 11197;
    static constexpr unsigned kHostNameRadioId = 11198;

    CUserLnkPortConfiguration();
    ~CUserLnkPortConfiguration() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserChange(unsigned controlId) override;

    CAppParamGroup* GetPortGroup() const { return m_pGroup.get(); }
    const QStringList& GetFailedKeys() const { return m_FailedKeys; }
    const QStringList& GetConfirmedKeys() const { return m_ConfirmedKeys; }
    int AreValuesNotRead() const { return m_bValuesNotRead; }
    int GetSelectedPart() const { return m_nSelectedPart; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    // The device's address as the group stores it; "Bad pointer" without
    // GEN_IPADDR.
    quint32 TargetAddress();
    quint8 SelectedInstance() const;
    void SetupChassisSize();

    void OnGetValues(quint32 address);
    // False when the size was refused (and the user told why).
    bool OnSetChassisSize(quint32 address);
    void MarkRows();

    std::unique_ptr<CAppParamGroup> m_pGroup;
    CAppCtrlEditNumeric* m_pChassisSize = nullptr;
    QRadioButton* m_pGeneralRadio = nullptr;
    CAppCtrlCombo* m_pInstances = nullptr;
    QStringList m_FailedKeys;
    QStringList m_ConfirmedKeys;
    int m_bValuesNotRead = 1;
    int m_nSelectedPart = 0;
};
