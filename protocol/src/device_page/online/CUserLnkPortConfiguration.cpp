/*
 * Edits a private copy of a parameter group against a live network device. OnUserCreate clones the
 * template and stores the selected device's address in it, OnUserInit adds the controls, and
 * OnUserChange sends each button to a read, a full write, a partial write or a chassis-size write.
 * Reads and parameter writes are handed the failed and confirmed key lists, which MarkRows then
 * uses to mark the list. m_bValuesNotRead starts at 1 and blocks both parameter writes until
 * OnGetValues has run once.
 */
#include "CUserLnkPortConfiguration.h"

#include "CQRN_OnlinePortConfiguration.h"
#include "EthernetLinkInstances.h"
#include "OnlinePageTemplates.h"
#include "OnlinePortRows.h"

#include "BaseDllRules.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceHelpers.h"
#include "UserDevicePageTools.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlList.h"
#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "CAppToolsLnk.h"

#include <QRadioButton>

namespace {

using namespace onlineport;

constexpr unsigned kChassisNotNumericText = 11363;
constexpr unsigned kLargestChassisSize = 255;

const QString kPortTemplatePath = QStringLiteral("SYS_CONST\\ONLINE_ADDRESS");

[[noreturn]] void raisePortPagePointer(unsigned line)
{
    throw CAppException(QStringLiteral("UserlnkPortConfiguration"), line, ProtocolString(kBadPointerText));
}

// The radio button's part of a partial write.
int partOfRadio(unsigned controlId)
{
    switch (controlId) {
    case CUserLnkPortConfiguration::kGeneralRadioId:
        return CQRN_OnlinePortConfiguration::kGeneralPart;
    case CUserLnkPortConfiguration::kTcpIpRadioId:
        return CQRN_OnlinePortConfiguration::kTcpIpPart;
    case CUserLnkPortConfiguration::kPhysicalRadioId:
        return CQRN_OnlinePortConfiguration::kPhysicalPart;
    default:
        return CQRN_OnlinePortConfiguration::kHostNamePart;
    }
}

// Depends on the four radio ids being consecutive, 11195 to 11198. partOfRadio turns every id it
// does not name into the host-name part, so callers test the id here first.
bool isPartRadio(unsigned controlId)
{
    return controlId >= CUserLnkPortConfiguration::kGeneralRadioId &&
           controlId <= CUserLnkPortConfiguration::kHostNameRadioId;
}

// The chassis size shown for the network item: the slots of its rack (the
// item's first child) less one, as the size is written back plus one;
// never below 0.
int chassisSlotsShown(HTREEITEM item, CTreeCtrlInterface* tree)
{
    const HTREEITEM rack = tree->GetChildItem(item);
    // A rack with 11 child items shows 10; an empty rack would give -1 and is raised to 0.
    return rack ? qMax(0, CountChildTreeItems(rack, tree) - 1) : 0;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserLnkPortConfiguration, CAppLnkParamList)
KEL_IMPLEMENT_REGISTER(CUserLnkPortConfiguration, u"Link OnlinePortConfiguration")
KEL_IMPLEMENT_EMPTY_PROFILE(CUserLnkPortConfiguration)

CUserLnkPortConfiguration::CUserLnkPortConfiguration() = default;

CUserLnkPortConfiguration::~CUserLnkPortConfiguration() = default;

void CUserLnkPortConfiguration::OnUserCreate()
{
    // Without the library, its resources or the template the page ends up with no group and no
    // view; TargetAddress checks for that null group.
    CBaseLnkConfig* library = GetEquipListLink();
    CAppResources* resources = library ? library->GetResources() : nullptr;
    CAppParamGroup* source = nullptr;
    if (!resources || !resources->GetAt<CAppParamGroup>(kPortTemplatePath, source) || !source)
        return;
    CAppParam* copy = CloneParam(source);
    // Nothing owns the clone yet, so one that is not a group has to be deleted by hand; after the
    // reset below the unique_ptr owns it.
    if (!copy || !copy->GetGroup()) {
        delete copy;
        return;
    }
    m_pGroup.reset(copy->GetGroup());
    // The second argument of ModifyFlags sets flags and the first clears them, so this adds the
    // page marks, while the host row below loses its not-listed flag and appears in the list.
    ForEachRow(m_pGroup.get(), [](CAppParam* row) {
        if (!row->IsFlagsEnable(kFlagKeepOut))
            row->ModifyFlags(0, kLinkPageMarks);
    });
    SetUserParam(m_pGroup.get());
    CAppParam* host = nullptr;
    if (m_pGroup->GetAt<CAppParam>(kHostKey, host) && host)
        host->ModifyFlags(kFlagNotListed, 0);
    CAppParamAddress* target = nullptr;
    if (!m_pGroup->GetAt<CAppParamAddress>(kTargetKey, target) || !target)
        raisePortPagePointer(__LINE__);
    QByteArray selected;
    GetSelectedNetDeviceIp(selected);
    target->SetData(selected.constData(), 4);
    RegisterOnlinePageTemplates();
    AddView(kDialog, QString());
}

int CUserLnkPortConfiguration::OnUserInit()
{
    m_pInstances = AddLinkedCtrl(*this, kInstanceComboId, new CAppCtrlCombo);
    for (unsigned id : {kGetValuesId, kSetAllId, kSetPartId, kSetChassisId})
        AddLinkedCtrl(*this, id, new CAppCtrlButton);
    m_pChassisSize = AddLinkedCtrl(*this, kChassisSizeId, new CAppCtrlEditNumeric(0, 3));
    // The default for every case in which SetupChassisSize finds no size to show.
    m_pChassisSize->SetValue(CAppVariant(quint8(0)));
    QWidget* page = GetActiveView() ? GetActiveView()->GetCtrlParent() : nullptr;
    for (unsigned id : {kGeneralRadioId, kTcpIpRadioId, kPhysicalRadioId, kHostNameRadioId}) {
        // The radio buttons are part of the view's own widget and are found by object name, the
        // decimal id, such as "11195". A missing button raises, so m_pGeneralRadio is set once the
        // loop ends.
        auto* radio = page ? page->findChild<QRadioButton*>(QString::number(id)) : nullptr;
        if (!radio)
            raisePortPagePointer(__LINE__);
        // The radio is also the context object, so Qt drops the connection together with the
        // button.
        QObject::connect(radio, &QRadioButton::clicked, radio, [this, id] { OnChange(id); });
        if (id == kGeneralRadioId)
            m_pGeneralRadio = radio;
    }
    // setChecked does not emit clicked, so OnChange is not called here and m_nSelectedPart keeps
    // its initial value until the user clicks a radio button.
    m_pGeneralRadio->setChecked(true);
    SetupChassisSize();
    return CAppLnkParamList::OnUserInit();
}

// Goes from the network link through its tree to the selected item and that item's group. A gap
// anywhere on the way leaves the size at 0.
void CUserLnkPortConfiguration::SetupChassisSize()
{
    CBaseLnkConfig* network = GetNetConfigLink();
    if (!network)
        return;
    CAppCtrlTreeViewNode& node = network->GetTreeViewNode();
    CTreeCtrlInterface* tree = node.GetTreeCtrl();
    const HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
    CAppParam* selected = item ? node.GetItemParam(item) : nullptr;
    CAppParamGroup* device = selected ? selected->GetGroup() : nullptr;
    if (!device)
        return;
    // A Flex module gets no chassis size: button, field and label are hidden, and the size is not
    // computed.
    if (IsFlexModule(device)) {
        for (unsigned id : {kSetChassisId, kChassisSizeId, kChassisLabelId})
            ShowWindow(id, 0);
        return;
    }
    if (device->GetKey().contains(u"NET_EQUIP"))
        m_pChassisSize->SetValue(CAppVariant(quint8(chassisSlotsShown(item, tree))));
}

void CUserLnkPortConfiguration::OnUserActive()
{
    CAppLnkParamList::OnUserActive();
    MarkRows();
}

void CUserLnkPortConfiguration::MarkRows()
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    CBaseLnkConfig* network = GetNetConfigLink();
    // The network link's resources are preferred; the page's own serve only when there is no such
    // link.
    onlineport::MarkRows(list, network ? network->GetResources() : GetResources(), m_ConfirmedKeys,
                         m_FailedKeys);
    list->viewport()->update();
    list->resizeColumnToContents(1);
}

