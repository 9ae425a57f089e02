/*
 * Checks the ordered map from text keys to objects and the pointer array, above all who deletes
 * the objects. Each object raises a counter while it lives, so a leak or an unwanted deletion
 * shows as a wrong number. Keys are stored in upper case, and lookups, removals, moves and the
 * refusal of duplicates all work on that form. Both containers delete what they hold unless they
 * are constructed with 0, and a removal from the map deletes only when its flag is 1.
 */
#include "CAppKeyToPtr.h"
#include "CAppPtrInArray.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

// Counts the objects alive.
struct Tracked
{
    explicit Tracked(int* alive) : m_alive(alive) { ++*m_alive; }
    ~Tracked() { --*m_alive; }
    // Points to the test's local counter, which must outlive the object; the tests declare it
    // before the container for that reason.
    int* m_alive;
};

// Lists the keys in map order and in their stored form, so callers compare against upper case.
QStringList keysOf(const CAppKeyToPtr<Tracked>& map)
{
    QStringList keys;
    CAppKeyPosition position = map.GetStartPosition();
    while (position) {
        QString key;
        // Moves the position on to the next entry and fills in the key; the position becomes null
        // after the last entry, which ends the loop.
        map.GetNextPtr(position, key);
        keys.append(key);
    }
    return keys;
}

TEST(KelKeyToPtr, InsertsAfterAPositionAndRefusesBadEntries)
{
    int alive = 0;
    CAppKeyToPtr<Tracked> map;
    // A null position appends at the end. The returned position lets "Two" go in between the two
    // entries later.
    CAppKeyPosition first = map.InsertAfter(QStringLiteral("one"), new Tracked(&alive), nullptr);
    map.InsertAfter(QStringLiteral("three"), new Tracked(&alive), nullptr);
    map.InsertAfter(QStringLiteral("Two"), new Tracked(&alive), first);
    EXPECT_EQ(keysOf(map), (QStringList{"ONE", "TWO", "THREE"}));

    // A refused object stays with the caller, so the unique_ptr has to free it.
    auto refused = std::make_unique<Tracked>(&alive);
    EXPECT_EQ(map.InsertAfter(QStringLiteral("ONE"), refused.get(), nullptr), nullptr);
    EXPECT_EQ(map.InsertAfter(QString(), refused.get(), nullptr), nullptr);
    EXPECT_EQ(map.InsertAfter(QStringLiteral("FOUR"), nullptr, nullptr), nullptr);
    EXPECT_EQ(map.GetCount(), 3);
    // GetNextPtr() advances the position it is given and so needs a variable; "first" is reused
    // for that. Index 1 is TWO.
    EXPECT_EQ(map.GetAt(QStringLiteral("two")), map.GetNextPtr(first = map.FindIndex(1)));
    EXPECT_EQ(map.FindIndex(-1), nullptr);
    EXPECT_EQ(map.FindIndex(3), nullptr);
    // Three objects in the map and the refused one.
    EXPECT_EQ(alive, 4);
}

TEST(KelKeyToPtr, RemovalDeletesOnlyWhenAsked)
{
    int alive = 0;
    // Declared outside the map's scope, because the map must leave this object alive in both
    // blocks.
    auto kept = std::make_unique<Tracked>(&alive);
    {
        CAppKeyToPtr<Tracked> map;
        map.InsertAfter(QStringLiteral("KEPT"), kept.get(), nullptr);
        map.InsertAfter(QStringLiteral("GONE"), new Tracked(&alive), nullptr);
        map.InsertAfter(QStringLiteral("LAST"), new Tracked(&alive), nullptr);
        // The flag 0 takes the entry out and leaves the object alone, while 1 deletes it too. The
        // result is the number of entries removed, so a second try gives 0.
        EXPECT_EQ(map.RemoveAt(QStringLiteral("kept"), 0), 1);
        EXPECT_EQ(map.RemoveAt(QStringLiteral("gone"), 1), 1);
        EXPECT_EQ(map.RemoveAt(QStringLiteral("gone"), 1), 0);
        // "kept" and LAST are left.
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(keysOf(map), (QStringList{"LAST"}));
        // Inserting at the end after removals keeps the order whole.
        map.InsertAfter(QStringLiteral("AFTER"), new Tracked(&alive), nullptr);
        EXPECT_EQ(keysOf(map), (QStringList{"LAST", "AFTER"}));
    }
    EXPECT_EQ(alive, 1); // the map deleted what it held
    {
        // Constructed with 0, the map only borrows: its destructor must not delete the object,
        // which the unique_ptr still owns.
        CAppKeyToPtr<Tracked> borrowed(0);
        borrowed.InsertAfter(QStringLiteral("KEPT"), kept.get(), nullptr);
    }
    EXPECT_EQ(alive, 1);
}

