// The workspace bar: its controls, their layout, the splitter drag, the tabs
// and the library's filter combo box.

#include "CSizingTabCtrlBar.h"

#include "CAccessDLL.h"
#include "CMainConfigView.h"
#include "CMyBitmapButton.h"
#include "CResourceModule.h"
#include "CWorkspaceTreeView.h"
#include "ComboBoxControl.h"
#include "WorkspaceHost.h"

#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the workspace bar and keeps its parts in place: the configuration view on top, a splitter
// below it, then a toolbar, a combo box and the tabbed views. Create has to succeed before AddView
// can add tabs, and a tab's index is also its view's index in m_views. A tab change runs through
// SelectTab, which switches the view, refills the toolbar and shows or hides the library's combo
// box. Layout places everything when the height changes, while DragTo moves the split between
// those times. WorkspaceBarMaker creates the bar for the main window and forwards tab calls to it.
constexpr char kLogoFile[] = "KORVO_Logo.bmp";
constexpr int kTabImageWidth = 16;
const QColor kTabTransparent(255, 0, 255);
constexpr int kHeightLossHorizontal = 14;
constexpr int kHeightLossVertical = 18;

QPixmap LoadLogo(const QString& storedData, const QString& programFolder)
{
    for (const QString& folder : {storedData, programFolder}) {
        // QDir takes an empty path as the current directory, so an empty folder must be skipped.
        if (folder.isEmpty())
            continue;
        QPixmap logo(QDir(folder).filePath(QLatin1String(kLogoFile)));
        // The first readable picture wins, so a logo in the stored data folder takes precedence
        // over the one in the program folder.
        if (!logo.isNull())
            return logo;
    }
    return QPixmap();
}

// Moves a control's top by the offset, keeping its bottom when asked.
void MoveTop(QWidget* widget, int offset, bool keepBottom)
{
    // Optional controls may be passed without a test by the caller.
    if (!widget)
        return;
    QRect area = widget->geometry();
    // A positive offset moves up. With top 100, height 50 and offset 10, setTop gives top 90 and
    // height 60, so the bottom stays; translate would keep the height at 50.
    if (keepBottom)
        area.setTop(area.top() - offset);
    else
        area.translate(0, -offset);
    widget->setGeometry(area);
}

} // namespace

CSizingTabCtrlBar::CSizingTabCtrlBar(WorkspaceHost& host, QWidget* parent)
    : CSizingControlBar(parent), m_host(host)
{
}

CSizingTabCtrlBar::~CSizingTabCtrlBar() = default;

bool CSizingTabCtrlBar::Create(QMainWindow* frame, const QSize& defaultSize, unsigned controlId,
                               Qt::DockWidgetAreas allowedAreas)
{
    // The base class comes first, since the controls below are made as children of the client
    // widget. After a false result WorkspaceBarMaker deletes the bar.
    if (!CSizingControlBar::Create(frame, defaultSize, controlId, allowedAreas))
        return false;
    if (!CreateToolBar(m_pConfigToolBar, kConfigToolBar) || !CreateToolBar(m_pTabToolBar, kLibraryToolBar))
        return false;
    m_pConfigToolBar->setObjectName(QString::number(kConfigToolBar));
    m_pTabToolBar->setObjectName(QStringLiteral("tab toolbar"));
    m_nTabToolBar = kLibraryToolBar;
    CreateLogo();

    QWidget* client = GetClient();
    m_pSplitter = new QToolButton(client);
    m_pSplitter->setObjectName(QString::number(kButtonId));
    m_pSplitter->setAutoRaise(true);
    m_pSplitter->setIcon(QPixmap::fromImage(CResourceModule::Console().LoadBitmap(kSplitterBitmap)));
    // Without tracking, Qt reports moves only while a button is down, and SplitterEvent would not
    // see the pointer passing over.
    m_pSplitter->setMouseTracking(true);
    m_pSplitter->setCursor(Qt::SplitVCursor);
    m_pSplitter->installEventFilter(this);

    m_pCombo = new QComboBox(client);
    m_pCombo->setObjectName(QString::number(kComboId));
    m_pCombo->setFont(QApplication::font());
    // Stays hidden until ShowLibraryCombo hands the control to a protocol library.
    m_pCombo->hide();
    m_pComboControl = std::make_unique<ComboBoxControl>(m_pCombo);
    // The activated signal comes only from a choice by the user, so a library filling the box does
    // not set off OnComboChanged.
    connect(m_pCombo, &QComboBox::activated, this, &CSizingTabCtrlBar::OnComboChanged);

    m_pTabArea = new QFrame(client);
    m_pTabArea->setObjectName(QString::number(kTabControlId));
    static_cast<QFrame*>(m_pTabArea)->setFrameShape(QFrame::StyledPanel);
    m_pTabCtrl = new QTabBar(m_pTabArea);
    m_pTabCtrl->setObjectName(QStringLiteral("tabs"));
    m_pTabCtrl->setShape(QTabBar::RoundedSouth);
    m_pTabCtrl->setFont(QApplication::font());
    m_pTabCtrl->setDrawBase(true);
    LoadTabImages();
    connect(m_pTabCtrl, &QTabBar::currentChanged, this, [this](int index) {
        SelectTab(index);
        update();
    });

    m_pConfigView = new CMainConfigView(m_host, client);
    m_pConfigView->SetSplitterHoverQuery([this] { return TakeSplitterHover(); });
    m_pConfigView->Create();
    m_pConfigView->OnInitialUpdate();
    // Lays out once by hand, now that every control Layout touches exists.
    OnClientResized(client->size());
    return true;
}

