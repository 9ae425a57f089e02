// Connection ids: the lowest free ids of the channel, the ids a pool reads
// from the configuration, and the renumbering of a copied device.
#include "UserConfigScene.h"

#include "UserConnectionIds.h"

#include "UserParamConnection.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// Checks which connection ids a pool hands out and where it writes them. The tests put target
// tags, local slaves and devices under the scene's root, then ask a pool for ids or let it
// renumber a device. A pool is given no tree: it reads the ids in use from the configuration at
// its first allocation, so the nodes have to be in place before that. The recorder here registers
// itself for its lifetime and notes, by connection group, the id it is told.
struct RecordingEntries : CConnectionEntryIds
{
    RecordingEntries() { SetConnectionEntryIds(this); }
    ~RecordingEntries() override { SetConnectionEntryIds(nullptr); }
    // Registration is by address. The destructor of a copy would clear the registration while the
    // first object still expects calls.
    RecordingEntries(const RecordingEntries&) = delete;
    RecordingEntries& operator=(const RecordingEntries&) = delete;
    // A second call for the same group replaces the first, so the map's size counts distinct
    // connections.
    void SetConnectionID(CAppParamGroup* connection, quint32 id) override { ids[connection] = id; }
    QMap<CAppParamGroup*, quint32> ids;
};

class UserConnectionIdsTest : public ::testing::Test
{
protected:
    // Takes out the tree's local slave, so that the ids in use come only from the nodes a test
    // adds.
    void SetUp() override { root()->RemoveParam(QStringLiteral("SLAVE_EIP")); }
    CAppParamGroup* root() const { return scene.root(); }
    void setMaximum(quint32 maximum)
    {
        root()->SetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_CONNECTIONS"), maximum);
    }
    // Without an id the node gets no GEN_CONN_ID at all, unlike connection(), which then writes
    // 0xFFFF.
    CAppParamGroup* node(const QString& key, const QString& alias, std::optional<quint32> id)
    {
        CAppParamGroup* added = AddGroup(root(), key, alias);
        if (id)
            AddUnsigned(added, QStringLiteral("GEN_CONN_ID"), *id);
        return added;
    }
    static CAppParamGroup* connection(CAppParamGroup* owner, const QString& key, std::optional<quint32> id)
    {
        // The group of connections is created by the first call and reused later, so several
        // connections of one owner end up side by side.
        CAppParamGroup* connections = nullptr;
        if (!owner->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), connections))
            connections = AddGroup(owner, QStringLiteral("DISPLAYGRP_CONN"));
        CAppParamGroup* added = AddGroup(connections, key);
        // 0xFFFF marks a connection that has no id yet.
        AddUnsigned(added, QStringLiteral("GEN_CONN_ID"), id.value_or(0xFFFF));
        return added;
    }
    // Asking for more ids than are free is allowed; the surplus calls show up as 0 in the list.
    static QList<quint32> allocate(CConnectionIdPool& pool, int count)
    {
        QList<quint32> ids;
        for (int i = 0; i < count; ++i)
            ids.append(pool.AllocateId());
        return ids;
    }
    static quint32 idOf(CAppParamGroup* group)
    {
        quint32 id = 0;
        group->GetValue(QStringLiteral("GEN_CONN_ID"), id);
        return id;
    }

    UserConfigScene scene;
};

