// The tree node manager over a tree control kept in memory.
#include "CAppCtrlTreeViewNode.h"

#include "ProtocolTestDoubles.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using korvo::test::FakeTreeCtrl;

// Each inserted item carries a CTreeNode record, and the node manager has to delete it together
// with the item. TearDown checks this after every test by emptying the tree and comparing the
// number of live records. The manager is declared after the control and the parameters, so it is
// destroyed before them.
class TreeViewNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The live count covers the whole process, so the tests compare against this starting
        // figure and not against 0.
        recordsBefore = CTreeNode::GetLiveCount();
        nodes.Attach(&tree, 0, QStringLiteral("SYS_ROOT"));
    }
    void TearDown() override
    {
        nodes.RemoveAll();
        EXPECT_EQ(tree.Count(), 0u);
        EXPECT_EQ(CTreeNode::GetLiveCount(), recordsBefore) << "a record was left behind";
    }
    // Creates a parameter and files it in root under the given key. The name gets the ending "
    // name", so a test can tell whether an item shows the name or the key.
    CAppParamGroup* group(const QString& key, const QString& alias = QString())
    {
        auto* param = new CAppParamGroup(key + QStringLiteral(" name"));
        param->SetAlias(alias);
        root.SetAt(key, param);
        return param;
    }
    // The manager keeps the record's address in the item data, so the cast is valid only for items
    // inserted through it.
    CTreeNode* recordOf(HTREEITEM item) { return reinterpret_cast<CTreeNode*>(tree.GetItemData(item)); }

    CAppParamGroup root{QStringLiteral("ROOT")};
    FakeTreeCtrl tree;
    CAppCtrlTreeViewNode nodes;
    int recordsBefore = 0;
};

// Besides the message, the source file named in the exception is checked, so a bad pointer raised
// by some other module does not pass for the manager's own check.
void expectBadPointer(const std::function<void()>& call, const char* what)
{
    try {
        call();
        ADD_FAILURE() << what << " did not raise";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW(), "Exception >Bad pointer") << what;
        EXPECT_EQ(error.GetPrgFile(), "appctrltreeviewnode") << what;
    }
}

TEST_F(TreeViewNodeTest, InsertedItemsCarryARecordOfTheirParameter)
{
    CAppParamGroup* device = group(QStringLiteral("DEVICE_1"));
    // With an empty third argument the item is registered under the parameter's own key. The
    // lookups below find it by that key in lower case and by the parameter itself.
    const HTREEITEM item = nodes.InsertItem(device, TVI_ROOT, QString());
    ASSERT_NE(item, nullptr);
    const FakeTreeCtrl::Item* shown = tree.Get(item);
    EXPECT_EQ(shown->data.mask, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE);
    EXPECT_EQ(shown->data.text, "DEVICE_1 name");
    EXPECT_FALSE(shown->data.textCallback);
    EXPECT_EQ(shown->data.image, 0);
    CTreeNode* record = recordOf(item);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), 0);
    EXPECT_EQ(record->GetParam(), device);
    EXPECT_EQ(record->GetItem(), item);
    EXPECT_EQ(nodes.GetItemParam(item), device);
    EXPECT_EQ(nodes.FindItem(QStringLiteral("device_1")), item);
    EXPECT_EQ(nodes.FindParamItem(device), item);
}

TEST_F(TreeViewNodeTest, ItemsStartExpandedExceptNetworkDevices)
{
    struct Case
    {
        const char* alias;
        unsigned state;
    };
    // The alias is compared with regard to case: "NETEQUIP" starts collapsed, "netequip" expanded.
    const Case cases[] = {{"NETEQUIP", 0},
                          {"netequip", TVIS_EXPANDED},
                          {"", TVIS_EXPANDED},
                          {"EQUIPMENT_PROFILE_EIP", TVIS_EXPANDED}};
    int index = 0;
    for (const Case& check : cases) {
        CAppParamGroup* param = group(QStringLiteral("P%1").arg(index++), QString::fromUtf8(check.alias));
        const FakeTreeCtrl::Item* shown = tree.Get(nodes.InsertItem(param, TVI_ROOT, QString()));
        // The mask is set for the collapsed item too; its state of 0 is therefore a stated value
        // and not merely one left out.
        EXPECT_EQ(shown->data.stateMask, TVIS_EXPANDED) << check.alias;
        EXPECT_EQ(shown->data.state, check.state) << check.alias;
    }
}

