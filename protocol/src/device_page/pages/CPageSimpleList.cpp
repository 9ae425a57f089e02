/*
 * Fills the parameter list from the page's group and sets off the rows whose keys are in
 * HighlightedKeys. OnInitDialog binds the group together with StyleRows as a callback, then has
 * the list build its rows, and greys them last in diagnostic mode. A page without a list or a
 * group still initialises with success.
 */
#include "CPageSimpleList.h"

#include "CMFCCtrlList.h"

#include "UserParamList.h"

#include "BaseGlobalEntry.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <QApplication>
#include <QPalette>

CPageSimpleList::CPageSimpleList() : CHelpPage(kDialogId) {}

CPageSimpleList::CPageSimpleList(CAppParam* group, CAppResources* resources)
    : CHelpPage(kDialogId), m_pResources(resources)
{
    SetGroup(group);
}

CPageSimpleList::~CPageSimpleList() = default;

void CPageSimpleList::SetGroup(CAppParam* group)
{
    m_pGroup = group;
    // A null group leaves the earlier title and its flag as they were.
    if (!group)
        return;
    SetTitle(group->GetName(nullptr, 1));
    m_bUseTitle = 1;
}

const QStringList& CPageSimpleList::HighlightedKeys()
{
    static const QStringList keys = {
        QStringLiteral("GEN_NAME"),          QStringLiteral("GEN_INPUT"),
        QStringLiteral("GEN_OUTPUT"),        QStringLiteral("GEN_SIZE"),
        QStringLiteral("GEN_TIME_OUT"),      QStringLiteral("GEN_BEHAVIOR"),
        QStringLiteral("GEN_PLC_SCAN_TIME"), QStringLiteral("GEN_TIMEOUT_TITLE")};
    return keys;
}

CMFCCtrlList* CPageSimpleList::GetList() const
{
    return findChild<CMFCCtrlList*>(QString::number(kListId));
}

int CPageSimpleList::OnInitDialog()
{
    CMFCCtrlList* list = GetList();
    if (!list)
        return 1;
    list->SetStandardColumns(1);
    CAppParamGroup* group = m_pGroup ? m_pGroup->GetGroup() : nullptr;
    if (!group)
        return 1;
    list->RemoveAll();
    // The callback captures this page, so the list must not call it after the page is gone.
    list->BindGroup([this](CMFCCtrlList* filled) { StyleRows(filled); }, group, m_pResources);
    if (m_pResources)
        list->SetImageList(m_pResources->GetImageList());
    list->BuildRows();
    // Greyed rows (button face, own background) on a disabled list.
    if (IsDiagnosticMode() == 1)
        EnableParamList(list, 0, QApplication::palette().color(QPalette::Button));
    return 1;
}

void CPageSimpleList::StyleRows(CMFCCtrlList* list)
{
    for (int row = 0; row < list->GetCount(); ++row) {
        CAppParam* param = list->GetParam(row);
        // Rows without a parameter keep their normal look.
        if (!param || !HighlightedKeys().contains(param->GetKey()))
            continue;
        list->SetRowBgColor(row, QColor::fromRgb(kHighlightColour));
        list->SetRowStyle(row, kHighlightStyle);
    }
    // The widths are fitted after the styles, since bold text takes more room.
    for (int column = 0; column < list->GetColumnCount(); ++column)
        list->resizeColumnToContents(column);
}
