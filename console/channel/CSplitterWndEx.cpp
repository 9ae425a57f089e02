// Hiding and showing a splitter column.

#include "CSplitterWndEx.h"

// Hides at most one column at a time: the sizes are taken before the hide and put back on showing
// if the column count still matches.
void CSplitterWndEx::HideColumn(int column)
{
    if (m_nHidedCol != -1 || column < 0 || column >= count())
        return;
    m_widths = sizes();
    m_nHidedCol = column;
    widget(column)->hide();
}

void CSplitterWndEx::ShowColumn()
{
    if (m_nHidedCol == -1)
        return;
    const int column = m_nHidedCol;
    m_nHidedCol = -1;
    widget(column)->show();
    if (m_widths.size() == count())
        setSizes(m_widths);
}
