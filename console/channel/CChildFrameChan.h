#pragma once
// The window of one open channel: the channel tree on the left and, shown
// only while an item module is selected, the input and output item lists
// on the right. Maximised, without a system menu.

#include "ConsoleViews.h"

#include <QMdiSubWindow>

#include <memory>

class CDocChan;
class CListViewTag;
class CSplitterWndEx;
class CTreeNode;
class CTreeViewChan;
class ChannelHost;

// The channel window's content: what the main frame asks of a channel.
class CChannelPane : public QWidget, public ChannelWindow
{
    Q_OBJECT

public:
    static constexpr char kDocumentName[] = "DLLCNF";

    CChannelPane(ChannelHost& host, QWidget* parent = nullptr);
    ~CChannelPane() override;

    int Board() const override;
    int Channel() const override;
    QString Title() const override;
    bool IsModified() const override;
    bool Save() override;
    QWidget* FocusWidget() override;
    FocusStep CycleFocus(QWidget* focus) override;
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(unsigned id, CommandState& state) override;

    void HideRightColumn();
    void ShowRightColumn();
    bool IsRightColumnShown() const { return m_bRightColumn; }

    CDocChan& Document() { return *m_pDocument; }
    CTreeViewChan* GetTreeView() const { return m_pTree; }
    CSplitterWndEx* GetOuterSplitter() const { return m_pOuter; }
    CListViewTag* GetUpperList() const { return m_pUpper; }
    CListViewTag* GetLowerList() const { return m_pLower; }

private:
    void OnModuleSelected(const CTreeNode* module);
    CListViewTag* FocusedList() const;
    // Selects the list's first selected row (row 0 when none is) and gives
    // it the focus; false while the item lists are hidden.
    bool FocusItemList(CListViewTag* list);

    ChannelHost& m_host;
    std::unique_ptr<CDocChan> m_pDocument;
    CSplitterWndEx* m_pOuter = nullptr;
    CSplitterWndEx* m_pInner = nullptr;
    CTreeViewChan* m_pTree = nullptr;
    CListViewTag* m_pUpper = nullptr;
    CListViewTag* m_pLower = nullptr;
    bool m_bRightColumn = true;
};

class CChildFrameChan : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit CChildFrameChan(ChannelHost& host, QWidget* parent = nullptr);

    // Opens the channel document; false when it cannot be opened (the
    // caller then deletes the window).
    bool OpenDocument();
    CChannelPane* Pane() const { return m_pPane; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CChannelPane* m_pPane;
};
