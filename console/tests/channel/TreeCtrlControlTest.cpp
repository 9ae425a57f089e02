// The Qt tree as the protocol library drives it: the expanded state it
// reports and the sort by the library's own comparison, which keeps equal
// items in their order and the expanded state of every item; the images the
// library changes; items that outlive the control.

#include "TreeCtrlControl.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTreeWidget>

namespace {

HTREEITEM Insert(TreeCtrlControl& control, HTREEITEM parent, const QString& text, quintptr data)
{
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.text = text;
    insert.item.lParam = data;
    return control.InsertItem(insert);
}

// Item data is the sort key; 0 goes last.
int CompareKeys(quintptr first, quintptr second, quintptr)
{
    if (!first || !second)
        return (first ? 0 : 1) - (second ? 0 : 1);
    return first < second ? -1 : (first > second ? 1 : 0);
}

QStringList Texts(QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int index = 0; index < parent->childCount(); ++index)
        texts << parent->child(index)->text(0);
    return texts;
}

TEST(TreeCtrlControl, SortsChildrenStablyByTheLibrarysComparisonAndKeepsExpansion)
{
    QTreeWidget widget;
    TreeCtrlControl control(&widget);
    const HTREEITEM parent = Insert(control, TVI_ROOT, QStringLiteral("parent"), 0);
    const HTREEITEM loose = Insert(control, parent, QStringLiteral("loose"), 0);
    const HTREEITEM five = Insert(control, parent, QStringLiteral("5"), 5);
    Insert(control, parent, QStringLiteral("3a"), 3);
    Insert(control, parent, QStringLiteral("3b"), 3);
    const HTREEITEM inner = Insert(control, five, QStringLiteral("inner"), 1);
    Insert(control, inner, QStringLiteral("leaf"), 1);
    control.Expand(parent, TVE_EXPAND);
    control.Expand(five, TVE_EXPAND);
    control.Expand(inner, TVE_EXPAND);
    EXPECT_EQ(control.GetItemState(five, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(control.GetItemState(loose, TVIS_EXPANDED), 0u);
    EXPECT_EQ(control.GetItemState(nullptr, TVIS_EXPANDED), 0u);

    ASSERT_TRUE(control.SortChildrenCB(parent, &CompareKeys, 0));
    EXPECT_EQ(Texts(TreeCtrlControl::Item(parent)), (QStringList{"3a", "3b", "5", "loose"}));
    EXPECT_EQ(control.GetItemState(parent, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(control.GetItemState(five, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(control.GetItemState(inner, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(control.GetItemState(loose, TVIS_EXPANDED), 0u);
    EXPECT_FALSE(control.SortChildrenCB(parent, nullptr, 0));
}

// The widget deletes its items after the control that filled them is gone
// (the control is a member of the view that owns the widget): the items then
// answer as plain items and never reach the control.
TEST(TreeCtrlControl, ItemsThatOutliveTheControlNoLongerAskIt)
{
    QTreeWidget widget;
    {
        TreeCtrlControl control(&widget);
        control.SetSources([](HTREEITEM) { return QStringLiteral("from the library"); },
                           [](HTREEITEM, bool) { return 0; });
        TVINSERTSTRUCT insert;
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.textCallback = true;
        const HTREEITEM item = control.InsertItem(insert);
        ASSERT_NE(item, nullptr);
        Insert(control, item, QStringLiteral("child"), 7);
        EXPECT_EQ(widget.topLevelItem(0)->text(0), QStringLiteral("from the library"));
    }
    ASSERT_EQ(widget.topLevelItemCount(), 1);
    EXPECT_TRUE(widget.topLevelItem(0)->text(0).isEmpty());
    EXPECT_TRUE(widget.topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(widget.topLevelItem(0)->child(0)->text(0), QStringLiteral("child"));
    widget.clear();
}

TEST(TreeCtrlControl, TheLibraryChangesAnItemsImageAndSelectedImage)
{
    QTreeWidget widget;
    TreeCtrlControl control(&widget);
    QList<QIcon> images;
    for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap picture(16, 16);
        picture.fill(colour);
        images.append(QIcon(picture));
    }
    control.SetImages(images);
    const HTREEITEM item = Insert(control, TVI_ROOT, QStringLiteral("connection"), 4);
    QTreeWidgetItem* shown = TreeCtrlControl::Item(item);
    EXPECT_EQ(control.Image(shown, false).cacheKey(), images.at(0).cacheKey());

    ASSERT_TRUE(control.SetItemImage(item, 1, 2));
    EXPECT_EQ(control.Image(shown, false).cacheKey(), images.at(1).cacheKey());
    EXPECT_EQ(control.Image(shown, true).cacheKey(), images.at(2).cacheKey());
    // A handle of no item of this control, or of an item gone, is refused.
    int notAnItem = 0;
    EXPECT_FALSE(control.SetItemImage(reinterpret_cast<HTREEITEM>(&notAnItem), 1, 1));
    EXPECT_FALSE(control.SetItemImage(nullptr, 1, 1));
    ASSERT_TRUE(control.DeleteItem(item));
    EXPECT_FALSE(control.SetItemImage(item, 1, 1));
}

} // namespace
