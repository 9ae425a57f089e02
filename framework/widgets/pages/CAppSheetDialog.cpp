/*
 * Shows a sheet's pages as tabs in a dialog with its own row of buttons. Open and Run both go
 * through OnInitDialog, which sets up the buttons, tabs and place and then activates the first
 * page. After that a tab change asks the page being left before it shows the next, while the
 * buttons, Escape and the window's close box ask the sheet to end. The sheet holds the state
 * (active page, lock, allowed buttons) and the window follows it. Finish stores the result that
 * Run returns.
 */
#include "CAppSheetDialog.h"

#include "CAppCtrlMessages.h"
#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppLnkWnd.h"
#include "CAppPage.h"
#include "CAppSheet.h"
#include "CAppTools.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QToolButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr unsigned kOkText = 13500;
constexpr unsigned kCancelText = 13502;
constexpr unsigned kHelpText = 13504;
constexpr unsigned kPreviousText = 13505;
constexpr unsigned kNextText = 13507;
constexpr unsigned kCloseText = 13692;
// The width at which a row of tab buttons is full, in pixels.
constexpr int kTabRowWidth = 420;
} // namespace

CAppSheetDialog::CAppSheetDialog(CAppSheet& sheet, QWidget* parent)
    : QDialog(parent), m_Sheet(sheet), m_pParentSheet(dynamic_cast<CAppSheetDialog*>(parent))
{
    // The sheet knows its window from here on, before any page is initialised.
    m_Sheet.SetWindow(this);
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    layout->addWidget(m_pTabs);
    auto* row = new QHBoxLayout;
    m_pPrevious = MakeButton(ID_PREVIOUS, kPreviousText);
    m_pNext = MakeButton(ID_NEXT, kNextText);
    m_pOk = MakeButton(ID_OK, kOkText);
    // There are two OK buttons with the same text; InitButton leaves one of them visible.
    m_pOwnOk = MakeButton(ID_OWN_OK, kOkText);
    m_pCancel = MakeButton(ID_CANCEL, kCancelText);
    m_pHelp = MakeButton(ID_HELP, kHelpText);
    row->addWidget(m_pPrevious);
    row->addWidget(m_pNext);
    row->addStretch(1);
    row->addWidget(m_pOwnOk);
    row->addWidget(m_pOk);
    row->addWidget(m_pCancel);
    row->addWidget(m_pHelp);
    layout->addLayout(row);
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnClickHelp(); });
}

CAppSheetDialog::~CAppSheetDialog()
{
    // The pages are the sheet's: they leave the tabs before these go.
    m_bSwitching = 1;
    while (m_pTabs->count() > 0) {
        QWidget* page = m_pTabs->widget(0);
        m_pTabs->removeTab(0);
        page->setParent(nullptr);
    }
    // The sheet may have been given another window since, and that one must stay.
    if (m_Sheet.GetWindow() == this)
        m_Sheet.SetWindow(nullptr);
}

QPushButton* CAppSheetDialog::MakeButton(unsigned id, unsigned textId)
{
    auto* button = new QPushButton(CAppTools::LoadStringW(textId), this);
    button->setObjectName(QString::number(id));
    // In a dialog, push buttons are auto-default, so Enter would press the one with the focus.
    // Here only the default set by InitButton answers it.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    return button;
}

QPushButton* CAppSheetDialog::GetButton(unsigned id) const
{
    switch (id) {
    case ID_OK:
        return m_pOk;
    case ID_CANCEL:
        return m_pCancel;
    case ID_PREVIOUS:
        return m_pPrevious;
    case ID_NEXT:
        return m_pNext;
    case ID_OWN_OK:
        return m_pOwnOk;
    case ID_HELP:
        return m_pHelp;
    default:
        return nullptr;
    }
}

