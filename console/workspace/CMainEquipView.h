#pragma once
// The "Device Library" tab: the protocol library of the open channel shows
// its device library here; the user adds and removes EDS files, sorts the
// library, shows a device's properties and inserts devices into the
// configuration, also by dragging them onto the channel tree.

#include "CWorkspaceTreeView.h"

class CMainEquipView : public CWorkspaceTreeView
{
    Q_OBJECT

public:
    static constexpr unsigned kImageBitmap = 154;
    static constexpr unsigned kContextMenu = 158;

    explicit CMainEquipView(WorkspaceHost& host, QWidget* parent = nullptr);
    ~CMainEquipView() override;

    void ShowChannel(int board, int channel) override;
    // Destroys the library's node of every item, children first, then the
    // items: the library that made the nodes must still be loaded.
    void ClearTree() override;
    void Reset() override;
    void ShowLibrary();
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(unsigned id, CommandState& state) override;

    void OnAdd();
    void OnFilter();
    quint16 GetProtocol() const { return m_wProtocol; }

protected:
    int DragImageOf(QTreeWidgetItem* item) override;
    void OnDrop(QTreeWidgetItem* item) override;
    bool ChoosesCursor() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The library's answer for one of its six entries; false when the
    // view is hidden, the protocol is not the library's or none is bound.
    bool Supported(int entry);
    bool IsByDll() const;
    void AddFromFiles(CAccessDLL* binding);
    void OnDelete();
    void OnInsert();
    void OnProperties();

    quint16 m_nBoard = 0;
    quint16 m_nChannel = 0;
    quint16 m_wProtocol = 0;
    bool m_bFileDialogUsed = false;
};

// The file dialog filter of a library ("Text|pattern|...|", or a bare
// pattern) in Qt's form.
QString QtFileFilter(const QString& libraryFilter);
// A path with two backslashes after the drive letter and colon keeps one.
QString OneBackslashAfterDrive(const QString& path);
