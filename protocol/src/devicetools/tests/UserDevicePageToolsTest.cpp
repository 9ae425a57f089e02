// The tools of the device pages over the link scene: another EDS for a
// configured device (identity carried over, the old device back whenever
// the new one is not pasted), the free device numbers in a list driven
// offscreen, the address of the selected network node and the children of
// a tree item.

#include "UserDevicePageTools.h"

#include "LinkTestSupport.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "QrnXml.h"

#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppSheet.h"
#include "CAppStreamBin.h"

#include <QComboBox>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::LinkScene;
using korvo::test::namedDump;
using korvo::test::ruleScript;

// Turns Qt text into a std::string, which gtest prints as readable text when a check fails.
std::string pagetoolsText(const QString& value)
{
    return value.toStdString();
}

// The address is handed to the group, and the returned pointer is only for further settings.
CAppParamAddress* addAddress(CAppParamGroup* group, const QString& key, const QByteArray& bytes)
{
    auto* address = new CAppParamAddress(key);
    address->SetData(bytes);
    group->SetAt(key, address);
    return address;
}

void addBytes(CAppParamGroup* group, const QString& key, const QByteArray& bytes)
{
    auto* array = new CAppParamArray(key);
    // The maximum is set to the exact byte count before the data goes in, so a six-byte address
    // makes an array of six.
    array->SetMaxSize(unsigned(bytes.size()));
    array->SetData(bytes);
    group->SetAt(key, array);
}

CAppParamValue* addText(CAppParamGroup* group, const QString& key, const QString& text)
{
    auto* value = new CAppParamValue(key);
    value->SetVariant(CAppVariant(text));
    group->SetAt(key, value);
    return value;
}

// Type and range are set before the value. Without explicit limits the range covers the full 32
// bits, so only tests about device numbers need to give one.
CAppParamNumeric* addNumber(CAppParamGroup* group, const QString& key, quint32 value, quint32 minimum = 0,
                            quint32 maximum = 0xFFFFFFFFu)
{
    auto* number = new CAppParamNumeric(key);
    number->SetType(CAppVariant::VT_UI4);
    number->SetMinValue(CAppVariant(minimum));
    number->SetMaxValue(CAppVariant(maximum));
    number->SetVariant(CAppVariant(value));
    group->SetAt(key, number);
    return number;
}

// A missing group or parameter gives an empty array, so a check fails on the comparison instead of
// crashing. The tests read NET_IPADDR through it too, although that is stored as a
// CAppParamAddress.
QByteArray bytesOf(CAppParamGroup* group, const QString& key)
{
    CAppParamArray* param = nullptr;
    QByteArray bytes;
    if (group && group->GetAt(key, param) && param)
        param->GetData(bytes);
    return bytes;
}

// Accepts a null group, because the search through the root's children passes on whatever GetGroup
// returns. A missing parameter and an empty text look the same to the caller.
QString textOf(CAppParamGroup* group, const QString& key)
{
    CAppParam* param = nullptr;
    return group && group->GetAt(key, param) && param ? CAppParamGroup::VariantOf(param).ToString()
                                                      : QString();
}

