#pragma once
// The "Network Detection" tab: the protocol library of the open channel
// shows the devices it detected; the user reads the network, inserts a
// device or the whole network into the configuration (also by dragging it
// onto the channel tree), shows properties, runs the online action and
// chooses the network adapter.

#include "CWorkspaceTreeView.h"

class CMainOnLineView : public CWorkspaceTreeView
{
    Q_OBJECT

public:
    static constexpr unsigned kImageBitmap = 216;
    static constexpr unsigned kContextMenu = 159;

    explicit CMainOnLineView(WorkspaceHost& host, QWidget* parent = nullptr);

    void ShowChannel(int board, int channel) override { ShowNetwork(board, channel); }
    void ShowNetwork(int board, int channel);
    void Reset() override;
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(unsigned id, CommandState& state) override;

protected:
    int DragImageOf(QTreeWidgetItem* item) override;
    void OnDrop(QTreeWidgetItem* item) override;
    bool ChoosesCursor() const override { return true; }
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool Supported(int entry);
    bool IsEnabled(unsigned id);
    void OnReadNetwork();

    quint16 m_nBoard = 0;
    quint16 m_nChannel = 0;
    quint16 m_wProtocol = 0;
};