bool CSizingTabCtrlBar::CreateToolBar(QToolBar*& toolbar, unsigned toolbarId)
{
    // The reference is set even when filling fails; the client widget is the parent and owns the
    // toolbar.
    toolbar = new QToolBar(GetClient());
    toolbar->setIconSize(QSize(16, 15));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return m_host.FillToolBar(toolbar, toolbarId);
}

void CSizingTabCtrlBar::CreateLogo()
{
    const QPixmap logo = LoadLogo(m_host.StoredDataFolder(), m_host.ProgramFolder());
    // Without a picture there is no logo button, which is why Layout tests m_pLogo each time.
    if (logo.isNull())
        return;
    m_pLogo = new CMyBitmapButton(GetClient());
    m_pLogo->setObjectName(QString::number(kButtonId));
    m_pLogo->setIcon(logo);
    m_pLogo->setIconSize(logo.size());
}

void CSizingTabCtrlBar::LoadTabImages()
{
    QPixmap strip = QPixmap::fromImage(CResourceModule::Console().LoadBitmap(kTabBitmap));
    if (strip.isNull())
        return;
    strip.setMask(strip.createMaskFromColor(kTabTransparent));
    for (int tab = 0; tab < m_pTabCtrl->count(); ++tab) {
        // Each tab takes the next 16 pixels of the strip: tab 1 uses columns 16 to 31 and needs a
        // strip at least 32 wide. A tab beyond the end gets no icon. Only existing tabs are
        // served, so AddView calls this again after each insertion.
        if ((tab + 1) * kTabImageWidth <= strip.width())
            m_pTabCtrl->setTabIcon(
                tab, QIcon(strip.copy(tab * kTabImageWidth, 0, kTabImageWidth, strip.height())));
    }
}

bool CSizingTabCtrlBar::AddView(const QString& title, QWidget* view)
{
    if (!view || !m_pTabCtrl)
        return false;
    view->setParent(GetClient());
    // Any widget can be a tab; only the workspace trees also get the hover and combo box
    // callbacks.
    if (auto* tree = dynamic_cast<CWorkspaceTreeView*>(view)) {
        tree->SetSplitterHoverQuery([this] { return TakeSplitterHover(); });
        tree->SetComboVisibility([this](bool show) {
            if (show)
                ShowLibraryCombo();
            else
                HideLibraryCombo();
        });
    }
    m_views.push_back({view, title.left(kMaximumTitle)});
    const int count = static_cast<int>(m_views.size());
    if (count == 1) {
        // The first view is the one shown. Later ones are hidden and disabled until SwitchView
        // picks them.
        m_pActiveView = view;
        view->show();
    } else {
        view->setEnabled(false);
        view->hide();
    }
    {
        // Inserting the first tab makes it current, and the signal for that would run SelectTab in
        // the middle of the set-up.
        const QSignalBlocker quiet(m_pTabCtrl);
        m_pTabCtrl->insertTab(count - 1, m_views.back().title);
    }
    LoadTabImages();
    OnClientResized(GetClient()->size());
    if (m_pConfigView)
        m_pConfigView->setFocus();
    return true;
}

QWidget* CSizingTabCtrlBar::GetTabView(int index) const
{
    // An index out of range gives null, which SwitchView relies on to ignore it.
    return index >= 0 && index < static_cast<int>(m_views.size()) ? m_views[index].pWnd : nullptr;
}

QString CSizingTabCtrlBar::GetTabTitle(int index) const
{
    return index >= 0 && index < static_cast<int>(m_views.size()) ? m_views[index].title : QString();
}