// The configuration and library links are opened for each test. ReplaceDeviceEds then takes its
// new device from the rule script's template and its dialog answers from the scene's host, so a
// test sets both before the call.
class DevicePageToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")))
            << pagetoolsText(scene.lastError);
        ASSERT_TRUE(scene.open(scene.library(), scene.libraryTree, 0, QStringLiteral("lnk_lib")))
            << pagetoolsText(scene.lastError);
        // The module's node, below which pasted devices stand.
        auto* module = new CAppParamGroup(QStringLiteral("Module"), QStringLiteral("\\"));
        // The module is put into the root first and shown in the tree second. Its key TCPIP is
        // what the pasted device refers to later.
        scene.config()->GetRootGroup()->SetAt(QStringLiteral("TCPIP"), module);
        ASSERT_NE(scene.config()->InsertParamInTree(module, nullptr), nullptr);
    }
    void TearDown() override
    {
        // The documents can be freed only now, since the tests pass elements from inside them to
        // the calls.
        for (QRNXML_ELEMENT* document : documents)
            QRNXML_FreeElement(document, "");
    }
    // Looks the device up again on every call and gives null when the key is gone. A replacement
    // can remove the old group, so the tests avoid keeping its pointer.
    CAppParamGroup* device(const char* key)
    {
        CAppParamGroup* group = nullptr;
        scene.config()->GetRootGroup()->GetAt<CAppParamGroup>(QString::fromUtf8(key), group);
        return group;
    }
    QRNXML_ELEMENT* libraryEntry(const char* text)
    {
        wchar_t error[200] = {};
        QRNXML_ELEMENT* document = QRNXML_LoadString(text, error, 200);
        EXPECT_NE(document, nullptr);
        // The document is kept because the returned Device element belongs to it and would dangle
        // if the document were freed here.
        documents.push_back(document);
        return QRNXML_FindElement(document, "List\\Device");
    }
    // The device the library's load rule builds from any file.
    CAppParamGroup* libraryDevice(const QString& alias)
    {
        auto* loaded = new CAppParamGroup(QStringLiteral("New drive"));
        loaded->SetAlias(alias);
        loaded->SetKey(QStringLiteral("DEVICE"));
        // These values differ on purpose from the ones expected after a replacement: number 2
        // becomes 1, state 0 becomes 1 and AUTOLINK 1 becomes 0. A value that was not carried over
        // therefore shows.
        addNumber(loaded, QStringLiteral("NEXILANE NUMBER"), 2, 1, 3);
        addNumber(loaded, QStringLiteral("EQUIPMENT STATE"), 0);
        addNumber(loaded, QStringLiteral("AUTOLINK"), 1);
        addText(loaded, QStringLiteral("COMMENT"), QString());
        addText(loaded, QStringLiteral("NET_HOST"), QString());
        addAddress(loaded, QStringLiteral("NET_IPADDR"), QByteArray(4, '\0'));
        // A marker that only the template carries, so the new device can be found among the root's
        // children without knowing its key.
        addText(loaded, QStringLiteral("FROM_NEW_EDS"), QStringLiteral("yes"));
        // The rule script holds one template at a time, so the previous one is deleted before the
        // new one takes its place. The caller may still add parameters to the returned group
        // before the replacement.
        delete ruleScript().deviceTemplate;
        ruleScript().deviceTemplate = loaded;
        return loaded;
    }
    // Saves the whole root group to a file and reads the bytes back. Two equal results mean that
    // the stored configuration did not change between them.
    QByteArray savedConfiguration()
    {
        const QString file = scene.configFolder() + QStringLiteral("snapshot.bin");
        CAppStreamBin::Save(scene.config()->GetRootGroup(), file);
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }
    QStringList shownNames()
    {
        QStringList names = namedDump(scene.config(), scene.configTree).split(u'\n', Qt::SkipEmptyParts);
        // Sorted, so that a device put back at another place in the tree still compares equal.
        names.sort();
        return names;
    }
    void giveDriveAnAddress()
    {
        CAppParamGroup* drive = device("DEVICE_1");
        // The bytes are 192.168.1.10. Host name and hardware address are added as well, so that
        // there is an identity to carry over.
        addAddress(drive, QStringLiteral("NET_IPADDR"), QByteArray("\xC0\xA8\x01\x0A", 4));
        addText(drive, QStringLiteral("NET_HOST"), QStringLiteral("drive-1"));
        addBytes(drive, QStringLiteral("NET_MAC_ADDRESS"), QByteArray("\x00\x1D\x9C\x01\x02\x03", 6));
    }

    LinkScene scene;
    // Holds the parsed documents until TearDown.
    std::vector<QRNXML_ELEMENT*> documents;
};

