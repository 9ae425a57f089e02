/*
 * Checks the combo and tree controls from three sides: what they hold, what they report to the
 * link they are attached to, and how the combo behaves as an editor inside a list. Most tests
 * either use a control alone or put it on a page item by id, then drive it with direct calls,
 * signals, messages or key events. A recording link and a recording list stand at the other end,
 * and the tests compare what those wrote down with the control's own state. The activating flag of
 * the link matters to both controls, since it holds back what a selection would otherwise do at
 * once.
 */
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlCombo.h"
#include "CAppCtrlMessages.h"
#include "CAppCtrlTree.h"
#include "CAppLnkWnd.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A link that writes down changes with the tree's change kind, and answers
// node texts.
class TreeLink : public CAppLnkWnd
{
public:
    // The kind is read from the tree at the moment of the report, so tree has to be set before the
    // first event whose kind matters. Without a tree it is -1, as in the combo test.
    int OnUserChange(unsigned id) override
    {
        changes.append(QStringLiteral("%1 kind %2").arg(id).arg(tree ? tree->GetOnChangeType() : -1));
        return 1;
    }
    void OnUserBeginMove(unsigned id) override { changes.append(QStringLiteral("move %1").arg(id)); }
    // Builds the text from the item's value, so value 7 gives "node 7". The item marked as
    // longItem gets 400 characters instead, to overrun the tree's text buffer.
    QString OnUserGetNodeName(QTreeWidgetItem* item) override
    {
        return item == longItem ? QString(400, u'x') : QStringLiteral("node %1").arg(tree->GetValue(item));
    }
    QStringList changes;
    CAppCtrlTree* tree = nullptr;
    QTreeWidgetItem* longItem = nullptr;
};

// Values start at 100 while indexes start at 0, so a test can tell which of the two it was given:
// index 3 holds 103.
void fill(CAppCtrlCombo& combo, int count)
{
    for (int i = 0; i < count; ++i)
        combo.AddItem(static_cast<quint32>(100 + i), QStringLiteral("item %1").arg(i));
}

// While the link is activating, a selection made through SetCurrentItem is only recorded: the box
// still shows index 1 while GetCurrentItem already answers 3. The end message applies the record
// and turns painting back on.
TEST(KelCombo, SelectionsAskedForWhileActivatingShowAtTheEnd)
{
    CAppLnkWnd link;
    CAppCtrlCombo combo;
    combo.SetLink(&link);
    fill(combo, 5);
    // The first argument lists the flags to clear and the second those to set; the call before the
    // end message swaps them.
    link.ModifyFlags(0, CAppLnkWnd::FLAG_ACTIVATING);
    kel::widgets::SendCtrlMessage(&combo, wmCtrlBeginActivate, 0);
    EXPECT_FALSE(combo.updatesEnabled());
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.SetCurrentItem(3), 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.GetCurrentItem(), 3);
    link.ModifyFlags(CAppLnkWnd::FLAG_ACTIVATING, 0);
    kel::widgets::SendCtrlMessage(&combo, wmCtrlEndActivate, 0);
    EXPECT_TRUE(combo.updatesEnabled());
    EXPECT_EQ(combo.currentIndex(), 3);
    // An index of -1 asks for the current item, here index 3 with the value 100 + 3.
    EXPECT_EQ(combo.GetValue(-1), 103u);
    // Five items have the indexes 0 to 4, so 5 is refused and the selection stays as it was.
    EXPECT_EQ(combo.SetCurrentItem(5), 0);
    EXPECT_EQ(combo.GetCurrentItem(), 3);
}