TEST(KelKeyToPtr, FindsKeysInAnyCase)
{
    int alive = 0;
    CAppKeyToPtr<Tracked> map;
    // 85 characters long; its first 70 are looked up below as a miss, so a comparison that stops
    // early would be noticed.
    const QString longKey = QStringLiteral("Param") + QString(80, u'x');
    struct Case
    {
        QString stored;
        QStringList lookups;
        QStringList misses;
    };
    const Case cases[] = {
        {QStringLiteral("Param12"), {"PARAM12", "param12", "pArAm12"}, {"Param1", "Param12 ", "Param120"}},
        {longKey, {longKey.toUpper(), longKey.toLower()}, {longKey.left(70)}},
        // Outside ASCII upper-casing can change the length of a key.
        {QStringLiteral("Stra\u00dfe"), {"STRASSE", "stra\u00dfe"}, {"STRASE"}},
        {QStringLiteral("\u00e9t\u00e9"), {"\u00c9T\u00c9", "\u00e9T\u00e9"}, {"ETE"}},
        {QStringLiteral("a_b-c.1"), {"A_B-C.1"}, {"A_B-C_1"}},
    };
    // All keys go in before the first lookup, so each miss is tried against the full map.
    for (const Case& c : cases)
        ASSERT_NE(map.InsertAfter(c.stored, new Tracked(&alive), nullptr), nullptr) << qPrintable(c.stored);
    for (const Case& c : cases) {
        for (const QString& lookup : c.lookups)
            EXPECT_NE(map.GetAt(lookup), nullptr) << qPrintable(lookup);
        for (const QString& miss : c.misses)
            EXPECT_EQ(map.GetAt(miss), nullptr) << qPrintable(miss);
    }
    auto refused = std::make_unique<Tracked>(&alive);
    // The key stored as "Straße" became STRASSE, so this plain ASCII key is a duplicate.
    EXPECT_EQ(map.InsertAfter(QStringLiteral("STRASSE"), refused.get(), nullptr), nullptr);
    EXPECT_EQ(map.RemoveAt(QStringLiteral("stra\u00dfe"), 1), 1);
    EXPECT_EQ(map.GetAt(QStringLiteral("STRASSE")), nullptr);
    EXPECT_EQ(map.RemoveAt(longKey, 1), 1);
    EXPECT_EQ(alive, 4); // three held and the refused one
    map.RemoveAll(1);
    EXPECT_EQ(alive, 1);
}

TEST(KelKeyToPtr, StoresKeysInUpperCase)
{
    int alive = 0;
    CAppKeyToPtr<Tracked> map;
    // 80 characters with lower-case letters at both ends, so a conversion that stops part way
    // fails.
    const QString longKey = QStringLiteral("Assem") + QString(70, u'q') + QStringLiteral("_End9");
    struct Case
    {
        QString key;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("Param12"), QStringLiteral("PARAM12")},
        {QStringLiteral("ALREADY_UPPER"), QStringLiteral("ALREADY_UPPER")},
        // The characters beside the letters stay as they are.
        {QStringLiteral("@az[`AZ{~ 0-9"), QStringLiteral("@AZ[`AZ{~ 0-9")},
        {longKey, QStringLiteral("ASSEM") + QString(70, u'Q') + QStringLiteral("_END9")},
        // Outside ASCII the key may grow, also after a long ASCII start.
        {QStringLiteral("stra\u00dfe"), QStringLiteral("STRASSE")},
        {QString(70, u'k') + QStringLiteral("\u00e9"), QString(70, u'K') + QStringLiteral("\u00c9")},
    };
    QStringList expected;
    for (const Case& c : cases) {
        ASSERT_NE(map.InsertAfter(c.key, new Tracked(&alive), nullptr), nullptr) << qPrintable(c.key);
        expected.append(c.stored);
        EXPECT_NE(map.GetAt(c.key.toLower()), nullptr) << qPrintable(c.key);
    }
    // Entries were appended, so the map order is the order of the table.
    EXPECT_EQ(keysOf(map), expected);
    // The stored form is what a second key in another case collides with.
    auto refused = std::make_unique<Tracked>(&alive);
    EXPECT_EQ(map.InsertAfter(QStringLiteral("already_upper"), refused.get(), nullptr), nullptr);
    // The sharp s becomes SS here too, which gives STRASSE, already in the map.
    EXPECT_EQ(map.InsertAfter(QStringLiteral("STRA\u00dfE"), refused.get(), nullptr), nullptr);
    EXPECT_EQ(map.GetCount(), 6);
}

