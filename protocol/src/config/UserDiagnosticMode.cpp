/*
 * Turns the scanner module's answers into a state number stored in each diagnosed node.
 * OnDiagTimer keeps cycles from overlapping and hands over to runCycle, which checks the module's
 * identity (until a first cycle has gone through), its object revisions and its configuration,
 * then stores the states, redraws the tree and calls the host's status callback. The running,
 * first-tick and busy flags are shared state that outlives a cycle. A check that stops the mode
 * ends the cycle before any state is stored, so the nodes keep the states they had.
 */
#include "UserDiagnosticMode.h"

#include "UserAddressChecks.h"
#include "UserDiagStates.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseConfDataFile.h"
#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppTools.h"
#include "CipProbe.h"
#include "COutputInfoInterface.h"

#include <QFile>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

using namespace userkeys;

const QString kDiagStateKey = QStringLiteral("STATE_FOR_DIAG");
constexpr unsigned kDiagErrorBox = kBoxOk | kBoxExclamation;

// The communication mode of the status bar while the mode runs, and the
// module status word shown when the module gives no information.
constexpr quint32 kDiagCommunicationMode = 4;
constexpr quint32 kNoLinkStatus = 4;

// Device states (the numbers of the device mode) and module states.
constexpr quint32 kDeviceStart = 1;
constexpr quint32 kDeviceRunning = 2;
constexpr quint32 kDeviceSomeFailing = 3;
constexpr quint32 kDeviceMissingOthersRunning = 4;
constexpr quint32 kDeviceMissingAndFailing = 5;
constexpr quint32 kDeviceNotInModule = 0;
constexpr quint32 kModuleStart = 0;
constexpr quint32 kLocalSlaveNotInModule = 0;
constexpr quint32 kLocalSlaveRunning = 2;
constexpr quint32 kLocalSlaveNotRunning = 3;
constexpr size_t kOutputStatusOffset = 24;

struct ExpectedRevision
{
    quint32 classId;
    quint32 revision;
};
// The classes are asked in this order, and the first request that fails ends the test.
constexpr ExpectedRevision kExpectedRevisions[] = {
    {kModuleDiagnosticClass, 3}, {kConnectionDiagnosticClass, 2}, {kAdapterDiagnosticClass, 2}};

QString communicationFailedText()
{
    return QStringLiteral("Impossible to communicate with the module.");
}

