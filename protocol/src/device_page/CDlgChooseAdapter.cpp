/*
 * Lets the user pick one host address, or row 0 for all of them, and puts the choice into effect.
 * OnInitDialog fills the tree and m_Addresses side by side, so a row number finds its address.
 * OnItemChanged makes the check boxes exclusive, with m_bFilling holding off the changes the code
 * makes itself. OnOK sets the selected address, accepts, saves it to the ini file and then lets
 * TakeChange restart the session if needed. The adapter source and the session control are
 * replaceable and looked up at each use.
 */
#include "CDlgChooseAdapter.h"

#include "COnlineSession.h"
#include "UserTextTools.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppTools.h"

#include "NetworkAdapters.h"
#include "PrivateProfile.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

constexpr unsigned kAddressColumnText = 11655;
constexpr unsigned kAdapterColumnText = 11656;
constexpr unsigned kAutomaticText = 11657;
constexpr unsigned kAllAdaptersText = 11658;
constexpr unsigned kSelectAddressText = 11057;
constexpr unsigned kNextOnlineText = 11212;
constexpr int kAddressColumnWidth = 150;
constexpr int kAdapterColumnWidth = 200;

AdapterLister& installedLister()
{
    static AdapterLister lister;
    return lister;
}

CAdapterSessionControl*& installedSession()
{
    static CAdapterSessionControl* control = nullptr;
    return control;
}

// The library's online session, when no test gives its own.
class LibrarySession : public CAdapterSessionControl
{
public:
    // A session that does not exist answers 0 to all three calls, the same as being offline.
    int IsOnline() override { return GetOnlineSession() && GetOnlineSession()->m_bOnline == 1 ? 1 : 0; }
    int GoOffline() override { return GetOnlineSession() ? GetOnlineSession()->GoOffline() : 0; }
    int GoOnline() override { return GetOnlineSession() ? GetOnlineSession()->GoOnline() : 0; }
};

CAdapterSessionControl& sessionControl()
{
    static LibrarySession library;
    return installedSession() ? *installedSession() : library;
}

// The bytes 192, 168, 1, 10 read on a little-endian host as 0x0A01A8C0; the conversion gives
// 0xC0A8010A, the order the formatter takes.
QString dottedAddress(quint32 networkOrder)
{
    QString text;
    FormatIpHostOrder(qFromBigEndian(networkOrder), text);
    return text;
}

} // namespace

void SetAdapterLister(const AdapterLister& lister)
{
    installedLister() = lister;
}

// The entries are appended without clearing the list first, and a failed listing leaves it
// untouched.
bool ListSystemAdapters(QList<AdapterEntry>& entries)
{
    std::vector<korvo::platform::AdapterAddress> addresses;
    if (!korvo::platform::listAdapterAddresses(addresses))
        return false;
    for (const korvo::platform::AdapterAddress& address : addresses)
        entries.append({address.address, QString::fromLocal8Bit(address.name)});
    return true;
}

void SetAdapterSessionControl(CAdapterSessionControl* control)
{
    // Only the pointer is kept, so the control must live until another one or null is set.
    installedSession() = control;
}

