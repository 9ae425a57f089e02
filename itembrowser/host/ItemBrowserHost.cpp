// The host in use.

#include "ItemBrowserHost.h"

#include "QtItemBrowserHost.h"
#include "ScriptedItemBrowserHost.h"

#include <memory>

namespace {

// Chooses the host that answers the browser's dialogs: an installed pointer wins, else a default
// is made on first need and kept.
ItemBrowserHost* installedHost = nullptr;

ItemBrowserHost& DefaultHost()
{
    // Runs once, so later changes to the environment variables have no effect on the default host.
    static const std::unique_ptr<ItemBrowserHost> host = []() -> std::unique_ptr<ItemBrowserHost> {
        const QString script = qEnvironmentVariable(ScriptedItemBrowserHost::kScriptVariable);
        if (!script.isEmpty())
            return ScriptedItemBrowserHost::FromFile(
                script, qEnvironmentVariable(ScriptedItemBrowserHost::kRecordVariable));
        return std::make_unique<QtItemBrowserHost>();
    }();
    return *host;
}

} // namespace

ItemBrowserHost& CurrentItemBrowserHost()
{
    return installedHost ? *installedHost : DefaultHost();
}

void SetItemBrowserHost(ItemBrowserHost* host)
{
    installedHost = host;
}
