// Declaration passes of the full item implementation: device and module
// records and their tree nodes, modules that move, shrink or go, items
// copied from the device a device was made from, items that follow their
// rack slot, and device names.

#include "UseTagFixture.h"

#include "ConsoleStrings.h"

namespace {

// Items can be inserted only between a module's declaration and the end of the pass, so the tests
// build their data with Reopen, Insert and EndDeclaration in that order.
class UseTagDeclare : public UseTagFixture
{
protected:
    // A fatal failure in SetUp skips the test body, so no test runs on items that did not load.
    void SetUp() override { ASSERT_EQ(items.LoadItems(), 1); }
    void Insert(const QString& name, const ST_ITEM_DESC& item, const QString& key)
    {
        ASSERT_EQ(items.InsertItem(name, &item, key), 0) << name.toStdString();
    }
    // Starts a pass over the device's module of that key, to insert into it.
    void Reopen(st_topic* device, const DeclaredModule& module)
    {
        items.DeclareDevice(device->hDevice, device->nEquip, -1, 1, 7);
        items.DeclareModule(module.name, 8, module.key, module.inputBits, module.outputBits);
    }
};

TEST_F(UseTagDeclare, ADeviceAndItsModulesGetNodesBelowTheDevicesItem)
{
    const HTREEITEM handle = NewDeviceItem();
    st_topic* device = Declare(handle, 3, {{"A", 16, 0, "Inputs"}, {"B", 0, 8, "Outputs"}});
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->strName, "DEVICE-A");
    EXPECT_EQ(device->nRefreshPeriod, 200);
    EXPECT_EQ(device->strKey, CUseTag::DeviceKey(handle));
    EXPECT_EQ(host.waits, 0) << "the wait cursor is back";
    // The tree has three levels: the device's item, one node for the device, and one node per
    // module below that.
    const QList<HTREEITEM> below = tree.Children(handle);
    ASSERT_EQ(below.size(), 1);
    EXPECT_EQ(tree.Text(below.front()), "Device: DEVICE-A");
    const QList<HTREEITEM> modules = tree.Children(below.front());
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(tree.Text(modules.at(0)), "Position: 000  Inputs");
    EXPECT_EQ(tree.Text(modules.at(1)), "Position: 001  Outputs");
    EXPECT_EQ(tree.NodeAt<CModuleNode>(modules.at(1))->m_nDeviceNumber, 3);
    // A module's root follows the order of creation and not its key: the first module gets BLOCKA
    // and the second BLOCKB.
    EXPECT_EQ(device->modules.at(0)->strRoot, "BLOCKA");
    EXPECT_EQ(device->modules.at(1)->strRoot, "BLOCKB");
    EXPECT_GE(tree.sorts, 1);

    // A second pass finds its nodes and makes no new ones.
    Declare(handle, 3, {{"A", 16, 0, "Inputs"}, {"B", 0, 8, "Outputs"}});
    EXPECT_EQ(tree.Children(handle).size(), 1);
    EXPECT_EQ(tree.Children(below.front()).size(), 2);

    // A device of another number gets the next default name; one of the
    // same number takes the first one's name.
    EXPECT_EQ(Declare(NewDeviceItem(), 4, {})->strName, "DEVICE-B");
    EXPECT_EQ(Declare(NewDeviceItem(), 3, {})->strName, "DEVICE-A");
    // Three records exist although two share number 3 and a name, because the records are kept by
    // the key of the tree item and not by the device number.
    EXPECT_EQ(devices.GetCount(), 3);
}

