// The chassis of a modular device: library modules placed into its slots,
// one module group per slot a module takes, shown in the chassis page's
// slot list as they are placed.

#include "UserDeviceModel.h"

#include "ISlotListView.h"
#include "UserDeviceKeys.h"
#include "UserSlotText.h"
#include "UserConfigKeys.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserTreeWalk.h"

#include "CEdsFileName.h"
#include "CUserRuleLoadEds.h"
#include "EdsListXml.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"

#include <memory>

namespace {

using namespace userkeys;
using namespace userchassis;
using namespace devicekeys;

constexpr int kFileNameLimit = 50;
constexpr int kTextLimit = 500;

// The attribute of the list element as text, cut to the limit; empty when
// it is missing.
QString ListAttribute(QRNXML_ELEMENT* element, const char* name, int limit)
{
    return FromAnsi(EdsAttribute(element, name, limit).value_or(QByteArray()));
}

// The number gets its type, maximum and value while the unique_ptr still holds it, because after
// AdoptChild the pointer is moved from and must not be used.
void AddSlotNumber(CAppParamGroup* module, const QString& key, quint32 maximum, quint32 value)
{
    auto number = std::make_unique<CAppParamNumeric>(key);
    number->SetType(CAppVariant::VT_UI4);
    number->SetMaxValue(CAppVariant(maximum));
    number->SetVariant(CAppVariant(value));
    AdoptChild(module, key, std::move(number));
}

// Removes the module group that the row held from the chassis.
void RemoveRowModule(ISlotListView* list, int row, CAppParamGroup* chassis, CAppParamGroup* placed)
{
    // The row still gives its former occupant here, because PlaceModuleInSlots rewrites the row
    // only after this call. The comparison keeps the module just placed from being removed when
    // the row already points at it.
    CAppParamGroup* former = list->GetRowModule(row);
    if (former != placed)
        RemoveChassisModule(chassis, former);
}

} // namespace

// The row's data is looked for among the chassis's children, never
// followed blindly.
void RemoveChassisModule(CAppParamGroup* chassis, CAppParamGroup* module)
{
    if (!chassis || !module)
        return;
    QString key;
    ForEachChildOf(chassis, [&](CAppParam* child) {
        // Only pointer values are compared, so a row pointer whose group is gone is not
        // dereferenced. The key is taken from the child that matched, and it stays empty when the
        // module is not in this chassis.
        if (child == module)
            key = child->GetKey();
    });
    if (key.isEmpty())
        return;
    module->RemoveAll();
    chassis->RemoveParam(key);
}

// Clones the library's module template, fills in the name, file and slot, and attaches the clone
// to the chassis. The chassis owns the returned group. Null means that a link, the template or the
// chassis is missing, or that the chassis did not take the group.
CAppParamGroup* AddChassisModule(const QString& name, const QString& fileName, int slot,
                                 CAppParamGroup* chassis)
{
    CBaseLnkConfig* library = GetEquipListLink();
    CBaseLnkConfig* config = GetUserConfigLink();
    CAppResources* resources = library ? library->GetResources() : nullptr;
    CAppParamGroup* root = config ? config->GetRootGroup() : nullptr;
    CAppParamGroup* source = ParamAt<CAppParamGroup>(resources, kModuleTemplate);
    if (!chassis || !source || !root)
        return nullptr;
    std::unique_ptr<CAppParam> copy(CloneParam(source));
    CAppParamGroup* module = copy ? copy->GetGroup() : nullptr;
    if (!module)
        return nullptr;
    module->SetName(name);
    module->SetValue(kEdsFile, fileName);
    module->SetValue(kSlotIndex, quint32(slot));
    // The number in the key comes from the configuration root's counter, not from the chassis, so
    // modules of different chassis draw from one sequence. The counter moves on before the group
    // is attached.
    const QString key = KelFormat(kModuleFormat, root->GetAutoIndex());
    root->IncAutoIndex();
    chassis->SetAt(key, module, CAppParamGroup::ADD_AUTO_KEY);
    // The parent shows whether SetAt took the group. If it did not, copy still owns the clone and
    // frees it on return; the release below is only right once the chassis is the owner.
    if (module->GetParent() != chassis)
        return nullptr;
    copy.release();
    return module;
}

// Adds one module group for each slot taken. With first 2, width 3 and connection slot 1, the
// groups for slots 2, 3 and 4 get kMultipleSlot 0, 1 and 2 and all get kConnectingSlot 1. Row 3
// then shows the display name and is selected, while rows 2 and 4 show the "slot taken" text.
// GetSlotOccupantText later compares the same two numbers.
void PlaceModuleInSlots(QRNXML_ELEMENT* element, int first, int width, CAppParamGroup* chassis,
                        ISlotListView* list)
{
    if (!element || !chassis)
        return;
    const QString fileName = ListAttribute(element, "FileName", kFileNameLimit);
    const QString catalog = ListAttribute(element, "Catalog", kTextLimit);
    const QString productName = ListAttribute(element, "ProdName", kTextLimit);
    int connectionSlot = 0;
    int listedWidth = 1;
    CUserRuleLoadEds::GetChassisSlotInfo(element, connectionSlot, listedWidth);
    QString displayName;
    CUserRuleLoadEds::GetEdsEntryDisplayNameByOption(displayName, element);
    CAppParamGroup* device = chassis->GetParent();
    quint32 identity = 0;
    for (int slot = first; slot < first + width; ++slot) {
        CAppParamGroup* module = AddChassisModule(productName, fileName, slot, chassis);
        if (!module)
            return;
        module->SetValue(kCatalog, catalog);
        // Read once, after the first group is in the chassis, so that all groups of one placement
        // carry the same identity.
        if (slot == first)
            identity = chassis->GetAutoIndex();
        AddSlotNumber(module, kMultipleSlot, quint32(width), quint32(slot - first));
        AddSlotNumber(module, kConnectingSlot, quint32(connectionSlot), quint32(connectionSlot));
        AddSlotNumber(module, kIdentifyModule, identity, identity);
        if (list) {
            RemoveRowModule(list, slot, chassis, module);
            list->SetRow(slot, slot - first == connectionSlot ? displayName : SlotTakenText(productName),
                         module);
        }
        // A module several slots wide gets one default connection, on its first group, not one per
        // slot. A module with the device's own EDS file gets none here.
        if (slot == first && !IsSameEdsFile(module, device)) {
            module->SetValue(kEdsFile, fileName);
            AddModuleDefaultConnection(module, device);
        }
    }
    if (list) {
        list->SelectRow(first + connectionSlot);
        list->FitColumns();
    }
}
