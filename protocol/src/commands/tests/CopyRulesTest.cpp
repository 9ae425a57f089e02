// The copy rules on the shipped descriptions and library: a library device
// pasted into the configuration from its EDS, a configured device copied,
// duplicated and duplicated several times (numbers, addresses, connection
// ids, chassis keys), a cancelled sheet that leaves the configuration as it
// was, and the device limit.

#include "CommandScene.h"

#include "UserCopyRules.h"
#include "UserCopySupport.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace korvo::test;

// Runs the copy, duplicate and duplicate-several commands in a scene and checks what they leave in
// the configuration. Two test services, one for the node sheet and one for the device dialogs,
// register themselves globally, answer from fields the test sets beforehand and record what they
// were asked. A test selects a tree item, runs a command on that selection, then compares device
// counts, addresses, numbers and connection ids. The fixture resets the shared globals (next host
// byte, increment choices, modified flag) before each test, because one command leaves them
// changed for the next. The tag tests reuse the fixture with tags built by hand.
constexpr unsigned kCmdCopy = 20001;
constexpr unsigned kCmdDuplicate = 20010;
constexpr unsigned kCmdDuplicateX = 20020;

// The sheet of a pasted node: fills the device's extended members as its
// general page does, answers OK or Cancel and records the node.
struct AnsweringSheet : CNodeSheetService
{
    // The service is reached through a global pointer, so the object must outlive the commands run
    // with it. Copying is deleted because the destruction of a copy would clear the registration
    // of the object still in use.
    AnsweringSheet() { SetNodeSheetService(this); }
    ~AnsweringSheet() override { SetNodeSheetService(nullptr); }
    AnsweringSheet(const AnsweringSheet&) = delete;
    AnsweringSheet& operator=(const AnsweringSheet&) = delete;
    unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources*, int requireChassis, HTREEITEM*,
                                   HTREEITEM*) override
    {
        shown.push_back(node);
        chassis.push_back(requireChassis);
        // The members are filled before the answer is returned, also when it is Cancel, so a
        // cancelled copy is undone from the same state as one whose sheet was filled in and then
        // refused.
        if (fillsExtended)
            LoadExtended(node, nullptr);
        return answer;
    }
    int IsNavigableNode(CAppParam*) override { return 0; }
    unsigned answer = kSheetOk;
    bool fillsExtended = true;
    // One entry per opened sheet, in the order of opening. The tests read just the number of
    // entries and do not follow the pointers, so a node discarded after Cancel does no harm here.
    std::vector<CAppParam*> shown;
    std::vector<int> chassis;
};

// The duplicate dialog: the count and choices it answers with.
struct DuplicateDialog : CDeviceDialogService
{
    // Registered and cleared like the sheet service. The tests use 1 as the dialog's OK and 2 as
    // its Cancel, and the dialogs these tests do not exercise answer 2.
    DuplicateDialog() { SetDeviceDialogService(this); }
    ~DuplicateDialog() override { SetDeviceDialogService(nullptr); }
    DuplicateDialog(const DuplicateDialog&) = delete;
    DuplicateDialog& operator=(const DuplicateDialog&) = delete;
    int RunTopicName(QString&, quint32) override { return 2; }
    int RunChooseAdapter() override { return 2; }
    int RunFtp(int, FtpDialogFields&) override { return 2; }
    int RunDuplicate(DuplicateDialogFields& fields) override
    {
        // The fields are saved before the answers overwrite them, so "asked" holds what the
        // command offered, such as nMaximum and bShowInstances, and not what the dialog replied.
        asked = fields;
        ++runs;
        // The answers are written even when the dialog is about to cancel. A command that used the
        // count in spite of the cancel would then show up as extra devices.
        fields.nCount = count;
        fields.bIncrementIp = incrementIp;
        fields.bIncrementInstances = 1;
        return answer;
    }
    // Tags come through this call with a count and a maximum alone. It does not add to "runs",
    // which counts the device dialog.
    int RunDuplicateLocalSlave(quint32& copies, quint32 maximum) override
    {
        tagMaximum = maximum;
        copies = count;
        return answer;
    }
    quint32 count = 3;
    quint32 tagMaximum = 0;
    int incrementIp = 1;
    int answer = 1;
    int runs = 0;
    DuplicateDialogFields asked;
};

