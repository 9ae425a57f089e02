/*
 * Tests a channel's totals against the limits stored in the configuration and tells whether it may
 * be saved; it also passes the diagnostic cycle on. The totals are computed and stored first, and
 * the tests here then read them back from the general group. The tests run in a fixed order, and
 * the first refusal ends the check.
 */
#include "UserDeviceTools.h"

#include "UserDiagnosticMode.h"

#include "UserChannelTotals.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDeviceNumbers.h"
#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

namespace {

using namespace userkeys;

constexpr unsigned kPacketLimitText = 11609;
constexpr unsigned kConnectionLimitText = 11610;
constexpr unsigned kSizeLimitText = 11612;

// The parameter is looked up before it is read, so a missing one gives false and leaves the value
// untouched.
bool readBudgetValue(CAppParamGroup* group, const QString& key, quint32& value)
{
    return ParamAt<CAppParam>(group, key) && group->GetValue(key, value);
}

// Both values, when both keys name one.
bool readBudgetPair(CAppParamGroup* group, const QString& currentKey, const QString& maximumKey,
                    quint32& current, quint32& maximum)
{
    return readBudgetValue(group, currentKey, current) && readBudgetValue(group, maximumKey, maximum);
}

class BudgetMessages
{
public:
    explicit BudgetMessages(int forSave)
        : m_prefix(forSave == 1 ? ProtocolString(kCannotSaveText) : QString())
    {
    }
    template <typename... Arguments> int refuse(unsigned text, const Arguments&... arguments) const
    {
        return RefuseWithMessage(m_prefix + KelFormat(ProtocolString(text), arguments...));
    }

private:
    QString m_prefix;
};

// Both directions share one message, so they are tested together. When one of the four values is
// missing, neither is tested and the check passes.
int checkSizes(CAppParamGroup* general, const BudgetMessages& messages)
{
    quint32 input = 0;
    quint32 output = 0;
    quint32 inputMaximum = 0;
    quint32 outputMaximum = 0;
    // The pair reader serves here for two values of one kind: first both current sizes, then both
    // maxima.
    if (!readBudgetPair(general, kOutputCurrentSize, kInputCurrentSize, output, input) ||
        !readBudgetPair(general, kInputMaxSize, kOutputMaxSize, inputMaximum, outputMaximum))
        return 1;
    // A size equal to its maximum still fits: with a maximum of 500, 500 passes and 501 is
    // refused.
    if (output > outputMaximum || input > inputMaximum)
        return messages.refuse(kSizeLimitText, input, output, inputMaximum, outputMaximum);
    return 1;
}

} // namespace

int CUserDeviceTools::CheckChannelBudget(int forSave)
{
    // Must come first: the tests below read the stored totals, which would otherwise be those of
    // an earlier computation.
    ComputeChannelTotals();
    CAppParamGroup* root = GetUserConfigRoot();
    if (!root)
        return 0;
    CAppParamGroup* general = ParamAt<CAppParamGroup>(root, kGeneral);
    const BudgetMessages messages(forSave);
    quint32 current = 0;
    quint32 maximum = 0;
    if (readBudgetPair(general, kCurrentPackets, kMaxPackets, current, maximum) && current > maximum)
        return messages.refuse(kPacketLimitText, current, maximum);
    if (readBudgetPair(general, kCurrentConnections, kMaxConnections, current, maximum) && current > maximum)
        return messages.refuse(kConnectionLimitText, current, maximum);
    if (readBudgetValue(general, kCurrentDevices, current) && !CheckSaveLimit(current, forSave))
        return 0;
    if (!CheckMaxLocalSlaves(forSave))
        return 0;
    return checkSizes(general, messages);
}

void CUserDeviceTools::OnDiagnosticCycle()
{
    OnDiagTimer(kDiagTimerId);
}

void InstallUserDeviceTools()
{
    // Static, since the service is handed its address and uses it after this function has
    // returned.
    static CUserDeviceTools tools;
    SetDeviceToolsService(&tools);
}