// Sets up the buttons for the sheet's mode. An online sheet uses its own OK button, and the other
// is hidden and disabled. In close mode OK carries the close text and Cancel is hidden. Previous
// and Next appear together as soon as one of them is enabled. It runs before the window is shown,
// because changing a window flag hides a visible window.
void CAppSheetDialog::InitButton()
{
    const bool online = m_Sheet.IsOnlineAction();
    const bool close = m_Sheet.IsCloseMode();
    QPushButton* ok = online ? m_pOwnOk : m_pOk;
    (online ? m_pOk : m_pOwnOk)->setVisible(false);
    (online ? m_pOk : m_pOwnOk)->setEnabled(false);
    ok->setVisible(true);
    const QString helpCaption = m_Sheet.GetButtonNameHelp();
    m_pHelp->setText(helpCaption.isEmpty() ? CAppTools::LoadStringW(kHelpText) : helpCaption);
    m_pCancel->setText(CAppTools::LoadStringW(kCancelText));
    ok->setText(CAppTools::LoadStringW(close ? kCloseText : kOkText));
    // An online or close-mode sheet has no default button, so Enter does not end it by accident.
    ok->setDefault(!online && !close);
    m_pCancel->setVisible(!close);
    const bool walk = m_Sheet.IsNextEnabled() || m_Sheet.IsPreviousEnabled();
    m_pPrevious->setVisible(walk);
    m_pNext->setVisible(walk);
    if (!m_Sheet.IsCancelAllowed())
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Must come before ApplyButtons, which does nothing until it is set.
    m_bButtonsCreated = 1;
    ApplyButtons();
}

// Brings the enabled states in line with the sheet. A lock holds back OK, Next and Previous, but
// leaves Help and Cancel as they are, so a locked sheet can still be cancelled.
void CAppSheetDialog::ApplyButtons()
{
    if (!m_bButtonsCreated)
        return;
    const bool locked = m_Sheet.IsLocked();
    QPushButton* ok = m_Sheet.IsOnlineAction() ? m_pOwnOk : m_pOk;
    ok->setEnabled(m_Sheet.IsOkEnabled() && !locked);
    m_pNext->setEnabled(m_Sheet.IsNextEnabled() && !locked);
    m_pPrevious->setEnabled(m_Sheet.IsPreviousEnabled() && !locked);
    m_pHelp->setEnabled(m_Sheet.IsHelpEnabled());
    m_pCancel->setEnabled(m_Sheet.IsCancelAllowed());
}

// The window's own area (without the frame, which the platform adds only
// once it is shown) keeps its size and takes its left and bottom edges.
void CAppSheetDialog::Place()
{
    adjustSize();
    const QSize size = geometry().size();
    const auto placeAt = [this, size](int left, int bottom) {
        // A QRect's bottom is its last row, hence the 1: a bottom of 499 and a height of 300 give
        // a top of 200, and rows 200 to 499 are covered.
        setGeometry(QRect(QPoint(left, bottom - size.height() + 1), size));
    };
    // A remembered place wins over the shift from a parent sheet. Of the remembered rectangle only
    // the left and bottom edges count, as the size comes from the present contents. With neither,
    // the platform chooses the place.
    if (m_Sheet.IsPlaceRemembered()) {
        const QRect place = m_Sheet.GetRememberedRect();
        placeAt(place.left(), place.bottom());
    } else if (m_pParentSheet) {
        const QRect parent = m_pParentSheet->geometry();
        const int offset = m_Sheet.GetShiftPos();
        placeAt(parent.left() + offset, parent.bottom() + offset);
    }
}