TEST_F(UseTagDeclare, ModulesTakeTheirPlaceOfThePassAndTheUndeclaredGo)
{
    const HTREEITEM handle = NewDeviceItem();
    st_topic* device = Declare(handle, 3, {{"A", 8, 0}, {"B", 8, 0}, {"C", 8, 0}});
    Reopen(device, {"C", 8, 0});
    Insert("BLOCKC-X", SingleItem(kByteInput, 0), "C");
    items.DeclareModule("Module", 8, "A", 8, 0);
    items.EndDeclaration();
    // C took place 0 and A, which held it, went to the end, then took place
    // 1; B was not declared and went with its node.
    ASSERT_EQ(device->modules.size(), 2u);
    EXPECT_EQ(device->modules.at(0)->strKey, "C");
    EXPECT_EQ(device->modules.at(1)->strKey, "A");
    // The node's index has to move with the module, since it is the position the node stands for.
    EXPECT_EQ(device->modules.at(0)->pNode->m_nIndex, 0);
    EXPECT_EQ(device->modules.at(1)->pNode->m_nIndex, 1);
    // The item was inserted while C was changing its place and stays with the module.
    EXPECT_EQ(ItemNames(device->modules.at(0).get()), QStringList{"BLOCKC-X"});
    const HTREEITEM deviceNode = tree.Children(handle).front();
    EXPECT_EQ(tree.Children(deviceNode).size(), 2);

    // A new module in an existing device skips the roots in use.
    Declare(handle, 3, {{"C", 8, 0}, {"A", 8, 0}, {"D", 8, 0}});
    // C and A kept the roots they were created with, so the first free one is BLOCKB, given up by
    // the removed B.
    EXPECT_EQ(ModuleOf(device, "D")->strRoot, "BLOCKB");
}

TEST_F(UseTagDeclare, AModuleWhoseNodeCannotBeMadeIsNotKept)
{
    const HTREEITEM handle = NewDeviceItem();
    items.DeclareDevice(handle, 3, -1, 1, 7);
    // Set after the device is declared, so that the single failure hits the node of the first
    // module.
    tree.failInserts = 1;
    items.DeclareModule("Lost", 8, "A", 8, 0);
    items.DeclareModule("Kept", 8, "B", 8, 0);
    items.EndDeclaration();
    st_topic* device = devices.Lookup(CUseTag::DeviceKey(handle));
    ASSERT_EQ(device->modules.size(), 1u);
    EXPECT_EQ(device->modules.front()->strKey, "B");
    // The lost module used up no place: the next one gets index 0.
    EXPECT_EQ(device->modules.front()->pNode->m_nIndex, 0);
}

TEST_F(UseTagDeclare, AModuleThatShrinksDropsTheItemsPastItsEndUnlessTagsAreRackOptimised)
{
    const HTREEITEM handle = NewDeviceItem();
    st_topic* device = Declare(handle, 3, {{"A", 32, 16}});
    Reopen(device, {"A", 32, 16});
    // Of the 32 input bits LOW takes 0 to 15 and HIGH 16 to 31. OUT takes all 16 output bits,
    // which never change here.
    Insert("BLOCKA-LOW", SingleItem(kWordInput, 0), "A");
    Insert("BLOCKA-HIGH", SingleItem(kWordInput, 16), "A");
    Insert("BLOCKA-OUT", SingleItem(kWordOutput, 0), "A");
    items.EndDeclaration();

    host.rackOptimisedTags = 1;
    Declare(handle, 3, {{"A", 16, 16}});
    EXPECT_EQ(ModuleOf(device, "A")->items.size(), 3u) << "rack-optimised tags keep their items";
    EXPECT_TRUE(host.outputs.isEmpty());

    host.rackOptimisedTags = 0;
    // The module goes back to 32 bits first, so that the next pass is a real shrink from 32 to 16
    // and not a repeat of the same size.
    Declare(handle, 3, {{"A", 32, 16}});
    EXPECT_TRUE(host.outputs.isEmpty()) << "a module that grows keeps its items";
    Declare(handle, 3, {{"A", 16, 16}});
    // HIGH ends at bit 32 and no longer fits into 16, while LOW ends exactly at the limit and
    // stays. The order is part of the check, and it is the reverse of the insertion.
    EXPECT_EQ(ItemNames(ModuleOf(device, "A")), (QStringList{"BLOCKA-OUT", "BLOCKA-LOW"}));
    ASSERT_EQ(host.outputs.size(), 1);
    EXPECT_EQ(host.outputs.front(),
              "The item BLOCKA-HIGH is deleted because it was out of memory mapping of the device.\n");
    EXPECT_EQ(host.levels.front(), 1);
    EXPECT_EQ(ModuleOf(device, "A")->nInputSize, 16);
}

