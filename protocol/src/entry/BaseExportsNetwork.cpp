// The exports of the network family: the tree of detected devices, the
// detection, its commands and the choice of the local adapter.
#include "KorvoProtocolExports.h"

#include "BaseCommandIds.h"
#include "BaseDllRules.h"
#include "BaseExportGuard.h"
#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"

#include "CAppTools.h"
#include "COutputInfoInterface.h"

namespace {

// The table's order is the order of the answers: NetConfigSupportedCommand writes the answer for
// entry i to flags[i], so a moved or inserted id shifts what the caller reads, and its array needs
// room for all five ints.
constexpr int kNetworkCommandCount = 5;
constexpr unsigned kNetworkCommands[kNetworkCommandCount] = {20001, 0xFFFF0003u, 20005, 0xFFFF0004u,
                                                             0xFFFF0005u};
constexpr unsigned kCommandDetect = 0xFFFF0003u;
constexpr unsigned kCommandImport = 0xFFFF0004u;
constexpr unsigned kCommandOnline = 0xFFFF0005u;
constexpr unsigned kDetectionStartedText = 11439;
constexpr unsigned kDetectionFinishedText = 11440;
constexpr unsigned kWarningBoxStyle = 0x30;

CBaseLnkConfig* networkLink()
{
    return RequireLink(GetNetConfigLink());
}

// Attaching comes between OnUserCreate and OnUserInit, so the tree and its root key are set before
// the init step runs. The first step that throws ends the sequence and leaves the rest to
// NetConfigInit's handler.
void initNetwork(CTreeCtrlInterface* tree)
{
    CBaseLnkConfig* link = networkLink();
    link->ModifyFlags(0, 1);
    link->OnUserCreate();
    link->GetTreeViewNode().Attach(tree, 0, QStringLiteral("SYS_ROOT"));
    link->OnUserInit();
}

} // namespace

KORVO_PROTOCOL_EXPORT void NetConfigInit(CTreeCtrlInterface* tree)
{
    try {
        initNetwork(tree);
        return;
    } catch (...) {
        // The text is taken inside the handler, where the exception is still current. The error
        // root is set afterwards under a guard of its own, so a second failure there does not
        // leave the export.
        ReportFatalError(kOpenFailedText, CurrentExceptionText());
    }
    GuardedExport(kOpenFailedText, [] { networkLink()->SetErrorRoot(); });
}

KORVO_PROTOCOL_EXPORT void NetConfigRefresh()
{
    GuardedExport(kGenericFailure, [] { networkLink()->OnUserActive(); });
}

KORVO_PROTOCOL_EXPORT void NetConfigGetNetwork()
{
    GuardedExport(kGenericFailure, [] {
        SetCommandExecute(1);
        SendHostMessage(ProtocolString(kDetectionStartedText), COutputInfoInterface::Information);
        // A throw here skips the finished message, so the started text is then followed by the
        // guard's error.
        networkLink()->OnUserChange(kCommandDetect);
        SendHostMessage(ProtocolString(kDetectionFinishedText), COutputInfoInterface::Information);
    });
}

KORVO_PROTOCOL_EXPORT void NetConfigSupportedCommand(int* flags)
{
    GuardedExport(kGenericFailure, [&] {
        // Answers are written one by one: if the query for index 3 throws, entries 0 to 2 are
        // filled and 3 and 4 keep the caller's values. A null array asks nothing.
        for (int i = 0; flags && i < kNetworkCommandCount; ++i)
            flags[i] = QueryLinkCommand(GetNetConfigLink(), kNetworkCommands[i]);
    });
}

KORVO_PROTOCOL_EXPORT void NetChooseAdapter()
{
    GuardedExport(kGenericFailure, [] {
        if (CDeviceDialogService* dialogs = GetDeviceDialogService())
            dialogs->RunChooseAdapter();
        else
            CAppTools::MessageBoxW(
                QStringLiteral("The network adapter cannot be chosen yet: the adapter dialog is "
                               "not part of this version."),
                kWarningBoxStyle);
        // The root's label is set again whichever branch ran, from the link's current text;
        // without a tree or a root there is nothing to relabel.
        CBaseLnkConfig* link = networkLink();
        CTreeCtrlInterface* tree = link->GetTreeViewNode().GetTreeCtrl();
        if (const HTREEITEM root = tree ? tree->GetRootItem() : nullptr)
            tree->SetItemText(root, link->GetItemText(root));
    });
}

KORVO_PROTOCOL_EXPORT void NetConfigImport()
{
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetNetConfigLink(), kCommandImport); });
}

KORVO_PROTOCOL_EXPORT void NetConfigOnProperty()
{
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetNetConfigLink(), kCommandProperties); });
}

KORVO_PROTOCOL_EXPORT void NetConfigCopy(int)
{
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetNetConfigLink(), 20001); });
}

KORVO_PROTOCOL_EXPORT void NetConfigOnLine()
{
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetNetConfigLink(), kCommandOnline); });
}