// The upper-case form of a key is made once per text and shared by the
// copies of that text; a text that changes, or raw data whose buffer
// changes, gets its own form again.
TEST(KelKeyToPtr, SharesTheUpperFormOfOneTextAndFollowsChanges)
{
    QString key = QString::fromLatin1("DeviceClassification");
    const QString first = detail::UpperKeyText(key);
    // Qt strings share their text until one is changed, so this copy refers to the same characters
    // as the key.
    const QString copy = key;
    const QString second = detail::UpperKeyText(copy);
    EXPECT_EQ(first, QStringLiteral("DEVICECLASSIFICATION"));
    // Equal addresses, not just equal text, prove that the second call reused the first result.
    EXPECT_EQ(second.constData(), first.constData()) << "one text, one upper-case form";

    key[0] = u'x'; // detaches from the text the form was made from
    EXPECT_EQ(detail::UpperKeyText(key), QStringLiteral("XEVICECLASSIFICATION"));
    EXPECT_EQ(detail::UpperKeyText(copy), QStringLiteral("DEVICECLASSIFICATION"));

    QChar buffer[] = {u'a', u'b', u'c'};
    // fromRawData() does not copy: the string reads the buffer directly, so a write to the buffer
    // changes the text while its address and length stay the same.
    const QString raw = QString::fromRawData(buffer, 3);
    EXPECT_EQ(detail::UpperKeyText(raw), QStringLiteral("ABC"));
    buffer[0] = u'z';
    EXPECT_EQ(detail::UpperKeyText(raw), QStringLiteral("ZBC")) << "raw data is never taken as unchanged";

    // Many texts through the same slots: each still gets its own form.
    for (int i = 0; i < 500; ++i) {
        // Each text is released at the end of its turn, so a later one may get the same address; a
        // form remembered for that address must not be returned for it.
        const QString text = QStringLiteral("key%1x").arg(i);
        ASSERT_EQ(detail::UpperKeyText(text), QStringLiteral("KEY%1X").arg(i));
    }
    EXPECT_EQ(detail::UpperKeyText(copy), QStringLiteral("DEVICECLASSIFICATION"));
}

TEST(KelKeyToPtr, RemovesTheRightEntryAfterMoves)
{
    int alive = 0;
    CAppKeyToPtr<Tracked> map;
    // Keeps the plain pointers for comparison; the map owns the objects until they are removed.
    std::vector<Tracked*> objects;
    for (const char* key : {"A", "B", "C", "D"}) {
        objects.push_back(new Tracked(&alive));
        map.InsertAfter(QString::fromLatin1(key), objects.back(), nullptr);
    }
    // MoveUp() raises the index, towards the end of the list, and MoveDown() lowers it: A goes
    // from 0 to 1, then D from 3 to 2.
    map.MoveUp(QStringLiteral("a"));   // B A C D
    map.MoveDown(QStringLiteral("d")); // B A D C
    map.MoveUp(QStringLiteral("b"));   // A B D C
    EXPECT_EQ(keysOf(map), (QStringList{"A", "B", "D", "C"}));
    // A move changes the order only; the key must still lead to its own object.
    EXPECT_EQ(map.GetAt(QStringLiteral("d")), objects[3]);
    EXPECT_EQ(map.RemoveAt(QStringLiteral("b"), 1), 1);
    EXPECT_EQ(keysOf(map), (QStringList{"A", "D", "C"}));
    EXPECT_EQ(map.RemoveAt(QStringLiteral("c"), 0), 1);
    EXPECT_EQ(keysOf(map), (QStringList{"A", "D"}));
    // Puts D in front of A, so the removal that follows takes out the last entry, not the first.
    map.MoveDown(QStringLiteral("D"));
    EXPECT_EQ(map.RemoveAt(QStringLiteral("A"), 1), 1);
    EXPECT_EQ(keysOf(map), (QStringList{"D"}));
    EXPECT_EQ(map.GetAt(QStringLiteral("D")), objects[3]);
    map.InsertAfter(QStringLiteral("E"), new Tracked(&alive), nullptr);
    EXPECT_EQ(keysOf(map), (QStringList{"D", "E"}));
    EXPECT_EQ(alive, 3); // C was taken out without being deleted
    // Removed with the flag 0, C belongs to the test again.
    delete objects[2];
}