TEST_F(UseTagDeclare, ADeviceMadeFromAnotherCopiesItsItemsAndRefreshPeriod)
{
    st_topic* original = Declare(NewDeviceItem(), 3, {{"A", 32, 0}, {"B", 8, 0}});
    // Differs from the 200 a new device gets, so the value found in the copy can only come from
    // the original.
    original->nRefreshPeriod = 450;
    Reopen(original, {"A", 32, 0});
    Insert("BLOCKA-FIRST", SingleItem(kWordInput, 0), "A");
    Insert("BLOCKA-LAST", SingleItem(kWordInput, 16), "A");
    items.EndDeclaration();

    // The last argument is the number of the device to copy from, and modules are matched by key.
    // A has only 16 input bits here, so FIRST at bits 0 to 15 fits and LAST at 16 to 31 does not.
    // C has no counterpart in the original and stays empty.
    st_topic* copy = Declare(NewDeviceItem(), 7, {{"A", 16, 0}, {"C", 8, 0}}, 3);
    EXPECT_EQ(copy->nRefreshPeriod, 450);
    EXPECT_EQ(ItemNames(ModuleOf(copy, "A")), QStringList{"BLOCKA-FIRST"}) << "only what fits the copy";
    EXPECT_TRUE(ModuleOf(copy, "C")->items.empty());
    // The items are copied and not moved, so the original keeps both, including the one that did
    // not fit.
    EXPECT_EQ(ModuleOf(original, "A")->items.size(), 2u);
}

TEST_F(UseTagDeclare, ItemsFollowTheirRackSlotAndGoWithIt)
{
    const HTREEITEM handle = NewDeviceItem();
    // The first pass declares no module and only takes the slots.
    host.rackSlots = {{"S1", 8, 1}, {"S2", 8, 2}, {"W", 16, 2}};
    host.rackOptimised = 1;
    st_topic* device = Declare(handle, 3, {});
    EXPECT_EQ(host.rackQueries, QStringList{CUseTag::DeviceKey(handle)});
    ASSERT_EQ(device->rackSlots.size(), 3);

    // Slot 1 holds bits 72 to 79 of the input image, slot 2 bits 80 to 87,
    // the wide slot 2 bits 48 to 63.
    Reopen(device, {"R", 128, 128});
    Insert("SLOT01-A", SingleItem(kByteInput, 72), "R");
    Insert("SLOT02-B", SingleItem(kBitInput, 83), "R");
    Insert("SLOT01-W", SingleItem(kWordInput, 48), "R");
    // Bits 0 to 7 belong to none of the slots, so this item must keep both its name and its place.
    Insert("FREE", SingleItem(kByteInput, 0), "R");
    items.EndDeclaration();

    // S1 is gone, S2 moves from slot 2 to 4 and W from 2 to 3.
    host.rackSlots = {{"S2", 8, 4}, {"W", 16, 3}};
    Declare(handle, 3, {{"R", 128, 128}});
    const st_module* module = ModuleOf(device, "R");
    ASSERT_EQ(module->items.size(), 3u);
    // A map sorted by name makes the comparison independent of the order of the items.
    QMap<QString, quint32> places;
    for (const auto& item : module->items)
        places.insert(item->strName, Unpacked(item->desc.dwPlace));
    // Slot 4 starts at bit 96, so bit 83, which is 3 bits into slot 2, becomes 99. The wide slot
    // moves from bit 48 to bit 64, which is byte 8 for a word item. The number in the name follows
    // as well; for the wide slot it is one less than the slot's number.
    EXPECT_EQ(places, (QMap<QString, quint32>{{"SLOT04-B", 99}, {"SLOT02-W", 8}, {"FREE", 0}}));
    ASSERT_EQ(host.outputs.size(), 1);
    EXPECT_EQ(
        host.outputs.front(),
        "The item SLOT01-A is deleted because it was linked to a deleted Rack Optimization connection.\n");
    EXPECT_EQ(device->rackSlots.size(), 2);

    // Other protocols and a library that cannot tell leave the slots.
    host.protocol = 155;
    // If this empty list were taken over, the slots and the items linked to them would go. The
    // counts at the end show that neither pass used it.
    host.rackSlots = {};
    Declare(handle, 3, {{"R", 128, 128}});
    host.protocol = 156;
    host.rackAnswer = 0;
    Declare(handle, 3, {{"R", 128, 128}});
    EXPECT_EQ(device->rackSlots.size(), 2);
    EXPECT_EQ(module->items.size(), 3u);
}

