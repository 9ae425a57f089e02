/*
 * Passes the life of one property page on to its link: first display, activation, leaving,
 * cancelling, timer ticks and tooltips. The sheet's window calls OnInitDialog once before the
 * first OnSetActive, and asks OnKillActive before it shows another page. A page without a link
 * cannot be initialised, but its other calls still work and let the page be left. Exceptions
 * thrown during initialisation end here as a result of 0.
 */
#include "CAppPage.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppLnkWnd.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "CAppTools.h"
#include "CAppWndTools.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTimerEvent>
#include <QToolTip>

namespace {
constexpr unsigned kErrorText = 13604;
constexpr unsigned kPageValueText = 13509;
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppPage)

CAppPage::CAppPage(CAppLnkWnd* link) : m_pLink(link) {}

CAppPage::~CAppPage()
{
    // Ends a running timer before the members it uses go.
    StopTimer();
}

void CAppPage::SetTitle(const QString& title)
{
    m_strTitle = title;
    if (m_strTitle.isEmpty()) {
        CAppDebug::GetLogger()->Trace(QStringLiteral("Page name error"));
        m_strTitle = CAppTools::LoadStringW(kPageValueText);
    }
    setWindowTitle(m_strTitle);
}

int CAppPage::IsReadOnly() const
{
    return m_pLink && m_pLink->IsFlagsEnable(CAppLnkWnd::FLAG_READ_ONLY) ? 1 : 0;
}

int CAppPage::OnInitDialog()
{
    try {
        // SetTitle puts a default in place of an empty title, so an empty one here normally means
        // that SetTitle was not called.
        if (m_strTitle.isEmpty() || !m_pLink)
            KEL_THROW(kErrorText);
        // Set before the link's OnInit, so the page already counts as initialised while the link
        // works, and stays so if the link refuses.
        m_bInitialised = 1;
        if (!m_pLink->OnInit())
            KEL_THROW(kErrorText);
        // Must follow OnInit: the filter goes on the children that exist now, including those the
        // link has just made.
        WatchToolTips(this);
        return 1;
    } catch (...) {
        return 0;
    }
}

int CAppPage::OnSetActive()
{
    // Cleared before the call, so that a link asking IsWaitActive from OnActive gets 0.
    m_bWaitActive = 0;
    if (m_pLink)
        m_pLink->OnActive();
    return 1;
}

int CAppPage::OnKillActive()
{
    return OnExit();
}

int CAppPage::OnExit()
{
    return m_pLink ? m_pLink->OnExit() : 1;
}

int CAppPage::OnWizardBack()
{
    return OnExit() ? 0 : -1;
}

int CAppPage::OnWizardNext()
{
    return OnExit() ? 0 : -1;
}

void CAppPage::OnCancelPage()
{
    if (m_pLink)
        m_pLink->OnCancel();
}

// Starts the page's single timer. A running one is stopped first, otherwise its id would be lost
// and it would tick on.
void CAppPage::StartTimer(unsigned milliseconds)
{
    StopTimer();
    m_nTimerId = startTimer(static_cast<int>(milliseconds));
}

void CAppPage::StopTimer()
{
    if (m_nTimerId)
        killTimer(m_nTimerId);
    m_nTimerId = 0;
}

// Passes a tick to the link unless the former tick is still being handled, which can happen when
// OnUserTimer runs an event loop, for example in a message box. Such a tick is dropped, not kept
// for later.
void CAppPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_nTimerId || m_bTimerBusy) {
        QWidget::timerEvent(event);
        return;
    }
    m_bTimerBusy = 1;
    if (m_pLink)
        m_pLink->OnUserTimer();
    m_bTimerBusy = 0;
}

void CAppPage::LockButton()
{
    if (m_pSheet)
        m_pSheet->LockButton();
}

void CAppPage::UnLockButton()
{
    if (m_pSheet)
        m_pSheet->UnLockButton();
}

// A page does not close by itself: the request is posted to the sheet's window, which decides, and
// the page ignores its own event. The event queue owns and deletes the new event.
void CAppPage::closeEvent(QCloseEvent* event)
{
    if (m_pSheet && m_pSheet->GetWindow())
        QCoreApplication::postEvent(m_pSheet->GetWindow(), new QCloseEvent);
    event->ignore();
}

QString CAppPage::ToolTipText(unsigned controlId) const
{
    const QString text = m_pLink ? m_pLink->OnUserToolTips(controlId) : QString();
    return text.left(kToolTipLength);
}

void CAppPage::WatchToolTips(QWidget* parent)
{
    // findChildren goes through all levels, so the inner parts of compound controls are watched
    // too.
    for (QWidget* child : parent->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool CAppPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A part of a control asks for its control's tooltip.
        QWidget* control = widget;
        // Climbs from the widget under the mouse to the nearest parent with a control id, so the
        // edit inside a combo box finds the box. Reaching the page itself gives id 0 and no text.
        while (control && control != this && !kel::widgets::GetDlgCtrlID(control))
            control = control->parentWidget();
        const unsigned id = control && control != this ? kel::widgets::GetDlgCtrlID(control) : 0;
        const QString text = id ? ToolTipText(id) : QString();
        if (text.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppPage)
