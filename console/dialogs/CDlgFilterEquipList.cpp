// The device library's sort dialog.

#include "CDlgFilterEquipList.h"

#include "CAccessDLL.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows the sort options read from the protocol library and hands a new choice back to it. The
// list is filled once, at the first showing, with one row per option in the library's order, so a
// row's index is also the option's index. OnOK relies on this when it compares the selection with
// the current option.
constexpr unsigned kColumnText = 33034;

} // namespace

CDlgFilterEquipList::CDlgFilterEquipList(CAccessDLL* binding, QWidget* parent)
    : QDialog(parent), m_pBinding(binding)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Sort Device Library"));
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QString::number(kListId));
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(1);
    m_pList->setHeaderLabels({ConsoleString(kColumnText)});
    m_pList->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    QPushButton* ok = MakeButton(this, kIdOk, QStringLiteral("OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, QStringLiteral("Cancel"));
    AddButtonRow(layout, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, &CDlgFilterEquipList::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the list before the base class handles the event. The flag stops a later show event from
// refilling it and discarding the user's selection.
void CDlgFilterEquipList::showEvent(QShowEvent* event)
{
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CDlgFilterEquipList::OnInitDialog()
{
    m_bInitialised = true;
    m_pList->clear();
    if (!m_pBinding)
        return false;
    char16_t names[kFilterNameCount][kFilterNameLength] = {};
    int values[kFilterNameCount];
    // Every slot starts as the end mark, so the loop below stops after the entries the library
    // wrote, or at once if it wrote none.
    std::fill(std::begin(values), std::end(values), kEndOfOptions);
    m_nCurrent = 0;
    m_pBinding->EquipListGetFilter(names, values, &m_nCurrent);
    for (int option = 0; option < kFilterNameCount && values[option] != kEndOfOptions; ++option) {
        // The library's text ends at its terminator or at the field's end.
        names[option][kFilterNameLength - 1] = u'\0';
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, QString::fromUtf16(names[option]));
        row->setData(0, Qt::UserRole, values[option]);
        // A current index outside the options read matches no row, and nothing is selected here.
        if (option == m_nCurrent) {
            m_pList->setCurrentItem(row);
            row->setSelected(true);
        }
    }
    return true;
}

void CDlgFilterEquipList::OnOK()
{
    const QList<QTreeWidgetItem*> rows = m_pList->selectedItems();
    // The row's position is what goes to the library, not the value stored under UserRole. The
    // rows must therefore stay in the order they were read.
    const int selected = rows.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(rows.first());
    // With option 2 current, choosing row 0 sends 0 and marks a change; OK on row 2, or with no
    // selection, sends nothing. The dialog is accepted either way.
    if (m_pBinding && selected >= 0 && selected != m_nCurrent) {
        m_pBinding->EquipListSetFilter(static_cast<unsigned>(selected));
        m_bChanged = 1;
    }
    accept();
}