void CSizingTabCtrlBar::SelectTab(int index)
{
    // QTabBar reports -1 when no tab is current.
    if (index < 0)
        return;
    SwitchView(index);
    // The first view added is treated as the library and every other as the network, so the order
    // of the AddView calls matters. This part runs even if SwitchView found nothing to change, so
    // the toolbar and the combo box are brought up to date as well.
    if (index == 0) {
        m_host.FillToolBar(m_pTabToolBar, kLibraryToolBar);
        m_nTabToolBar = kLibraryToolBar;
        ShowLibraryCombo();
    } else {
        m_host.FillToolBar(m_pTabToolBar, kNetworkToolBar);
        m_nTabToolBar = kNetworkToolBar;
        HideLibraryCombo();
    }
}

void CSizingTabCtrlBar::SwitchView(int index)
{
    QWidget* next = GetTabView(index);
    if (index == m_nActiveTab || !next)
        return;
    // The old view is disabled and hidden before the new one appears, so only one of the stacked
    // views can take input.
    if (QWidget* current = GetTabView(m_nActiveTab)) {
        current->setEnabled(false);
        current->hide();
    }
    next->setEnabled(true);
    next->show();
    next->setFocus();
    m_pActiveView = next;
    next->update();
    m_nActiveTab = index;
    // SelectTab may have been called by code and not by a click, so the tab bar has to follow.
    // Blocking its signal keeps that from calling SelectTab a second time.
    const QSignalBlocker quiet(m_pTabCtrl);
    m_pTabCtrl->setCurrentIndex(index);
}

void CSizingTabCtrlBar::ShowLibraryCombo()
{
    if (CAccessDLL* binding = m_host.GetProtocolAccess())
        binding->EquipListShowCombo(m_pComboControl.get());
}

void CSizingTabCtrlBar::HideLibraryCombo()
{
    m_pCombo->hide();
}

void CSizingTabCtrlBar::OnComboChanged()
{
    CAccessDLL* binding = m_host.GetProtocolAccess();
    // The tree is refreshed only when the library reports that the choice made a difference.
    if (binding && binding->EquipListComboChanged(m_pComboControl.get())) {
        binding->EquipListRefresh();
        repaint();
    }
}

void CSizingTabCtrlBar::OnClientResized(const QSize& size)
{
    Layout(size.width(), size.height());
}

void CSizingTabCtrlBar::Layout(int cx, int cy)
{
    // A resize can arrive while Create is still running, before the controls exist.
    if (!m_pTabCtrl)
        return;
    const Qt::DockWidgetArea area = GetDockBarId();
    const bool vertical = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const int h = cy - (vertical ? kHeightLossVertical : kHeightLossHorizontal);
    // The configuration view gets a sixth of the usable height. Docked left with cy 618, h is 600
    // and sixth is 100: the view starts at 52, the splitter at 154, the toolbar at 162 and the tab
    // area at 192 with height 418.
    const int sixth = h / 6;
    if (m_pLogo)
        m_pLogo->setGeometry(177, m_pLogo->y(), 200, 70);
    m_pConfigToolBar->setGeometry(7, 7, 160, 30);
    // A new height sets the split anew and drops what the user dragged. The first layout with a
    // usable height does so as well, even if cy equals the stored height.
    if ((h > 0 && m_bFirstLayout) || cy != m_nLastHeight) {
        if (m_pLogo)
            m_pLogo->move(177, 2);
        m_pConfigView->setGeometry(7, 52, cx - 14, sixth);
        m_pSplitter->setGeometry(7, sixth + 54, cx - 14, 5);
        m_pTabToolBar->setGeometry(7, sixth + 62, 167, 30);
        m_pCombo->setGeometry(180, sixth + 66, 166, m_pCombo->sizeHint().height());
        m_pTabArea->setGeometry(7, sixth + 92, cx - 14, h - sixth - 82);
        // The views are siblings of the tab area, not its children, so they use client
        // coordinates. In the example they end at 586 and the tab area at 610, which leaves room
        // for the tab strip.
        for (const TCB_ITEM& item : m_views)
            item.pWnd->setGeometry(9, sixth + 94, cx - 19, h - sixth - 108);
        // A bar still too small does not use up the first layout.
        if (h > 0)
            m_bFirstLayout = false;
    } else {
        // Only the width changed: the split the user dragged stays.
        auto widen = [](QWidget* widget, int width) {
            widget->setGeometry(widget->x(), widget->y(), width, widget->height());
        };
        widen(m_pConfigView, cx - 14);
        widen(m_pSplitter, cx - 14);
        widen(m_pTabArea, cx - 14);
        for (const TCB_ITEM& item : m_views)
            widen(item.pWnd, cx - 19);
        m_pCombo->update();
    }
    PlaceTabStrip();
    m_nLastHeight = cy;
}