// A cycle always leaves the busy flag clear, whatever ends it.
class BusyScope
{
public:
    BusyScope() { g_bDiagBusy = 1; }
    ~BusyScope() { g_bDiagBusy = 0; }
    // A copy would clear the busy flag when it is destroyed, while the cycle is still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Switches the mode off; the message, if any, follows.
void stopMode()
{
    SetDiagnosticRunning(0);
    // The identity check runs only while this flag is 1, so switching the mode on has to set it
    // again.
    g_bDiagFirstTick = 0;
    g_bDiagBusy = 0;
}

void stopWithBox(const QString& text)
{
    stopMode();
    CAppTools::MessageBoxW(text, kDiagErrorBox);
}

// The state of the node shown by the icons; a node that never had one gets
// it, out of sight, the first time the mode stores one.
void storeDiagState(CAppParamGroup* group, quint32 state)
{
    if (ParamAt<CAppParam>(group, kDiagStateKey)) {
        group->SetValue(kDiagStateKey, state);
        return;
    }
    // Type, flags and key are set before the parameter is handed over. The move leaves this
    // pointer empty, so the value goes in through the pointer that AdoptChild returns, and is left
    // out when that is null.
    auto numeric = std::make_unique<CAppParamNumeric>(kDiagStateKey);
    numeric->SetType(CAppVariant::VT_UI4);
    numeric->ModifyFlags(0, CAppParam::FLAG_HIDDEN | CAppParam::FLAG_READ_ONLY);
    numeric->SetKey(kDiagStateKey);
    if (CAppParamNumeric* stored = AdoptChild(group, kDiagStateKey, std::move(numeric)))
        stored->SetVariant(CAppVariant(state));
}

// These two kinds are looked up in the module's tables by connection identifier; other devices
// without a chassis go through ComputeNodeDiagState.
bool isLocalSlaveKind(CAppParamGroup* device)
{
    const QString alias = device->GetAlias();
    return alias == kLocalSlaveAlias || alias == kClass1TagAlias;
}

// What has to be known about all modules of a chassis before the device's own state can be
// settled.
struct ChassisMarks
{
    // A module is in state 4, 5 or 6.
    bool incomplete = false;
    // A module is in state 6.
    bool unconfigured = false;
    // A module is in one of the states 1 to 5.
    bool counted = false;
};

// Stores a state in each module and derives the device's state from them in two steps: the loop
// finds whether modules run or fail, and the marks then refine that. Modules in states 1 and 2
// give 3, 1 and 5 give 4, 1 and 4 give 5, and a chassis with nothing but state 6 gives 0. Without
// a good status the device stays at 1.
quint32 chassisDeviceState(CAppParamGroup* chassis, const CipProbeModuleInfo& info, int statusGood)
{
    quint32 device = kDeviceStart;
    ChassisMarks marks;
    ForEachChildGroup(chassis, [&](CAppParamGroup* module) {
        quint32 state = kModuleStart;
        if (statusGood) {
            ComputeNodeDiagState(module, state, info, kDiagModuleMode);
            // A failing module outweighs running ones: once the device is at 3, a later module in
            // state 1 or 3 does not bring it back to 2, so the order of the modules has no
            // influence.
            if (state == 2 || state == 4)
                device = kDeviceSomeFailing;
            else if ((state == 1 || state == 3) && device != kDeviceSomeFailing)
                device = kDeviceRunning;
            marks.incomplete = marks.incomplete || state == 4 || state == 5 || state == 6;
            marks.unconfigured = marks.unconfigured || state == 6;
            marks.counted = marks.counted || (state >= 1 && state <= 5);
        }
        // Also done without a good status, so that the start state 0 replaces what an earlier
        // cycle stored.
        storeDiagState(module, state);
    });
    // Needs the result of the whole loop. With states 1 and 4 the loop ends at 3 and this makes it
    // 5; with 1 and 5 it ends at 2 and becomes 4.
    if (marks.incomplete && device == kDeviceSomeFailing)
        device = kDeviceMissingAndFailing;
    else if (marks.incomplete && device == kDeviceRunning)
        device = kDeviceMissingOthersRunning;
    // A single module in states 1 to 5 is enough to keep the device out of this case.
    if (marks.unconfigured && !marks.counted)
        device = kDeviceNotInModule;
    return device;
}

quint32 deviceState(CAppParamGroup* device, const CipProbeModuleInfo& info, int statusGood)
{
    // The chassis comes before the status test because its modules need their state stored even
    // when the module gave no information.
    if (CAppParamGroup* chassis = FirstChassisGroup(device))
        return chassisDeviceState(chassis, info, statusGood);
    quint32 state = kDeviceStart;
    if (!statusGood)
        return state;
    // A local slave without a connection identifier keeps the start state 1, since the call then
    // leaves the state alone.
    if (isLocalSlaveKind(device))
        GetLocalSlaveDiagState(device, &state, info);
    else
        ComputeNodeDiagState(device, state, info, kDiagDeviceMode);
    return state;
}

// The first cycle's checks of the module's identity; false when the mode
// was stopped.
bool checkIdentity(quint32 moduleIp)
{
    CipProbeIdentity identity;
    std::memset(&identity, 0, sizeof identity);
    quint16 size = sizeof identity;
    quint8 cipStatus = 0;
    quint32 status = 0;
    if (!CipProbe_GetIdentity(moduleIp, &identity, &size, &cipStatus, &status)) {
        stopWithBox(communicationFailedText());
        return false;
    }
    // The flag skips only the comparisons: a module that does not answer has already stopped the
    // mode above.
    if (GetNoTestFlag()) {
        SendHostMessage(QStringLiteral("No identity test done."), COutputInfoInterface::Information);
        return true;
    }
    const quint16 vendor = identity.wVendorId;
    const quint16 product = identity.wProductCode;
    if (vendor != GetTargetVendorCode() || product != GetTargetProductCode()) {
        // The mode goes off before the messages, so it is already off while the box waits for the
        // user.
        stopMode();
        SendHostMessage(
            KelFormat(QStringLiteral("The detected target has the vendor code %lu and the product "
                                     "code %lu."),
                      quint32(vendor), quint32(product)),
            COutputInfoInterface::Information);
        const QString text =
            QStringLiteral("The configured target and the detected target have different types.");
        SendHostMessage(text, COutputInfoInterface::Error);
        CAppTools::MessageBoxW(text, kDiagErrorBox);
        return false;
    }
    const quint8 major = identity.byMajorRevision;
    const quint8 minor = identity.byMinorRevision;
    // A different revision matters only with the custom hardware setting; otherwise it passes
    // without a word. One differing number is enough: 2.1 against an expected 2.3 asks the
    // question. The busy flag is still set while the question waits, so ticks arriving meanwhile
    // are dropped.
    if (GetHardwareCustom() && (major != GetTargetMajorRevision() || minor != GetTargetMinorRevision())) {
        const QString question =
            KelFormat(QStringLiteral("The target version is not the expected one. Target version: %d.%d. "
                                     "Expected version: %d.%d. Do you want to continue?"),
                      int(major), int(minor), int(GetTargetMajorRevision()), int(GetTargetMinorRevision()));
        if (CAppTools::MessageBoxW(question, kBoxYesNo | kBoxExclamation) != kAnswerYes) {
            stopMode();
            return false;
        }
    }
    return true;
}

// Whether the module runs the configuration saved in the configuration
// folder, by the two values of its binary file's header.
bool moduleRunsThisConfiguration(const CipProbeModuleInfo& info)
{
    QString path;
    GetConfDataFilePath(path);
    quint32 identifier = 0;
    quint16 version = 0;
    ReadConfDataHeader(QFile::encodeName(path), identifier, version);
    const quint32 moduleIdentifier = info.dwConfigId;
    const quint16 moduleVersion = info.wConfigFileVersion;
    // Both values must agree; the same identifier with another file version counts as a different
    // configuration.
    return moduleIdentifier == identifier && moduleVersion == version;
}

void runCycle()
{
    quint32 moduleIp = 0;
    // Without a configuration or module address the mode stays on and the first-tick flag stays
    // set, so the identity check is made by the first cycle that has both.
    if (!GetUserConfigRoot() || !GetModuleIp(moduleIp) || moduleIp == 0)
        return;
    if (g_bDiagFirstTick == 1 && !checkIdentity(moduleIp))
        return;
    if (!CheckDiagObjectVersions(moduleIp)) {
        stopWithBox(communicationFailedText());
        return;
    }
    CipProbeModuleInfo info;
    std::memset(&info, 0, sizeof info);
    quint8 cipStatus = 0;
    quint32 infoStatus = 0;
    // Kept when the information request fails; an answer replaces it with the module's own state.
    quint32 moduleStatus = kNoLinkStatus;
    if (CipProbe_GetModuleInfo(moduleIp, &info, &cipStatus, &infoStatus)) {
        moduleStatus = info.wModuleState;
        // With the no-test flag a different configuration is accepted silently and its states are
        // shown.
        if (!moduleRunsThisConfiguration(info) && !GetNoTestFlag()) {
            CAppTools::MessageBoxW(QStringLiteral("The configuration in the module is different of this "
                                                  "configuration."),
                                   kDiagErrorBox);
            SetDiagnosticRunning(0);
            return;
        }
    } else if (infoStatus == CIPPROBE_STATUS_OK) {
        // A refusal always carries a status; make sure it counts as one.
        infoStatus = CIPPROBE_STATUS_DEVICE_ERROR;
    }
    // Cleared only after the checks, so an earlier return that leaves the mode on does not use up
    // the identity check.
    g_bDiagFirstTick = 0;
    // A failed information request does not stop the mode: the nodes fall back to their start
    // states and the next cycle asks again.
    StoreDiagStates(info, infoStatus == CIPPROBE_STATUS_OK ? 1 : 0);
    RedrawConfigTree();
    if (PFN_SET_STATUS callback = GetHostStatusCallback())
        callback(kDiagCommunicationMode, moduleStatus, quint32(IsDiagnosticMode()));
}

} // namespace