// Reverses the byte order of the address read from the group, so 0x0A000001 becomes 0x0100000A.
// OnGetValues swaps it back for the instance list.
quint32 CUserLnkPortConfiguration::TargetAddress()
{
    quint32 address = 0;
    if (!m_pGroup || !CQRN_OnlinePortConfiguration::GetAddress(kTargetKey, address, m_pGroup.get()))
        raisePortPagePointer(__LINE__);
    return SwapBytes32(address);
}

quint8 CUserLnkPortConfiguration::SelectedInstance() const
{
    // With no combo or no selected entry, as before the list is filled, instance 1 is used.
    if (!m_pInstances || m_pInstances->currentIndex() < 0)
        return 1;
    return quint8(m_pInstances->GetValue());
}

void CUserLnkPortConfiguration::OnGetValues(quint32 address)
{
    // Rows still carrying the unread mark lose the page marks before the new result is shown.
    ForEachRow(m_pGroup.get(), [](CAppParam* row) {
        if (row->IsFlagsEnable(kUnreadMark))
            row->ModifyFlags(kLinkPageMarks, 0);
    });
    // Filled on the first read only, and before SelectedInstance is asked below, so the read can
    // use an entry from the list.
    if (m_pInstances && m_pInstances->count() == 0)
        FillEthernetLinkInstances(m_pInstances, SwapBytes32(address));
    // Cleared before the read and not set again on failure: it records that a read was tried, not
    // that it succeeded.
    m_bValuesNotRead = 0;
    CQRN_OnlinePortConfiguration port;
    if (!port.ReadFromDevice(m_pGroup.get(), address, SelectedInstance(), m_FailedKeys, m_ConfirmedKeys))
        FailEveryRow(m_pGroup.get(), m_FailedKeys);
    OnUserActive();
}

