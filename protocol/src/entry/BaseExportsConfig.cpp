// The exports of the configuration family: the open channel's tree, its
// commands and their availability, its labels and images, saving, the
// channel record and the diagnostic mode.
#include "KorvoProtocolExports.h"

#include "BaseConfigModel.h"
#include "BaseConfigServices.h"
#include "BaseDeviceServices.h"
#include "BaseCommandIds.h"
#include "BaseDiagServices.h"
#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseExportGuard.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseInterfaceTag.h"
#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"
#include "BaseProtocolFiles.h"
#include "BaseProtocolModule.h"

#include "UserRackOptModules.h"

#include "CAppDynamic.h"
#include "CAppParamAddress.h"
#include "CAppResources.h"
#include "CAppToolsXML.h"
#include "COutputInfoInterface.h"

namespace {

constexpr unsigned kSizeMismatchText = 11157;
constexpr unsigned kVersionMismatchText = 11185;
constexpr quint32 kExpertView = 0x8;
const QString kDiagnosticScanner = QStringLiteral("CipProbeScanner");

CBaseLnkConfig* configLink()
{
    return RequireLink(GetUserConfigLink());
}

// Runs only after UserConfigSetInfo has checked the record's size and version; with another layout
// these fields would be read from the wrong places.
void applyConfigInfo(const ST_CONFIG_INFO& info)
{
    SetBoardNumber(info.dwBoard);
    SetBoardType(info.dwBoardType);
    SetChannelNumber(info.dwChannel);
    SetProtocolNumber(quint32(info.dwProtocol));
    SetExpertMode(int(info.dwExpertMode));
    SetDevMode(int(info.dwDevelopment));
    SetInfoOption(info.dwOption);
    SetHostAddressCallback(info.pfnSetIPAddress);
    SetHostStatusCallback(info.pfnSetStatus);
    SetDataAlignment(info.byDataAlignment);
    SetHardwareCustom(info.pHardwareCustom);
}

// Closes the configuration, then the library, then the network link. The library is saved before
// its OnExit. A missing link raises, which ends the closing at that point with the export's fatal
// message.
void closeLinks()
{
    configLink()->OnExit();
    CBaseLnkConfig* library = RequireLink(GetEquipListLink());
    library->Save();
    library->OnExit();
    RequireLink(GetNetConfigLink())->OnExit();
    // Asked before the mode is set to 0 below, since afterwards there would be no telling whether
    // states had to be reset and the tree redrawn.
    if (IsDiagnosticMode()) {
        ResetDiagStates();
        RedrawConfigTree();
    }
    SetDiagnosticMode(0);
    GoOffline();
}

// Answers 1 only when the hardware record exists, carries the diagnostic scanner's name and
// diagnostic mode is on.
int diagnosticCommandAvailable()
{
    const st_hardware_custom* hardware = GetHardwareCustom();
    if (!hardware || hardware->Name != kDiagnosticScanner)
        return 0;
    return IsDiagnosticMode() ? 1 : 0;
}

} // namespace

// Written out instead of using GuardedResult because a failure here does two more things: the
// message carries the exception's text, and the tree gets an error root. The link is created,
// attached to the tree, initialised and activated in that order.
KORVO_PROTOCOL_EXPORT int UserConfigOpen(int, int, int, CTreeCtrlInterface* tree, CInterfaceTag* items)
{
    try {
        SetInterfaceTag(items);
        ReadConfigFolder();
        CBaseLnkConfig* link = configLink();
        link->OnUserCreate();
        link->GetTreeViewNode().Attach(tree, 1, QStringLiteral("SYS_ROOT"));
        link->OnUserInit();
        link->OnUserActive();
        return 1;
    } catch (...) {
        // The exception's text has to be taken inside the handler, while the exception is still
        // the current one.
        ReportFatalError(kOpenFailedText, CurrentExceptionText());
    }
    // A second guard, because drawing the error root may fail too. The link is fetched without
    // RequireLink, so a missing one is passed over and not reported a second time.
    GuardedExport(kOpenFailedText, [] {
        if (CBaseLnkConfig* link = GetUserConfigLink())
            link->SetErrorRoot();
    });
    return 0;
}

KORVO_PROTOCOL_EXPORT void UserConfigClose()
{
    GuardedExport(kCloseFailedText, &closeLinks);
    // Stands outside the guard, which swallows faults, so the extension module is left even when
    // closing the links failed.
    CAppDynamic::KelExitExtensionModule();
}