// Prepares the window and activates the first page. Returns 0 when the sheet is already finished,
// for instance because the page refused or something threw; exceptions do not leave it.
int CAppSheetDialog::OnInitDialog()
{
    try {
        if (m_Sheet.GetName().isEmpty()) {
            CAppDebug::GetLogger()->Trace(QStringLiteral("Sheet name error"));
            m_Sheet.SetName(QStringLiteral("Properties"));
        }
        setWindowTitle(m_Sheet.GetName());
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        InitButton();
        m_pTabs->setUsesScrollButtons(true);
        m_pTabs->tabBar()->setElideMode(Qt::ElideNone);
        // Adding the first tab makes it current and signals a change. Muted, that signal does not
        // initialise a page before the right one is chosen below.
        m_bSwitching = 1;
        for (int i = 0; i < m_Sheet.GetAppPageCount(); ++i) {
            CAppPage* page = m_Sheet.GetAppPage(i);
            page->SetSheet(&m_Sheet);
            m_pTabs->addTab(page, page->GetName());
        }
        m_bSwitching = 0;
        // The rows come before Place, so that the size measured there includes them.
        if (CAppSheet::IsModeMultiLine())
            BuildTabRows();
        Place();
        // A page name has priority: if several pages bear it the last one wins, and if none does
        // page 0 is shown. The page number counts only when the name is empty, and one beyond the
        // last page also gives page 0. With three pages, number 2 opens the last and number 3 the
        // first.
        int first = 0;
        for (int i = 0; i < m_Sheet.GetAppPageCount(); ++i) {
            if (!m_Sheet.GetCurrentPageName().isEmpty() &&
                m_Sheet.GetAppPage(i)->GetName() == m_Sheet.GetCurrentPageName())
                first = i;
        }
        if (m_Sheet.GetCurrentPageName().isEmpty() &&
            m_Sheet.GetCurrentPageNumber() < m_Sheet.GetAppPageCount())
            first = m_Sheet.GetCurrentPageNumber();
        if (m_Sheet.GetAppPageCount() > 0)
            ActivatePage(first);
        return m_bFinished ? 0 : 1;
    } catch (...) {
        Finish(CAppSheet::END_CANCEL);
        return 0;
    }
}

void CAppSheetDialog::Open()
{
    if (OnInitDialog() || !m_bFinished)
        show();
}

int CAppSheetDialog::Run()
{
    // A sheet that finished during its initialisation must not reach exec, which would show it
    // again and wait for a second end.
    if (!OnInitDialog() && m_bFinished)
        return m_nResult;
    exec();
    return m_nResult;
}

// Ends the window with a code. The flag and the result are set before done, so that code running
// during the closing finds them; clearing m_bButtonsCreated makes later ApplyButtons calls do
// nothing.
void CAppSheetDialog::Finish(int code)
{
    m_bFinished = 1;
    m_nResult = code;
    m_bButtonsCreated = 0;
    done(code);
}

// Replaces the tab bar with rows of buttons, so that many tabs stay visible without scrolling. The
// tab widget still holds the pages, and its hidden bar still keeps the current index.
void CAppSheetDialog::BuildTabRows()
{
    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_pTabRows = new QButtonGroup(this);
    int row = 0;
    int column = 0;
    int used = 0;
    for (int i = 0; i < m_pTabs->count(); ++i) {
        auto* tab = new QToolButton(rows);
        tab->setText(m_pTabs->tabText(i));
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const int width = tab->sizeHint().width();
        // Starts a new row when the tab would pass the limit of 420. With tabs 150 wide, two fill
        // 300 and the third would reach 450, so it opens the next row. A tab wider than the limit
        // still gets a row, since the first column is not tested.
        if (column > 0 && used + width > kTabRowWidth) {
            ++row;
            column = 0;
            used = 0;
        }
        grid->addWidget(tab, row, column++);
        used += width;
        // The button's id is its tab index, which is why idClicked can be joined directly to
        // setCurrentIndex below.
        m_pTabRows->addButton(tab, i);
    }
    m_pTabs->tabBar()->hide();
    // The cast holds because the constructor gave the window a QVBoxLayout. Index 0 is above the
    // tab widget.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, rows);
    if (QAbstractButton* current = m_pTabRows->button(m_pTabs->currentIndex()))
        current->setChecked(true);
    connect(m_pTabRows, &QButtonGroup::idClicked, m_pTabs, &QTabWidget::setCurrentIndex);
    // The page on screen, also when a refused change put the former back.
    connect(m_pTabs, &QTabWidget::currentChanged, m_pTabRows, [this](int) {
        // The index is read from the tabs, not from the signal: OnTabChanged was connected earlier
        // and may already have gone back, so the signal's value can be that of the refused page.
        if (QAbstractButton* current = m_pTabRows->button(m_pTabs->currentIndex()))
            current->setChecked(true);
    });
}

