/*
 * Edits the port settings of one device and exchanges them with the live device. OnInitDialog
 * finds the port group below the node, marks its rows unread and binds the list to it; OnGetValues
 * then reads the device into that group, and the two write handlers send it back in full or one
 * part at a time. Both writes refuse to run while m_bValuesNotRead is set, so a read has to be
 * asked for first. Each exchange receives the failed and confirmed key lists, and the list
 * callback uses them to mark the rows. Configured values are copied in on activation, and the host
 * name is carried back when the page is left online.
 */
#include "CPageOnlineAddress.h"

#include "CQRN_OnlinePortConfiguration.h"
#include "EthernetLinkInstances.h"
#include "OnlinePortRows.h"

#include "CMFCCtrlList.h"
#include "CNextPrevSheet.h"
#include "COnlineSession.h"

#include "BaseDllRules.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "OnlinePageTemplates.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>

#include <iterator>

namespace {

using namespace onlineport;

constexpr unsigned kLinkParametersId = 11087;

// These keys are looked up below the device's node: the first holds the group this page edits, the
// second is cleared by carryHostName.
const QString kPortGroupKey = QStringLiteral("ONLINE_ADDRESS");
const QString kAutoLinkKey = QStringLiteral("AUTOLINK");
// The settings to write that the device never gives: never marked unread.
const QStringList kWriteOnlyKeys = {QStringLiteral("WRITE_AUTO_GENO"),
                                    QStringLiteral("WRITE_FORCED_DUPLEX_MODE"),
                                    QStringLiteral("WRITE_FORCED_SPEED")};

// The radio buttons in their group's order: the index is the part.
constexpr unsigned kPartRadios[] = {CPageOnlineAddress::kGeneralRadioId, CPageOnlineAddress::kTcpIpRadioId,
                                    CPageOnlineAddress::kHostNameRadioId,
                                    CPageOnlineAddress::kPhysicalRadioId};

// Finds a child by key, giving null for a null node, a node that has no group and an absent key
// alike. Callers can therefore pass m_pGroup or m_pNode unchecked and test only the result.
CAppParam* portChildOf(CAppParam* node, const QString& key)
{
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    CAppParam* found = nullptr;
    if (!group || !group->GetAt<CAppParam>(key, found))
        return nullptr;
    return found;
}

} // namespace

CPageOnlineAddress::CPageOnlineAddress(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("Port Configuration"));
    RegisterOnlinePageTemplates();
}

CPageOnlineAddress::~CPageOnlineAddress() = default;

// Controls are found by object name, which is the decimal text of the id: the list 13605 is the
// child named "13605". An id without such a child gives null.
QWidget* CPageOnlineAddress::control(unsigned id) const
{
    return findChild<QWidget*>(QString::number(id));
}

CMFCCtrlList* CPageOnlineAddress::list() const
{
    return dynamic_cast<CMFCCtrlList*>(control(kListId));
}

// No session at all counts as offline.
bool CPageOnlineAddress::isOnline() const
{
    const COnlineSession* session = GetOnlineSession();
    return session && session->m_bOnline;
}

int CPageOnlineAddress::OnInitDialog()
{
    CMFCCtrlList* rows = list();
    rows->SetStandardColumns(1);
    m_pInstances = qobject_cast<QComboBox*>(control(kInstanceComboId));
    m_pGeneralRadio = qobject_cast<QRadioButton*>(control(kGeneralRadioId));
    CAppParam* found = portChildOf(m_pNode, kPortGroupKey);
    m_pGroup = found ? found->GetGroup() : nullptr;
    if (m_pGroup) {
        // Rows start out marked unread, except those flagged to be kept out and the write-only
        // settings, which no read could ever clear by delivering a value.
        ForEachRow(m_pGroup, [](CAppParam* row) {
            if (!row->IsFlagsEnable(kFlagKeepOut) && !kWriteOnlyKeys.contains(row->GetKey()))
                row->ModifyFlags(0, kUnreadMarks);
        });
        // The binding comes before BuildRows, so that the rows are built from the group and the
        // callback is in place to mark them.
        rows->BindGroup([this](CMFCCtrlList* shown) { OnlineAddressListCallback(shown); }, m_pGroup,
                        m_pResources);
    }
    rows->BuildRows();
    if (m_pGeneralRadio)
        m_pGeneralRadio->setChecked(true);
    connectButtons();
    return 1;
}

