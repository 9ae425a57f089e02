/*
 * Keeps the state of a progress dialog and hands the dialog to the current host, if there is one.
 * Run opens a session and Close ends it; range, position and status changes are stored at any time
 * but reach the host only in between, through Update. CheckCancelButton collects the flag that
 * Cancel sets.
 */
#include "CAppDlgProgress.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppHostInterface.h"

CAppDlgProgress::CAppDlgProgress() = default;

CAppDlgProgress::~CAppDlgProgress()
{
    Close();
}

void CAppDlgProgress::Run(const QString& title)
{
    m_strTitle = title;
    // A cancel left over from an earlier run must not stop this one.
    m_bCancelled = false;
    m_bRunning = true;
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->ShowProgress(*this);
}

void CAppDlgProgress::Close()
{
    if (!m_bRunning)
        return;
    // Cleared before the host is called, so a Close from within that call returns at once.
    m_bRunning = false;
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->CloseProgress(*this);
}

void CAppDlgProgress::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nPos = lower;
    Update();
}

void CAppDlgProgress::StepIt()
{
    m_nPos += m_nStep;
    Update();
}

unsigned CAppDlgProgress::GetPercent() const
{
    if (m_nUpper <= m_nLower || m_nPos < m_nLower)
        return 0;
    if (m_nPos > m_nUpper) {
        CAppDebug::GetLogger()->Trace(QStringLiteral("Progess value error"));
        return 100;
    }
    const qint64 span = qint64(m_nUpper) - m_nLower;
    // Half the span is added to round to nearest: range 0 to 3 at position 2 gives (200 + 1) / 3 =
    // 67.
    const qint64 percent = ((qint64(m_nPos) - m_nLower) * 100 + span / 2) / span;
    return static_cast<unsigned>(percent);
}

int CAppDlgProgress::CheckCancelButton()
{
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->PumpProgress(*this);
    // Read after the pump, so a press delivered by it counts in this call.
    const bool pressed = m_bCancelled;
    m_bCancelled = false;
    return pressed ? 1 : 0;
}

void CAppDlgProgress::SetPos(int position)
{
    m_nPos = position;
    Update();
}

void CAppDlgProgress::SetStatus(const QString& status)
{
    m_strStatus = status;
    Update();
}

void CAppDlgProgress::Update()
{
    if (!m_bRunning)
        return;
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->UpdateProgress(*this);
}
