// The choice of host and the library's two kinds of message box.

#include "ConfigManagerHost.h"

#include "QtConfigManagerHost.h"
#include "ScriptedConfigManagerHost.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"

#include <memory>

namespace {

// Sends both kinds of message box to one host, looked up anew at each call. An installed host
// wins; otherwise defaultHost reads the environment and picks the scripted or the Qt host. The
// pointer is not owned, so whoever installs a host must set it back to null before destroying it.
ConfigManagerHost* g_installedHost = nullptr;

ConfigManagerHost& defaultHost()
{
    static QtConfigManagerHost qtHost;
    static std::unique_ptr<ScriptedConfigManagerHost> scripted;
    static QString scriptPath;
    const QString script = qEnvironmentVariable(ScriptedConfigManagerHost::kScriptVariable);
    if (script.isEmpty())
        return qtHost;
    // The scripted host is kept between calls because it holds its place in the script. Only a
    // different script path replaces it, and the record variable is read at that moment alone.
    if (!scripted || script != scriptPath) {
        scripted = ScriptedConfigManagerHost::FromFile(
            script, qEnvironmentVariable(ScriptedConfigManagerHost::kRecordVariable));
        scriptPath = script;
    }
    return *scripted;
}

} // namespace

int cfgbox::DefaultAnswer(unsigned style)
{
    return (style & kButtonsMask) == kYesNo ? kIdYes : kIdOk;
}

ConfigManagerHost& CurrentConfigManagerHost()
{
    return g_installedHost ? *g_installedHost : defaultHost();
}

void SetConfigManagerHost(ConfigManagerHost* host)
{
    g_installedHost = host;
}

int AppMessageBox(const QString& text, unsigned style)
{
    return CurrentConfigManagerHost().ShowMessage(nullptr, text, ConfigManagerString(cfgmgr::kAppTitle),
                                                  style);
}

int DialogMessageBox(QWidget* owner, const QString& text, unsigned style)
{
    return CurrentConfigManagerHost().ShowMessage(owner, text,
                                                  ConfigManagerString(cfgmgr::kCaptionInformation), style);
}
