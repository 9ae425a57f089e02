// The diagnostic states of hand-built devices and chassis modules from the
// module's control and health tables, and the images of their connections
// on a connection page's tree.

#include "UserDiagStates.h"

#include "UserConfigScene.h"

#include "CUserConnectionPage.h"
#include "UserParamConnection.h"
#include "UserTreeWalk.h"

#include "BaseGlobalEntry.h"

#include "CAppParamGroup.h"
#include "CipProbe.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;
using korvo::test::FakeTreeCtrl;

// The connection as the module reports it.
enum class Seen { Running, NotRunning, Missing };

// Running sets the control and the health bit, NotRunning the control bit alone, Missing neither.
// Bits are only ever added, so each test case has to start from a zeroed info.
void report(CipProbeModuleInfo& info, quint32 id, Seen seen)
{
    // An identifier past the last bit is dropped, not written beyond the array, so 300 leaves the
    // tables exactly as Missing would.
    if (seen == Seen::Missing || id >= 8 * sizeof info.byControlTable)
        return;
    // The byte is id / 8 and the bit id % 8: identifier 9 sets mask 0x02 in byte 1.
    info.byControlTable[id >> 3] |= quint8(1u << (id & 7));
    if (seen == Seen::Running)
        info.byHealthTable[id >> 3] |= quint8(1u << (id & 7));
}

// Configured connections with their displayed connections, in a node.
std::vector<CUserParamConnection*> addConnections(CAppParamGroup* node, const std::vector<quint32>& ids)
{
    CAppParamGroup* configured = AddGroup(node, QStringLiteral("CONFIGURED_CONN"));
    // The two groups are tied by text: KEY_CONN under DISPLAY_CONN1 holds "Connection1", the key
    // of the entry in CONFIGURED_CONN. Both number from 1 in the order of ids, so the image tests
    // can compare by position.
    CAppParamGroup* displayed = AddGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
    std::vector<CUserParamConnection*> connections;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const QString key = QStringLiteral("Connection%1").arg(i + 1);
        auto* connection = new CUserParamConnection(key);
        // This identifier is the bit number under which report() marks the connection in both
        // tables.
        connection->SetConnectionID(ids[i]);
        configured->SetAt(key, connection);
        connections.push_back(connection);
        CAppParamGroup* shown = AddGroup(displayed, QStringLiteral("DISPLAY_CONN%1").arg(i + 1));
        AddText(shown, QStringLiteral("KEY_CONN"), key);
    }
    return connections;
}

// A device "ETHERNETIP_EDS_1" with a chassis of modules.
struct Device
{
    Device() : root(std::make_unique<CAppParamGroup>(QStringLiteral("ROOT")))
    {
        node = AddGroup(root.get(), QStringLiteral("ETHERNETIP_EDS_1"));
        // A module that carries this same file name can stand for the adapter, which is how the
        // tests choose between the device's connections and a module's own.
        AddText(node, QStringLiteral("INF_FILE_NAME"), QStringLiteral("device.eds"));
        chassis = AddGroup(node, QStringLiteral("GRP_CHASSISMODULE_1"));
    }
    CAppParamGroup* addModule(int slot, const QString& edsFile, int edsType)
    {
        CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE_%1").arg(slot));
        AddText(module, QStringLiteral("INF_FILE_NAME"), edsFile);
        // A negative type leaves EDS_TYPE out, which differs from storing 0: without the entry a
        // module with the device's file still counts the device's connections, while the module of
        // type 0 gets state 0.
        if (edsType >= 0)
            AddUnsigned(module, QStringLiteral("EDS_TYPE"), quint32(edsType));
        return module;
    }
    std::unique_ptr<CAppParamGroup> root;
    // Plain pointers into the tree under root, to be used only while the Device lives.
    CAppParamGroup* node = nullptr;
    CAppParamGroup* chassis = nullptr;
};

quint32 stateOf(CAppParamGroup* node, const CipProbeModuleInfo& info, int mode)
{
    // The preset is none of the expected states, so a call that returns without writing the state
    // fails the comparison instead of passing as 0.
    quint32 state = 0xEEEE;
    ComputeNodeDiagState(node, state, info, mode);
    return state;
}

