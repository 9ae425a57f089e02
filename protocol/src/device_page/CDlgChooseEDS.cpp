/*
 * Fills a list from the Module entries of the global EDS list and hands back the entry the user
 * picks. Each row carries the address of its entry, which OnOK, reached by the button or a double
 * click, reads from the current row. The entries are not copied, so the global list has to stay in
 * place until the caller is done with m_pResult.
 */
#include "CDlgChooseEDS.h"

#include "CUserRuleLoadEds.h"
#include "EdsListXml.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr int kDeviceEdsType = 2;
} // namespace

CDlgChooseEDS::CDlgChooseEDS(QWidget* parent)
    : CDeviceDialog(kDialogId, QStringLiteral("Choose an EDS"), parent), m_pList(new QListWidget(this))
{
    m_pList->setObjectName(QString::number(kListId));
    QDialogButtonBox* buttons = MakeButtons([this] { OnOK(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("EDS Name:"), this));
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
}

CDlgChooseEDS::~CDlgChooseEDS() = default;

void CDlgChooseEDS::OnInitDialog()
{
    m_pList->clear();
    // Without a Module node the loop does not run and the list stays empty.
    QRNXML_ELEMENT* modules = QRNXML_FindElement(g_pEdsList, "List_EDS\\Module");
    for (QRNXML_ELEMENT* entry = modules ? modules->child : nullptr; entry; entry = entry->next) {
        if (EdsAttributeInt(entry, "EDS_Type").value_or(kDeviceEdsType) != kDeviceEdsType)
            continue;
        QString text;
        CUserRuleLoadEds::GetEdsEntryDisplayNameByOption(text, entry);
        // An entry without a name gets no row, so m_nSelection counts the rows shown and not the
        // entries of the library.
        if (text.isEmpty())
            continue;
        auto* item = new QListWidgetItem(text, m_pList);
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
    }
    m_pList->setCurrentRow(m_pList->count() > 0 ? 0 : -1);
}

void CDlgChooseEDS::OnOK()
{
    accept();
    m_nSelection = m_pList->currentRow();
    if (QListWidgetItem* item = m_pList->currentItem())
        m_pResult = reinterpret_cast<QRNXML_ELEMENT*>(item->data(Qt::UserRole).value<quintptr>());
}
