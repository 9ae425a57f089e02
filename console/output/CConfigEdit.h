#pragma once
// The output message list: one row per kept line of the message sink, with
// date and level columns by the sink's options; it copies all rows to the
// clipboard, clears them and sorts them by a column.

#include <QStringList>
#include <QTreeWidget>

#include <array>
#include <set>

class COutputInfo;
class QMenu;
struct st_line;

class CConfigEdit : public QTreeWidget
{
    Q_OBJECT

public:
    // What a column shows.
    enum ColumnKind { KindNone = -1, KindDate = 0, KindLevel = 1, KindEvent = 2 };
    // Commands of the list and of its context menu.
    enum Command : unsigned { ID_CONFIGURATION = 32783, ID_COPY = 32795, ID_CLEAR = 32796 };
    static constexpr unsigned kContextMenuId = 181;

    // Attaches itself to the sink as its list view.
    explicit CConfigEdit(COutputInfo& outputInfo, QWidget* parent = nullptr);
    ~CConfigEdit() override;

    // New output options: the columns are built again and refilled; equal
    // options change nothing.
    void SetOptions(qint32 addDate, qint32 addLevel);

    // Rows as the sink fills and empties them.
    int GetRowCount() const;
    void AppendRow(st_line* line, const QStringList& columnTexts);
    // Removes the first row; its line, or null without rows.
    const st_line* TakeFirstRow();
    void DeleteAllRows();
    const st_line* GetRowLine(int row) const;
    // The texts of all columns of a row, one after the other.
    QString GetRowText(int row) const;

    ColumnKind GetColumnKind(int column) const;
    int GetSortCode() const { return m_nSortCode; }

    void OnColumnClick(int column);
    void OnCopy();
    void OnClear();
    // The context menu (Copy, Clear, Configuration...), owned by the caller.
    QMenu* CreateContextMenu();

signals:
    // The output window's settings command, answered by the main frame.
    void configurationRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildColumns();
    void AddColumn(unsigned titleId, int width, ColumnKind kind);
    void SortRows(int sortCode);
    int ContentWidth(QTreeWidgetItem* row) const;
    void FitAutoSizedColumn();
    void ForgetContentWidth(const QTreeWidgetItem* row);

    COutputInfo& m_outputInfo;
    std::array<ColumnKind, 3> m_columnKinds{KindNone, KindNone, KindNone};
    int m_nSortCode = 2;
    std::multiset<int> m_autoSizedWidths;
};