TEST_F(UseTagDeclare, ADeviceNumberOfMinusOneRemovesTheDeviceAndItsNodes)
{
    const HTREEITEM handle = NewDeviceItem();
    st_topic* device = Declare(handle, 3, {{"A", 8, 0}});
    Reopen(device, {"A", 8, 0});
    Insert("BLOCKA-X", SingleItem(kByteInput, 0), "A");
    items.EndDeclaration();
    // The number -1 stands for no device: the record and its nodes go, but the tree item itself
    // stays. The module declared next has no device to join and is ignored.
    items.DeclareDevice(handle, -1, -1, 1, 7);
    items.DeclareModule("Ignored", 8, "A", 8, 0);
    items.EndDeclaration();
    EXPECT_EQ(devices.GetCount(), 0);
    EXPECT_TRUE(tree.Children(handle).isEmpty());
    const ST_ITEM_DESC item = SingleItem(kByteInput, 0);
    // With no device open there is nothing to insert into, and the result is 1 where a successful
    // insertion gives 0.
    EXPECT_EQ(items.InsertItem("X", &item, "A"), 1);
}

TEST_F(UseTagDeclare, DeviceNamesAreCheckedAgainstTheOtherDevices)
{
    const HTREEITEM pump = NewDeviceItem();
    const HTREEITEM valve = NewDeviceItem();
    Declare(pump, 3, {});
    Declare(valve, 4, {});
    QString name = QStringLiteral("DEVICE-A");
    EXPECT_EQ(items.SetDeviceName(valve, name), 0);
    EXPECT_EQ(host.boxes.last(), ConsoleString(2010));
    name = QStringLiteral("VALVE_1.A");
    EXPECT_EQ(items.SetDeviceName(valve, name), 1);
    QString read;
    EXPECT_EQ(items.GetDeviceName(valve, &read), 1);
    EXPECT_EQ(read, "VALVE_1.A");
    name = QStringLiteral("DEVICE-A");
    // A device is not compared with itself, so confirming its present name succeeds.
    EXPECT_EQ(items.CheckDeviceName(pump, name), 1) << "its own name";
    EXPECT_EQ(items.SetDeviceName(NewDeviceItem(), name), 0) << "DEVICE-A is used by number 3";
    name = QStringLiteral("OTHER");
    // The name is free this time, so the refusal comes from the tree item, which has no device
    // record.
    EXPECT_EQ(items.SetDeviceName(NewDeviceItem(), name), 0);
    EXPECT_EQ(host.boxes.last(), "Error: the device is not found in the map.");
    EXPECT_EQ(items.GetDeviceName(NewDeviceItem(), &read), 0);

    QString fresh;
    // Number 5 has no name to share. DEVICE-A is in use, but DEVICE-B became free when the valve
    // was renamed.
    items.GetDefaultDeviceName(&fresh, 5);
    EXPECT_EQ(fresh, "DEVICE-B");
    for (int letter = 0; letter < 26; ++letter) {
        auto taken = std::make_unique<st_topic>();
        taken->strKey = QStringLiteral("taken %1").arg(letter);
        // A number other than 5, since a device of the same number would hand its name on and the
        // search for a free one would not be tested.
        taken->nEquip = 100;
        taken->strName = QStringLiteral("DEVICE-") + QChar(u'A' + letter);
        devices.SetAt(std::move(taken));
    }
    // All 26 letters are taken, so the default name moves on to a second series with a letter
    // added before the dash.
    items.GetDefaultDeviceName(&fresh, 5);
    EXPECT_EQ(fresh, "DEVICEA-A");
}

} // namespace
