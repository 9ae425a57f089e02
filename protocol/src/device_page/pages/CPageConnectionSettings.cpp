// The connection page's configuration list: the configuration parameters
// of the selected connection, by group or not, with one row per bit of its
// bit strings, filled again after each change of a value.

#include "CPageConnection.h"

#include "CMFCCtrlList.h"

#include "UserBitParams.h"
#include "UserConnectionParams.h"
#include "UserDeviceQueries.h"

#include "CAppParamEnumSingle.h"

#include "CAppParamGroup.h"

#include <QCheckBox>
#include <QTreeWidget>

// Unlike in showGeneral, m_DisplayArray stays filled after the rows are built, because the bit
// parameters have to live as long as their rows. The next emptyDisplayArray removes them.
void CPageConnection::fillConfigurationList(QTreeWidgetItem* item)
{
    emptyDisplayArray();
    CMFCCtrlList* list = GetList();
    if (!list || !item)
        return;
    CAppParamGroup* displayed = ParamOf(item) ? ParamOf(item)->GetGroup() : nullptr;
    auto* byGroup = qobject_cast<QCheckBox*>(control(kByGroupId));
    if (displayed)
        CollectConnectionParams(displayed, FindConfiguredConnection(displayed), m_bGeneric, m_bAdvanceGeneric,
                                m_pDevice, m_DisplayArray, byGroup && byGroup->isChecked() ? 1 : 0);
    // Has to follow the collecting, since the bit rows are made from the bit strings already in
    // the array.
    AddBitParamsForBitStrings(m_DisplayArray);
    list->BindArray([this](CMFCCtrlList* filled) { styleGroupRows(filled); }, m_DisplayArray, m_pResources,
                    1);
    list->BuildRows();
}

// Rebuilds the list, because a new value can change which rows exist. The current row is therefore
// remembered by its name and not by its number.
int CPageConnection::OnValueChanged(CAppParam* changed)
{
    QTreeWidget* tree = GetTree();
    CMFCCtrlList* list = GetList();
    if (!tree || !list || !tree->currentItem())
        return 0;
    const int row = list->GetCurrentItem();
    const QString name = row >= 0 ? list->GetItemText(row, 0) : QString();
    list->setUpdatesEnabled(false);
    list->RemoveAll();
    // A changed bit is written to its bit string before the refill, which removes the bit
    // parameter that changed points to.
    if (dynamic_cast<CAppParamEnumSingle*>(changed) && changed->GetKey().contains(QStringLiteral("Bit ")))
        ApplyBitParamToOwner(changed);
    fillConfigurationList(tree->currentItem());
    list->setUpdatesEnabled(true);
    // The first row with the remembered name becomes current; if the name is gone, no row is
    // selected here.
    if (!name.isEmpty())
        for (int at = 0; at < list->GetCount(); ++at)
            if (list->GetItemText(at, 0) == name) {
                list->SetCurrentItem(at);
                list->setFocus();
                break;
            }
    return 0;
}