class CopyRulesTest : public ::testing::Test
{
protected:
    // These globals outlive a test, so each one starts from known values: with the next host byte
    // at 1, the first paste gets an address ending in 1. The scene is already built when this
    // runs, so the modified flag then reflects the test's own commands.
    void SetUp() override
    {
        g_byNextHostByte = 1;
        g_bIncrementIpAddress = 1;
        g_bIncrementInstances = 1;
        SetModified(0);
    }

    CAppParamGroup* root() const { return scene.config()->GetRootGroup(); }

    std::vector<CAppParamGroup*> devices() const
    {
        return scene.configNodes(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    }

    // The generic device of the library pasted into the configuration.
    CAppParamGroup* pasteGeneric()
    {
        // The key of the new device is not known beforehand, so it is found by difference: the
        // device of the list that was not there before the paste. Null means that the command did
        // not return 1, that the count did not grow by exactly one, or that an exception was
        // raised, which is also reported as a failure.
        const std::vector<CAppParamGroup*> before = devices();
        scene.select(scene.library(), scene.links().at(scene.library(), QStringLiteral("GENERIC_EDS")));
        try {
            if (scene.run(scene.library(), kCmdCopy) != 1 || devices().size() != before.size() + 1)
                return nullptr;
        } catch (const CAppException& fault) {
            ADD_FAILURE() << "the paste raised " << fault.GetMessageW().toStdString();
            return nullptr;
        }
        for (CAppParamGroup* device : devices())
            if (std::find(before.begin(), before.end(), device) == before.end())
                return device;
        return nullptr;
    }

    // Keeps the first four bytes of the stored array, the address itself. A device without
    // NET_IPADDR gives an empty array.
    static QByteArray address(CAppParamGroup* device) { return CommandScene::addressOf(device).left(4); }
    // An ASSERT leaves just the function it stands in, so a missing NET_IPADDR marks the test as
    // failed, but the caller goes on with the old address.
    static void setAddress(CAppParamGroup* device, QByteArray bytes)
    {
        CAppParamArray* param = nullptr;
        ASSERT_TRUE(device->GetAt<CAppParamArray>(QStringLiteral("NET_IPADDR"), param));
        param->SetData(bytes);
    }
    QByteArray moduleNetwork() const
    {
        CAppParamArray* module = nullptr;
        CAppParamArray* mask = nullptr;
        QByteArray a, m;
        if (root()->GetAt<CAppParamArray>(QStringLiteral("TCPIP\\GEN_IPADDR"), module))
            module->GetData(a);
        if (root()->GetAt<CAppParamArray>(QStringLiteral("TCPIP\\GEN_IPMASK"), mask))
            mask->GetData(m);
        QByteArray net(3, '\0');
        // Both operands widen to int and may carry a sign. The cast back to char keeps the low
        // eight bits, so C0 & FF stays C0.
        for (int i = 0; i < 3 && i < a.size() && i < m.size(); ++i)
            net[i] = char(a.at(i) & m.at(i));
        return net;
    }
    // The connection ids of every connection of the configuration.
    std::vector<quint32> connectionIds() const
    {
        std::vector<quint32> ids;
        collectIds(root(), ids);
        return ids;
    }
    // Walks the tree depth first and keeps repeated ids, so that comparing the list's size with
    // that of a set made from it reveals two connections sharing an id.
    static void collectIds(CAppParamGroup* group, std::vector<quint32>& ids)
    {
        for (CAppKeyPosition position = group->GetStartPosition(); position;) {
            // GetNextPtr moves the position on before the child is looked at, so the "continue"
            // below cannot loop on the same entry.
            CAppParam* child = group->GetNextPtr(position);
            if (!child)
                continue;
            if (CAppParamGroup* inner = child->GetGroup()) {
                collectIds(inner, ids);
                continue;
            }
            if (child->GetKey() == QStringLiteral("GEN_CONN_ID")) {
                quint32 id = 0;
                group->GetValue(child->GetKey(), id);
                ids.push_back(id);
            }
        }
    }

    // Members are destroyed in reverse order, so both services are unregistered while the scene
    // still stands. Keep the scene first.
    CommandScene scene;
    AnsweringSheet sheet;
    DuplicateDialog dialog;
};

TEST_F(CopyRulesTest, ALibraryDeviceIsPastedFromItsEdsWithTheNextNumberAndAnAddressOfTheModulesNetwork)
{
    CAppParamGroup* first = pasteGeneric();
    ASSERT_NE(first, nullptr) << scene.links().sink.boxes.join(u'|').toStdString();
    EXPECT_EQ(GetNexilaneNumber(first), 1u);
    EXPECT_EQ(address(first), moduleNetwork() + QByteArray("\x01", 1));
    EXPECT_EQ(sheet.shown.size(), 1u) << "the pasted device's sheet opens";
    EXPECT_EQ(sheet.chassis.back(), 1) << "a device without modules opens with its chassis";
    EXPECT_EQ(g_byNextHostByte, 2) << "the next paste follows this address";
    EXPECT_EQ(IsModified(), 1);
    EXPECT_NE(scene.config()->GetTreeViewNode().FindParamItem(first), nullptr) << "shown in the tree";
    EXPECT_EQ(first->GetRef(), QStringLiteral("TCPIP")) << "under the module's TCP/IP port";
    EXPECT_EQ(first->GetAlias(), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    EXPECT_FALSE(first->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
        << "the library's template is hidden, the copy is not";

    // The same library item is pasted again without any reset: the host byte left at 2 by the
    // first paste becomes the end of this address, and the key must differ although both come from
    // one template.
    CAppParamGroup* second = pasteGeneric();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetNexilaneNumber(second), 2u);
    EXPECT_EQ(address(second), moduleNetwork() + QByteArray("\x02", 1));
    EXPECT_NE(first->GetKey(), second->GetKey());
}

TEST_F(CopyRulesTest, ACancelledSheetLeavesTheConfigurationAsItWas)
{
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr);
    // The reference values are taken after a successful paste, so the host byte to be preserved is
    // 2 and not the starting 1, and a plain reset to the initial value would be noticed.
    const std::size_t count = devices().size();
    const quint32 autoIndex = root()->GetAutoIndex();
    const quint8 hostByte = g_byNextHostByte;
    // The paste above has set the flag, so it is cleared here; otherwise the last check could not
    // tell whether the cancelled commands touched it.
    SetModified(0);

    // Both ways into the sheet are cancelled: duplicating a configured device and copying one from
    // the library. The commands are run directly, since a return of 0 is the expected outcome
    // here.
    sheet.answer = kSheetCancelled;
    scene.select(scene.config(), device);
    EXPECT_EQ(scene.run(scene.config(), kCmdDuplicate), 0);
    scene.select(scene.library(), scene.links().at(scene.library(), QStringLiteral("GENERIC_EDS")));
    EXPECT_EQ(scene.run(scene.library(), kCmdCopy), 0);

    EXPECT_EQ(devices().size(), count);
    EXPECT_EQ(root()->GetAutoIndex(), autoIndex) << "the keys the copies took are given back";
    EXPECT_EQ(g_byNextHostByte, hostByte);
    EXPECT_EQ(IsModified(), 0);
}

TEST_F(CopyRulesTest, ADuplicatedDeviceTakesTheNextAddressANewNumberAndNewConnectionIds)
{
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr);
    setAddress(device, QByteArray("\xC0\xA8\x01\x0A", 4));
    scene.select(scene.config(), device);
    ASSERT_EQ(scene.ask(scene.config(), kCmdDuplicate), 1);
    ASSERT_EQ(scene.run(scene.config(), kCmdDuplicate), 1);