void OnDiagTimer(quint32 timerId)
{
    // The return has to come before the BusyScope below, whose destructor would otherwise clear
    // the flag of the cycle that is still waiting.
    if (timerId != kDiagTimerId || g_bExpMsgBusy.load() == 1 || g_bDiagBusy == 1)
        return;
    BusyScope busy;
    try {
        runCycle();
    } catch (...) {
        // A cycle that fails is not run again a second later.
        stopMode();
        // Passed on to the caller once the mode is off; the scope object clears the busy flag on
        // this path as well.
        throw;
    }
}

int CheckDiagObjectVersions(quint32 moduleIp)
{
    for (const ExpectedRevision& expected : kExpectedRevisions) {
        quint16 revision = 0;
        quint8 cipStatus = 0;
        quint32 status = 0;
        if (!CipProbe_TestDiagObjVersion(moduleIp, expected.classId, &revision, &cipStatus, &status))
            return 0;
        if (revision == expected.revision)
            continue;
        const QString text =
            KelFormat(QStringLiteral("The diagnostic object 0x%X has a version %lu. The version "
                                     "supported by this console is %lu. "),
                      expected.classId, quint32(revision), expected.revision);
        if (GetNoTestFlag()) {
            SendHostMessage(text, COutputInfoInterface::Information);
            // A tolerated difference does not end the test; the remaining classes are still asked.
            continue;
        }
        CAppTools::MessageBoxW(text, kDiagErrorBox);
        SendHostMessage(text, COutputInfoInterface::Error);
        return 0;
    }
    return 1;
}