KORVO_PROTOCOL_EXPORT int UserConfigSave()
{
    // The library is saved first and its result is not looked at; the answer is that of the
    // configuration's Save. A fault in either gives 0, and one in the library's keeps the
    // configuration from being saved.
    return GuardedResult(kSaveFailedText, 0, [] {
        RequireLink(GetEquipListLink())->Save();
        return configLink()->Save();
    });
}

KORVO_PROTOCOL_EXPORT void UserConfigWriteChannelLSTFile(QIODevice* file)
{
    GuardedExport(kWriteFailedText, [&] { configLink()->WriteListing(file); });
}

// The drop becomes command 20001 on the library link, the same call that EquipListCopy makes; the
// argument is not used.
KORVO_PROTOCOL_EXPORT void UserConfigDropFromEquipList(int)
{
    GuardedExport(kInsertFailedText, [] { RunLinkCommand(GetEquipListLink(), 20001); });
}

// The same command id as for the library list, sent to the network link instead.
KORVO_PROTOCOL_EXPORT void UserConfigDropFromOnLineList(int)
{
    GuardedExport(kInsertFailedText, [] { RunLinkCommand(GetNetConfigLink(), 20001); });
}

KORVO_PROTOCOL_EXPORT void UserConfigOnCommand(unsigned id)
{
    GuardedExport(kCommandFailedText, [&] {
        // Toggling a device does not pass through the link, so the execute flag is not touched on
        // this path.
        if (id == kCommandToggleDevice)
            ToggleEquipmentState();
        else
            RunLinkCommand(GetUserConfigLink(), id);
    });
}

// The toggle command is special here just as in UserConfigOnCommand, and the two must stay in
// step. Idle and run are answered from the diagnostic state without asking the link. After a fault
// the caller's value is left as it was.
KORVO_PROTOCOL_EXPORT void UserConfigOnSupportedCommand(unsigned id, int* enabled)
{
    GuardedExport(kEnableFailedText, [&] {
        int answer = 0;
        if (id == kCommandToggleDevice)
            answer = CanToggleEquipmentState();
        else if (id == kCommandIdle || id == kCommandRun)
            answer = diagnosticCommandAvailable();
        else
            answer = QueryLinkCommand(GetUserConfigLink(), id);
        if (enabled)
            *enabled = answer;
    });
}

KORVO_PROTOCOL_EXPORT int UserConfigOnDiag(int on)
{
    return GuardedResult(kGenericFailure, 0, [&] { return SetDiagnosticRunning(on); });
}

KORVO_PROTOCOL_EXPORT int UserConfigOnDiagRun()
{
    return 0;
}

KORVO_PROTOCOL_EXPORT int UserConfigOnDiagIdle()
{
    return 0;
}

KORVO_PROTOCOL_EXPORT void UserConfigGetTreeString(HTREEITEM item, char16_t* text, int capacity)
{
    // The text is fetched before the buffer is touched, so a fault leaves the buffer unchanged.
    // With a capacity of 8, "Channel 0" arrives as "Channel" and the terminating zero.
    GuardedExport(kLabelFailedText, [&] { CopyToBuffer(configLink()->GetItemText(item), text, capacity); });
}

KORVO_PROTOCOL_EXPORT void UserConfigGetTreeImage(HTREEITEM item, int* image)
{
    GuardedExport(kImageFailedText, [&] {
        // Looked up even when there is nowhere to put it, so a fault is reported either way.
        const int index = int(configLink()->GetItemImage(item));
        if (image)
            *image = index;
    });
}

KORVO_PROTOCOL_EXPORT int UserConfigIsModified()
{
    return GuardedResult(kGenericFailure, 0, [] { return IsModified(); });
}

KORVO_PROTOCOL_EXPORT void UserConfigSetExpertMode(int expert)
{
    GuardedExport(kGenericFailure, [&] {
        SetExpertMode(expert);
        // Links that do not exist yet are skipped here and not treated as an error, unlike in the
        // commands.
        for (CBaseLnkConfig* link : {GetEquipListLink(), GetUserConfigLink(), GetNetConfigLink()}) {
            // The first argument names the flags to clear, the second those to set: expert 1 gives
            // (0, 8), expert 0 gives (8, 0).
            if (CAppResources* resources = link ? link->GetResources() : nullptr)
                resources->ModifyFlags(expert ? 0 : kExpertView, expert ? kExpertView : 0);
        }
    });
}