    ASSERT_EQ(devices().size(), 2u);
    // The nodes come in key order, not in order of creation, so the copy is whichever of the two
    // is not the source.
    CAppParamGroup* copy = devices().back() == device ? devices().front() : devices().back();
    EXPECT_EQ(GetNexilaneNumber(copy), 2u);
    EXPECT_EQ(address(copy), QByteArray("\xC0\xA8\x01\x0B", 4));
    EXPECT_EQ(address(device), QByteArray("\xC0\xA8\x01\x0A", 4)) << "the source keeps its address";
    EXPECT_EQ(copy->GetRef(), device->GetRef());
    EXPECT_EQ(g_byNextHostByte, 0x0C);

    const std::vector<quint32> ids = connectionIds();
    EXPECT_EQ(ids.size(), 2u) << "each device has its default connection";
    EXPECT_EQ(std::set<quint32>(ids.begin(), ids.end()).size(), ids.size()) << "connection ids stay unique";
}

TEST_F(CopyRulesTest, DuplicateXMakesTheAskedCopiesWithAddressesCountingOnInNetworkOrder)
{
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr);
    setAddress(device, QByteArray("\xC0\xA8\x01\xFE", 4));
    scene.select(scene.config(), device);
    dialog.count = 3;
    ASSERT_EQ(scene.run(scene.config(), kCmdDuplicateX), 1);

    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.asked.nMaximum, copyrules::DeviceLimit() - 1) << "the dialog offers the room left";
    EXPECT_EQ(dialog.asked.bShowInstances, 1) << "a generic device offers to shift its instances";
    ASSERT_EQ(devices().size(), 4u);
    // Sets make the check independent of the key order, and a repeated address or number would
    // leave fewer than four members.
    std::set<QByteArray> addresses;
    std::set<quint32> numbers;
    for (CAppParamGroup* each : devices()) {
        addresses.insert(address(each));
        numbers.insert(GetNexilaneNumber(each));
    }
    // The length is given explicitly because the bytes may include a zero, at which a plain C
    // string would end.
    const std::set<QByteArray> expected{QByteArray("\xC0\xA8\x01\xFE", 4), QByteArray("\xC0\xA8\x01\xFF", 4),
                                        QByteArray("\xC0\xA8\x02\x00", 4), QByteArray("\xC0\xA8\x02\x01", 4)};
    EXPECT_EQ(addresses, expected) << "x.x.1.255 is followed by x.x.2.0";
    EXPECT_EQ(numbers, (std::set<quint32>{1, 2, 3, 4}));
    const std::vector<quint32> ids = connectionIds();
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<quint32>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(CopyRulesTest, DuplicateXWithoutIncrementKeepsTheSourceAddressAndItsCancelAddsNothing)
{
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr);
    setAddress(device, QByteArray("\x0A\x00\x00\x05", 4));
    scene.select(scene.config(), device);
    // The dialog still writes its default count of 3 while it cancels, so the single device left
    // shows that the return value decides and not the fields.
    dialog.answer = 2;
    EXPECT_EQ(scene.run(scene.config(), kCmdDuplicateX), 0);
    EXPECT_EQ(devices().size(), 1u) << "a cancelled dialog copies nothing";

    dialog.answer = 1;
    dialog.count = 2;
    dialog.incrementIp = 0;
    ASSERT_EQ(scene.run(scene.config(), kCmdDuplicateX), 1);
    ASSERT_EQ(devices().size(), 3u);
    for (CAppParamGroup* each : devices())
        EXPECT_EQ(address(each), QByteArray("\x0A\x00\x00\x05", 4));
    // SetUp put this global at 1 and the dialog answered 0, so the value can come from the
    // accepted dialog alone. The next test's SetUp restores it.
    EXPECT_EQ(g_bIncrementIpAddress, 0) << "the choice is kept for the next dialog";
}

