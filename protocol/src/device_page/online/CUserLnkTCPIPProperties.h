#pragma once
// The link page of the module's TCP/IP settings: the group's parameters in
// a list, checked when the page is left so that the module never gets an
// address it cannot use. Its address-mode selector stays hidden; the
// listed rows follow the mode it is given. In diagnostic mode the list is
// shown greyed and takes no change.

#include "CAppLnkParamList.h"

#include <QColor>

class CAppCtrlCombo;
class CAppCtrlStatic;
class CAppParamGroup;

class CUserLnkTCPIPProperties : public CAppLnkParamList
{
    KEL_DECLARE_DYNCREATE(CUserLnkTCPIPProperties)

public:
    static constexpr unsigned kDialog = 20135;
    static constexpr unsigned kSelectorId = 11111;
    static constexpr unsigned kSelectorLabelId = 11112;

    // The address modes: the values of ADDR_MODE and the selector's items.
    enum AddressMode { kStatic = 0, kFlashMemory = 1, kBootpDhcp = 2 };

    CUserLnkTCPIPProperties();
    ~CUserLnkTCPIPProperties() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    // 0 keeps the page: an address the module cannot use.
    int OnUserExit() override;
    int OnUserChange(unsigned controlId) override;
    // Selects the mode and lists the address rows it uses.
    void ApplyAddressMode(int mode);

    CAppCtrlCombo* GetSelector() const { return m_pSelector; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppCtrlCombo* m_pSelector = nullptr;
    CAppCtrlStatic* m_pSelectorLabel = nullptr;
    CAppParamGroup* m_pGroup = nullptr;
    QColor m_ListColour;
};