// With nothing current, the end message selects index 0 if there is an item and leaves an empty
// combo at -1.
TEST(KelCombo, TheEndOfAnActivationFallsBackOnTheFirstItem)
{
    struct Case
    {
        const char* name;
        int items;
        int recorded;
        int selected;
    };
    const Case cases[] = {
        {"no current item", 5, -1, 0},
        {"recorded past the end", 2, -1, 0},
        {"empty combo", 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppCtrlCombo combo;
        fill(combo, c.items);
        // Qt selects the first item added to an empty combo by itself; clearing that makes sure
        // the end message is what selects it.
        combo.setCurrentIndex(-1);
        kel::widgets::SendCtrlMessage(&combo, wmCtrlEndActivate, 0);
        EXPECT_EQ(combo.currentIndex(), c.selected);
    }
    CAppCtrlCombo empty;
    // An empty combo answers 0 for its current value, and setting a value on it leaves it usable:
    // the first item added still gets index 0.
    EXPECT_EQ(empty.GetValue(-1), 0u);
    empty.SetValue(9, -1);
    EXPECT_EQ(empty.AddItem(7, QStringLiteral("seven")), 0);
    EXPECT_EQ(empty.GetValue(0), 7u);
}

TEST(KelCombo, AConfirmedItemIsReported)
{
    auto page = kel::test::MakePage<QComboBox>({800});
    TreeLink link;
    link._AddView(page.get());
    auto* combo = new CAppCtrlCombo;
    link._AddCtrl(800, combo);
    combo->SetLink(&link);
    fill(*combo, 3);
    // Emitting the signal does not move Qt's own index, which is still 0 after the fill. That
    // GetCurrentItem then answers 2 shows that the control takes the index from the signal.
    emit combo->activated(2);
    EXPECT_EQ(combo->GetCurrentItem(), 2);
    EXPECT_EQ(link.changes, QStringList({"800 kind -1"}));
    CAppLnkWnd::SetReadOnly(combo, 1);
    EXPECT_FALSE(combo->isEnabled());
}

// Each case starts the editor on index 1, "b", moves to another index or stays, and ends the edit.
// With "c" chosen and the list refusing, the list is handed "c", the call returns 0 and the combo
// goes back to index 1. An unchanged selection counts as a success without the list being asked.
TEST(KelCombo, InPlaceEndsOfEdit)
{
    struct Case
    {
        const char* name;
        int choose;
        int key;
        bool accept;
        QStringList ended;
        int selection;
    };
    const Case cases[] = {
        {"an unchanged selection ends without the list", 1, Qt::Key_Return, true, {}, 1},
        {"a changed selection goes to the list", 2, Qt::Key_Return, true, {"c"}, 2},
        {"a refused selection comes back", 2, Qt::Key_Return, false, {"c"}, 1},
        {"Escape restores the start", 0, Qt::Key_Escape, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::test::OwnerList list;
        list.setFocusPolicy(Qt::StrongFocus);
        list.show();
        list.accept = c.accept;
        QPointer<CAppCtrlCombo> combo = new CAppCtrlCombo;
        // The list owns the editor as its parent, so the end of each case destroys both.
        combo->setParent(&list);
        combo->SetIsEditInPlace(1);
        combo->FillInPlaceCombo({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1);
        combo->show();
        EXPECT_GE(combo->view()->minimumWidth(), 10);
        combo->setCurrentIndex(c.choose);
        int selection = -1;
        if (c.key == Qt::Key_Return) {
            EXPECT_EQ(combo->EndCurrentEdit(), c.accept ? 1 : 0);
            selection = combo->currentIndex();
        } else {
            QTest::keyClick(combo.data(), Qt::Key_Escape);
            selection = combo->currentIndex();
        }
        EXPECT_EQ(list.ended, c.ended);
        EXPECT_EQ(selection, c.selection);
    }
}

// Tab is passed on to the list but leaves the editor alive. No text is handed over then, as the
// selection is still the starting one; only the later loss of focus gives "b".
TEST(KelCombo, InPlaceTabAndFocusLossEndAndDeleteIt)
{
    kel::test::OwnerList list;
    list.setFocusPolicy(Qt::StrongFocus);
    list.show();
    QApplication::setActiveWindow(&list);
    QPointer<CAppCtrlCombo> combo = new CAppCtrlCombo;
    combo->setParent(&list);
    combo->SetIsEditInPlace(1);
    combo->FillInPlaceCombo({QStringLiteral("a"), QStringLiteral("b")}, 0);
    combo->show();
    QTest::keyClick(combo.data(), Qt::Key_Tab);
    EXPECT_EQ(list.tabs, 1);
    combo->setCurrentIndex(1);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(combo.data(), &out);
    EXPECT_EQ(list.ended, QStringList({"b"}));
    // The editor deletes itself through a posted event, so it still exists here and is gone only
    // once the deferred deletions are dispatched. Code that runs right after the end of an edit
    // can still reach it.
    EXPECT_TRUE(combo);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull());
}

// The key map holds one item per key, and a later item with the same key replaces the earlier one.
// Keys are case-sensitive, and an item with an empty key cannot be found by it.
TEST(KelTree, KeysFindTheirLatestItem)
{
    CAppCtrlTree tree;
    QTreeWidgetItem* first = tree.AddItem(1, QStringLiteral("KEY"), nullptr, QStringLiteral("one"), 0);
    QTreeWidgetItem* second = tree.AddItem(2, QStringLiteral("KEY"), nullptr, QStringLiteral("two"), 0);
    QTreeWidgetItem* unkeyed = tree.AddItem(3, QString(), first, QStringLiteral("three"), 0);
    EXPECT_EQ(tree.FindNode(QStringLiteral("KEY")), second);
    EXPECT_EQ(tree.FindNode(QStringLiteral("key")), nullptr);
    EXPECT_EQ(tree.FindNode(QString()), nullptr);
    EXPECT_EQ(unkeyed->parent(), first);
    // Next and previous move between siblings: the child of first is passed over.
    EXPECT_EQ(tree.GetNextItem(first), second);
    EXPECT_EQ(tree.GetPreviousItem(second), first);
    EXPECT_EQ(tree.GetPreviousItem(first), nullptr);
    EXPECT_EQ(tree.GetValue(unkeyed), 3u);
    EXPECT_EQ(tree.GetValue(nullptr), 0u);
    // An item deleted on its own leaves the map.
    delete second;
    // The lookup does not fall back on first, although it was added with the same key, because its
    // entry had been replaced.
    EXPECT_EQ(tree.FindNode(QStringLiteral("KEY")), nullptr);
    tree.ExpandNode(first, 1);
    EXPECT_TRUE(first->isExpanded());
    tree.RemoveAll();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// The texts go in as b, c, a. Placing each one first reverses that to a, c, b, and sorting gives
// a, b, c whatever the order of the calls.
TEST(KelTree, InsertPlaces)
{
    struct Case
    {
        CAppCtrlTree::InsertAfter place;
        QStringList order;
    };
    const Case cases[] = {{CAppCtrlTree::TVI_LAST, {"b", "c", "a"}},
                          {CAppCtrlTree::TVI_FIRST, {"a", "c", "b"}},
                          {CAppCtrlTree::TVI_SORT, {"a", "b", "c"}}};
    for (const Case& c : cases) {
        CAppCtrlTree tree(0, c.place);
        for (const char* text : {"b", "c", "a"})
            tree.AddItem(0, QString(), nullptr, QString::fromLatin1(text), 0);
        QStringList order;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            order << tree.topLevelItem(i)->text(0);
        EXPECT_EQ(order, c.order);
    }
}

// A changed selection is reported as kind 1, while Space and a double click are both kind 0. The
// record is cleared after the items are added, so that only these three actions count.
TEST(KelTree, KeysAndSelectionsReportTheirKindOfChange)
{
    auto page = kel::test::MakePage<QTreeWidget>({900});
    TreeLink link;
    link._AddView(page.get());
    auto* tree = new CAppCtrlTree;
    link._AddCtrl(900, tree);
    link.tree = tree;
    tree->SetLink(&link);
    QTreeWidgetItem* first = tree->AddItem(1, QStringLiteral("A"), nullptr, QStringLiteral("one"), 0);
    QTreeWidgetItem* second = tree->AddItem(2, QStringLiteral("B"), nullptr, QStringLiteral("two"), 0);
    link.changes.clear();
    tree->SelectNode(QStringLiteral("B"));
    EXPECT_EQ(tree->GetCurrentItem(), second);
    QTest::keyClick(tree, Qt::Key_Space);
    emit tree->itemDoubleClicked(first, 0);
    EXPECT_EQ(link.changes, QStringList({"900 kind 1", "900 kind 0", "900 kind 0"}));
    // Selections while the link fills the page are not reported.
    link.changes.clear();
    link.ModifyFlags(0, CAppLnkWnd::FLAG_ACTIVATING);
    tree->SetCurrentItem(first);
    EXPECT_TRUE(link.changes.isEmpty());
    // Not only is the report held back: the tree also goes on naming the former item as current.
    EXPECT_EQ(tree->GetCurrentItem(), second);
}

// Root decoration is off on both the page item and the new control, and the item refuses focus, so
// the settings found afterwards must come from _AddCtrl.
TEST(KelTree, SubclassingForcesTheTreeStyle)
{
    auto page = kel::test::MakePage<QTreeWidget>({901});
    auto* item = page->findChild<QTreeWidget*>(QStringLiteral("901"));
    item->setRootIsDecorated(false);
    item->setFocusPolicy(Qt::NoFocus);
    CAppLnkWnd link;
    link._AddView(page.get());
    auto* tree = new CAppCtrlTree;
    tree->setRootIsDecorated(false);
    link._AddCtrl(901, tree);
    EXPECT_TRUE(tree->rootIsDecorated());
    EXPECT_TRUE(tree->itemsExpandable());
    EXPECT_TRUE(tree->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(tree->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(tree->GetCtrlId(), 901u);
}

// In this mode the text given to AddItem is not shown; the tree asks its link each time a text is
// read. That is why marking longItem changes the answer without touching the item. The 400
// characters come back as one fewer than the buffer size.
TEST(KelTree, CallbackTextsComeFromTheLinkCutToTheBuffer)
{
    // Declared before the tree, so the link outlives the control that asks it for texts.
    TreeLink link;
    CAppCtrlTree tree(1);
    tree.SetLink(&link);
    link.tree = &tree;
    QTreeWidgetItem* item = tree.AddItem(7, QStringLiteral("K"), nullptr, QStringLiteral("ignored"), 0);
    EXPECT_EQ(item->text(0), "node 7");
    link.longItem = item;
    EXPECT_EQ(item->text(0).size(), CAppCtrlTree::kTextBufferSize - 1);
}

} // namespace
