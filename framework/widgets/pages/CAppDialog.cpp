/*
 * Runs a link as a page inside a dialog. Run and Open both go through OnInitDialog, which builds
 * the template, lets the link initialise and activate, and turns an exception or a refusal into
 * result 2. SetResource must come first, because an empty name fails the opening.
 */
#include "CAppDialog.h"

#include "CAppException.h"
#include "CAppLnkWnd.h"
#include "CAppPageBuilders.h"

#include <QTimerEvent>

CAppDialog::CAppDialog(CAppLnkWnd& link, QWidget* parent) : QDialog(parent), m_Link(link) {}

CAppDialog::~CAppDialog()
{
    StopTimer();
}

void CAppDialog::SetResource(unsigned dialogId, const QString& name)
{
    m_nDialogId = dialogId;
    m_strName = name;
}

int CAppDialog::OnExit()
{
    return m_Link.OnExit();
}

void CAppDialog::StartTimer(unsigned milliseconds)
{
    StopTimer();
    m_nTimerId = startTimer(static_cast<int>(milliseconds));
}

void CAppDialog::StopTimer()
{
    if (m_nTimerId)
        killTimer(m_nTimerId);
    m_nTimerId = 0;
}

void CAppDialog::timerEvent(QTimerEvent* event)
{
    // A tick that arrives while OnUserTimer still runs, say in a nested event loop, goes to the
    // base class, so the link's handler is not entered twice.
    if (event->timerId() != m_nTimerId || m_bTimerBusy) {
        QDialog::timerEvent(event);
        return;
    }
    m_bTimerBusy = 1;
    m_Link.OnUserTimer();
    m_bTimerBusy = 0;
}

int CAppDialog::OnInitDialog()
{
    try {
        if (m_strName.isEmpty())
            KEL_THROW(QStringLiteral("Init page error"));
        setWindowTitle(m_strName);
        // A second opening keeps the items already built and only initialises the link again.
        if (!m_bInitialised) {
            m_bInitialised = 1;
            kel::widgets::BuildPage(m_nDialogId, this);
            // The dialog is the link's view when the link has none.
            if (!m_Link.GetActiveView())
                m_Link._AddView(this);
        }
        if (!m_Link.OnUserInit())
            KEL_THROW(QStringLiteral("Init page error"));
        m_Link.OnActive();
        return 1;
    } catch (...) {
        done(2);
        return 0;
    }
}

void CAppDialog::Open()
{
    if (OnInitDialog())
        show();
}

int CAppDialog::Run()
{
    if (!OnInitDialog())
        return 2;
    return exec();
}
