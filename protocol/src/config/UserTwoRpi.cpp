/*
 * Gives each connection that has a single RPI an input and an output RPI. MigrateToTwoRpi walks
 * devices and modules, SplitConnectionRpi handles the connections of one group, and the two Add
 * functions clone a template from the link's constants and adopt the clone under the new key. A
 * key the connection already has is left as it is, so splitting a group again does not overwrite
 * its values.
 */
#include "UserTwoRpi.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"

#include <algorithm>
#include <memory>

namespace {

using namespace userkeys;

// The template of the key in the configuration link's constants, or null.
CAppParamNumeric* rpiTemplate(const QString& key)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return ParamAt<CAppParamNumeric>(link ? link->GetResources() : nullptr, kConstants + u'\\' + key);
}

std::unique_ptr<CAppParamNumeric> cloneTemplate(CAppParamNumeric* source)
{
    std::unique_ptr<CAppParam> copy(CloneParam(source));
    // The class is tested before the static_cast below, because the clone is held as the base
    // type; a clone of another class is destroyed with its pointer and null is returned.
    if (!copy || !CAppDynamic::GetPtrClass(CAppParamNumeric::GetThisClass(), copy.get()))
        return nullptr;
    return std::unique_ptr<CAppParamNumeric>(static_cast<CAppParamNumeric*>(copy.release()));
}

// A bound that is not set does not bound.
double clampTo(double value, const CAppVariant& minimum, const CAppVariant& maximum)
{
    // With limits of 10 to 3000, a value of 5 becomes 10 and 5000 becomes 3000.
    if (!minimum.IsEmpty())
        value = std::max(value, minimum.ToDouble());
    if (!maximum.IsEmpty())
        value = std::min(value, maximum.ToDouble());
    return value;
}

} // namespace

void MigrateToTwoRpi(CAppParamGroup* root)
{
    CAppParamGroup* channel = ParamAt<CAppParamGroup>(root, kChannel);
    if (!channel || ParamAt<CAppParam>(channel, kTwoRpiMarker))
        return;
    ForEachChildGroup(root, [](CAppParamGroup* device) {
        if (device->GetAlias() != kDeviceAlias)
            return;
        SplitConnectionRpi(device);
        ForEachModule(device, [](CAppParamGroup* module) {
            if (ParamAt<CAppParam>(module, kSlotIndex))
                SplitConnectionRpi(module);
        });
    });
    // The marker goes in after the walk, as its presence makes later calls return at once.
    AdoptChild(channel, kTwoRpiMarker, std::make_unique<CAppParamValue>());
}

void SplitConnectionRpi(CAppParamGroup* group)
{
    ForEachConnection(group, [](CAppParamGroup* connection) {
        CAppParamNumeric* rpi = ParamAt<CAppParamNumeric>(connection, kRpi);
        if (!rpi)
            return;
        rpi->ModifyFlags(0, kFlagHidden);
        AddInputRpiFromRpi(kInputRpi, rpi, connection);
        AddOutputRpi(kOutputRpi, rpi, connection);
    });
}

void AddInputRpiFromRpi(const QString& key, CAppParamNumeric* rpi, CAppParamGroup* connection)
{
    CAppParamNumeric* source = rpiTemplate(key);
    if (!rpi || ParamAt<CAppParam>(connection, key) || !source)
        return;
    std::unique_ptr<CAppParamNumeric> input = cloneTemplate(source);
    if (!input)
        return;
    // The limits come from the old RPI along with the value, so no clamping is done here;
    // AddOutputRpi keeps the template's limits and has to clamp.
    input->SetMinValue(CAppVariant(rpi->GetMinValue()));
    input->SetMaxValue(CAppVariant(rpi->GetMaxValue()));
    input->SetDefaultValue(CAppVariant(rpi->GetDefaultValue()));
    input->SetVariant(rpi->GetVariant());
    AdoptChild(connection, key, std::move(input));
}

void AddOutputRpi(const QString& key, CAppParamNumeric* rpi, CAppParamGroup* connection)
{
    CAppParamNumeric* source = rpiTemplate(key);
    if (ParamAt<CAppParam>(connection, key) || !source)
        return;
    std::unique_ptr<CAppParamNumeric> output = cloneTemplate(source);
    if (!output)
        return;
    // Without an old RPI the output keeps the template's own value.
    if (rpi) {
        const double value =
            clampTo(rpi->GetVariant().ToDouble(), output->GetMinValue(), output->GetMaxValue());
        output->SetVariant(CAppVariant(value));
    }
    AdoptChild(connection, key, std::move(output));
}
