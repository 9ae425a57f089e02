/*
 * Builds the texts that name a module by its chassis slot: the display name with the slot in
 * brackets, and the prefix for item names. Both depend on the device's slot list, which
 * BuildDisplaySlotEnum fills with one entry per slot.
 */
#include "UserServices.h"

#include "UserConfigKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserTreeWalk.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

namespace {

using namespace userkeys;

const QString kSlotEntries = QStringLiteral("DISPLAY_SLOT");

bool hasSlot(CAppParamGroup* module, quint32& slot)
{
    return ParamAt<CAppParam>(module, kSlotIndex) && module->GetValue(kSlotIndex, slot);
}

// The text of entry "INDEX_SLOT" of the device's slot list; empty without.
QString deviceSlotEntry(CAppParamGroup* device, quint32 slot)
{
    CAppParamEnumSingle* entries = ParamAt<CAppParamEnumSingle>(device, kSlotEntries);
    QString text;
    quint32 value = 0;
    // The slot number serves directly as the entry index, so a slot beyond the list gives an empty
    // text.
    if (entries && slot < entries->GetCount())
        entries->GetEntry(slot, value, text);
    return text;
}

// Relies on the fixed nesting of module, chassis and device; a module not yet attached gives null.
CAppParamGroup* deviceOfModule(CAppParamGroup* module)
{
    CAppParamGroup* chassis = module ? module->GetParent() : nullptr;
    return chassis ? chassis->GetParent() : nullptr;
}

} // namespace

void FormatModuleDisplayName(QString& text, CAppParam* module)
{
    CAppParamGroup* group = module ? module->GetGroup() : nullptr;
    quint32 slot = 0;
    if (!hasSlot(group, slot)) {
        text = module ? module->GetName() : QString();
        return;
    }
    QString occupant;
    GetSlotOccupantText(group, occupant);
    // A module in the slot listed as "03" reads "[03]  Name"; without a list entry the brackets
    // stay empty.
    text = KelFormat(QStringLiteral("[%s]  %s"), deviceSlotEntry(deviceOfModule(group), slot), occupant);
}

void MakeSlotPrefix(QString& text, int slot, CAppParam* device)
{
    QString slotText;
    GetDisplaySlotText(slotText, device ? device->GetGroup() : nullptr, slot);
    // Without a slot text the caller's string is left untouched, so it should be passed in empty.
    // Slot text "03" gives "Slot03_".
    if (!slotText.isEmpty())
        text = KelFormat(QStringLiteral("Slot%s_"), slotText);
}
