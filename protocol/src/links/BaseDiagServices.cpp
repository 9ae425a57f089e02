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

void copyState(CAppParamGroup* group)
{
    quint8 state = 0;
    if (group->GetValue(kStateKey, state))
        group->SetValue(kDiagStateKey, state);
}

constexpr int kDiagnosticPeriodMs = 1000;
constexpr quint32 kStatusDiagnosticEnded = 2;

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

int SetDiagnosticRunning(int on)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    if (!link || !link->GetTreeViewNode().GetTreeCtrl())
        return 0;
    std::unique_ptr<QTimer>& timer = diagnosticTimer();
    if (on == 1) {
        SetDiagnosticMode(1);
        if (!timer) {
            timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout, &runCycle);
        }
        timer->start(kDiagnosticPeriodMs);
        return 1;
    }
    if (!IsDiagnosticMode())
        return 1;
    if (timer)
        timer->stop();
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

void ResetDiagStates()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* device = child ? child->GetGroup() : nullptr;
        quint32 number = 0;
        if (!device || !device->GetValue(QStringLiteral("NEXILANE NUMBER"), number))
            continue;
        copyState(device);
        CAppParamGroup* chassis = FirstChassisGroup(device);
        for (CAppKeyPosition slot = chassis ? chassis->GetStartPosition() : nullptr; slot;) {
            CAppParam* module = chassis->GetNextPtr(slot);
            if (CAppParamGroup* moduleGroup = module ? module->GetGroup() : nullptr)
                copyState(moduleGroup);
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
        if (!module || !module->GetValue(QStringLiteral("INDEX_SLOT"), slot) || slot >= kMaxChassisSlots)
            continue;
        if (qsizetype(slot) >= slotModules.size())
            slotModules.resize(qsizetype(slot) + 1, nullptr);
        slotModules[qsizetype(slot)] = module;
    }
}
