/*
 * Keeps one unowned, process-wide host pointer that the free functions consult at each call, so
 * without a host texts come from the analyser's table and messages vanish.
 */
#include "EdsAnalysisHost.h"

#include "EdsStrings.h"

namespace {

EdsAnalysisHost* g_host = nullptr;

} // namespace

void EdsAnalysisHost::SetPtr(EdsAnalysisHost* host)
{
    g_host = host;
}

EdsAnalysisHost* EdsAnalysisHost::GetPtr()
{
    return g_host;
}

namespace eds {

QString Text(unsigned id)
{
    return g_host ? g_host->LoadString(id) : EdsString(id);
}

void Message(const QString& text, int level)
{
    if (g_host)
        g_host->AddMessage(text, level);
}

void MessageBox(const QString& text)
{
    if (g_host)
        g_host->ShowMessageBox(text);
}

} // namespace eds
