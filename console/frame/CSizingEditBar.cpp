// Pages and tabs of the output bar, and their layout.

#include "CSizingEditBar.h"

#include "CAppIconTable.h"

#include <QApplication>
#include <QBitmap>
#include <QTabBar>

#include <algorithm>

// The bar's bitmaps are built into the static library; its users need not
// know to register them.
static void initFrameResources()
{
    // Qt does not allow this macro inside a namespace, so its function stands outside the unnamed
    // one below.
    Q_INIT_RESOURCE(frame);
}

namespace {

constexpr int kImageWidth = 16;
const QColor kTransparentColour(255, 0, 255);

// Margins of the tab control and of the pages inside the bar's client area.
constexpr int kTabMargin = 7;
constexpr int kPageMargin = 9;
constexpr int kPageWidthLoss = 19;
constexpr int kPageHeightLoss = 26;
constexpr int kHeightLossHorizontal = 14;
constexpr int kHeightLossVertical = 18;

} // namespace

CSizingEditBar::CSizingEditBar(QWidget* parent) : CSizingControlBar(parent) {}

CSizingEditBar::~CSizingEditBar() = default;

bool CSizingEditBar::Create(QMainWindow* frame, const QSize& defaultSize, unsigned controlId,
                            Qt::DockWidgetAreas allowedAreas)
{
    if (!CSizingControlBar::Create(frame, defaultSize, controlId, allowedAreas))
        return false;
    // The tab bar exists only after a successful Create, and AddView refuses pages until then.
    m_pTabCtrl = new QTabBar(GetClient());
    m_pTabCtrl->setObjectName(QString::number(kTabControlId));
    m_pTabCtrl->setShape(QTabBar::RoundedSouth);
    m_pTabCtrl->setFont(QApplication::font());
    m_pTabCtrl->setDrawBase(true);
    LoadImages();
    connect(m_pTabCtrl, &QTabBar::currentChanged, this, &CSizingEditBar::SetActiveView);
    // Client resizes that came before the tab bar existed were ignored, so the layout is caught up
    // here.
    OnClientResized(GetClient()->size());
    return true;
}

// The tab images: the bitmap cut into 16-pixel-wide pictures, magenta clear.
void CSizingEditBar::LoadImages()
{
    initFrameResources();
    QPixmap strip = QPixmap::fromImage(
        kel::widgets::LoadEmbeddedImage(QStringLiteral(":/KORVO_Console/bitmap/%1").arg(kTabBitmapId)));
    // Without the bitmap the image list stays empty and the tabs show text only.
    if (strip.isNull())
        return;
    // The mask is set before cutting because each copy takes its part of it along.
    strip.setMask(strip.createMaskFromColor(kTransparentColour));
    // Only full pictures are taken: a strip 40 wide gives those at 0 and 16 and leaves out the
    // last 8 pixels.
    for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth)
        m_images.append(strip.copy(x, 0, kImageWidth, strip.height()));
}

bool CSizingEditBar::AddView(const QString& name, const ViewFactory& createView)
{
    QWidget* view = createView ? createView(GetClient()) : nullptr;
    if (!view || !m_pTabCtrl)
        return false;
    view->setParent(GetClient());
    // One index serves page, tab and image, and it holds because pages are only appended. A page
    // beyond the last image gets no icon.
    int index = static_cast<int>(m_views.size());
    m_views.push_back({view, name.left(kMaximumTabName)});
    {
        // Adding the first tab selects it; the page is shown below instead.
        QSignalBlocker blocker(m_pTabCtrl);
        m_pTabCtrl->insertTab(index, m_views.back().name);
        if (index < m_images.size())
            m_pTabCtrl->setTabIcon(index, QIcon(m_images[index]));
    }
    // SetActiveView(0) would return at once, since m_nActiveTab already starts at 0, so the first
    // page is activated by hand.
    if (index == 0) {
        m_nActiveTab = 0;
        m_pActiveView = view;
        view->setEnabled(true);
        view->show();
        emit activeViewChanged(view);
    } else {
        view->setEnabled(false);
        view->hide();
    }
    // The new page has no geometry of its own yet; this gives it one.
    OnClientResized(GetClient()->size());
    return true;
}

QWidget* CSizingEditBar::GetView(int index) const
{
    return index >= 0 && index < GetViewCount() ? m_views[static_cast<size_t>(index)].window : nullptr;
}

void CSizingEditBar::SetActiveView(int index)
{
    QWidget* view = GetView(index);
    // This is reached from a click on a tab as well as from code, and an index without a page
    // leaves the current one showing.
    if (index == -1 || index == m_nActiveTab || !view)
        return;
    if (m_pActiveView) {
        m_pActiveView->setEnabled(false);
        m_pActiveView->hide();
    }
    view->setEnabled(true);
    view->show();
    // The focus is set after the page is enabled and shown, as a disabled widget cannot take it.
    view->setFocus();
    m_pActiveView = view;
    m_nActiveTab = index;
    {
        // When code chose the page the tab must follow, without currentChanged calling back into
        // this method.
        QSignalBlocker blocker(m_pTabCtrl);
        m_pTabCtrl->setCurrentIndex(index);
    }
    emit activeViewChanged(view);
}

void CSizingEditBar::OnClientResized(const QSize& size)
{
    // The base class reports client sizes from its construction on, before Create has made the tab
    // bar.
    if (!m_pTabCtrl)
        return;
    bool horizontalOrFloating = IsHorzDocked() || isFloating();
    // Docked at the bottom with a client of 300 by 150, height is 136 and the tab area covers rows
    // 7 to 142. Tabs 20 high then start at row 123.
    int height =
        std::max(0, size.height() - (horizontalOrFloating ? kHeightLossHorizontal : kHeightLossVertical));
    QRect tabArea(kTabMargin, kTabMargin, std::max(0, size.width() - 2 * kTabMargin), height);
    // The tabs run along the bottom of the tab control's area.
    int tabHeight = m_pTabCtrl->sizeHint().height();
    m_pTabCtrl->setGeometry(tabArea.left(), tabArea.bottom() - tabHeight + 1, tabArea.width(), tabHeight);
    // Hidden pages are placed too, so switching needs no new layout. In the same example a page is
    // 281 by 110 and covers rows 9 to 118, clear of the tabs.
    for (const Page& page : m_views)
        page.window->setGeometry(kPageMargin, kPageMargin, std::max(0, size.width() - kPageWidthLoss),
                                 std::max(0, height - kPageHeightLoss));
}