// Small maps are searched along their list and larger ones through an
// index: every size on both sides of the change finds, moves, removes and
// refuses the same way, down to empty and back up.
TEST(KelKeyToPtr, BehavesAlikeSmallAndLarge)
{
    // Size 1 covers a key with no neighbour to change places with.
    for (int size : {1, 8, 9, 16, 17, 18, 40}) {
        int alive = 0;
        CAppKeyToPtr<Tracked> map;
        std::vector<Tracked*> objects;
        QStringList expected;
        for (int i = 0; i < size; ++i) {
            objects.push_back(new Tracked(&alive));
            const QString key = QStringLiteral("Key_%1").arg(i);
            ASSERT_TRUE(map.InsertAfter(key, objects.back(), nullptr)) << size;
            expected.append(key.toUpper());
        }
        // Lives on the stack, so the map must never take it over. It also counts as one object
        // alive until the end of the turn.
        Tracked refused(&alive);
        EXPECT_EQ(map.InsertAfter(QStringLiteral("KEY_0"), &refused, nullptr), nullptr) << size;
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(map.GetAt(QStringLiteral("key_%1").arg(i)), objects[i]) << size << ' ' << i;
        // The keys run from 0 to size - 1, so this is the first number not in the map.
        EXPECT_EQ(map.GetAt(QStringLiteral("key_%1").arg(size)), nullptr) << size;
        // MoveUp() swaps the first key with the second: KEY_1, KEY_0, KEY_2 and so on. With a
        // single entry nothing changes.
        map.MoveUp(QStringLiteral("key_0"));
        if (size > 1)
            expected.swapItemsAt(0, 1);
        EXPECT_EQ(keysOf(map), expected) << size;
        EXPECT_EQ(map.GetAt(QStringLiteral("KEY_0")), objects[0]) << size;
        // Takes out every second key from the highest down: size 8 loses 7, 5, 3 and 1, size 9
        // loses 8, 6, 4, 2 and 0.
        for (int i = size - 1; i >= 0; i -= 2) {
            EXPECT_EQ(map.RemoveAt(QStringLiteral("Key_%1").arg(i), 1), 1) << size << ' ' << i;
            expected.removeOne(QStringLiteral("KEY_%1").arg(i));
            EXPECT_EQ(map.GetAt(QStringLiteral("Key_%1").arg(i)), nullptr) << size << ' ' << i;
        }
        EXPECT_EQ(keysOf(map), expected) << size;
        // The survivors are the even numbers for an even size and the odd ones for an odd size.
        for (int i = size % 2 == 0 ? 0 : 1; i < size; i += 2)
            EXPECT_EQ(map.GetAt(QStringLiteral("key_%1").arg(i)), objects[i]) << size << ' ' << i;
        map.RemoveAll(1);
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.GetAt(QStringLiteral("KEY_0")), nullptr) << size;
        // Only the refused object on the stack is left.
        EXPECT_EQ(alive, 1) << size;
        // An emptied map must accept and find keys again.
        map.InsertAfter(QStringLiteral("again"), new Tracked(&alive), nullptr);
        EXPECT_TRUE(map.GetAt(QStringLiteral("AGAIN"))) << size;
    }
}

TEST(KelPtrInArray, DeletesItsElementsWithTheFlag)
{
    int alive = 0;
    {
        CAppPtrInArray<Tracked> owning;
        owning.Add(new Tracked(&alive));
        // A null element is allowed and counted, and the destructor has to cope with it.
        owning.Add(nullptr);
        EXPECT_EQ(owning.GetSize(), 2);
        EXPECT_EQ(owning.GetAt(1), nullptr);
        // An index past the end gives null as well, so null alone does not tell an empty element
        // from a missing one.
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
    // RemoveAt() hands the object to the caller without deleting it, so the unique_ptr takes over
    // its release.
    std::unique_ptr<Tracked> taken(array.RemoveAt(0));
    EXPECT_EQ(array.GetSize(), 0);
    // "element" and "taken" are both still alive.
    EXPECT_EQ(alive, 2);
}

} // namespace