TEST_F(CopyRulesTest, ALibraryDeviceIsPastedBesideADeviceOfAnotherKindWithItsNumber)
{
    // A device without a server or client kind counts apart: the pasted one
    // may take its number, and must still enter the configuration.
    scene.addDevice(QStringLiteral("OTHER"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 1);
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr) << "the paste was taken for a device already entered";
    EXPECT_EQ(device->GetParent(), root());
    EXPECT_EQ(devices().size(), 2u);
}

TEST_F(CopyRulesTest, PastesCompleteTheDeviceNameThemselvesWhenTheSheetDoesNot)
{
    // A sheet that leaves the extended members alone: the library device
    // gets them from the paste, and the copy a name of its own.
    sheet.fillsExtended = false;
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr);
    QString first;
    ASSERT_TRUE(device->GetValue(QStringLiteral("TOPIC NAME"), first));
    EXPECT_FALSE(first.isEmpty());
    scene.select(scene.config(), device);
    ASSERT_EQ(scene.run(scene.config(), kCmdDuplicate), 1);
    ASSERT_EQ(devices().size(), 2u);
    CAppParamGroup* copy = devices().front() == device ? devices().back() : devices().front();
    QString second;
    ASSERT_TRUE(copy->GetValue(QStringLiteral("TOPIC NAME"), second));
    EXPECT_NE(second, first);
    EXPECT_FALSE(second.isEmpty());
}

