/*
 * Shows a module's TCP/IP parameters in a list and checks the address before the page is left.
 * OnUserInit fills a hidden mode selector, ApplyAddressMode lists or hides rows to suit a mode,
 * and OnUserExit stores a chosen mode and tests the address range. Diagnostic mode disables the
 * controls and stops list changes before they reach the base class.
 */
#include "CUserLnkTCPIPProperties.h"

#include "OnlinePageTemplates.h"
#include "OnlinePortRows.h"

#include "BaseGlobalEntry.h"
#include "UserAddressChecks.h"
#include "UserParamList.h"

#include "CAppCtrlCombo.h"
#include "CAppCtrlList.h"
#include "CAppCtrlStatic.h"
#include "CAppEmptyProfile.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"

#include <QPalette>

namespace {

const QString kAddressModeKey = QStringLiteral("ADDR_MODE");
const QString kAddressKey = QStringLiteral("GEN_IPADDR");
const QString kAddressTextKey = QStringLiteral("GEN_TEXT_IP");
const QString kNameKey = QStringLiteral("GEN_NAME");
const QString kAddressRowPrefix = QStringLiteral("GEN_");

// Clears the not-listed flag to show the row and sets it to hide the row; the other flags are
// untouched.
void listAddressRow(CAppParam* row, bool listed)
{
    row->ModifyFlags(listed ? onlineport::kFlagNotListed : 0, listed ? 0 : onlineport::kFlagNotListed);
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserLnkTCPIPProperties, CAppLnkParamList)
KEL_IMPLEMENT_REGISTER(CUserLnkTCPIPProperties, u"Link Big_Group")
KEL_IMPLEMENT_EMPTY_PROFILE(CUserLnkTCPIPProperties)

CUserLnkTCPIPProperties::CUserLnkTCPIPProperties() = default;

CUserLnkTCPIPProperties::~CUserLnkTCPIPProperties() = default;

void CUserLnkTCPIPProperties::OnUserCreate()
{
    m_pGroup = GetUserParamAs<CAppParamGroup>();
    RegisterOnlinePageTemplates();
    AddView(kDialog, QString());
}

int CUserLnkTCPIPProperties::OnUserInit()
{
    m_pSelector = AddLinkedCtrl(*this, kSelectorId, new CAppCtrlCombo);
    // Each item is added under its AddressMode value, which OnUserExit later stores as ADDR_MODE.
    m_pSelector->AddItem(kStatic, QStringLiteral("Static"));
    m_pSelector->AddItem(kFlashMemory, QStringLiteral("Flash Memory"));
    m_pSelector->AddItem(kBootpDhcp, QStringLiteral("BOOTP/DHCP"));
    m_pSelectorLabel = AddLinkedCtrl(*this, kSelectorLabelId, new CAppCtrlStatic);
    ShowWindow(kSelectorId, 0);
    ShowWindow(kSelectorLabelId, 0);
    return CAppLnkParamList::OnUserInit();
}

void CUserLnkTCPIPProperties::OnUserActive()
{
    CAppLnkParamList::OnUserActive();
    if (!IsDiagnosticMode())
        return;
    m_pSelector->setEnabled(false);
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    m_ListColour = list->palette().color(QPalette::Base);
    EnableParamList(list, 0, m_ListColour);
}

int CUserLnkTCPIPProperties::OnUserExit()
{
    // The group is fetched again, so the mode and the check below apply to the page's current
    // parameter.
    m_pGroup = GetUserParamAs<CAppParamGroup>();
    // Only a mode the user chose is taken: the selector is hidden, and an
    // unchosen one must not turn the module's mode back to Static.
    if (GetLinkIndex() == 0 && m_pSelector && m_pSelector->GetCurrentItem() >= 0)
        m_pGroup->SetValue(kAddressModeKey, m_pSelector->GetValue(m_pSelector->GetCurrentItem()));
    const QByteArray address = FourAddressBytes(m_pGroup, kAddressKey);
    // An empty result means there are no address bytes to test, and the page may close without the
    // range check.
    if (!address.isEmpty()) {
        const auto* bytes = reinterpret_cast<const quint8*>(address.constData());
        // The first byte becomes the most significant: 192, 168, 1, 10 gives 0xC0A8010A. The casts
        // come before the shifts so that a first byte of 128 or more is not shifted into an int's
        // sign bit.
        const quint32 hostOrder =
            quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
        if (!CheckIpAddressRange(hostOrder))
            return 0;
    }
    return CAppLnkParamList::OnUserExit();
}

int CUserLnkTCPIPProperties::OnUserChange(unsigned controlId)
{
    // Comes before everything else so that a list edit in diagnostic mode is dropped.
    if (IsDiagnosticMode() && controlId == kListId)
        return 0;
    if (controlId == kSelectorId && GetLinkIndex() == 0) {
        ApplyAddressMode(m_pSelector->GetCurrentItem());
        OnActive();
    }
    return CAppLnkParamList::OnUserChange(controlId);
}

void CUserLnkTCPIPProperties::ApplyAddressMode(int mode)
{
    // A negative mode, meaning no selection, leaves the selector alone, but the rows below are
    // still updated as for a mode that is not Static.
    if (mode >= 0)
        m_pSelector->SetCurrentItem(unsigned(mode));
    // GEN_IPADDR and GEN_TEXT_IP keep their state in every mode; the other GEN_ rows are listed
    // for Static only.
    onlineport::ForEachRow(m_pGroup, [mode](CAppParam* row) {
        const QString key = row->GetKey();
        if (key.startsWith(kAddressRowPrefix) && key != kAddressKey && key != kAddressTextKey)
            listAddressRow(row, mode == kStatic);
    });
    // GEN_NAME also has the GEN_ prefix, so the loop has just set it by the Static rule. This step
    // must follow to reverse that: Static hides it, BOOTP/DHCP lists it, and Flash Memory leaves
    // it hidden.
    CAppParam* name = nullptr;
    if (m_pGroup->GetAt<CAppParam>(kNameKey, name) && name)
        listAddressRow(name, mode == kBootpDhcp);
}
