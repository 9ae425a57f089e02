/*
 * Lists the connections an owner may still get and returns the one the user picks. OnInitDialog
 * sorts the owner into one of three device kinds, walks its connection group and lets Offered
 * judge each valid entry. Each row carries its connection as a pointer, and a parallel list of I/O
 * types decides which row starts selected. OK and a double click both end in OnOK, which copies
 * the selection into the result members.
 */
#include "CDlgAddConn.h"

#include "UserConnectionQueries.h"
#include "UserDeviceKeys.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserTreeWalk.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

using namespace userkeys;

constexpr int kAddConnRackModule = 63;
constexpr int kAddConnRackAdapter = 64;
constexpr int kAddConnExclusiveOwner = 4;
const QString kSymbolicPath = QStringLiteral("SYMBOL_ANSI");

// How the owner's device takes connections.
enum DeviceKind { kAnyAgain, kGeneric, kEachOnce };

bool isRackOptimized(int ioType)
{
    return ioType == kAddConnRackModule || ioType == kAddConnRackAdapter;
}

// Gives a row of the list, as ioTypes holds one entry per row in the same order. Types 4, 63, 64,
// 1 give row 2, because the search runs from the end; 1, 4, 4 give row 1; an empty list gives -1,
// no row.
int preselection(const QList<int>& ioTypes)
{
    for (qsizetype row = ioTypes.size() - 1; row >= 0; --row)
        if (isRackOptimized(ioTypes.at(row)))
            return static_cast<int>(row);
    const qsizetype owner = ioTypes.indexOf(kAddConnExclusiveOwner);
    if (owner >= 0)
        return static_cast<int>(owner);
    return ioTypes.isEmpty() ? -1 : 0;
}

} // namespace

CDlgAddConn::CDlgAddConn(QWidget* parent)
    : CDeviceDialog(kDialogId, QStringLiteral("Select the connection to add"), parent),
      m_pList(new QListWidget(this))
{
    m_pList->setObjectName(QString::number(kListId));
    QDialogButtonBox* buttons = MakeButtons([this] { OnOK(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Connection to Add :"), this));
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
}

CDlgAddConn::~CDlgAddConn() = default;

bool CDlgAddConn::Offered(CUserParamConnection* connection, int kind, int statusConfigured,
                          int otherConfigured)
{
    // kAnyAgain matches neither branch, so for those owners only the rack rules further down can
    // refuse.
    if (kind == kEachOnce) {
        QString path;
        quint8 origin = 0;
        connection->GetPath(path, origin);
        if (path != kSymbolicPath && HasConfiguredConnKey(m_pOwner, connection->GetKey()))
            return false;
    } else if (kind == kGeneric) {
        // The name alone tells the two sorts apart: with statusConfigured 1 and otherConfigured 0,
        // names containing "Status" drop out and the rest stay.
        const bool status = connection->GetName().contains(QStringLiteral("Status"));
        if ((status && statusConfigured) || (!status && otherConfigured))
            return false;
    }
    const int ioType = connection->GetIOType();
    // A missing chassis or device counts as no rack-optimized module, so type 64 is not offered.
    if (ioType == kAddConnRackAdapter &&
        !(m_pChassis && m_pDevice && ChassisHasRackOptModule(m_pChassis, m_pDevice, m_pOwner)))
        return false;
    return !(isRackOptimized(ioType) && HasConfiguredConnections(m_pOwner));
}

void CDlgAddConn::OnInitDialog()
{
    m_pList->clear();
    CAppParamGroup* displayed = ParamAt<CAppParamGroup>(m_pOwner, kDisplayedConnections);
    CAppParamGroup* manager = ParamAt<CAppParamGroup>(m_pOwner, devicekeys::kConnections);
    if (!displayed || !manager)
        return;
    DeviceKind kind = kEachOnce;
    if (IsGenericDisplayAll(m_pOwner) || IsAdvanceGenericDevice(m_pOwner))
        kind = kAnyAgain;
    else if (IsGenericDevice(m_pOwner))
        kind = kGeneric;
    int otherConfigured = 0;
    int statusConfigured = 0;
    if (kind == kGeneric)
        ClassifyStatusParams(otherConfigured, statusConfigured, displayed);
    QList<int> ioTypes;
    for (unsigned i = 0; i < manager->GetCount(); ++i) {
        CAppParam* child = nullptr;
        manager->GetAt<CAppParam>(manager->GetKeyAt(i), child);
        // This check is what allows the static_cast below; other children of the group are passed
        // over.
        if (!child || child->GetClassName() != u"CUserParamConnection")
            continue;
        auto* connection = static_cast<CUserParamConnection*>(child);
        if (!connection->IsValid() || !Offered(connection, kind, statusConfigured, otherConfigured))
            continue;
        auto* item = new QListWidgetItem(connection->GetName(), m_pList);
        // The row holds a bare address, so the connection must still exist when OnOK reads it
        // back.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(connection)));
        ioTypes.append(connection->GetIOType());
    }
    m_pList->setCurrentRow(preselection(ioTypes));
}

void CDlgAddConn::OnOK()
{
    m_nSelection = m_pList->currentRow();
    if (QListWidgetItem* item = m_pList->currentItem())
        m_pResult = reinterpret_cast<CUserParamConnection*>(item->data(Qt::UserRole).value<quintptr>());
    accept();
}
