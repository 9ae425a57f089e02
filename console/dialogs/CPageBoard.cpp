// The element page.

#include "CPageBoard.h"

#include "CAppInfo.h"
#include "CAppMaskAddrCtl.h"
#include "CSortClass.h"
#include "ConsoleFixedText.h"
#include "ConsoleStrings.h"
#include "MessageBoxes.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Lets the user pick the board type and address of an element. OnInitDialog moves the page's
// fields into the controls, and OnOK moves them back and records in flags whether the element was
// created or removed, or its type changed. The list comes from the description's board table, and
// each row carries its type number. While an element is being added, selecting a type also fills
// in that type's default address.
constexpr unsigned kGroupText = 33536;
constexpr unsigned kTypeColumnText = 33692;
constexpr unsigned kDescriptionColumnText = 33693;
constexpr unsigned kDeletionWarning = 33001;
constexpr int kFirstType = 1;
constexpr int kLastType = 254;

QString BoardName(const st_board_type& board)
{
    return FixedText(board.name);
}

// The name field holds two texts: the name from its start up to a zero, and the default address
// from kBoardNameAddressColumn on.
QString BoardDefaultAddress(const st_board_type& board)
{
    return FixedText(board.name, kBoardNameAddressColumn);
}

} // namespace

bool ParseDefaultAddress(const QString& text, quint8 (&address)[4])
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    // Collected apart from the result, so a bad later part leaves the caller's address untouched.
    quint8 parsed[4];
    for (int part = 0; part < 4; ++part) {
        bool number = false;
        // A part too long for 64 bits clears the flag and is refused like one above 255.
        const qulonglong value = match.captured(part + 1).toULongLong(&number);
        if (!number || value > 255)
            return false;
        parsed[part] = static_cast<quint8>(value);
    }
    std::copy(std::begin(parsed), std::end(parsed), address);
    return true;
}

CPageBoard::CPageBoard(const CAppInfo& info, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), m_info(info), m_boxes(boxes)
{
    setObjectName(QString::number(kTemplateId));
    auto* group = new QGroupBox(ConsoleString(kGroupText), this);
    group->setObjectName(QString::number(kGroupId));
    m_pList = new QTreeWidget(group);
    m_pList->setObjectName(QString::number(kListId));
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({ConsoleString(kTypeColumnText), ConsoleString(kDescriptionColumnText)});
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->header()->setSectionsClickable(true);
    m_pAddress = new CAppMaskAddrCtl(4, L'.', QStringLiteral("%d"), 255);
    m_pAddress->Create(this, QRect(0, 0, 160, 22), kAddressId);
    m_pAddress->setObjectName(QString::number(kAddressId));
    m_pAddress->setMinimumSize(160, 22);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_pList);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pAddress);
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The member is a quint8 but the order is passed as an int, so it goes through a local
        // variable and is stored back for the next click.
        int ascending = m_bAscending;
        SortListColumn(ascending, m_pList, column);
        m_bAscending = static_cast<quint8>(ascending);
    });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CPageBoard::OnSelectionChanged);
}

void CPageBoard::OnInitDialog(bool diagnosticMode)
{
    m_pAddress->setEnabled(!diagnosticMode);
    m_pList->setEnabled(!diagnosticMode);
    // An existing element shows its own address. When adding, the field is left for the default of
    // the type the user selects.
    if (!m_bAdding)
        SetAddress(m_abyAddress);
    FillList();
}

void CPageBoard::FillList()
{
    // Clearing and selecting rows would otherwise run OnSelectionChanged, which could replace the
    // address while adding. The block ends with the function.
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    const QString current = BoardName(m_info.Board(m_byType));
    QTreeWidgetItem* chosen = nullptr;
    for (int type = kFirstType; type <= kLastType; ++type) {
        const st_board_type& board = m_info.Board(type);
        // A type without channels is treated as an unused table entry. Because of these gaps a
        // row's position does not tell its type, so the number is stored in the row.
        if (board.number_of_channel == 0)
            continue;
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, BoardName(board));
        row->setText(1, FixedText(board.identification));
        row->setData(0, Qt::UserRole, type);
        // The current type is matched by name, not number; if several types share the name, the
        // first one listed is selected.
        if (!chosen && row->text(0) == current)
            chosen = row;
    }
    // Without a match the first row is taken; in an empty list this is null and nothing is
    // selected.
    if (!chosen)
        chosen = m_pList->topLevelItem(0);
    if (chosen) {
        m_pList->setCurrentItem(chosen);
        chosen->setSelected(true);
        m_pList->scrollToItem(chosen);
    }
    for (int column = 0; column < 2; ++column)
        m_pList->resizeColumnToContents(column);
}

// Reacts only while adding, so looking through the types of an existing element does not alter its
// address.
void CPageBoard::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> rows = m_pList->selectedItems();
    if (!m_bAdding || rows.isEmpty())
        return;
    const int type = rows.first()->data(0, Qt::UserRole).toInt();
    if (type < 0 || type >= kBoardTypeCount)
        return;
    quint8 address[4];
    // A type whose default address is missing or malformed leaves the control as it is.
    if (ParseDefaultAddress(BoardDefaultAddress(m_info.Board(type)), address))
        SetAddress(address);
}

void CPageBoard::SetAddress(const quint8 (&address)[4])
{
    m_pAddress->SetData(QByteArray(reinterpret_cast<const char*>(address), 4));
}

// Fills the caller's address only when the control delivers one; otherwise it stays unchanged.
bool CPageBoard::ReadAddress(quint8 (&address)[4]) const
{
    tagMASK_ADDR value = {};
    if (!m_pAddress->GetAddress(0, &value))
        return false;
    std::copy(value.abyPart, value.abyPart + 4, address);
    return true;
}

// Returns false when no row is selected or the user declines the warning; the type and the flags
// then keep their values.
bool CPageBoard::OnOK()
{
    const QList<QTreeWidgetItem*> rows = m_pList->selectedItems();
    if (rows.isEmpty())
        return false;
    quint8 address[4] = {0, 0, 0, 0};
    // If the control yields no address, the stored one is kept.
    if (ReadAddress(address))
        std::copy(std::begin(address), std::end(address), m_abyAddress);
    const int chosen = rows.first()->data(0, Qt::UserRole).toInt();
    const quint8 type = static_cast<quint8>(chosen == -1 ? 0 : chosen);
    // A new element counts as created whichever type is chosen. For an existing one the types are
    // compared: going from 5 to 7 sets m_bTypeChanged, and staying at 5 sets no flag.
    if (m_bAdding) {
        m_bCreatedOrRemoved = 1;
    } else if (type != m_byType) {
        if (type != 0) {
            m_bTypeChanged = 1;
        } else {
            if (m_boxes.Show(ConsoleString(kDeletionWarning), mb::kOkCancel | mb::kIconWarning) != mb::kIdOk)
                return false;
            m_bCreatedOrRemoved = 1;
        }
    }
    // Stored last, since the comparison above needs the previous type.
    m_byType = type;
    return true;
}
