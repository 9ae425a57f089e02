// The item interface as the item document holds it: the empty one answers
// every call as accepted and leaves what it is handed untouched, the full
// one takes its place when the document is given it and goes with the
// document's devices, and the registry value that chooses between them.

#include "COrvaTag.h"
#include "CDocTag.h"
#include "ItemChoice.h"
#include "UseTagFixture.h"

#include "RegistryValue.h"

namespace {

using korvo::registry::RegistryValue;

// Goes through the empty items without loading anything first, and with input such as the name
// "?", which the full ones would refuse for its first character. An answer other than the
// accepting one, or a node made or deleted in the tree, fails the test.
TEST(EmptyItems, AcceptsEverythingAndLeavesWhatItIsHandedAlone)
{
    COrvaTag items;
    FakeItemTree tree;
    const HTREEITEM device = tree.AddLibraryItem("Device");
    const ST_ITEM_DESC item = SingleItem(kByteInput, 0);
    items.SetTreeCtrl(&tree);
    items.DeclareDevice(device, 3, -1, 1, 7);
    items.DeclareModule("Module", 8, "A", 8, 0);
    EXPECT_EQ(items.InsertItem("X", &item, "A"), 0);
    items.RenameModule("R-", 1);
    items.EndDeclaration();
    EXPECT_TRUE(tree.Children(device).isEmpty()) << "no node is made";

    QString name = QStringLiteral("kept");
    QString root = QStringLiteral("  bad root!  ");
    EXPECT_EQ(items.SetDeviceName(device, name), 1);
    EXPECT_EQ(items.GetDeviceName(device, &name), 1);
    EXPECT_EQ(items.CheckDeviceName(device, name), 1);
    EXPECT_EQ(items.GetModuleName(device, "A", &name), 1);
    items.GetDefaultDeviceName(&name, 3);
    // Compared after all the calls that were handed this name, so a change by any one of them
    // would show.
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(items.CheckItemRoot(root), 1);
    EXPECT_EQ(root, "  bad root!  ");
    EXPECT_EQ(items.CheckName("?", 0, 1), 1);
    EXPECT_EQ(items.IsDeviceNameUsed(3, "kept"), 1);
    EXPECT_EQ(items.LoadItems(), 1);
    EXPECT_EQ(items.SaveItems(), 1);
    items.RemoveModuleItems();
    items.RemoveDevice("hEquip 1");
    EXPECT_EQ(tree.deletions, 0);
}

// A new document already has an interface to call; only GetFullItems is null until UseFullItems.
// From then on both getters give the same object, and devices declared through it land in the map
// that the document holds.
TEST(ItemDocument, KeepsTheEmptyInterfaceUntilGivenTheFullOne)
{
    FakeItemHost host;
    FakeItemTree tree;
    CDocTag document(1, 0);
    ASSERT_NE(dynamic_cast<COrvaTag*>(document.GetInterfaceTag()), nullptr);
    EXPECT_EQ(document.GetFullItems(), nullptr);

    document.UseFullItems(host);
    ASSERT_NE(document.GetFullItems(), nullptr);
    EXPECT_EQ(document.GetInterfaceTag(), document.GetFullItems());
    document.SetItemTree(&tree, {});
    const HTREEITEM device = tree.AddLibraryItem("Device");
    document.GetInterfaceTag()->DeclareDevice(device, 3, -1, 1, 7);
    document.GetInterfaceTag()->EndDeclaration();
    EXPECT_EQ(document.GetDeviceMap().GetCount(), 1) << "the full items fill the document's map";
}

// The tree is declared outside the inner block, because the document still removes its nodes from
// it when the block ends. Two devices are used, so clearing just the last one declared would not
// pass.
TEST(ItemDocument, TakesItsDevicesAndTheirNodesWithIt)
{
    FakeItemHost host;
    FakeItemTree tree;
    const HTREEITEM pump = tree.AddLibraryItem("Pump");
    const HTREEITEM valve = tree.AddLibraryItem("Valve");
    {
        CDocTag document(1, 0);
        document.UseFullItems(host);
        document.SetItemTree(&tree, {});
        for (const auto& [device, number] : {std::pair{pump, 3}, std::pair{valve, 5}}) {
            document.GetInterfaceTag()->DeclareDevice(device, number, -1, 1, 7);
            document.GetInterfaceTag()->DeclareModule("Module", 8, "A", 8, 0);
            document.GetInterfaceTag()->EndDeclaration();
        }
        // Checked while the document still lives; otherwise the empty lists after the block would
        // prove nothing.
        ASSERT_EQ(tree.Children(pump).size(), 1);
        ASSERT_EQ(tree.Children(tree.Children(pump).front()).size(), 1) << "the module below the device node";
    }
    EXPECT_TRUE(tree.Children(pump).isEmpty());
    EXPECT_TRUE(tree.Children(valve).isEmpty());
    EXPECT_EQ(tree.Children(TVI_ROOT), (QList<HTREEITEM>{pump, valve})) << "the library's items stay";
}

// The full items need a dword of exactly 1. A missing value, 0, 2 and the text "1" all count as
// not chosen.
TEST(ItemChoice, OnlyTheValueOneChoosesTheFullItems)
{
    korvo::test::SettingsSandbox settings;
    // Has to come before the loop, which writes the value and does not remove it again.
    EXPECT_FALSE(IsFullItemsChosen()) << "missing";
    const struct
    {
        RegistryValue value;
        bool chosen;
    } cases[] = {
        {RegistryValue::dword(0), false},
        {RegistryValue::dword(1), true},
        {RegistryValue::dword(2), false},
        {RegistryValue::string("1"), false},
    };
    // An entry overwrites the one before it, and the step from 1 to 2 shows that an earlier choice
    // does not stick: the value is read anew.
    for (const auto& entry : cases) {
        settings.setSystemValue(QString::fromUtf16(kFullItemsValue), entry.value);
        EXPECT_EQ(IsFullItemsChosen(), entry.chosen)
            << entry.value.number << " " << entry.value.text.toStdString();
    }
}

} // namespace