TEST_F(TreeViewNodeTest, LabelModeLeavesTextsAndImagesToTheConsole)
{
    // Attaching again with 1 turns label mode on. The parameter has the NETEQUIP alias, yet no
    // state is passed for it in this mode.
    nodes.Attach(&tree, 1, QStringLiteral("SYS_ROOT"));
    const HTREEITEM item =
        nodes.InsertItem(group(QStringLiteral("NET"), QStringLiteral("NETEQUIP")), TVI_ROOT, QString());
    const FakeTreeCtrl::Item* shown = tree.Get(item);
    EXPECT_TRUE(shown->data.textCallback);
    EXPECT_TRUE(shown->data.text.isEmpty());
    EXPECT_EQ(shown->data.image, I_IMAGECALLBACK);
    EXPECT_EQ(shown->data.selectedImage, I_IMAGECALLBACK);
    EXPECT_EQ(shown->data.mask & TVIF_STATE, 0u);
    EXPECT_EQ(shown->data.state, 0u);
    nodes.SetItemText(QStringLiteral("changed"), item);
    // In label mode SetItemText leaves the stored text alone, because the text is supplied through
    // the callback.
    EXPECT_TRUE(shown->data.text.isEmpty());

    // The two switches are independent: with label mode off and host images on, the item carries
    // its own text while its image still comes through the callback.
    nodes.SetLabelMode(0);
    nodes.SetHostImages(1);
    const HTREEITEM hosted = nodes.InsertItem(group(QStringLiteral("HOSTED")), TVI_ROOT, QString());
    EXPECT_EQ(tree.Get(hosted)->data.image, I_IMAGECALLBACK);
    EXPECT_EQ(tree.Get(hosted)->data.text, "HOSTED name");
    // A null item in SetItemText means the selected one, so the selection has to be made first.
    tree.SelectItem(hosted);
    nodes.SetItemText(QStringLiteral("changed"), nullptr);
    EXPECT_EQ(tree.Get(hosted)->data.text, "changed");
}

TEST_F(TreeViewNodeTest, RootKeyFindsTheControlsRoot)
{
    // The root key was never inserted as an item; it stands for the control's root and is matched
    // in any case, while an unknown key gives null.
    EXPECT_EQ(nodes.FindItem(QStringLiteral("sys_root")), TVI_ROOT);
    EXPECT_EQ(nodes.FindItem(QStringLiteral("UNKNOWN")), nullptr);
    // With an empty root key, a parameter without a key is taken for the root. It is found as
    // TVI_ROOT, but RemoveParam returns null for it, as there is no item of its own to delete.
    nodes.Attach(&tree, 0, QString());
    CAppParamGroup unnamed;
    EXPECT_EQ(nodes.FindParamItem(&unnamed), TVI_ROOT);
    EXPECT_EQ(nodes.RemoveParam(&unnamed), nullptr);
}

TEST_F(TreeViewNodeTest, TheSecondItemOfAKeyWins)
{
    // The third argument replaces the parameter's key, and keys that differ only in case are
    // equal. The second insertion takes over the entry; the first item gets no entry of its own
    // but stays in the control, and TearDown still expects its record to be deleted.
    const HTREEITEM first = nodes.InsertItem(group(QStringLiteral("A")), TVI_ROOT, QStringLiteral("same"));
    const HTREEITEM second = nodes.InsertItem(group(QStringLiteral("B")), TVI_ROOT, QStringLiteral("SAME"));
    EXPECT_NE(first, second);
    EXPECT_EQ(nodes.FindItem(QStringLiteral("Same")), second);
}

