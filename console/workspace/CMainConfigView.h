#pragma once
// The configuration workspace: a tree of the open configuration with its
// description, the boards it configures, each board's channels and the
// external tools. The user adds, edits and deletes boards here, opens a
// channel by selecting it and starts tools; the rest of the console looks
// boards and channels up in it.

#include "ConsoleViews.h"
#include "WorkspaceNode.h"

#include <QIcon>
#include <QList>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class WorkspaceHost;

class CMainConfigView : public QTreeWidget, public ConfigurationView
{
    Q_OBJECT

public:
    static constexpr unsigned kImageBitmap = 132;
    static constexpr unsigned kContextMenu = 155;
    static constexpr int kImageRoot = 0;
    static constexpr int kImageConfiguration = 1;
    static constexpr int kImageBoard = 2;
    static constexpr int kImageChannelClosed = 5;
    static constexpr int kImageChannelOpen = 6;
    static constexpr int kImageTool = 15;
    // The item data role holding the image index an item shows.
    static constexpr int kImageRole = Qt::UserRole + 1;

    CMainConfigView(WorkspaceHost& host, QWidget* parent = nullptr);
    ~CMainConfigView() override;

    // The view the application knows, or null.
    static CMainConfigView* Instance();

    // Window creation and the first update.
    void Create();
    void OnInitialUpdate();

    // ConfigurationView.
    QWidget* Widget() override { return this; }
    int CountBoards() const override;
    std::optional<ConsoleBoard> FindBoardNode(int board) const override;
    int BoardChannelCount(int board) const override { return GetBoardChannelCount(board); }
    int ChannelProtocol(int board, int channel) const override { return GetChannelProtocol(board, channel); }
    void Rebuild() override { RebuildTree(); }
    void SelectFirstChannel() override;
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(unsigned id, CommandState& state) override;

    st_workspace_node* FindBoard(int board) const;
    int GetBoardChannelCount(int board) const;
    int GetChannelProtocol(int board, int channel) const;
    void SetBoardAddress(int board, const quint8* address);
    void SetChannelClosed(int board, int channel) override;
    void RebuildTree();

    bool CanAdd() const;
    bool CanDelete() const;
    bool CanShowProperties() const;
    bool CanOpenConfigurationManager() const;
    void OnAdd();
    void OnDelete(bool silent);

    // The context menu as shown on a right click, with its states.
    std::unique_ptr<QMenu> BuildContextMenu();
    // Lets the view ask the workspace bar whether the mouse is over its
    // splitter (the answer clears the bar's flag).
    void SetSplitterHoverQuery(std::function<bool()> query) { m_splitterHover = std::move(query); }

    st_workspace_node* NodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* GetRootItem() const { return m_hRoot; }
    QTreeWidgetItem* GetConfigurationItem() const { return m_hConfig; }
    const QString& GetConfigFolderName() const { return m_strConfigFolder; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    enum class SheetResult { Unchanged, TypeChanged, Delete };

    // Tree building.
    void LoadImages();
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, std::unique_ptr<st_workspace_node> node,
                                const QString& text, int image);
    void SetItemImage(QTreeWidgetItem* item, int image);
    QString RootText() const;
    QString BoardText(const st_workspace_node& node) const;
    void AddBoardFromSettings();
    void AddChannelNodes(const st_workspace_node& board, QTreeWidgetItem* boardItem);
    void AddTools();
    QTreeWidgetItem* ItemOf(const st_workspace_node* node) const;
    st_workspace_node* SelectedNode() const;

    // Selection and activation.
    void OnSelectionChanged(QTreeWidgetItem* current);
    void OpenSelectedChannel();
    void ActivateItem(QTreeWidgetItem* item);
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPoint);
    void OnUpdateAdd();

    // Boards, files and tools.
    SheetResult RunBoardSheet(st_workspace_node& node, bool adding);
    void OnBoardProperties(st_workspace_node& node);
    void DeleteBoardFiles(int board);
    void DeleteChannelFiles(int board, int channel, int protocol);
    void RemoveBoardNodes(int board);
    void RunTool(const st_workspace_node& node);

    WorkspaceHost& m_host;
    QList<QIcon> m_images;
    bool m_bSelectionOpened = false;
    bool m_bFirstSelection = true;
    QTreeWidgetItem* m_hRoot = nullptr;
    QTreeWidgetItem* m_hConfig = nullptr;
    QString m_strConfigFolder;
    std::vector<std::unique_ptr<st_workspace_node>> m_nodes;
    std::function<bool()> m_splitterHover;
};

// The address-changed callback of the channel record: the bytes become the
// address of board 1, whichever board the open channel is on.
void UpdateConsoleAddress(const quint8* address);