CDlgChooseAdapter::CDlgChooseAdapter(QWidget* parent)
    : CDeviceDialog(kDialogId, QStringLiteral("Choose Network Adapter"), parent),
      m_pList(new QTreeWidget(this))
{
    m_pList->setObjectName(QString::number(kListId));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({ProtocolString(kAddressColumnText), ProtocolString(kAdapterColumnText)});
    m_pList->setColumnWidth(0, kAddressColumnWidth);
    m_pList->setColumnWidth(1, kAdapterColumnWidth);
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
    QDialogButtonBox* buttons = MakeButtons([this] { OnOK(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    resize(kAddressColumnWidth + kAdapterColumnWidth + 60, 260);
}

CDlgChooseAdapter::~CDlgChooseAdapter() = default;

// Must add exactly one address per tree row, since m_Addresses is read by row number. Setting the
// check state can emit itemChanged, so the caller holds m_bFilling.
void CDlgChooseAdapter::AddRow(const QString& address, const QString& name, quint32 value)
{
    auto* item = new QTreeWidgetItem(m_pList, {address, name});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_Addresses.append(value);
}

void CDlgChooseAdapter::OnInitDialog()
{
    m_bFilling = 1;
    m_pList->clear();
    m_Addresses.clear();
    m_nCheckedRow = -1;
    m_dwPreviousAddress = GetSelectedAdapterIp();
    AddRow(ProtocolString(kAutomaticText), ProtocolString(kAllAdaptersText), 0);
    QList<AdapterEntry> adapters;
    const AdapterLister& lister = installedLister();
    if (lister ? lister(adapters) : ListSystemAdapters(adapters)) {
        // Row 0 comes on top of the limit: with 120 addresses the first 99 are shown, 100 rows in
        // all.
        for (const AdapterEntry& adapter : adapters.mid(0, kMostAddresses))
            AddRow(dottedAddress(adapter.address), adapter.name, adapter.address);
        // Falls back to "Automatic" when the address in use is not listed; if several rows have
        // it, the last is checked. When the listing fails, no row is checked and the user has to
        // choose.
        int checked = 0;
        for (int row = 0; row < m_Addresses.size(); ++row)
            if (m_Addresses.at(row) == m_dwPreviousAddress)
                checked = row;
        CheckRow(checked);
    }
    m_pList->resizeColumnToContents(0);
    m_pList->resizeColumnToContents(1);
    m_bFilling = 0;
}

void CDlgChooseAdapter::CheckRow(int row)
{
    if (QTreeWidgetItem* item = m_pList->topLevelItem(row)) {
        item->setCheckState(0, Qt::Checked);
        m_nCheckedRow = row;
    }
}

void CDlgChooseAdapter::OnItemChanged(QTreeWidgetItem* item)
{
    const int row = m_pList->indexOfTopLevelItem(item);
    // Clearing the checked row returns here and leaves m_nCheckedRow as it is, so it is possible
    // that no box is checked; checking that same row again needs no work either.
    if (m_bFilling || row < 0 || item->checkState(0) != Qt::Checked || row == m_nCheckedRow)
        return;
    // Unchecking the previous row emits itemChanged again; the flag ends that nested call at once.
    m_bFilling = 1;
    if (QTreeWidgetItem* previous = m_pList->topLevelItem(m_nCheckedRow))
        previous->setCheckState(0, Qt::Unchecked);
    m_nCheckedRow = row;
    m_bFilling = 0;
}

bool CDlgChooseAdapter::OnOK()
{
    // Asks the boxes and not m_nCheckedRow, because the user may have cleared that row.
    int row = -1;
    for (int index = 0; index < m_pList->topLevelItemCount() && row < 0; ++index)
        if (m_pList->topLevelItem(index)->checkState(0) == Qt::Checked)
            row = index;
    if (row < 0 || row >= m_Addresses.size()) {
        CAppTools::MessageBoxW(ProtocolString(kSelectAddressText), kBoxExclamation);
        return false;
    }
    const quint32 address = m_Addresses.at(row);
    // Comes before TakeChange, so that the new address is already selected when the session goes
    // online again.
    SetSelectedAdapterIp(address);
    accept();
    SaveChoice(address);
    TakeChange(address);
    return true;
}

void CDlgChooseAdapter::SaveChoice(quint32 address)
{
    const QString file = JoinFolder(GetEdsLibraryPath(), QStringLiteral("option.ini"));
    QString reason;
    if (!korvo::profile::writeProfileString(file, QStringLiteral("Option"), QStringLiteral("IP_ADDRESS"),
                                            dottedAddress(address), &reason))
        // The choice holds for this session; the user hears that it will
        // not be there at the next start.
        RefuseWithMessage(
            KelFormat(QStringLiteral("The network adapter could not be saved in %s: %s"), file, reason));
}

void CDlgChooseAdapter::TakeChange(quint32 address)
{
    if (address == m_dwPreviousAddress)
        return;
    if (IsDiagnosticMode()) {
        CAppTools::MessageBoxW(ProtocolString(kNextOnlineText), kBoxInformation);
        return;
    }
    CAdapterSessionControl& session = sessionControl();
    // A session that was offline is left so, and one whose GoOffline returns 0 is not told to go
    // online.
    if (session.IsOnline() && session.GoOffline())
        session.GoOnline();
}