// Ids run from 1 up to the maximum, lowest free one first, and 0 means that none is left. With a
// maximum of 4 and ids 1 and 3 in use, the pool gives 2, 4 and then 0.
TEST_F(UserConnectionIdsTest, TheLowestFreeIdsComeFromTheConfiguration)
{
    struct Case
    {
        const char* label;
        quint32 maximum;
        QList<quint32> targetIds; // class 1 target tags, local slaves in turn
        QList<quint32> connectionIds;
        QList<quint32> expected;
    };
    // 0xFFFF, 0 and a 9 above the maximum of 4 block nothing. 0x10002 is cut to its low 16 bits,
    // 2, so a maximum of 3 leaves 1 and 3.
    const Case cases[] = {
        {"1 and 3 used", 4, {1}, {3}, {2, 4, 0}},
        {"none, zero and above the maximum", 4, {0xFFFF, 0}, {9}, {1, 2, 3, 4, 0}},
        {"read as 16 bits", 3, {0x10002}, {}, {1, 3, 0}},
        {"no connections at all", 0, {}, {}, {0}},
        // The maximum is outside input: bounded to the 16-bit ids.
        {"a maximum beyond the ids", 0xFFFFFFFF, {1}, {0xFFFE}, {2, 3}},
    };
    for (const Case& check : cases) {
        // The cases reuse these keys, and a case with fewer targets than the one before would
        // otherwise still see the old ones.
        for (const char* key : {"TARGET_0", "TARGET_1", "DEVICE_1"})
            root()->RemoveParam(QString::fromLatin1(key));
        setMaximum(check.maximum);
        for (qsizetype i = 0; i < check.targetIds.size(); ++i)
            node(QStringLiteral("TARGET_%1").arg(i),
                 i ? QStringLiteral("SLAVE_EIP") : QStringLiteral("TARGET_CLASS_1_TAG"),
                 check.targetIds.at(i));
        // The device node carries an id of 5 itself; the ids expected in the table stop at 4, so
        // it plays no part in them.
        CAppParamGroup* device = node(QStringLiteral("DEVICE_1"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 5);
        for (qsizetype i = 0; i < check.connectionIds.size(); ++i)
            connection(device, QStringLiteral("DISPLAY_CONN_%1").arg(i), check.connectionIds.at(i));
        CConnectionIdPool pool;
        EXPECT_EQ(allocate(pool, int(check.expected.size())), check.expected) << check.label;
    }
}

// The target with id 2 arrives after the first allocation, so the first pool still gives out 2. A
// fresh pool sees it and skips to 3.
TEST_F(UserConnectionIdsTest, APoolIsFilledOnceOnItsFirstAllocation)
{
    setMaximum(3);
    CConnectionIdPool pool;
    EXPECT_EQ(pool.AllocateId(), 1u);
    node(QStringLiteral("TARGET_1"), QStringLiteral("TARGET_CLASS_1_TAG"), 2); // written after the pool read
    EXPECT_EQ(allocate(pool, 3), (QList<quint32>{2, 3, 0}));
    // It starts at 1 again: an id handed out but not written into the tree is not in use for
    // another pool.
    CConnectionIdPool fresh;
    EXPECT_EQ(allocate(fresh, 3), (QList<quint32>{1, 3, 0}));
}

// The device in the configuration holds 1 and 2, so the four connections of the copy get 3 to 6.
TEST_F(UserConnectionIdsTest, ACopiedModularDeviceGetsDistinctNewIds)
{
    setMaximum(20);
    RecordingEntries entries;
    CAppParamGroup* existing = node(QStringLiteral("DEVICE_1"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), {});
    connection(existing, QStringLiteral("DISPLAY_CONN_1"), 1);
    connection(existing, QStringLiteral("DISPLAY_CONN_2"), 2);
    // The copy is renumbered before it joins the configuration.
    std::unique_ptr<CAppParamGroup> copy = std::make_unique<CAppParamGroup>(QStringLiteral("copy"));
    copy->SetAlias(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    QList<CAppParamGroup*> renumbered{connection(copy.get(), QStringLiteral("DISPLAY_CONN_1"), 1),
                                      connection(copy.get(), QStringLiteral("DISPLAY_CONN_2"), 2)};
    CAppParamGroup* chassis = AddGroup(copy.get(), QStringLiteral("GRP_CHASSISMODULE_1"));
    // Both modules start with id 1, as does the copy's first connection. Mapping each old id to
    // one new id would therefore leave duplicates; each connection has to draw its own.
    for (const char* key : {"MODULE_1", "MODULE_2"})
        renumbered.append(
            connection(AddGroup(chassis, QString::fromLatin1(key)), QStringLiteral("DISPLAY_CONN_1"), 1));
    CAppParamGroup* second = AddGroup(copy.get(), QStringLiteral("GRP_CHASSISMODULE_2"));
    // Only the first chassis group is renumbered. This connection keeps its 7 and is not reported
    // to the recorder either.
    CAppParamGroup* untouched =
        connection(AddGroup(second, QStringLiteral("MODULE_3")), QStringLiteral("DISPLAY_CONN_1"), 7);
    CConnectionIdPool pool;
    pool.RenumberDevice(copy.get());
    QList<quint32> ids;
    // The list is in the expected order of renumbering: the device's own connections first, then
    // those of the modules.
    for (CAppParamGroup* renumberedConnection : renumbered) {
        ids.append(idOf(renumberedConnection));
        EXPECT_EQ(entries.ids.value(renumberedConnection), ids.back());
    }
    EXPECT_EQ(ids, (QList<quint32>{3, 4, 5, 6}));
    EXPECT_EQ(idOf(untouched), 7u);
    EXPECT_EQ(entries.ids.size(), 4);
    EXPECT_TRUE(scene.links.sink.messages.isEmpty());
}

// With a maximum of 2 and id 1 taken, the first connection gets 2 and nothing remains for the
// second. It keeps 0xFFFF, and one message of level 0 is reported.
TEST_F(UserConnectionIdsTest, AnExhaustedPoolLeavesConnectionsWithoutAnIdAndSaysSo)
{
    setMaximum(2);
    node(QStringLiteral("TARGET_1"), QStringLiteral("TARGET_CLASS_1_TAG"), 1);
    CAppParamGroup* device = node(QStringLiteral("DEVICE_9"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), {});
    // This number is the one the message starts with, "Device 9:".
    AddUnsigned(device, QStringLiteral("NEXILANE NUMBER"), 9);
    CAppParamGroup* first = connection(device, QStringLiteral("DISPLAY_CONN_1"), {});
    CAppParamGroup* second = connection(device, QStringLiteral("DISPLAY_CONN_2"), {});
    CConnectionIdPool pool;
    pool.RenumberDevice(device);
    EXPECT_EQ(idOf(first), 2u);
    EXPECT_EQ(idOf(second), 0xFFFFu) << "0 would read as an id";
    ASSERT_EQ(scene.links.sink.messages.size(), 1);
    EXPECT_TRUE(scene.links.sink.messages.front().startsWith(QStringLiteral("Device 9:")));
    EXPECT_EQ(scene.links.sink.levels, QList<int>{0});
}

TEST_F(UserConnectionIdsTest, TheConfiguredConnectionEntryKeepsTheSameId)
{
    setMaximum(8);
    node(QStringLiteral("TARGET_1"), QStringLiteral("TARGET_CLASS_1_TAG"), 1);
    CAppParamGroup* device = node(QStringLiteral("DEVICE_2"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), {});
    CAppParamGroup* configured = AddGroup(device, QStringLiteral("CONFIGURED_CONN"));
    // SetAt returns the parameter now standing in the tree, and the test keeps that pointer to
    // read the id later.
    auto* entry = static_cast<CUserParamConnection*>(
        configured->SetAt(QStringLiteral("Connection1"), new CUserParamConnection(QStringLiteral("Owner"))));
    ASSERT_NE(entry, nullptr);
    CAppParamGroup* shown = connection(device, QStringLiteral("DISPLAY_CONN_1"), {});
    // The text under KEY_CONN is the key of the entry in CONFIGURED_CONN. Through it the pool
    // finds the second place that has to carry the same id.
    AddText(shown, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1"));
    // A displayed connection without an entry behind it is left alone.
    CAppParamGroup* bare = connection(device, QStringLiteral("DISPLAY_CONN_2"), {});
    CConnectionIdPool pool;
    pool.RenumberDevice(device);
    EXPECT_EQ(idOf(shown), 2u);
    EXPECT_EQ(entry->GetConnectionID(), 2u);
    // Having no KEY_CONN, it still takes the next id, 3, in its own group.
    EXPECT_EQ(idOf(bare), 3u);
}

} // namespace