KORVO_PROTOCOL_EXPORT void UserConfigSetTDRemoteFlag(int) {}

// The record must be this build's own: its size, then its version.
KORVO_PROTOCOL_EXPORT void UserConfigSetInfo(ST_CONFIG_INFO* info)
{
    GuardedExport(kGenericFailure, [&] {
        // Comes before the checks, so a refused record leaves the globals reset and not at the
        // values of the record before it.
        ResetGlobals();
        // The size is checked first because the version can be relied on only in a record of the
        // expected size. A null record gets the size message too.
        if (!info || info->dwSize != kConfigInfoSize) {
            SendHostMessage(ProtocolString(kSizeMismatchText), COutputInfoInterface::Error);
            return;
        }
        if (info->wVersion != kConfigInfoVersion) {
            SendHostMessage(ProtocolString(kVersionMismatchText), COutputInfoInterface::Error);
            return;
        }
        applyConfigInfo(*info);
        // The path must be set before the XML is loaded, and it is asked for only after the
        // record's values have been applied.
        CAppToolsXML::SetPath(GetXmlPath());
        LoadProtocolXml();
    });
}

KORVO_PROTOCOL_EXPORT int UserConfigUpdateIP(const quint8* address)
{
    return GuardedResult(kGenericFailure, 0, [&] {
        CBaseLnkConfig* link = configLink();
        CAppParamGroup* root = link->GetRootGroup();
        CAppParamAddress* ip = nullptr;
        if (!address || !root || !root->GetAt<CAppParamAddress>(QStringLiteral("TCPIP\\GEN_IPADDR"), ip) ||
            !ip)
            return 0;
        ip->SetData(QByteArray(reinterpret_cast<const char*>(address), 4));
        CTreeCtrlInterface* tree = link->GetTreeViewNode().GetTreeCtrl();
        // The address is already stored at this point; 0 here means that there was no tree to
        // redraw.
        if (!tree)
            return 0;
        tree->UpdateWindow(true);
        return 1;
    });
}

KORVO_PROTOCOL_EXPORT int UserConfigSetInterfaceNxParam(CInterfaceNxParam* parameters)
{
    return GuardedResult(kGenericFailure, 0, [&] {
        SetInterfaceNxParam(parameters);
        return 1;
    });
}

KORVO_PROTOCOL_EXPORT int UserConfigIsROTS()
{
    return GuardedResult(kGenericFailure, 0, [] { return GetRackOptimisedFlag(); });
}

KORVO_PROTOCOL_EXPORT int UserConfigGetROModule(const char* deviceKey, QList<void*>* modules,
                                                int* isRackOptimised)
{
    return GuardedResult(kGenericFailure, 0, [&] {
        // Cleared before the lookup, so the caller finds 0 after a null key or an early fault as
        // well.
        if (isRackOptimised)
            *isRackOptimised = 0;
        return deviceKey ? GetRackOptModuleRecords(QString::fromLatin1(deviceKey), modules, isRackOptimised)
                         : 0;
    });
}

KORVO_PROTOCOL_EXPORT void UserConfigOrvaDisplayTopicDlg()
{
    GuardedExport(kGenericFailure, [] {
        CBaseLnkConfig* link = GetUserConfigLink();
        CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
        const HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
        // The tree's item data holds the address of the node, which leads to the parameter and,
        // through its parent, to the device. Anything but a device name node ends the call without
        // a dialog.
        const auto* node = item ? reinterpret_cast<const CTreeNode*>(tree->GetItemData(item)) : nullptr;
        if (!node || node->GetType() != kTreeNodeDeviceName || !node->GetParam())
            return;
        CAppParam* param = node->GetParam();
        CAppParamGroup* device = param->GetParent();
        CDeviceDialogService* dialogs = GetDeviceDialogService();
        if (!device || !dialogs)
            return;
        QString name;
        GetParamValue(param, name);
        // Stays 0 for the dialog if the device has no such value.
        quint32 number = 0;
        device->GetValue(QStringLiteral("NEXILANE NUMBER"), number);
        // The dialog edits the name in place, and only the answer 1 lets it reach the parameter.
        if (dialogs->RunTopicName(name, number) != 1)
            return;
        SetParamValue(param, name);
        // Done after the parameter is set, so that the connection texts below the device are
        // rebuilt with the new name.
        GetConfigModel().RefreshConnectionNodeTextsBelow(item);
    });
}
