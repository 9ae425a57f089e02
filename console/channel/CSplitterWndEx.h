#pragma once
// A splitter that hides one of its columns and shows it again with the
// width it had.

#include <QSplitter>

class CSplitterWndEx : public QSplitter
{
    Q_OBJECT

public:
    using QSplitter::QSplitter;

    void HideColumn(int column);
    void ShowColumn();
    int GetHiddenColumn() const { return m_nHidedCol; }

private:
    int m_nHidedCol = -1;
    QList<int> m_widths;
};
