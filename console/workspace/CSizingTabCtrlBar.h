#pragma once
// The workspace bar docked on the main frame's left: from top to bottom a
// configuration toolbar beside the logo, the configuration view in a pane
// whose height the user drags by the splitter button, a toolbar and the
// library's filter combo box that follow the selected tab, and the tab
// control switching between the device library and network views.

#include "CSizingControlBar.h"
#include "ConsoleViews.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class CMainConfigView;
class CMyBitmapButton;
class ComboBoxControl;
class QComboBox;
class QTabBar;
class QToolBar;
class QToolButton;
class WorkspaceHost;

class CSizingTabCtrlBar : public CSizingControlBar
{
    Q_OBJECT

public:
    static constexpr unsigned kBarId = 158;
    static constexpr unsigned kTabControlId = 482;
    static constexpr unsigned kTabBitmap = 130;
    static constexpr unsigned kConfigToolBar = 151;
    static constexpr unsigned kLibraryToolBar = 164;
    static constexpr unsigned kNetworkToolBar = 166;
    static constexpr unsigned kButtonId = 1919;
    static constexpr unsigned kSplitterBitmap = 241;
    static constexpr unsigned kComboId = 3000;
    static constexpr qsizetype kMaximumTitle = 31;
    static constexpr int kLeastViewHeight = 20;
    static constexpr int kLeastTabHeight = 50;

    explicit CSizingTabCtrlBar(WorkspaceHost& host, QWidget* parent = nullptr);
    ~CSizingTabCtrlBar() override;

    // Builds the bar's controls and the configuration view: false when a
    // toolbar cannot be made.
    bool Create(QMainWindow* frame, const QSize& defaultSize, unsigned controlId,
                Qt::DockWidgetAreas allowedAreas = Qt::AllDockWidgetAreas) override;

    // Adds a tab showing the view (the bar takes it); false without a view.
    bool AddView(const QString& title, QWidget* view);
    void SelectTab(int index);
    void ShowLibraryCombo();
    void HideLibraryCombo();

    // The layout for a client area of cx by cy.
    void Layout(int cx, int cy);
    // Reads and clears the splitter hover flag.
    bool TakeSplitterHover();

    CMainConfigView* GetConfigView() const { return m_pConfigView; }
    QToolBar* GetConfigToolBar() const { return m_pConfigToolBar; }
    QToolBar* GetTabToolBar() const { return m_pTabToolBar; }
    unsigned GetTabToolBarId() const { return m_nTabToolBar; }
    CMyBitmapButton* GetLogoButton() const { return m_pLogo; }
    QToolButton* GetSplitterButton() const { return m_pSplitter; }
    QComboBox* GetCombo() const { return m_pCombo; }
    // The tab control's area (the table's rectangle) and its tab strip,
    // which stands at the area's bottom.
    QWidget* GetTabArea() const { return m_pTabArea; }
    QTabBar* GetTabControl() const { return m_pTabCtrl; }
    int GetCurrentTab() const { return m_nActiveTab; }
    QWidget* GetCurrentView() const { return m_pActiveView; }
    QWidget* GetTabView(int index) const;
    QString GetTabTitle(int index) const;
    bool IsSplitterHover() const { return m_bSplitterHover; }
    bool IsDragging() const { return m_bDragging; }

protected:
    void OnClientResized(const QSize& size) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TCB_ITEM
    {
        QWidget* pWnd;
        QString title;
    };

    bool CreateToolBar(QToolBar*& toolbar, unsigned toolbarId);
    void CreateLogo();
    void LoadTabImages();
    void SwitchView(int index);
    void OnComboChanged();
    bool SplitterEvent(QEvent* event);
    void DragTo(int y);
    void PlaceTabStrip();

    WorkspaceHost& m_host;
    QWidget* m_pTabArea = nullptr;
    QTabBar* m_pTabCtrl = nullptr;
    QToolBar* m_pConfigToolBar = nullptr;
    QToolBar* m_pTabToolBar = nullptr;
    unsigned m_nTabToolBar = 0;
    CMyBitmapButton* m_pLogo = nullptr;
    QToolButton* m_pSplitter = nullptr;
    QComboBox* m_pCombo = nullptr;
    std::unique_ptr<ComboBoxControl> m_pComboControl;
    bool m_bSplitterHover = false;
    int m_nActiveTab = 0;
    QWidget* m_pActiveView = nullptr;
    CMainConfigView* m_pConfigView = nullptr;
    std::vector<TCB_ITEM> m_views;
    int m_nDragStart = 0;
    bool m_bDragging = false;
    bool m_bFirstLayout = true;
    int m_nLastHeight = 0;
};

// The workspace bar as the main frame makes it: the bar is a child of the
// frame, made when the frame asks.
class WorkspaceBarMaker final : public WorkspaceBar
{
public:
    explicit WorkspaceBarMaker(WorkspaceHost& host) : m_host(host) {}
    QWidget* Create(QMainWindow* frame) override;
    void SelectTab(int index) override;
    bool AddView(const QString& title, QWidget* view) override;
    CSizingTabCtrlBar* Bar() const { return m_pBar; }

private:
    WorkspaceHost& m_host;
    QPointer<CSizingTabCtrlBar> m_pBar;
};