TEST_F(CopyRulesTest, NoCopyIsMadeWhenTheConfigurationHoldsItsMostDevices)
{
    CAppParamGroup* device = pasteGeneric();
    ASSERT_NE(device, nullptr);
    // The limit is lowered after the paste, to exactly the number of devices present, so no room
    // is left and the message below names 1 as the limit.
    ASSERT_TRUE(
        root()->SetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_NUMBER_DEVICE"), quint32(1)));
    // Drops what the host has recorded so far, so that the first message box read below belongs to
    // the refused command.
    scene.clearHost();
    scene.select(scene.config(), device);
    EXPECT_EQ(scene.run(scene.config(), kCmdDuplicateX), 0);
    EXPECT_EQ(dialog.runs, 0) << "no dialog without room";
    EXPECT_EQ(devices().size(), 1u);
    ASSERT_FALSE(scene.links().sink.boxes.isEmpty());
    EXPECT_EQ(scene.links().sink.boxes.first().toStdString(),
              "You can not add new devices. You can not have more than 1 devices in the configuration.");
}

// A class 1 target tag of the configuration with its connection id, tag
// name and topic name, shown in the tree.
CAppParamGroup* addTag(CommandScene& scene, const QString& key, quint32 numberOf, quint32 connectionId)
{
    CAppParamGroup* tag = scene.addDevice(key, QStringLiteral("TARGET_CLASS_1_TAG"), numberOf);
    // The group takes over the parameter passed to SetAt, which is why the pointer made here is
    // not deleted.
    const auto add = [tag](const QString& name, const CAppVariant& value) {
        auto* param = new CAppParamValue(name);
        param->SetVariant(value);
        tag->SetAt(name, param);
    };
    // The number is a numeric parameter with an unsigned type and a range of 0 to 127. An entry
    // already under that key is removed first so that this one takes its place, and release()
    // hands it to the group.
    auto number = std::make_unique<CAppParamNumeric>(QStringLiteral("NEXILANE NUMBER"));
    number->SetType(CAppVariant::VT_UI4);
    number->SetMinValue(CAppVariant(quint32(0)));
    number->SetMaxValue(CAppVariant(quint32(127)));
    number->SetVariant(CAppVariant(numberOf));
    tag->RemoveParam(QStringLiteral("NEXILANE NUMBER"));
    tag->SetAt(QStringLiteral("NEXILANE NUMBER"), number.release());
    add(QStringLiteral("GEN_CONN_ID"), CAppVariant(connectionId));
    add(QStringLiteral("TAG_NAME"), CAppVariant(QStringLiteral("TAG_1")));
    add(QStringLiteral("TOPIC NAME"), CAppVariant(QStringLiteral("TARGET-A")));
    return tag;
}

struct TagValues
{
    QString tagName;
    QString topic;
    quint32 connectionId = 0;
    quint32 number = 0;
};

// Gathers the values that must differ or agree between tags. A value the tag does not hold keeps
// the default of its field.
TagValues tagValues(CAppParamGroup* tag)
{
    TagValues values;
    tag->GetValue(QStringLiteral("TAG_NAME"), values.tagName);
    tag->GetValue(QStringLiteral("TOPIC NAME"), values.topic);
    tag->GetValue(QStringLiteral("GEN_CONN_ID"), values.connectionId);
    values.number = GetNexilaneNumber(tag);
    return values;
}

class TagCopyTest : public CopyRulesTest
{
protected:
    std::vector<CAppParamGroup*> tags() const
    {
        return scene.configNodes(QStringLiteral("TARGET_CLASS_1_TAG"));
    }
};

TEST_F(TagCopyTest, ACopiedTagGetsANewConnectionIdAndItsDuplicateANewTagNameToo)
{
    CAppParamGroup* tag = addTag(scene, QStringLiteral("TAG_SOURCE"), 1, 7);
    scene.select(scene.config(), tag);

    ASSERT_EQ(scene.run(scene.config(), kCmdCopy), 1);
    ASSERT_EQ(tags().size(), 2u);
    EXPECT_EQ(sheet.shown.size(), 1u) << "a copied tag opens its sheet";
    CAppParamGroup* copy = tags().front() == tag ? tags().back() : tags().front();
    EXPECT_EQ(copy->GetRef(), QStringLiteral("TCPIP")) << "the copy goes under the module's TCP/IP port";
    EXPECT_EQ(tagValues(copy).tagName, QStringLiteral("TAG_1"));
    // The source is selected again, so the duplicate is made from it whatever the copy command
    // left selected.
    scene.select(scene.config(), tag);
    ASSERT_EQ(scene.run(scene.config(), kCmdDuplicate), 1);
    ASSERT_EQ(tags().size(), 3u);

    // Three tags are compared: the source with TAG_1, the copy with TAG_1 and the duplicate with
    // another name. That gives two names but three ids and three numbers.
    std::set<quint32> ids, numbers;
    std::set<QString> names;
    for (CAppParamGroup* each : tags()) {
        const TagValues values = tagValues(each);
        ids.insert(values.connectionId);
        numbers.insert(values.number);
        names.insert(values.tagName);
    }
    EXPECT_EQ(ids.size(), 3u) << "every copy has its own connection id";
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_EQ(names.size(), 2u) << "the copy keeps the tag name, the duplicate takes the next free one";
}

TEST_F(TagCopyTest, DuplicateXOfATagMakesTheAskedCopiesWithoutSheetsEachNamedApart)
{
    CAppParamGroup* tag = addTag(scene, QStringLiteral("TAG_SOURCE"), 1, 7);
    scene.select(scene.config(), tag);
    // With the source, three copies make four tags. They all start from TAG_1, TARGET-A and id 7,
    // so four distinct values of each show that the copies were changed individually.
    dialog.count = 3;
    ASSERT_EQ(scene.run(scene.config(), kCmdDuplicateX), 1);

    EXPECT_EQ(dialog.tagMaximum, copyrules::DeviceLimit() - 1);
    EXPECT_TRUE(sheet.shown.empty()) << "the copies open no sheet";
    ASSERT_EQ(tags().size(), 4u);
    std::set<QString> names, topics;
    std::set<quint32> ids;
    for (CAppParamGroup* each : tags()) {
        const TagValues values = tagValues(each);
        names.insert(values.tagName);
        topics.insert(values.topic);
        ids.insert(values.connectionId);
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(topics.size(), 4u) << "each copy takes the default name of its number";
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(IsModified(), 1);

    dialog.answer = 2;
    EXPECT_EQ(scene.run(scene.config(), kCmdDuplicateX), 0);
    EXPECT_EQ(tags().size(), 4u) << "a cancelled dialog copies nothing";
}

} // namespace
