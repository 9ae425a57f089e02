// LST lists over a node table.

#include "../../../os/buffers/Lst.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks lists whose nodes come from a table of fixed size, comparing a whole list at a time
// through a walk from the first node to the last. Nodes move between table and list on add and
// remove, so the free count is checked along with the contents.
std::vector<void*> Contents(const LstList& list)
{
    std::vector<void*> data;
    for (LstNode* node = LST_First(&list); node != nullptr; node = LST_Next(node))
        data.push_back(LST_Data(node));
    return data;
}

TEST(CipLinkLst, AddRemoveAndExhaustTheTable)
{
    LstTable* table = LST_CreateTable(3);
    ASSERT_NE(table, nullptr);
    int a = 1, b = 2, c = 3, d = 4;
    LstList list;
    EXPECT_TRUE(LST_Add(table, &list, &a));
    EXPECT_TRUE(LST_Add(table, &list, &b));
    EXPECT_TRUE(LST_Add(table, &list, &c));
    // The three nodes of the table are in use, so a fourth add fails and the list keeps its order.
    EXPECT_FALSE(LST_Add(table, &list, &d));
    EXPECT_EQ(Contents(list), (std::vector<void*>{&a, &b, &c}));
    EXPECT_TRUE(LST_Remove(table, &list, &b));
    EXPECT_EQ(Contents(list), (std::vector<void*>{&a, &c}));
    EXPECT_EQ(LST_FreeCount(table), 1u);
    EXPECT_TRUE(LST_Add(table, &list, &d));
    EXPECT_EQ(Contents(list), (std::vector<void*>{&a, &c, &d}));
    LST_DeleteTable(table);
}

TEST(CipLinkLst, RemovingDataNotInTheListLeavesItUnchanged)
{
    LstTable* table = LST_CreateTable(4);
    int a = 1, b = 2, stranger = 3;
    LstList list;
    LstList other;
    LST_Add(table, &list, &a);
    LST_Add(table, &other, &b);
    EXPECT_FALSE(LST_Remove(table, &list, &stranger));
    // The data is held by another list of the same table; a remove must search just the list it is
    // given.
    EXPECT_FALSE(LST_Remove(table, &list, &b));
    EXPECT_EQ(Contents(list), (std::vector<void*>{&a}));
    EXPECT_EQ(Contents(other), (std::vector<void*>{&b}));
    EXPECT_EQ(LST_FreeCount(table), 2u);
    LST_DeleteTable(table);
}

} // namespace