TEST_F(DevicePageToolsTest, TheNewEdsKeepsTheDevicesIdentity)
{
    giveDriveAnAddress();
    CAppParamGroup* fresh = libraryDevice(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    // The new device gets a hardware address of six zero bytes, so the old one has a parameter to
    // be written into.
    addBytes(fresh, QStringLiteral("NET_MAC_ADDRESS"), QByteArray(6, '\0'));
    // Answer 1 accepts the new device's sheet; the next test uses 2 to cancel it.
    scene.host.answers = {1};
    CAppSheet sheet;
    ReplaceDeviceEds(&sheet, device("DEVICE_1"),
                     libraryEntry("<List><Device FileName=\"0001000C00290300.eds\"/></List>"));
    ASSERT_EQ(scene.host.sheets.size(), 1) << "the new device's sheet opens";
    CAppParamGroup* replaced = nullptr;
    int oldOnes = 0;
    CAppKeyPosition position = scene.config()->GetRootGroup()->GetStartPosition();
    // One pass settles both questions: which child is the new device, and whether a child named
    // DRIVE is left. The new device isn't counted as an old one, because it carries the name under
    // TOPIC_NAME_TEMP and not under TOPIC NAME.
    while (position)
        if (CAppParam* child = scene.config()->GetRootGroup()->GetNextPtr(position)) {
            if (textOf(child->GetGroup(), QStringLiteral("FROM_NEW_EDS")) == QStringLiteral("yes"))
                replaced = child->GetGroup();
            if (textOf(child->GetGroup(), QStringLiteral("TOPIC NAME")) == QStringLiteral("DRIVE"))
                ++oldOnes;
        }
    EXPECT_EQ(oldOnes, 0) << "the old device is gone";
    EXPECT_NE(scene.config()->GetTreeViewNode().FindParamItem(replaced), nullptr)
        << "the new device is shown";
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(pagetoolsText(textOf(replaced, QStringLiteral("COMMENT"))), "main drive");
    EXPECT_EQ(pagetoolsText(textOf(replaced, QStringLiteral("TOPIC_NAME_TEMP"))), "DRIVE");
    EXPECT_EQ(textOf(replaced, QStringLiteral("TOPIC NAME")), QString()) << "only the carried name is added";
    EXPECT_EQ(pagetoolsText(textOf(replaced, QStringLiteral("NET_HOST"))), "drive-1");
    EXPECT_EQ(replaced->GetRef(), QStringLiteral("TCPIP"));
    // None of the three is expected to be 9, so a value that could not be read fails its check.
    quint32 state = 9;
    quint32 autolink = 9;
    quint32 number = 9;
    replaced->GetValue(QStringLiteral("EQUIPMENT STATE"), state);
    replaced->GetValue(QStringLiteral("AUTOLINK"), autolink);
    replaced->GetValue(QStringLiteral("NEXILANE NUMBER"), number);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(autolink, 0u);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(bytesOf(replaced, QStringLiteral("NET_IPADDR")), QByteArray("\xC0\xA8\x01\x0A", 4));
    EXPECT_EQ(bytesOf(replaced, QStringLiteral("NET_MAC_ADDRESS")),
              QByteArray("\x00\x1D\x9C\x01\x02\x03", 6));
}

TEST_F(DevicePageToolsTest, TheOldDeviceIsBackWhenTheNewOneIsNotPasted)
{
    giveDriveAnAddress();
    // Both snapshots are taken after the address was added, so they describe the device exactly as
    // it stands before the replacement.
    const QByteArray before = savedConfiguration();
    const QStringList treeNames = shownNames();
    struct Case
    {
        const char* label;
        const char* alias; // the profile of the new device
        QList<int> answers;
        int sheets;
    };
    // The two cases stop at different points. In the first the sheet opens and is cancelled; in
    // the second the profile has no copy rule, so no sheet opens at all. Both must end with the
    // old device restored.
    const Case cases[] = {
        {"the new device's sheet cancelled", "EQUIPMENT_PROFILE_EIP", {2}, 1},
        {"no copy rule for the new device", "NO_SUCH_PROFILE", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        libraryDevice(QString::fromLatin1(c.alias));
        // The host gathers the sheets of the whole test, so the list is emptied to count those of
        // one case.
        scene.host.sheets.clear();
        scene.host.answers = c.answers;
        CAppSheet sheet;
        ReplaceDeviceEds(&sheet, device("DEVICE_1"),
                         libraryEntry("<List><Device FileName=\"0001000C00290300.eds\"/></List>"));
        EXPECT_EQ(scene.host.sheets.size(), c.sheets);
        // An ASSERT, because the next case needs DEVICE_1 to be there again.
        ASSERT_NE(device("DEVICE_1"), nullptr);
        EXPECT_EQ(savedConfiguration(), before) << "the old device in its place, as it was";
        // Shown again; where in the tree is the link's sort order's.
        EXPECT_EQ(shownNames(), treeNames);
    }
}

TEST_F(DevicePageToolsTest, NothingHappensWithoutAFileNameOrADevice)
{
    const QByteArray before = savedConfiguration();
    libraryDevice(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    // An accepting answer stands ready, so a sheet opened by mistake would go through and change
    // the saved configuration.
    scene.host.answers = {1};
    CAppSheet sheet;
    ReplaceDeviceEds(&sheet, device("DEVICE_1"), libraryEntry("<List><Device Name=\"x\"/></List>"));
    ReplaceDeviceEds(&sheet, device("DEVICE_1"), libraryEntry("<List><Device FileName=\"\"/></List>"));
    ReplaceDeviceEds(&sheet, device("DEVICE_1"), nullptr);
    ReplaceDeviceEds(&sheet, nullptr, libraryEntry("<List><Device FileName=\"a.eds\"/></List>"));
    // The last call has a proper device and file name but no template to load from. The pointer is
    // cleared after the delete so that nothing uses or deletes the old template again.
    delete ruleScript().deviceTemplate;
    ruleScript().deviceTemplate = nullptr;
    ReplaceDeviceEds(&sheet, device("DEVICE_1"), libraryEntry("<List><Device FileName=\"a.eds\"/></List>"));
    EXPECT_TRUE(scene.host.sheets.isEmpty());
    EXPECT_EQ(savedConfiguration(), before);
}

// The devices hold 1 and 3 out of the range 1 to 3. DEVICE_1 is offered its own 1 and the free 2.
// When DEVICE_3 is given 2, its former 3 becomes free, so 002 and 003 are offered with the first
// selected. The number 0xFFFF leaves the list empty with nothing selected, yet it is still
// reported as the current number.
TEST_F(DevicePageToolsTest, TheNumberListOffersTheFreeNumbersAndTheDevicesOwn)
{
    struct Case
    {
        const char* device;
        quint32 number; // given to the device first
        QStringList items;
        int selected;
    };
    const Case cases[] = {
        {"DEVICE_1", 1, {"001", "002"}, 0},
        {"DEVICE_3", 3, {"002", "003"}, 1},
        {"DEVICE_3", 2, {"002", "003"}, 0},
        {"DEVICE_1", 0xFFFF, {}, -1},
    };
    QComboBox combo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        SCOPED_TRACE(c.number);
        device(c.device)->SetValue(QStringLiteral("NEXILANE NUMBER"), c.number);
        quint32 current = 0;
        // The combo box is shared by all cases, and the extra item shows that filling it starts by
        // emptying it.
        combo.addItem(QStringLiteral("stale"));
        FillDeviceNumberCombo(current, &combo, device(c.device));
        EXPECT_EQ(current, c.number);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i) {
            items.append(combo.itemText(i));
            // The number also sits in the item data, so it can be read back without parsing "002".
            EXPECT_EQ(combo.itemData(i).toUInt(), combo.itemText(i).toUInt());
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(combo.currentIndex(), c.selected);
        // Puts the device's own number back, 1 for DEVICE_1 and 3 for DEVICE_3, because the next
        // case counts on the numbers used by the others.
        device(c.device)->SetValue(QStringLiteral("NEXILANE NUMBER"),
                                   quint32(QString::fromLatin1(c.device).endsWith(u'1') ? 1 : 3));
    }
    quint32 untouched = 77;
    combo.addItem(QStringLiteral("stale"));
    CAppParamGroup* channel = nullptr;
    scene.config()->GetRootGroup()->GetAt(QStringLiteral("CHANNEL"), channel);
    // This group has no device number. The list is still emptied, but the caller's number stays as
    // it was.
    FillDeviceNumberCombo(untouched, &combo, channel);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(untouched, 77u) << "without a number the current one is not read";
}

// Byte 0 of the map stands for the parameter's minimum, and the map has one byte for each number
// up to the maximum. With the range 1 to 3 the bytes 01 00 01 mean 1 used, 2 free, 3 used.
TEST_F(DevicePageToolsTest, UsedNumbersAreMarkedOverTheParametersRange)
{
    CAppParamNumeric* number = nullptr;
    device("DEVICE_1")->GetAt(QStringLiteral("NEXILANE NUMBER"), number);
    QByteArray map("stale");
    EXPECT_EQ(MarkUsedDeviceNumbers(map, number, device("DEVICE_1")), 1);
    EXPECT_EQ(map, QByteArray("\x01\x00\x01", 3)) << "1 and 3 used; 65536 lies outside";

    CAppParamGroup alone(QStringLiteral("Alone"));
    // The range is 4 to 6 and the device's own number is 5, so the middle one of three bytes is
    // set.
    CAppParamNumeric* own = addNumber(&alone, QStringLiteral("NEXILANE NUMBER"), 5, 4, 6);
    EXPECT_EQ(MarkUsedDeviceNumbers(map, own, &alone), 1);
    EXPECT_EQ(map, QByteArray("\x00\x01\x00", 3)) << "a device outside a tree counts alone";
    own->SetMinValue(CAppVariant(quint32(7)));
    EXPECT_EQ(MarkUsedDeviceNumbers(map, own, &alone), 1);
    EXPECT_TRUE(map.isEmpty()) << "a maximum below the minimum has no numbers";
    own->SetMinValue(CAppVariant(quint32(0)));
    own->SetMaxValue(CAppVariant(quint32(0xFFFFFFFFu)));
    // The call answers 1 even with an empty map, so a caller has to look at the size of the map
    // before indexing into it.
    EXPECT_EQ(MarkUsedDeviceNumbers(map, own, &alone), 1);
    EXPECT_TRUE(map.isEmpty()) << "a range wider than the device numbers is refused, not allocated";
}

TEST_F(DevicePageToolsTest, TheOnlineAddressIsTheSelectedNodesOrTheModulesNetwork)
{
    // SetUp opens only the configuration and the library; the network link is needed by this test
    // alone.
    ASSERT_TRUE(scene.open(scene.network(), scene.networkTree, 0, QStringLiteral("lnk_net")))
        << pagetoolsText(scene.lastError);
    auto* node = new CAppParamGroup(QStringLiteral("Detected"), QStringLiteral("\\"));
    addAddress(node, QStringLiteral("NET_IPADDR"), QByteArray("\x0A\x01\x02\x03", 4));
    ASSERT_EQ(scene.network()->AddParam(node), 1);
    auto* unaddressed = new CAppParamGroup(QStringLiteral("Other"), QStringLiteral("\\"));
    ASSERT_EQ(scene.network()->AddParam(unaddressed), 1);
    CAppParamGroup* tcpip = nullptr;
    ASSERT_TRUE(scene.config()->GetRootGroup()->GetAt(QStringLiteral("TCPIP"), tcpip));

    QByteArray bytes;
    GetSelectedNetDeviceIp(bytes);
    EXPECT_EQ(bytes, QByteArray(4, '\0')) << "nothing selected, no module address";

    addAddress(tcpip, QStringLiteral("GEN_IPADDR"), QByteArray("\xC0\xA8\x05\x11", 4));
    GetSelectedNetDeviceIp(bytes);
    EXPECT_EQ(bytes, QByteArray("\xC0\xA8\x05\x00", 4));

    CAppCtrlTreeViewNode& tree = scene.network()->GetTreeViewNode();
    tree.SelectItem(tree.FindParamItem(node));
    GetSelectedNetDeviceIp(bytes);
    // The address of a selected node is taken whole, with its last byte kept.
    EXPECT_EQ(bytes, QByteArray("\x0A\x01\x02\x03", 4));

    tree.SelectItem(tree.FindParamItem(unaddressed));
    GetSelectedNetDeviceIp(bytes);
    EXPECT_EQ(bytes, QByteArray("\xC0\xA8\x05\x00", 4)) << "a node without an address falls back";
}

TEST_F(DevicePageToolsTest, ChildrenOfATreeItemAreCountedOneLevelDeep)
{
    korvo::test::FakeTreeCtrl tree;
    // One structure serves for all the inserts; only the parent changes between them.
    TVINSERTSTRUCT insert;
    insert.hParent = TVI_ROOT;
    const HTREEITEM top = tree.InsertItem(insert);
    insert.hParent = top;
    const HTREEITEM first = tree.InsertItem(insert);
    tree.InsertItem(insert);
    tree.InsertItem(insert);
    insert.hParent = first;
    tree.InsertItem(insert);
    // The top item has three children and one grandchild, and the answer 3 leaves the grandchild
    // out.
    EXPECT_EQ(CountChildTreeItems(top, &tree), 3);
    EXPECT_EQ(CountChildTreeItems(first, &tree), 1);
    // The second child has nothing below it, and its own sibling is not counted either.
    EXPECT_EQ(CountChildTreeItems(tree.GetNextSiblingItem(first), &tree), 0);
    EXPECT_EQ(CountChildTreeItems(top, nullptr), 0);
}

} // namespace
