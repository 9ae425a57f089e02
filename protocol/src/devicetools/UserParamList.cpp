/*
 * Paints the rows of a list and switches the list on or off; an enable value such as 2 enables it
 * but still gives the button-face colour.
 */
#include "UserParamList.h"

#include "CListCtrlStyled.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

void EnableParamList(CListCtrlStyled* list, int enable, const QColor& colour)
{
    if (!list)
        return;
    const QColor background = enable == 1 ? colour : QApplication::palette().color(QPalette::Button);
    for (int row = 0; row < list->GetItemCount(); ++row) {
        list->SetRowBgColor(row, background);
        list->SetRowStyle(row, CListCtrlStyled::STYLE_BACK_COLOR);
    }
    list->setEnabled(enable != 0);
}