void CAppSheetDialog::ShowPage(int index)
{
    CAppPage* page = m_Sheet.GetAppPage(index);
    if (!page)
        return;
    // Recorded before the page's own calls, so that a link asking the sheet for its active page
    // gets this one.
    m_Sheet.SetActivePage(index);
    // A page is initialised at its first display, not when the sheet opens. If it fails, the whole
    // sheet is cancelled.
    if (!page->IsInitialised() && !page->OnInitDialog()) {
        Finish(CAppSheet::END_CANCEL);
        return;
    }
    page->OnSetActive();
}

// Shows a page without asking the one being left. The signal is muted and ShowPage called
// directly, because setting an index that is already current, as page 0 is at the start, signals
// nothing.
void CAppSheetDialog::ActivatePage(int index)
{
    m_bSwitching = 1;
    m_pTabs->setCurrentIndex(index);
    m_bSwitching = 0;
    ShowPage(index);
}

void CAppSheetDialog::OnTabChanged(int index)
{
    if (m_bSwitching)
        return;
    // The tabs have already moved when this runs, so the page being left comes from the sheet,
    // which still has the former index.
    const int previous = m_Sheet.GetActivePage();
    CAppPage* left = m_Sheet.GetAppPage(previous);
    // If page 0 refuses to be left for page 2, the tabs go back to 0 with the signal muted, so
    // page 0 is not activated again. The sheet's active page was not changed yet.
    if (left && previous != index && !left->OnKillActive()) {
        m_bSwitching = 1;
        m_pTabs->setCurrentIndex(previous);
        m_bSwitching = 0;
        return;
    }
    ShowPage(index);
}

void CAppSheetDialog::OnClickHelp()
{
    if (CAppPage* page = m_Sheet.GetAppPage(-1)) {
        if (CAppLnkWnd* link = page->GetLink())
            link->OnClickHelp();
    }
}

void CAppSheetDialog::OnCommand(unsigned id)
{
    switch (id) {
    case ID_NEXT:
        m_Sheet.EndDialog(CAppSheet::END_NEXT);
        break;
    case ID_PREVIOUS:
        m_Sheet.EndDialog(CAppSheet::END_PREVIOUS);
        break;
    case ID_OWN_OK:
        m_Sheet.EndDialog(CAppSheet::END_OK);
        break;
    case ID_OK:
        // For an online sheet this id does nothing; its OK comes as ID_OWN_OK.
        if (!m_Sheet.IsOnlineAction())
            m_Sheet.EndDialog(CAppSheet::END_OK);
        break;
    case ID_CANCEL:
    case ID_CANCEL_COMMAND:
        m_Sheet.EndDialog(CAppSheet::END_CANCEL);
        break;
    case ID_HELP:
        OnClickHelp();
        break;
    default:
        break;
    }
}

// Escape arrives here. The sheet is asked to end instead of QDialog closing at once.
void CAppSheetDialog::reject()
{
    m_Sheet.EndDialog(CAppSheet::END_CANCEL);
}

void CAppSheetDialog::closeEvent(QCloseEvent* event)
{
    // The event itself does not close the window; the request goes to the sheet as a cancel. Once
    // finished, no second end is asked for.
    event->ignore();
    if (!m_bFinished)
        m_Sheet.EndDialog(CAppSheet::END_CANCEL);
}

// Lets a control with an invalid value hold the sheet: wmOnError with 1 locks the buttons, any
// other value unlocks them. The result 0 is written into the event for its sender. Other events go
// to QDialog.
bool CAppSheetDialog::event(QEvent* event)
{
    quintptr wParam = 0;
    if (kel::widgets::IsCtrlMessage(event, wmOnError, wParam)) {
        if (wParam == 1)
            m_Sheet.LockButton();
        else
            m_Sheet.UnLockButton();
        static_cast<CAppCtrlEvent*>(event)->SetResult(0);
        return true;
    }
    return QDialog::event(event);
}
