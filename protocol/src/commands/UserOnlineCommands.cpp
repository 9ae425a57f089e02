// The commands that work with the module: going online and offline, the
// three transfers, the diagnostic mode and the online action sheet.
#include "UserCommandRules.h"

#include "CConfigTransfer.h"
#include "COnlineSession.h"

#include "BaseCommandIds.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"

// Apart from the diagnostic rule, each OnCommand here has two jobs, chosen by IsCommandExecute():
// when it is false the result says whether the command is offered, and when it is true the command
// is carried out.
USER_RULE_DEFINE(CUserRuleCommandGoOnline, CBaseRuleCommand, u"Rule Command Go Online",
                 GetGoOnlineRegistration)
USER_RULE_DEFINE(CUserRuleCommandGoOffline, CBaseRuleCommand, u"Rule Command Go Offline",
                 GetGoOfflineRegistration)
USER_RULE_DEFINE(CUserRuleCommandGoDownload, CBaseRuleCommand, u"Rule Command Go Download",
                 GetGoDownloadRegistration)
USER_RULE_DEFINE(CUserRuleCommandUpload, CBaseRuleCommand, u"Rule Command File Upload", GetUploadRegistration)
USER_RULE_DEFINE(CUserRuleCommandVerify, CBaseRuleCommand, u"Rule Command File Verify", GetVerifyRegistration)
USER_RULE_DEFINE(CUserRuleCommandDiagnostic, CBaseRuleCommand, u"Rule Command Diagnostic",
                 GetDiagnosticRegistration)
USER_RULE_DEFINE(CUserRuleOnlineAction, CBaseRuleCommand, u"Rule Command Online", GetOnlineActionRegistration)

namespace {

// The console's communication modes.
constexpr quint32 kModeOffline = 1;
constexpr quint32 kModeOnline = 2;
constexpr unsigned kOnlineActionText = 11218;

// A missing session counts as offline, so Go Online is still offered then, but running it returns
// 0.
bool isOnline()
{
    COnlineSession* session = GetOnlineSession();
    return session && session->m_bOnline;
}

void tellHost(quint32 mode)
{
    // The diagnostic flag is read at the moment of the call, so the host gets it together with the
    // new mode. Without a callback nothing is sent.
    if (PFN_SET_STATUS callback = GetHostStatusCallback())
        callback(mode, 0, quint32(IsDiagnosticMode()));
}

int refuseOffline()
{
    // The 0 is handed on by the transfers as their own result, so a refusal reads as a command
    // that did not run.
    CAppTools::MessageBoxW(
        QStringLiteral("The Console must be online (green button) before doing this command."), kBoxOk);
    return 0;
}

// What the hardware record says of a transfer: a switch that hides it
// (download: "no"), or one that must offer it (upload, verify: "yes").
// Without a record every transfer is offered.
int transferOffered(const QString st_hardware_custom::*field, bool offeredUnlessNo)
{
    // This test comes before the record is read, so the diagnostic mode hides a transfer even when
    // the record says "yes".
    if (IsDiagnosticMode())
        return 0;
    const st_hardware_custom* hardware = GetHardwareCustom();
    if (!hardware)
        return 1;
    const QString& value = hardware->*field;
    // An empty or unknown text still offers the transfer here: "NO" gives 0, "maybe" and "" give
    // 1.
    if (offeredUnlessNo)
        return value.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0 ? 1 : 0;
    // The opposite default: "YES" gives 1, while "" and "maybe" give 0.
    return value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

} // namespace

int CUserRuleCommandGoOnline::OnCommand(CBaseLnkConfig*)
{
    if (!IsCommandExecute())
        return isOnline() ? 0 : 1;
    COnlineSession* session = GetOnlineSession();
    if (!session || !session->GoOnline())
        return 0;
    // Reached after a successful change, so a failed GoOnline leaves the host's view as it was.
    tellHost(kModeOnline);
    return 1;
}

int CUserRuleCommandGoOffline::OnCommand(CBaseLnkConfig*)
{
    if (!IsCommandExecute())
        return isOnline() ? 1 : 0;
    COnlineSession* session = GetOnlineSession();
    if (!session || !session->GoOffline())
        return 0;
    tellHost(kModeOffline);
    return 1;
}

int CUserRuleCommandGoDownload::OnCommand(CBaseLnkConfig*)
{
    if (!IsCommandExecute())
        return transferOffered(&st_hardware_custom::Present, true);
    if (!isOnline())
        return refuseOffline();
    // The transfer's own result is passed on, so a cancelled download returns 0. Upload and verify
    // drop theirs and return 1.
    CConfigTransfer* transfer = GetConfigTransfer();
    return transfer ? transfer->Download() : 0;
}

int CUserRuleCommandUpload::OnCommand(CBaseLnkConfig*)
{
    if (!IsCommandExecute())
        return transferOffered(&st_hardware_custom::UploadEnabled, false);
    if (!isOnline())
        return refuseOffline();
    if (CConfigTransfer* transfer = GetConfigTransfer())
        transfer->Upload();
    return 1;
}

int CUserRuleCommandVerify::OnCommand(CBaseLnkConfig*)
{
    if (!IsCommandExecute())
        return transferOffered(&st_hardware_custom::VerifyEnabled, false);
    if (!isOnline())
        return refuseOffline();
    if (CConfigTransfer* transfer = GetConfigTransfer())
        transfer->Verify();
    return 1;
}

int CUserRuleCommandDiagnostic::OnCommand(CBaseLnkConfig*)
{
    // The answer is the same whether asked or run, and the mode itself is not touched here.
    return 1;
}

int CUserRuleOnlineAction::OnCommand(CBaseLnkConfig* link)
{
    if (!IsCommandExecute())
        return isOnline() ? 1 : 0;
    // Without a link or a selected parameter the plain ONLINE_ACTION alias is used; a key such as
    // NET_EQUIP_1 selects ONLINE_ACTION_EQUIP.
    CAppParam* selected = link ? link->GetTreeViewNode().GetItemParam(nullptr) : nullptr;
    const bool device = selected && selected->GetKey().contains(QLatin1String("NET_EQUIP"));
    CAppParamGroup action;
    action.SetAlias(device ? QStringLiteral("ONLINE_ACTION_EQUIP") : QStringLiteral("ONLINE_ACTION"));
    action.SetName(ProtocolString(kOnlineActionText));
    // The global resources come first and the link's are the fallback. With neither, no sheet
    // opens and the command still returns 1.
    CAppResources* resources = GetResources();
    if (!resources && link)
        resources = link->GetResources();
    if (resources)
        resources->OnProperties(&action, nullptr, nullptr, nullptr);
    return 1;
}
