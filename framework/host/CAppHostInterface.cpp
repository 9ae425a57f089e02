/*
 * Keeps the process's one host pointer and routes the static helpers and the wait cursor to it.
 * With no host set, KeyDown gives false and the others do nothing.
 */
#include "CAppHostInterface.h"

namespace {
// Not owned, so a host must stay alive for as long as it is set here.
CAppHostInterface* currentHost = nullptr;
} // namespace

void CAppHostInterface::SetPtr(CAppHostInterface* host)
{
    currentHost = host;
}

CAppHostInterface* CAppHostInterface::GetPtr()
{
    return currentHost;
}

bool CAppHostInterface::KeyDown(Key key)
{
    return currentHost && currentHost->IsKeyDown(key);
}

void CAppHostInterface::RunIdle()
{
    if (currentHost)
        currentHost->OnIdle();
}

namespace kel::detail {

WaitCursor::WaitCursor()
{
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->SetWaitCursor(true);
}

WaitCursor::~WaitCursor()
{
    if (CAppHostInterface* host = CAppHostInterface::GetPtr())
        host->SetWaitCursor(false);
}

} // namespace kel::detail
