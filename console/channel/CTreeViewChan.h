#pragma once
// The channel tree: the protocol library shows the channel's configuration
// in it, gives every label and image when shown, answers whether each
// command is available and carries the commands out. The console adds the
// save-before steps of some commands, the diagnostic-mode flag and its own
// item-side nodes.

#include "ConsoleViews.h"
#include "TreeCtrlControl.h"

#include <QTreeWidget>

#include <memory>

class CAccessDLL;
class CDocChan;
class ChannelHost;
class QMenu;

// 1 while the diagnostic mode of the open channel runs.
extern int g_bDiagnosticMode;

class CTreeViewChan : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr unsigned kFirstCommand = 20000;
    static constexpr unsigned kLastCommand = 20100;
    static constexpr unsigned kImageBitmap = 103;
    static constexpr unsigned kContextMenu = 100;
    static constexpr unsigned kDeviceToolBar = 102;
    static constexpr int kTextCapacity = 300;
    static constexpr int kSpecialNode = 500;

    CTreeViewChan(ChannelHost& host, CDocChan& document, QWidget* parent = nullptr);
    ~CTreeViewChan() override;

    bool OpenConfiguration();
    void OnInitialUpdate();
    void OnActivateView(bool activate);

    bool OnCommand(unsigned id);
    bool OnUpdateCommand(unsigned id, CommandState& state);
    // Whether the library reports the command as available.
    bool IsSupported(unsigned id) const;
    // The context menu as shown on a right click, with its states; null
    // when the library has no menu 100.
    std::unique_ptr<QMenu> BuildContextMenu();

    // The label and image the library gives an item, asked each time.
    QString ItemText(HTREEITEM item) const;
    int ItemImage(HTREEITEM item) const;

    TreeCtrlControl* GetTreeControl() { return &m_control; }
    int GetToggle() const { return m_nToggle; }

signals:
    // A module node (10000) was selected (true) or another node (false).
    void moduleSelected(const CTreeNode* module);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LoadImages();
    void OnSelectionChanged(QTreeWidgetItem* current);
    int SelectedNodeType() const;
    bool SaveBefore(unsigned promptId);
    void CollapseExpandAll();
    bool OnNodeProperties(QTreeWidgetItem* item, int type);
    void RunLibraryCommand(unsigned id);
    bool UpdateRangeCommand(unsigned id, CommandState& state) const;
    // The rule of every command without a fixed one.
    bool IsEnabledForSelection(unsigned id) const;

    ChannelHost& m_host;
    CDocChan& m_document;
    TreeCtrlControl m_control;
    int m_nBoard = 0;
    int m_nChannel = 0;
    int m_nToggle = 0;
    quint16 m_wProtocol = 0;
    CAccessDLL* m_pBinding = nullptr;
    bool m_bFirstOpening = true;
};

// Special nodes: the item side's (500, 10000, 10001) and the device names.
bool IsSpecialNode(int type);
// Display-only nodes: the library's other nodes above 10000.
bool IsDisplayOnlyNode(int type);