bool CUserLnkPortConfiguration::OnSetChassisSize(quint32 address)
{
    bool numeric = false;
    const unsigned size = m_pChassisSize->text().trimmed().toUInt(&numeric);
    // Empty text, a minus sign or a letter fails the conversion; 255 is accepted and 256 refused.
    if (!numeric || size > kLargestChassisSize) {
        CAppTools::MessageBoxW(ProtocolString(kChassisNotNumericText), kBoxOk);
        return false;
    }
    SetChassisSizeOnline(quint16(size), address);
    return true;
}

int CUserLnkPortConfiguration::OnUserChange(unsigned controlId)
{
    // Fetched for every control, so a group without the address row raises whichever control
    // changed.
    const quint32 address = TargetAddress();
    switch (controlId) {
    case kGetValuesId:
        OnGetValues(address);
        return 1;
    case kSetAllId:
    case kSetPartId:
        if (m_bValuesNotRead) {
            CAppTools::MessageBoxW(ProtocolString(kMustGetFirstText), kBoxOk);
            return 1;
        }
        // A full write returns here without the base class; a partial write leaves the switch and
        // goes on to it, as do a chassis size that was sent and a radio click.
        if (controlId == kSetAllId) {
            CQRN_OnlinePortConfiguration port;
            port.WriteAllToDevice(address, SelectedInstance(), m_pGroup.get(), m_FailedKeys, m_ConfirmedKeys);
            OnUserActive();
            return 1;
        }
        {
            CQRN_OnlinePortConfiguration port;
            port.WritePartToDevice(address, SelectedInstance(), m_pGroup.get(), m_nSelectedPart, m_FailedKeys,
                                   m_ConfirmedKeys);
        }
        OnUserActive();
        break;
    case kSetChassisId:
        if (!OnSetChassisSize(address))
            return 1;
        break;
    default:
        // Only remembers the part; nothing reaches the device until the partial-write button is
        // used.
        if (isPartRadio(controlId))
            m_nSelectedPart = partOfRadio(controlId);
        break;
    }
    return CAppLnkParamList::OnUserChange(controlId);
}