void CSizingTabCtrlBar::PlaceTabStrip()
{
    // The strip lies along the lower edge of the tab area, in that area's own coordinates, and is
    // never taller than the area. It must be placed again after every change of the area's size.
    const int height = std::min(m_pTabCtrl->sizeHint().height(), m_pTabArea->height());
    m_pTabCtrl->setGeometry(0, m_pTabArea->height() - height, m_pTabArea->width(), height);
}

bool CSizingTabCtrlBar::TakeSplitterHover()
{
    // Reading the flag also clears it, so one hover is reported to one caller only. The next
    // pointer event over the splitter sets it again.
    const bool hover = m_bSplitterHover;
    m_bSplitterHover = false;
    return hover;
}

bool CSizingTabCtrlBar::eventFilter(QObject* watched, QEvent* event)
{
    // Events that SplitterEvent does not consume go on to the base class, so the button still gets
    // its own enter and leave handling.
    if (watched == m_pSplitter && SplitterEvent(event))
        return true;
    return CSizingControlBar::eventFilter(watched, event);
}

bool CSizingTabCtrlBar::SplitterEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_bSplitterHover = true;
        return false;
    case QEvent::Leave:
        m_bSplitterHover = false;
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_bSplitterHover = true;
        // Measured in the client and not in the splitter, because the splitter moves during the
        // drag and its own coordinates move with it.
        m_nDragStart = m_pSplitter->mapTo(GetClient(), mouse->position().toPoint()).y();
        m_bDragging = true;
        // The splitter is 5 pixels high, so the pointer soon leaves it; the grab keeps moves and
        // the release coming here until releaseMouse.
        m_pSplitter->grabMouse();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_bSplitterHover = true;
        if (m_bDragging)
            DragTo(m_pSplitter->mapTo(GetClient(), mouse->position().toPoint()).y());
        // A move is consumed only during a drag; otherwise it has just marked the hover.
        return m_bDragging;
    }
    case QEvent::MouseButtonRelease:
        if (!m_bDragging)
            return false;
        m_bDragging = false;
        m_pSplitter->releaseMouse();
        return true;
    default:
        return false;
    }
}

void CSizingTabCtrlBar::DragTo(int y)
{
    // Positive when the pointer went up. From 200 to 190, d is 10: the configuration view loses 10
    // pixels, the splitter, toolbar and combo box rise by 10, and the tab area and its views grow
    // by 10 at the top.
    const int d = m_nDragStart - y;
    // Only the direction that would shrink a part already below its least height is refused. The
    // start point then stays, so the next move is measured from the last accepted position.
    if ((m_pConfigView->height() < kLeastViewHeight && d > 0) ||
        (m_pTabArea->height() < kLeastTabHeight && d < 0))
        return;
    const QRect view = m_pConfigView->geometry();
    m_pConfigView->setGeometry(view.x(), view.y(), view.width(), view.height() - d);
    MoveTop(m_pSplitter, d, false);
    MoveTop(m_pTabToolBar, d, false);
    MoveTop(m_pCombo, d, false);
    MoveTop(m_pTabArea, d, true);
    for (const TCB_ITEM& item : m_views)
        MoveTop(item.pWnd, d, true);
    // The tab area has a new height, so the strip must be put back on its lower edge.
    PlaceTabStrip();
    // Each step is relative to the one before, so the start moves along with the pointer.
    m_nDragStart = y;
}

QWidget* WorkspaceBarMaker::Create(QMainWindow* frame)
{
    auto* bar = new CSizingTabCtrlBar(m_host, frame);
    if (!bar->Create(frame, QSize(360, 200), CSizingTabCtrlBar::kBarId, Qt::LeftDockWidgetArea)) {
        // The bar has not been docked yet and is of no use half built, so it is deleted here and
        // m_pBar keeps its former value.
        delete bar;
        return nullptr;
    }
    frame->addDockWidget(Qt::LeftDockWidgetArea, bar);
    // Remembered only after success; until then SelectTab does nothing and AddView returns false.
    m_pBar = bar;
    return bar;
}

void WorkspaceBarMaker::SelectTab(int index)
{
    if (m_pBar)
        m_pBar->SelectTab(index);
}

bool WorkspaceBarMaker::AddView(const QString& title, QWidget* view)
{
    return m_pBar && m_pBar->AddView(title, view);
}
