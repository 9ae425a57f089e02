/*
 * Switches the diagnostic mode on and off around one timer whose ticks run the diagnostic cycle,
 * and offers small helpers for the device tools. Ending the mode walks the user configuration,
 * puts the stored states back, redraws the tree and then tells the host. The mode flag, the timer
 * and the first-tick flag are shared by the whole library, so starting twice reuses the same
 * timer.
 */
#include "BaseDiagServices.h"

#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "BaseNeighbours.h"

#include "CAppParamGroup.h"

#include <QTimer>

#include <memory>

namespace {

constexpr unsigned kUnknownStatusText = 11056;
const QString kStateKey = QStringLiteral("EQUIPMENT STATE");
const QString kDiagStateKey = QStringLiteral("STATE_FOR_DIAG");
constexpr quint32 kStateWithoutValue = 1;
constexpr quint32 kModuleNormalState = 0;

// Only a node that holds a diagnostic state has one put back: the reset
// runs at every load, and a configuration must be saved as it was loaded.
void setDiagState(CAppParamGroup* group, quint32 state)
{
    CAppParam* stored = nullptr;
    if (group->GetAt<CAppParam>(kDiagStateKey, stored) && stored)
        group->SetValue(kDiagStateKey, state);
}

// The result is 1 both when the key is missing and when its value cannot be read; setting it again
// after a failed read keeps it independent of what that read left behind.
quint32 normalState(CAppParamGroup* device)
{
    CAppParam* stored = nullptr;
    quint32 state = kStateWithoutValue;
    if (device->GetAt<CAppParam>(kStateKey, stored) && stored && !device->GetValue(kStateKey, state))
        state = kStateWithoutValue;
    return state;
}

constexpr int kDiagnosticPeriodMs = 1000;
constexpr quint32 kStatusDiagnosticEnded = 2;

// The timer is created by the first start and kept after a stop, so its signal is connected just
// once.
std::unique_ptr<QTimer>& diagnosticTimer()
{
    static std::unique_ptr<QTimer> timer;
    return timer;
}

// A cycle that fails is reported once and stops nothing else: no fault may
// reach the event loop.
void runCycle()
{
    try {
        RunDiagnosticCycle();
    } catch (...) {
        ReportFatalError(0);
    }
}

} // namespace

int g_bDiagFirstTick = 1;
int g_bDiagBusy = 0;

int SetDiagnosticRunning(int on)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    // This test stands before both branches, so without a tree control ending the mode also
    // returns 0 and changes nothing.
    if (!link || !link->GetTreeViewNode().GetTreeCtrl())
        return 0;
    std::unique_ptr<QTimer>& timer = diagnosticTimer();
    if (on == 1) {
        SetDiagnosticMode(1);
        g_bDiagFirstTick = 1;
        if (!timer) {
            timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout, &runCycle);
        }
        // Starting a QTimer that already runs restarts its interval, so the next tick comes a full
        // period later.
        timer->start(kDiagnosticPeriodMs);
        return 1;
    }
    if (!IsDiagnosticMode())
        return 1;
    // The timer stops before the states are put back, so no later tick writes over them.
    if (timer)
        timer->stop();
    // The states come before the redraw, which then shows the restored values; the mode flag stays
    // on until both are done.
    ResetDiagStates();
    RedrawConfigTree();
    SetDiagnosticMode(0);
    if (PFN_SET_STATUS status = GetHostStatusCallback())
        status(kStatusDiagnosticEnded, 0, 0);
    return 1;
}

bool IsDiagnosticTimerActive()
{
    return diagnosticTimer() && diagnosticTimer()->isActive();
}

bool IsDiagnosedDevice(CAppParam* node)
{
    if (!node || !node->GetGroup())
        return false;
    const QString alias = node->GetAlias();
    return alias == QLatin1String("EQUIPMENT_PROFILE_EIP") || alias == QLatin1String("SLAVE_EIP") ||
           alias == QLatin1String("TARGET_CLASS_1_TAG");
}

void ResetDiagStates()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        if (!IsDiagnosedDevice(child))
            continue;
        CAppParamGroup* device = child->GetGroup();
        // A device with "EQUIPMENT STATE" 0 and a diagnostic state of 5 ends with 0; without
        // "EQUIPMENT STATE" it ends with 1.
        setDiagState(device, normalState(device));
        CAppParamGroup* chassis = FirstChassisGroup(device);
        for (CAppKeyPosition slot = chassis ? chassis->GetStartPosition() : nullptr; slot;) {
            CAppParam* module = chassis->GetNextPtr(slot);
            if (CAppParamGroup* moduleGroup = module ? module->GetGroup() : nullptr)
                setDiagState(moduleGroup, kModuleNormalState);
        }
    }
}

void RedrawConfigTree()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    if (CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr)
        tree->UpdateWindow(true);
}

void GetCipStatusText(quint32 status, QString& text)
{
    const QStringList& texts = GetCipGeneralStatusTexts();
    text = status < quint32(texts.size()) ? texts.at(status) : ProtocolString(kUnknownStatusText);
}

quint8 GetDataAlignment()
{
    return GetDataAlignmentValue();
}

void BuildSlotModuleArray(QList<CAppParamGroup*>& slotModules, CAppParamGroup* chassis)
{
    slotModules.clear();
    for (CAppKeyPosition position = chassis ? chassis->GetStartPosition() : nullptr; position;) {
        CAppParam* child = chassis->GetNextPtr(position);
        CAppParamGroup* module = child ? child->GetGroup() : nullptr;
        quint32 slot = 0;
        // The limit is tested before the list grows, so a damaged slot number cannot make it
        // larger than 256 entries.
        if (!module || !module->GetValue(QStringLiteral("INDEX_SLOT"), slot) || slot >= kMaxChassisSlots)
            continue;
        // Modules in slots 0 and 3 give four entries, with null at 1 and 2. When two modules carry
        // the same slot, the later one in the chassis stays.
        if (qsizetype(slot) >= slotModules.size())
            slotModules.resize(qsizetype(slot) + 1, nullptr);
        slotModules[qsizetype(slot)] = module;
    }
}