TEST(DeviceToolsDiagStates, TableBitsOutsideTheTableReadAsNotSet)
{
    // Three bytes hold bits 0 to 23; set are bit 0, bit 15 (0x80 in byte 1) and bits 16 to 23.
    const quint8 table[3] = {0x01, 0x80, 0xFF};
    // 2048 and 2064 lie in bytes 256 and 258. A byte index cut to 8 bits would wrap to bytes 0 and
    // 2, whose bits are set, and wrongly give 1.
    const std::pair<quint32, int> cases[] = {{0, 1},    {1, 0},         {15, 1},         {14, 0},
                                             {16, 1},   {23, 1},        {24, 0},         {300, 0},
                                             {2048, 0}, {2048 + 16, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& [bit, expected] : cases)
        EXPECT_EQ(TestTableBit(table, sizeof table, bit), expected) << bit;
    // A null table reads as not set even though the size passed with it is 4.
    EXPECT_EQ(TestTableBit(nullptr, 4, 0), 0);
}

TEST(DeviceToolsDiagStates, TheStateOfADeviceAndOfAModuleFollowTheirConnections)
{
    korvo::test::UserConfigScene scene;
    const struct
    {
        const char* label;
        // The rows with 300 and 264 say Running, but report() drops those identifiers, so they
        // count as missing beside a running connection. 263 is still stored, as mask 0x80 in byte
        // 32.
        std::vector<std::pair<quint32, Seen>> connections;
        // The two modes number their states differently: missing plus running is 4 for a device
        // and 5 for a module, missing plus not running is 5 and 4. Don't compare codes across
        // modes.
        quint32 device;
        quint32 module;
    } cases[] = {
        {"both running", {{1, Seen::Running}, {2, Seen::Running}}, 2, 1},
        {"one configured but not running", {{1, Seen::Running}, {2, Seen::NotRunning}}, 3, 2},
        {"one missing, the other running", {{1, Seen::Missing}, {2, Seen::Running}}, 4, 5},
        {"one missing, the other not running", {{1, Seen::NotRunning}, {2, Seen::Missing}}, 5, 4},
        {"all missing", {{1, Seen::Missing}, {2, Seen::Missing}}, 0, 6},
        {"identifier 300 is past the tables", {{300, Seen::Running}, {9, Seen::Running}}, 4, 5},
        {"identifiers at the tables' last bit and past it",
         {{263, Seen::Running}, {264, Seen::Running}},
         4,
         5},
        {"no configured connection", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Value-initialized so that no bits of the previous row remain in the tables.
        CipProbeModuleInfo info{};
        std::vector<quint32> ids;
        for (const auto& [id, seen] : c.connections) {
            ids.push_back(id);
            report(info, id, seen);
        }
        Device device;
        addConnections(device.node, ids);
        EXPECT_EQ(stateOf(device.node, info, kDiagDeviceMode), c.device);
        // Another file name than the device's, with type 1, makes the module count its own
        // connections. They get the same identifiers as the device's, so one row serves both
        // modes.
        CAppParamGroup* module = device.addModule(1, QStringLiteral("module.eds"), 1);
        addConnections(module, ids);
        EXPECT_EQ(stateOf(module, info, kDiagModuleMode), c.module);
    }
}

TEST(DeviceToolsDiagStates, AModuleCountsTheConnectionsOfTheNodeThatHoldsThem)
{
    korvo::test::UserConfigScene scene;
    CipProbeModuleInfo info{};
    report(info, 1, Seen::Running);
    report(info, 2, Seen::NotRunning);
    Device device;
    // The device's connection runs and the separate module's connection 2 does not, so state 1 or
    // 2 tells whose connections were counted.
    addConnections(device.node, {1});
    // The adapter module carries the device's EDS (type 2, also when the
    // type is not given): the device's connections count.
    EXPECT_EQ(stateOf(device.addModule(0, QStringLiteral("device.eds"), 2), info, kDiagModuleMode), 1u);
    // This module has no connections of its own; a 1 can come only from the device's.
    EXPECT_EQ(stateOf(device.addModule(1, QStringLiteral("device.eds"), -1), info, kDiagModuleMode), 1u);
    // A module of its own counts its own connections.
    CAppParamGroup* own = device.addModule(2, QStringLiteral("own.eds"), 1);
    // Counting the device's connection here would give 1 instead of 2.
    addConnections(own, {2});
    EXPECT_EQ(stateOf(own, info, kDiagModuleMode), 2u);
    // An empty slot, another EDS type and a module without connections: 0.
    CAppParamGroup* empty = device.addModule(3, QString(), 1);
    // Connection 1 is running and would give state 1, so the 0 below is due to the empty file
    // name.
    addConnections(empty, {1});
    EXPECT_EQ(stateOf(empty, info, kDiagModuleMode), 0u);
    CAppParamGroup* chassisType = device.addModule(4, QStringLiteral("chassis.eds"), 0);
    addConnections(chassisType, {1});
    EXPECT_EQ(stateOf(chassisType, info, kDiagModuleMode), 0u);
    // No connection groups are added to this module at all, so this also covers a lookup that
    // finds nothing.
    EXPECT_EQ(stateOf(device.addModule(5, QStringLiteral("bare.eds"), 1), info, kDiagModuleMode), 0u);
    // A null node still has its state written: 0, not the preset 0xEEEE.
    EXPECT_EQ(stateOf(nullptr, info, kDiagDeviceMode), 0u);
}

// A connection page's tree: the node's item (kind 5) with, per displayed
// connection, a connection item (kind 4) after a General item (kind 1) of
// the same connection.
class ConnectionPageTree
{
public:
    // pageNode is the node the page counts as open for; shownNodes are those with items in the
    // tree. They are separate because a module's page may also show its device.
    ConnectionPageTree(CAppParamGroup* pageNode, const std::vector<CAppParamGroup*>& shownNodes)
    {
        for (CAppParamGroup* node : shownNodes) {
            const HTREEITEM top = insert(TVI_ROOT, 5, node);
            // A node without displayed connections gets its top item alone.
            auto* displayed = ParamAt<CAppParamGroup>(node, QStringLiteral("DISPLAYGRP_CONN"));
            for (CAppKeyPosition position = displayed ? displayed->GetStartPosition() : nullptr; position;) {
                CAppParam* shown = displayed->GetNextPtr(position);
                // Both items carry the same parameter, so code that matched on the parameter
                // without checking the kind would change this one too, and changedOthers() would
                // count it.
                insert(top, 1, shown);
                items[shown] = insert(top, kConnectionPageItemKind, shown);
            }
        }
        // The remembered page is state shared beyond this object, so it is set once the tree is
        // complete. Keep one page alive at a time: the destructor of an earlier one would clear
        // the later one's entries.
        SetRememberedParam(pageNode);
        SetRememberedTree(&tree);
    }
    ~ConnectionPageTree()
    {
        // Without this, later state computations would reach a tree that no longer exists.
        SetRememberedParam(nullptr);
        SetRememberedTree(nullptr);
    }
    // The remembered tree is the address of this object's member, which a copy would not share but
    // would clear on destruction.
    ConnectionPageTree(const ConnectionPageTree&) = delete;
    ConnectionPageTree& operator=(const ConnectionPageTree&) = delete;

    // The image and selected image of the connection item of each displayed
    // connection of the node, in order; -1 for an item not changed.
    std::vector<std::pair<int, int>> images(CAppParamGroup* node)
    {
        // The node must be among the shown ones and have displayed connections: the group is used
        // without a null check, and at() throws for a connection without an item.
        std::vector<std::pair<int, int>> found;
        auto* displayed = ParamAt<CAppParamGroup>(node, QStringLiteral("DISPLAYGRP_CONN"));
        for (CAppKeyPosition position = displayed->GetStartPosition(); position;) {
            const TVITEM& data = tree.Get(items.at(displayed->GetNextPtr(position)))->data;
            found.emplace_back(data.image, data.selectedImage);
        }
        return found;
    }
    // Every item but the connection items keeps its image.
    int changedOthers() const
    {
        int changed = 0;
        for (const auto& record : records) {
            const TVITEM& data = tree.Get(record->item)->data;
            if (record->nKind != kConnectionPageItemKind && (data.image != -1 || data.selectedImage != -1))
                ++changed;
        }
        return changed;
    }

    FakeTreeCtrl tree;

private:
    // Adds the tree handle to the page's item data, so changedOthers() can get from a record back
    // to its item.
    struct Record : ConnectionPageItem
    {
        HTREEITEM item = nullptr;
    };
    HTREEITEM insert(HTREEITEM parent, int kind, CAppParam* param)
    {
        // Held by pointer because the tree keeps the record's address in lParam; records stored by
        // value would move when the vector grows.
        records.push_back(std::make_unique<Record>());
        Record* record = records.back().get();
        record->nKind = kind;
        record->pParam = param;
        TVINSERTSTRUCT insert;
        insert.hParent = parent;
        insert.item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        // -1 marks an image nobody has set, which is how the tests recognize untouched items.
        insert.item.image = -1;
        insert.item.selectedImage = -1;
        // Converted to the base before becoming an integer, so that the value is the address of a
        // ConnectionPageItem, the type to cast it back to.
        insert.item.lParam = reinterpret_cast<quintptr>(static_cast<ConnectionPageItem*>(record));
        record->item = tree.InsertItem(insert);
        return record->item;
    }

    std::vector<std::unique_ptr<Record>> records;
    std::map<CAppParam*, HTREEITEM> items;
};

using Images = std::vector<std::pair<int, int>>;

TEST(DeviceToolsDiagStates, TheOpenConnectionPageShowsEachConnectionsImage)
{
    korvo::test::UserConfigScene scene;
    CipProbeModuleInfo info{};
    report(info, 1, Seen::Running);
    report(info, 2, Seen::NotRunning);
    Device device;
    addConnections(device.node, {1, 2, 3, 300});
    ConnectionPageTree page(device.node, {device.node});
    // Connections 3 and 300 are missing and 2 is not running, which for a device is state 5.
    EXPECT_EQ(stateOf(device.node, info, kDiagDeviceMode), 5u);
    // Running shows image 9, configured but not running 8 and missing 11; identifier 300, past the
    // tables, is treated like the unreported 3.
    EXPECT_EQ(page.images(device.node), (Images{{9, 9}, {8, 8}, {11, 11}, {11, 11}}));
    EXPECT_EQ(page.changedOthers(), 0);
}

TEST(DeviceToolsDiagStates, OnlyThePageOfTheConnectionsOwnerChangesImages)
{
    korvo::test::UserConfigScene scene;
    CipProbeModuleInfo info{};
    report(info, 1, Seen::Running);
    report(info, 2, Seen::Running);
    const Images untouched{{-1, -1}};

    // No page open: the state alone.
    Device device;
    addConnections(device.node, {1});
    EXPECT_EQ(stateOf(device.node, info, kDiagDeviceMode), 2u);

    // The page of another device changes nothing.
    Device other;
    // The other device uses the same identifier 1, so its images stay untouched only if the owner
    // is compared and not the identifier.
    addConnections(other.node, {1});
    {
        ConnectionPageTree page(other.node, {other.node});
        EXPECT_EQ(stateOf(device.node, info, kDiagDeviceMode), 2u);
        EXPECT_EQ(page.images(other.node), untouched);
    }

    // A module of its own on the page of that module (which stands for its
    // device) or of its device.
    CAppParamGroup* module = device.addModule(1, QStringLiteral("module.eds"), 1);
    addConnections(module, {2});
    // Each turn destroys its page before the next is made. The device's own connection stays
    // untouched even when the page is the device's, because the state computed is the module's.
    for (CAppParamGroup* pageNode : {module, device.node}) {
        ConnectionPageTree page(pageNode, {device.node, module});
        EXPECT_EQ(stateOf(module, info, kDiagModuleMode), 1u);
        EXPECT_EQ(page.images(module), (Images{{9, 9}}));
        EXPECT_EQ(page.images(device.node), untouched);
    }

    // An empty slot changes no image.
    CAppParamGroup* empty = device.addModule(2, QString(), 1);
    // Connection 1 is reported running and has an item on the page, so an unchanged image shows
    // that the empty slot is passed over.
    addConnections(empty, {1});
    // Declared after the device, so it is destroyed first and forgets the page node before the
    // tree of parameters goes.
    ConnectionPageTree page(device.node, {device.node, empty});
    EXPECT_EQ(stateOf(empty, info, kDiagModuleMode), 0u);
    EXPECT_EQ(page.images(empty), untouched);
    EXPECT_EQ(page.changedOthers(), 0);
}

} // namespace