void CPageOnlineAddress::connectButtons()
{
    // An id that has no button is skipped, so a dialog without one of these controls still opens.
    const auto on = [this](unsigned id, void (CPageOnlineAddress::*handler)()) {
        if (auto* button = qobject_cast<QAbstractButton*>(control(id)))
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(kGetValuesId, &CPageOnlineAddress::OnGetValues);
    on(kSetAllId, &CPageOnlineAddress::OnSetAllValues);
    on(kSetPartId, &CPageOnlineAddress::OnSetPartValues);
    on(kRefreshInstancesId, &CPageOnlineAddress::OnRefreshInstances);
}

int CPageOnlineAddress::UpdateData(int save)
{
    if (save) {
        // The stored part is the index in kPartRadios, not an offset of the control id: host name
        // is part 2 and physical is part 3, although their ids, 11198 and 11197, run the other
        // way. With no radio checked the earlier part is kept.
        for (int part = 0; part < int(std::size(kPartRadios)); ++part) {
            auto* radio = qobject_cast<QRadioButton*>(control(kPartRadios[part]));
            if (radio && radio->isChecked())
                m_nSelectedPart = part;
        }
    }
    return CHelpPage::UpdateData(save);
}

// Runs only from OnSetActive, so the buttons show the online state at the moment the page was
// activated. The refresh-instances button is not among them; its handler checks the state itself.
void CPageOnlineAddress::enableDeviceButtons()
{
    const bool online = isOnline();
    for (unsigned id : {kSetAllId, kSetPartId, kGetValuesId})
        if (QWidget* button = control(id))
            button->setEnabled(online);
}

// Fills the group's address and host rows from the configured node. Each half is skipped when one
// of its rows is absent.
void CPageOnlineAddress::copyConfiguredValues()
{
    auto* target = dynamic_cast<CAppParamAddress*>(portChildOf(m_pGroup, kTargetKey));
    auto* newAddress = dynamic_cast<CAppParamAddress*>(portChildOf(m_pGroup, kNewAddressKey));
    auto* configured = dynamic_cast<CAppParamAddress*>(portChildOf(m_pNode, kNetAddressKey));
    if (target && configured) {
        QByteArray bytes;
        configured->GetData(bytes);
        target->SetData(bytes);
        // ModifyFlags takes the flags to remove first and those to add second. The target row is
        // locked in every case, whereas the new address below is locked or unlocked to match the
        // configured one.
        target->ModifyFlags(0, kFlagReadOnly);
        if (newAddress) {
            newAddress->SetData(bytes);
            if (configured->IsFlagsEnable(kFlagReadOnly))
                newAddress->ModifyFlags(0, kFlagReadOnly);
            else
                newAddress->ModifyFlags(kFlagReadOnly, 0);
        }
    }
    CAppParam* nodeHost = portChildOf(m_pNode, kHostKey);
    CAppParam* host = portChildOf(m_pGroup, kHostKey);
    QString configuredHost;
    // The host row is overwritten, unlocked and listed only if the configured name could be read;
    // otherwise it keeps its value and flags.
    if (nodeHost && host && m_pNode->GetGroup()->GetValue(kHostKey, configuredHost)) {
        m_pGroup->SetValue(kHostKey, configuredHost);
        host->ModifyFlags(kFlagReadOnly | kFlagNotListed, 0);
    }
}

void CPageOnlineAddress::rebuildRows()
{
    CMFCCtrlList* rows = list();
    rows->RemoveAll();
    rows->BuildRows();
}

int CPageOnlineAddress::OnSetActive()
{
    enableDeviceButtons();
    // Without a new-address row there is nothing to copy, and the page returns 0 before the base
    // class is called.
    if (!portChildOf(m_pGroup, kNewAddressKey))
        return 0;
    // Values and flags must be in place before the rows are rebuilt, because copying can unlock
    // the host row or make it listed.
    copyConfiguredValues();
    rebuildRows();
    return CHelpPage::OnSetActive();
}

// Takes the host name from this page over into the configured node. A name that differs also ends
// automatic linking, both in the stored setting and in the check box on the sheet's first page,
// and unlocks the configured host row.
void CPageOnlineAddress::carryHostName()
{
    CAppParam* host = portChildOf(m_pGroup, kHostKey);
    CAppParam* nodeHost = portChildOf(m_pNode, kHostKey);
    if (!host || !nodeHost)
        return;
    // Finding nodeHost above already proved that the node has a group, so this pointer is not
    // tested again.
    CAppParamGroup* node = m_pNode->GetGroup();
    QString name;
    QString configured;
    m_pGroup->GetValue(kHostKey, name);
    node->GetValue(kHostKey, configured);
    if (name != configured) {
        node->SetValue(kAutoLinkKey, quint32(0));
        CNextPrevSheet* sheet = GetSheet();
        CHelpPage* general = sheet ? sheet->GetPage(0) : nullptr;
        if (auto* check =
                general ? general->findChild<QAbstractButton*>(QString::number(kLinkParametersId)) : nullptr)
            check->setChecked(false);
        nodeHost->ModifyFlags(kFlagReadOnly, 0);
    }
    node->SetValue(kHostKey, name);
}

int CPageOnlineAddress::OnKillActive()
{
    // Offline, the configured host name is left as it was, whatever the page shows.
    if (isOnline())
        carryHostName();
    return CHelpPage::OnKillActive();
}

// The address is looked up in the parent of the port group, not in the new-address row, so typing
// a new address there does not redirect the next exchange.
quint32 CPageOnlineAddress::DeviceAddress() const
{
    quint32 address = 0;
    if (!m_pGroup ||
        !CQRN_OnlinePortConfiguration::GetAddress(kNetAddressKey, address, m_pGroup->GetParent()))
        RaiseBadPointer("pageonlineaddress", __LINE__);
    return SwapBytes32(address);
}

quint8 CPageOnlineAddress::SelectedInstance() const
{
    // Instance 1 stands in when there is no combo box or nothing is selected in it.
    if (!m_pInstances || m_pInstances->currentIndex() < 0)
        return 1;
    return quint8(m_pInstances->currentData().toUInt());
}

void CPageOnlineAddress::FillInstances(quint32 address)
{
    // The address arrives in stored byte order and the instance query takes the swapped one, so
    // this undoes the swap made in DeviceAddress. The member keeps the stored form, which is what
    // OnGetValues compares against.
    FillEthernetLinkInstances(m_pInstances, SwapBytes32(address));
    m_dwInstancesAddress = address;
}

void CPageOnlineAddress::OnGetValues()
{
    const quint32 address = DeviceAddress();
    // The instance list is refilled before SelectedInstance is called below, so the instance read
    // belongs to this device. An unchanged address keeps the user's choice.
    if (address != m_dwInstancesAddress)
        FillInstances(address);
    ForEachRow(m_pGroup, [](CAppParam* row) {
        if (row->IsFlagsEnable(kUnreadMark))
            row->ModifyFlags(kUnreadMarks, 0);
    });
    m_bValuesNotRead = 0;
    CQRN_OnlinePortConfiguration port;
    // If the read as a whole fails, the rows are entered as failed, so the rebuild shows them as
    // refused.
    if (!port.ReadFromDevice(m_pGroup, address, SelectedInstance(), m_FailedKeys, m_ConfirmedKeys))
        FailEveryRow(m_pGroup, m_FailedKeys);
    rebuildRows();
}

void CPageOnlineAddress::OnSetAllValues()
{
    if (m_bValuesNotRead) {
        CAppTools::MessageBoxW(ProtocolString(kMustGetFirstText), kBoxOk);
        return;
    }
    const quint32 address = DeviceAddress();
    CQRN_OnlinePortConfiguration port;
    port.WriteAllToDevice(address, SelectedInstance(), m_pGroup, m_FailedKeys, m_ConfirmedKeys);
    list()->UpdateValues();
}

void CPageOnlineAddress::OnSetPartValues()
{
    if (m_bValuesNotRead) {
        CAppTools::MessageBoxW(ProtocolString(kMustGetFirstText), kBoxOk);
        return;
    }
    const quint32 address = DeviceAddress();
    // Brings m_nSelectedPart up to date from the radio buttons; without it the write would use the
    // part of an earlier call.
    UpdateData(1);
    CQRN_OnlinePortConfiguration port;
    port.WritePartToDevice(address, SelectedInstance(), m_pGroup, m_nSelectedPart, m_FailedKeys,
                           m_ConfirmedKeys);
    list()->UpdateValues();
}

void CPageOnlineAddress::OnRefreshInstances()
{
    const quint32 address = DeviceAddress();
    if (isOnline())
        FillInstances(address);
}

int CPageOnlineAddress::WidenNarrowColumn(int width)
{
    // A width of 129 gives 148.35 and so 148, while 130 stays 130: a column just under the limit
    // ends up wider than one at the limit.
    return width < kNarrowColumn ? int(width * 1.15) : width;
}

void CPageOnlineAddress::OnlineAddressListCallback(CMFCCtrlList* shown)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    // The icons come from the user configuration's resources when that link exists, otherwise from
    // the page's own.
    MarkRows(shown, config ? config->GetResources() : m_pResources, m_ConfirmedKeys, m_FailedKeys);
    shown->resizeColumnToContents(0);
    // Only the first column is widened, and only after autosizing, since the rule works on the
    // width that the contents need.
    shown->setColumnWidth(0, WidenNarrowColumn(shown->columnWidth(0)));
    shown->resizeColumnToContents(1);
    shown->resizeColumnToContents(2);
}
