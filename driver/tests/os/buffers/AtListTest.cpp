// AtList lists with their element pools.

#include "../../../os/buffers/AtList.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks lists that link elements and may own a fixed pool to allocate them from. An element is
// allocated, pushed, popped or deleted, and then freed; steps out of this order are refused with
// false. Linking and owning are separate, so an element of one pool can pass through a list that
// has none. MatchesValue is the search callback, where nonzero means a match.
uint32_t MatchesValue(const void* data, const void* userData)
{
    return *static_cast<const int*>(data) == *static_cast<const int*>(userData) ? 1u : 0u;
}

TEST(CipLinkAtList, AllocPushPopFree)
{
    AtList* list = bAtListCreate(3, sizeof(int));
    ASSERT_NE(list, nullptr);
    void* nodes[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(bAtListAlloc(list, &nodes[i]));
        *static_cast<int*>(nodes[i]) = i * 10;
        ASSERT_TRUE(bAtListEndPush(list, nodes[i]));
    }
    void* extra = nullptr;
    EXPECT_FALSE(bAtListAlloc(list, &extra));
    EXPECT_FALSE(bAtListEndPush(list, nodes[0])); // already linked
    EXPECT_FALSE(bAtListFree(list, nodes[0]));    // still linked
    AtListCounts counts{};
    AtListGetCounts(list, counts);
    EXPECT_EQ(counts.linked, 3u);
    EXPECT_EQ(counts.free, 0u);
    void* popped = nullptr;
    ASSERT_TRUE(bAtListPop(list, &popped));
    EXPECT_EQ(*static_cast<int*>(popped), 0);
    EXPECT_TRUE(bAtListFree(list, popped));
    // A second free is refused, or the same element could be handed out twice.
    EXPECT_FALSE(bAtListFree(list, popped));
    const int wanted = 20;
    void* found = nullptr;
    ASSERT_TRUE(bAtListSearch(list, &wanted, MatchesValue, &found));
    EXPECT_EQ(found, nodes[2]);
    ASSERT_TRUE(bAtListDelete(list, found));
    EXPECT_FALSE(bAtListDelete(list, found));
    EXPECT_FALSE(bAtListSearch(list, &wanted, MatchesValue, &found));
    // Of 0, 10 and 20, the first was popped and the last deleted, so 10 is the only element left.
    EXPECT_EQ(AtListFirst(list), nodes[1]);
    EXPECT_EQ(AtListNext(list, nodes[1]), nullptr);
    EXPECT_TRUE(bAtListErase(list));
}

TEST(CipLinkAtList, ListWithoutPoolCarriesElementsOfAnother)
{
    AtList* pool = bAtListCreate(2, 8);
    AtList* queue = bAtListCreate(0, 8);
    ASSERT_NE(queue, nullptr);
    void* element = nullptr;
    EXPECT_FALSE(bAtListAlloc(queue, &element));
    ASSERT_TRUE(bAtListAlloc(pool, &element));
    ASSERT_TRUE(bAtListEndPush(queue, element));
    EXPECT_FALSE(bAtListDelete(pool, element)); // linked in the other list
    void* popped = nullptr;
    ASSERT_TRUE(bAtListPop(queue, &popped));
    EXPECT_EQ(popped, element);
    // An element goes back to the pool it came from, not to the list that carried it.
    EXPECT_FALSE(bAtListFree(queue, popped));
    EXPECT_TRUE(bAtListFree(pool, popped));
    // A list with a pool is ended by erase, one created with 0 elements by release; the wrong call
    // returns false and leaves the list in place.
    EXPECT_FALSE(bAtListErase(queue));
    EXPECT_FALSE(AtListRelease(pool));
    EXPECT_TRUE(bAtListErase(pool));
    EXPECT_TRUE(AtListRelease(queue));
}

} // namespace