// The control table decides first, and the health table is read only for an identifier found
// there. For identifier 5, a clear control bit gives 0 whatever the health bit says; with the
// control bit set, a set health bit gives 2 and a clear one 3.
void GetLocalSlaveDiagState(CAppParamGroup* localSlave, quint32* state, const CipProbeModuleInfo& info)
{
    quint32 identifier = 0;
    if (!state || !ParamAt<CAppParam>(localSlave, kConnectionId) ||
        !localSlave->GetValue(kConnectionId, identifier))
        return;
    if (!TestTableBit(info.byControlTable, sizeof info.byControlTable, identifier))
        *state = kLocalSlaveNotInModule;
    else if (TestTableBit(info.byHealthTable, sizeof info.byHealthTable, identifier))
        *state = kLocalSlaveRunning;
    else
        *state = kLocalSlaveNotRunning;
}

// Asks the module about one local slave directly instead of using the tables. The caller has to
// give the state a value beforehand, because the paths that fail leave it unchanged.
void ReadLocalSlaveState(CAppParamGroup* localSlave, int* state)
{
    quint32 identifier = 0;
    if (!ParamAt<CAppParam>(localSlave, kConnectionId) || !localSlave->GetValue(kConnectionId, identifier)) {
        SendHostMessage(QStringLiteral("Error. Local slave identifier not found"),
                        COutputInfoInterface::Error);
        return;
    }
    quint32 moduleIp = 0;
    if (!state || !GetModuleIp(moduleIp) || moduleIp == 0)
        return;
    CipProbeDiagStat block;
    std::memset(&block, 0, sizeof block);
    quint16 size = sizeof block;
    quint8 cipStatus = 0;
    quint32 status = 0;
    try {
        if (!CipProbe_GetLocalSlaveStat(moduleIp, quint16(identifier), &block, &size, &cipStatus, &status))
            return;
    } catch (...) {
        // An exception is treated like a refused request: no message, and the state stays as it
        // was.
        return;
    }
    // Stops the build if the structure's layout moves this field away from its place in the block.
    static_assert(offsetof(CipProbeDiagStat, wOutputStatus) == kOutputStatusOffset);
    const quint16 outputStatus = block.wOutputStatus;
    *state = outputStatus != 0 ? int(kLocalSlaveNotRunning) : int(kLocalSlaveRunning);
}

void StoreDiagStates(const CipProbeModuleInfo& info, int statusGood)
{
    CAppParamGroup* root = GetUserConfigRoot();
    // The walk covers the root's children. A state parameter created on the way is added to a
    // device or module, not to the root, so the position stays good.
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        if (!IsDiagnosedDevice(child))
            continue;
        CAppParamGroup* device = child->GetGroup();
        storeDiagState(device, deviceState(device, info, statusGood));
    }
}
