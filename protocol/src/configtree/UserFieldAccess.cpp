/*
 * Adjusts flags, limits and values of configuration parameters to match the setting that governs
 * them. Most functions find their parameters by path through paramAt and switch the hidden flag
 * through show; both tolerate null, so a field the tree lacks is skipped. EnsureScanTimeParams is
 * the one that adds parameters, and it has to run before UpdateScanTimeFieldsAccess if missing
 * scan-time values are to be shown.
 */
#include "UserFieldAccess.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"

#include <memory>

namespace {

using namespace userkeys;

constexpr char kSource[] = "userfieldaccess";
constexpr unsigned kAddressTypeStatic = 2;
constexpr unsigned kTriggerChangeOfState = 2;
constexpr quint32 kInhibitActive = 2;
constexpr unsigned kFormatZeroDataLength = 1;
constexpr unsigned kFormatHeartbeat = 3;

const QString kScanTimeKeys[] = {kPlcScanTime, kMinimumScanTime, kModuleExchangeTime};
const QString kTcpIpFieldKeys[] = {
    QStringLiteral("GEN_IPADDR"),    QStringLiteral("GEN_NEWIPADDR"), QStringLiteral("GEN_IPGATEWAY"),
    QStringLiteral("GEN_IPMASK"),    QStringLiteral("GEN_DOMAIN"),    QStringLiteral("SEL_PORT_SPEED"),
    QStringLiteral("SELECT_DUPLEX"),
};
const QString kDnsFieldKeys[] = {QStringLiteral("GEN_PRIMARY_DNS"), QStringLiteral("GEN_SECONDARY_DNS")};

CAppParam* paramAt(CAppParamGroup* group, const QString& path)
{
    CAppParam* param = nullptr;
    if (group)
        group->GetAt<CAppParam>(path, param);
    return param;
}

// ModifyFlags takes the bits to clear first and the bits to set second, so showing clears the
// hidden bit and hiding sets it.
void show(CAppParam* param, bool shown)
{
    if (param)
        param->ModifyFlags(shown ? kFlagHidden : 0, shown ? 0 : kFlagHidden);
}

// Converts the number to the parameter's own type, so that its value, minimum and default all
// share that type. The parameter must not be null.
CAppVariant valueOfType(quint32 value, CAppParamNumeric* param)
{
    CAppVariant variant(value);
    variant.ChangeType(static_cast<quint16>(param->GetType()));
    return variant;
}

} // namespace

void EnsureScanTimeParams(CAppParamGroup* root)
{
    CAppParamGroup* general = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(kGeneral, general) || !general)
        return;
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppResources* resources = link ? link->GetResources() : nullptr;
    for (const QString& key : kScanTimeKeys) {
        CAppParam* templateParam = paramAt(resources, kConstants + u'\\' + key);
        // A value already present is kept, so calling this again adds nothing and overwrites
        // nothing.
        if (paramAt(general, key) || !templateParam)
            continue;
        std::unique_ptr<CAppParam> copy(CloneParam(templateParam));
        // The key is read before the call because the move hands the copy over. A failed clone
        // arrives as null, which AdoptChild ignores.
        const QString copyKey = copy ? copy->GetKey() : QString();
        AdoptChild(general, copyKey, std::move(copy));
    }
}

void UpdateScanTimeFieldsAccess(CAppParamGroup* root, int on)
{
    for (const QString& key : kScanTimeKeys)
        show(paramAt(root, kGeneral + u'\\' + key), on == 1);
}

void UpdateTcpIpFieldsAccess(CAppParamGroup* group, unsigned addressType)
{
    // Needed because paramAt and show would let a null group pass silently.
    if (!group)
        RaiseBadPointer(kSource, __LINE__);
    for (const QString& key : kTcpIpFieldKeys)
        show(paramAt(group, key), addressType == kAddressTypeStatic);
}

void UpdateDnsFieldsAccess(unsigned dnsSwitch, unsigned addressType, CAppParamGroup* group)
{
    for (const QString& key : kDnsFieldKeys)
        show(paramAt(group, key), dnsSwitch == 1 && addressType == kAddressTypeStatic);
}

void UpdateInhibitFieldsAccess(CAppParamGroup* connection, unsigned trigger)
{
    CAppParam* activation = paramAt(connection, kInhibitActivation);
    CAppParam* time = paramAt(connection, kInhibitTime);
    if (!activation || !time)
        return;
    if (trigger == kTriggerChangeOfState) {
        show(activation, true);
        // Starts at 0 so that an activation that cannot be read leaves the time hidden.
        quint32 active = 0;
        connection->GetValue(kInhibitActivation, active);
        show(time, active == kInhibitActive);
        return;
    }
    show(activation, false);
    // Going back to change of state later therefore finds 0, and the time stays hidden until the
    // activation is set to 2 again.
    connection->SetValue(kInhibitActivation, quint32(0));
    show(time, false);
}

void ApplyTransferTypeToSize(CAppParamNumeric* size, unsigned format, CAppParamGroup*, CAppParamGroup*,
                             int force)
{
    if (!size)
        return;
    if (format == kFormatHeartbeat) {
        size->SetVariant(valueOfType(0, size));
        size->ModifyFlags(0, kFlagReadOnly);
        return;
    }
    // Undoes the read-only flag that an earlier heartbeat format may have left.
    size->ModifyFlags(kFlagReadOnly, 0);
    const quint32 lowest = format == kFormatZeroDataLength ? 1 : 0;
    size->SetMinValue(valueOfType(lowest, size));
    size->SetDefaultValue(valueOfType(lowest, size));
    // With format 1 a size of 0 becomes 1, while 8 stays 8 unless force is 1, which resets it to
    // 1. With a lowest of 0, force 1 resets the size to 0.
    if (force == 1 || size->GetVariant().ToDouble() < double(lowest))
        size->SetVariant(valueOfType(lowest, size));
}