TEST_F(TreeViewNodeTest, DeletingASubtreeDeletesEveryRecordAndForgetsItsKeys)
{
    // TOP holds MIDDLE and SIDE, MIDDLE holds the two leaves, and OTHER stands beside TOP.
    // Deleting TOP therefore removes five of the six records, two of them from the third level.
    const HTREEITEM top = nodes.InsertItem(group(QStringLiteral("TOP")), TVI_ROOT, QString());
    const HTREEITEM middle = nodes.InsertItem(group(QStringLiteral("MIDDLE")), top, QString());
    nodes.InsertItem(group(QStringLiteral("LEAF1")), middle, QString());
    nodes.InsertItem(group(QStringLiteral("LEAF2")), middle, QString());
    nodes.InsertItem(group(QStringLiteral("SIDE")), top, QString());
    const HTREEITEM other = nodes.InsertItem(group(QStringLiteral("OTHER")), TVI_ROOT, QString());
    ASSERT_EQ(CTreeNode::GetLiveCount(), recordsBefore + 6);

    EXPECT_TRUE(nodes.DeleteItem(top));
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_EQ(CTreeNode::GetLiveCount(), recordsBefore + 1);
    for (const char* key : {"TOP", "MIDDLE", "LEAF1", "LEAF2", "SIDE"})
        EXPECT_EQ(nodes.FindItem(QString::fromUtf8(key)), nullptr) << key;
    EXPECT_EQ(nodes.FindItem(QStringLiteral("OTHER")), other);
    int entries = 0;
    // Walks all registered keys, which would also reveal an entry that still points to a deleted
    // item. GetNextAssoc moves the position on, and it turns false after the last entry.
    for (CAppCtrlTreeViewNode::Position position = nodes.GetStartPosition(); position;) {
        QString key;
        HTREEITEM item = nullptr;
        nodes.GetNextAssoc(position, key, item);
        EXPECT_EQ(key, "OTHER");
        EXPECT_EQ(item, other);
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(TreeViewNodeTest, RemoveParamDeletesItsItemOnly)
{
    CAppParamGroup* kept = group(QStringLiteral("KEPT"));
    CAppParamGroup* removed = group(QStringLiteral("REMOVED"));
    CAppParamGroup* absent = group(QStringLiteral("ABSENT"));
    nodes.InsertItem(kept, TVI_ROOT, QString());
    const HTREEITEM item = nodes.InsertItem(removed, TVI_ROOT, QString());
    // ABSENT is filed in root but was never shown in the tree, so there is nothing to delete and
    // the result is null.
    EXPECT_EQ(nodes.RemoveParam(absent), nullptr);
    // The returned handle names an item that is already deleted; it is good for comparison only.
    EXPECT_EQ(nodes.RemoveParam(removed), item);
    EXPECT_EQ(nodes.FindParamItem(removed), nullptr);
    EXPECT_NE(nodes.FindParamItem(kept), nullptr);
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_EQ(root.GetCount(), 3u) << "parameters are never deleted here";
}

TEST_F(TreeViewNodeTest, ItemParameterOfTheSelectionAndItsFaults)
{
    // A null item means the selection. With nothing selected the result is null and not an
    // exception.
    EXPECT_EQ(nodes.GetItemParam(nullptr), nullptr);
    CAppParamGroup* device = group(QStringLiteral("DEVICE"));
    const HTREEITEM item = nodes.InsertItem(device, TVI_ROOT, QString());
    nodes.SelectItem(item);
    EXPECT_EQ(nodes.GetSelectedItem(), item);
    EXPECT_EQ(nodes.GetItemParam(nullptr), device);

    // An item added past the manager with item data 0 has no record, which counts as a fault. It
    // stays in the tree, so RemoveAll in TearDown also has to cope with an item that has no
    // record.
    const HTREEITEM foreign = tree.AddForeignItem(0);
    expectBadPointer([&] { nodes.GetItemParam(foreign); }, "an item without record");
    recordOf(item)->SetParam(nullptr);
    expectBadPointer([&] { nodes.GetItemParam(item); }, "a record without parameter");
    // Puts the parameter back, so the record is complete again when TearDown empties the tree.
    recordOf(item)->SetParam(device);
}

TEST_F(TreeViewNodeTest, NoControlRaisesBadPointer)
{
    // A manager that was never attached reacts in different ways: inserting raises, while asking
    // for the selection's parameter gives null and deleting gives false.
    CAppCtrlTreeViewNode detached;
    CAppParamGroup* device = group(QStringLiteral("DEVICE"));
    expectBadPointer([&] { detached.InsertItem(device, TVI_ROOT, QString()); }, "InsertItem");
    EXPECT_EQ(detached.GetItemParam(nullptr), nullptr);
    EXPECT_FALSE(detached.DeleteItem(reinterpret_cast<HTREEITEM>(quintptr(8))));
}

TEST_F(TreeViewNodeTest, AttachEmptiesTheControl)
{
    const HTREEITEM top = nodes.InsertItem(group(QStringLiteral("TOP")), TVI_ROOT, QString());
    nodes.InsertItem(group(QStringLiteral("CHILD")), top, QString());
    nodes.InsertItem(group(QStringLiteral("SECOND")), TVI_ROOT, QString());
    // Attaching the control that is already attached empties it as well. The nested and top-level
    // items, their records and their keys all go, so handles such as top must not be used
    // afterwards.
    nodes.Attach(&tree, 1, QStringLiteral("SYS_ROOT"));
    EXPECT_EQ(tree.Count(), 0u);
    EXPECT_EQ(CTreeNode::GetLiveCount(), recordsBefore);
    EXPECT_EQ(nodes.FindItem(QStringLiteral("TOP")), nullptr);
    EXPECT_EQ(nodes.GetTreeCtrl(), &tree);
    EXPECT_EQ(nodes.GetRootKey(), "SYS_ROOT");
}

} // namespace
