#include "CAppDlgProgress.h"

#include "CAppHostInterface.h"

CAppDlgProgress::CAppDlgProgress() = default;

CAppDlgProgress::~CAppDlgProgress()
{
    Close();
}

void CAppDlgProgress::Run(const QString& title)
{
    m_strTitle = title;
    m_bCancelled = false;
    m_bRunning = true;
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->ShowProgress(*this);
}

void CAppDlgProgress::Close()
{
    if (!m_bRunning)
        return;
    m_bRunning = false;
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->CloseProgress(*this);
}

void CAppDlgProgress::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    Update();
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
