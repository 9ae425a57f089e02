#include "CAppKeyToPtr.h"
#include "CAppPtrInArray.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Counts the objects alive.
struct Tracked
{
    explicit Tracked(int* alive) : m_alive(alive) { ++*m_alive; }
    ~Tracked() { --*m_alive; }
    int* m_alive;
};

QStringList keysOf(const CAppKeyToPtr<Tracked>& map)
{
    QStringList keys;
    CAppKeyPosition position = map.GetStartPosition();
    while (position) {
        QString key;
        map.GetNextPtr(position, key);
        keys.append(key);
    }
    return keys;
}

TEST(KelKeyToPtr, InsertsAfterAPositionAndRefusesBadEntries)
{
    int alive = 0;
    CAppKeyToPtr<Tracked> map;
    CAppKeyPosition first = map.InsertAfter(QStringLiteral("one"), new Tracked(&alive), nullptr);
    map.InsertAfter(QStringLiteral("three"), new Tracked(&alive), nullptr);
    map.InsertAfter(QStringLiteral("Two"), new Tracked(&alive), first);
    EXPECT_EQ(keysOf(map), (QStringList{"ONE", "TWO", "THREE"}));

    auto refused = std::make_unique<Tracked>(&alive);
    EXPECT_EQ(map.InsertAfter(QStringLiteral("ONE"), refused.get(), nullptr), nullptr);
    EXPECT_EQ(map.InsertAfter(QString(), refused.get(), nullptr), nullptr);
    EXPECT_EQ(map.InsertAfter(QStringLiteral("FOUR"), nullptr, nullptr), nullptr);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.GetAt(QStringLiteral("two")), map.GetNextPtr(first = map.FindIndex(1)));
    EXPECT_EQ(map.FindIndex(-1), nullptr);
    EXPECT_EQ(map.FindIndex(3), nullptr);
    EXPECT_EQ(alive, 4);
}

TEST(KelKeyToPtr, RemovalDeletesOnlyWhenAsked)
{
    int alive = 0;
    auto kept = std::make_unique<Tracked>(&alive);
    {
        CAppKeyToPtr<Tracked> map;
        map.InsertAfter(QStringLiteral("KEPT"), kept.get(), nullptr);
        map.InsertAfter(QStringLiteral("GONE"), new Tracked(&alive), nullptr);
        map.InsertAfter(QStringLiteral("LAST"), new Tracked(&alive), nullptr);
        EXPECT_EQ(map.RemoveAt(QStringLiteral("kept"), 0), 1);
        EXPECT_EQ(map.RemoveAt(QStringLiteral("gone"), 1), 1);
        EXPECT_EQ(map.RemoveAt(QStringLiteral("gone"), 1), 0);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(keysOf(map), (QStringList{"LAST"}));
        // Inserting at the end after removals keeps the order whole.
        map.InsertAfter(QStringLiteral("AFTER"), new Tracked(&alive), nullptr);
        EXPECT_EQ(keysOf(map), (QStringList{"LAST", "AFTER"}));
    }
    EXPECT_EQ(alive, 1); // the map deleted what it held
    {
        CAppKeyToPtr<Tracked> borrowed(0);
        borrowed.InsertAfter(QStringLiteral("KEPT"), kept.get(), nullptr);
    }
    EXPECT_EQ(alive, 1);
}

TEST(KelPtrInArray, DeletesItsElementsWithTheFlag)
{
    int alive = 0;
    {
        CAppPtrInArray<Tracked> owning;
        owning.Add(new Tracked(&alive));
        owning.Add(nullptr);
        EXPECT_EQ(owning.GetSize(), 2);
        EXPECT_EQ(owning.GetAt(1), nullptr);
        EXPECT_EQ(owning.GetAt(2), nullptr);
    }
    EXPECT_EQ(alive, 0);
    auto element = std::make_unique<Tracked>(&alive);
    {
        CAppPtrInArray<Tracked> borrowing(0);
        borrowing.Add(element.get());
    }
    EXPECT_EQ(alive, 1);
    CAppPtrInArray<Tracked> array;
    array.Add(new Tracked(&alive));
    std::unique_ptr<Tracked> taken(array.RemoveAt(0));
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(alive, 2);
}

} // namespace
