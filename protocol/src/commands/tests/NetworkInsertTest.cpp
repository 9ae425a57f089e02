// The network list's devices taken into the configuration on the shipped
// descriptions and library: a detected device without an EDS of its own
// inserted from the generic EDS with its detected address and a number
// from it, a configured device of the same address replaced only on Yes
// (and back when its replacement is cancelled), and the import that
// replaces the configuration's devices by the list's without sheets.

#include "CommandScene.h"

#include "UserCopyRules.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace korvo::test;

constexpr unsigned kCmdInsert = 20012;
constexpr unsigned kCmdImport = 0xFFFF0004u;

// Compared whole with the first box the sink records, so the two blanks before the address and its
// zero-padded octets count. The device name expected further down pads the same address with
// blanks instead.
const std::string kReplaceQuestion = "Replace device with IP address  192.168.001.020 ?";
const std::string kImportQuestion = "Do you want to replace your configuration by the network devices list ?";

// The sheet of an inserted device: fills its extended members as its
// general page does and answers OK or Cancel.
struct InsertSheet : CNodeSheetService
{
    // Registers this object as the one sheet service; the destructor puts nullptr back. A copy
    // would clear that registration when it died, which is why copying is deleted below.
    InsertSheet() { SetNodeSheetService(this); }
    ~InsertSheet() override { SetNodeSheetService(nullptr); }
    InsertSheet(const InsertSheet&) = delete;
    InsertSheet& operator=(const InsertSheet&) = delete;
    unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources*, int, HTREEITEM*, HTREEITEM*) override
    {
        // Counted before the answer is given, so a cancelled sheet counts as shown too.
        ++shown;
        LoadExtended(node, nullptr);
        return answer;
    }
    int IsNavigableNode(CAppParam*) override { return 0; }
    unsigned answer = kSheetOk;
    int shown = 0;
};

class NetworkInsertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both this counter and the modified flag are global and outlive a test, so each test sets
        // them back. Otherwise the checks for 1 at the end of an insert could see what an earlier
        // test left.
        g_byNextHostByte = 1;
        SetModified(0);
    }

    CAppParamGroup* root() const { return scene.config()->GetRootGroup(); }

    // Builds a new list on each call, so a test asks again after a command instead of holding on
    // to pointers that the command may have replaced.
    std::vector<CAppParamGroup*> devices() const
    {
        return scene.configNodes(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    }

    // A detected device of the network list without an EDS in the library,
    // shown in the network tree.
    CAppParamGroup* detect(const QString& key, const QString& name, QByteArray address)
    {
        auto* node = new CAppParamGroup(key);
        node->SetKey(key);
        node->SetName(name);
        node->SetAlias(QStringLiteral("NETEQUIP"));
        node->SetRef(QStringLiteral("\\"));
        auto* file = new CAppParamValue(QStringLiteral("INF_FILE_NAME"));
        file->SetVariant(CAppVariant(QString()));
        node->SetAt(QStringLiteral("INF_FILE_NAME"), file);
        auto* ip = new CAppParamAddress(QStringLiteral("IP address"));
        ip->SetData(address);
        node->SetAt(QStringLiteral("NET_IPADDR"), ip);
        // The node joins the list before it is shown, and it has to be in the tree by the time
        // insert() selects it.
        scene.network()->AddParam(node);
        scene.network()->ShowParam(node);
        return node;
    }

    // Cut to four bytes so that it compares equal to the four-byte arrays given to detect(),
    // whatever else addressOf returns behind them.
    static QByteArray address(CAppParamGroup* device) { return CommandScene::addressOf(device).left(4); }

    // Selects the node first because the command takes no node argument and works on the
    // selection. The command's own result is returned, for the caller to check.
    int insert(CAppParamGroup* node)
    {
        scene.select(scene.network(), node);
        return scene.run(scene.network(), kCmdInsert);
    }

    // Declared before the sheet on purpose: members die in reverse order, so the sheet service is
    // unregistered while the scene still exists.
    CommandScene scene;
    InsertSheet sheet;
    const QByteArray pumpAddress = QByteArray("\xC0\xA8\x01\x14", 4);
};

TEST_F(NetworkInsertTest, ADeviceWithoutItsEdsComesFromTheGenericEdsWithTheDetectedAddressAndANumberFromIt)
{
    CAppParamGroup* node = detect(QStringLiteral("NET_EQUIP_1"), QStringLiteral("Pump"), pumpAddress);
    scene.select(scene.network(), node);
    EXPECT_EQ(scene.ask(scene.network(), kCmdInsert), 1);
    // The boxes recorded so far are printed on failure, since a refused insert may have told its
    // reason there.
    EXPECT_EQ(insert(node), 1) << scene.links().sink.boxes.join(u'|').toStdString();

    ASSERT_EQ(devices().size(), 1u);
    CAppParamGroup* device = devices().front();
    EXPECT_EQ(address(device), pumpAddress);
    EXPECT_EQ(GetNexilaneNumber(device), 20u) << "the number is the address's host byte";
    EXPECT_EQ(device->GetName().toStdString(), "Pump : 192.168.  1. 20 (from Generic EDS)")
        << "the node's name as the network list shows it";
    EXPECT_EQ(device->GetRef(), QStringLiteral("TCPIP"));
    EXPECT_EQ(sheet.shown, 1);
    EXPECT_EQ(g_byNextHostByte, 1) << "a device from the network keeps its own address";
    EXPECT_EQ(IsModified(), 1);
}

TEST_F(NetworkInsertTest, ANodeThatIsNotADetectedDeviceIsNotOffered)
{
    CAppParamGroup* other = scene.addDetected(QStringLiteral("SOMETHING"));
    scene.select(scene.network(), other);
    EXPECT_EQ(scene.ask(scene.network(), kCmdInsert), 0);
    // Run despite the refusal by ask(), to show that the command itself turns the node down and
    // not just its menu state.
    EXPECT_EQ(scene.run(scene.network(), kCmdInsert), 0);
    EXPECT_TRUE(devices().empty());
}

TEST_F(NetworkInsertTest, TheNumberOfTheHostByteWhenTakenGivesWayToAFreeOne)
{
    CAppParamGroup* first = detect(QStringLiteral("NET_EQUIP_1"), QStringLiteral("Pump"), pumpAddress);
    CAppParamGroup* second =
        detect(QStringLiteral("NET_EQUIP_2"), QStringLiteral("Valve"), QByteArray("\xC0\xA8\x02\x14", 4));
    ASSERT_EQ(insert(first), 1);
    ASSERT_EQ(insert(second), 1);
    ASSERT_EQ(devices().size(), 2u);
    std::vector<quint32> numbers;
    for (CAppParamGroup* device : devices())
        numbers.push_back(GetNexilaneNumber(device));
    EXPECT_NE(numbers.at(0), numbers.at(1));
    // Leaves open which of the two holds 20, as the order of devices() isn't assumed, and which
    // free number the other one got.
    EXPECT_TRUE(numbers.at(0) == 20u || numbers.at(1) == 20u);
}

// One path through the replacement: the answer to the question box, the answer of the new device's
// sheet, and whether the new device is expected to stay.
struct ReplaceCase
{
    const char* name;
    int answer;
    unsigned sheetAnswer;
    bool replaced;
};

class NetworkReplaceTest : public NetworkInsertTest, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(NetworkReplaceTest, AConfiguredDeviceOfTheSameAddressIsReplacedOnlyWhenTheNewOneIsKept)
{
    const ReplaceCase& c = GetParam();
    // This first insert runs with the sheet's default OK; the case's answers are set only
    // afterwards, for the second insert.
    ASSERT_EQ(insert(detect(QStringLiteral("NET_EQUIP_1"), QStringLiteral("Pump"), pumpAddress)), 1);
    ASSERT_EQ(devices().size(), 1u);
    CAppParamGroup* old = devices().front();
    // Copied now because the old device may no longer exist after the second insert. The new name
    // given next tells the two devices apart, which their common address cannot.
    const QString oldKey = old->GetKey();
    old->SetName(QStringLiteral("Old pump"));

    // Drops what the first insert recorded, so that boxes.first() below is the question of the
    // second one.
    scene.clearHost();
    scene.links().sink.boxAnswers = {c.answer};
    sheet.answer = c.sheetAnswer;
    // The result isn't checked here; the cases are told apart by what the configuration holds
    // afterwards.
    insert(detect(QStringLiteral("NET_EQUIP_2"), QStringLiteral("New pump"), pumpAddress));

    ASSERT_FALSE(scene.links().sink.boxes.isEmpty());
    EXPECT_EQ(scene.links().sink.boxes.first().toStdString(), kReplaceQuestion);
    ASSERT_EQ(devices().size(), 1u) << "one device for one address";
    CAppParamGroup* kept = devices().front();
    // The name must be the old one exactly when nothing was replaced. For YesThenOk both sides are
    // false, for the other two both are true.
    EXPECT_EQ(kept->GetName() == QStringLiteral("Old pump"), !c.replaced);
    if (!c.replaced) {
        EXPECT_EQ(kept->GetKey(), oldKey) << "the old device is back under its own key";
        EXPECT_NE(scene.config()->GetTreeViewNode().FindParamItem(kept), nullptr) << "and shown again";
    }
    EXPECT_EQ(address(kept), pumpAddress);
}

// In the first row the sheet would answer OK and the old device still stays, so the question alone
// decides there. The last row passes the question and then cancels, which must bring the old
// device back.
const ReplaceCase kReplaceCases[] = {
    {"No", 7, kSheetOk, false},
    {"YesThenOk", kAnswerYes, kSheetOk, true},
    {"YesThenCancel", kAnswerYes, kSheetCancelled, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, NetworkReplaceTest, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& suite) { return std::string(suite.param.name); });

TEST_F(NetworkInsertTest, ImportReplacesTheDevicesByTheListsWithoutSheetsOnlyOnYes)
{
    CAppParamGroup* pump = detect(QStringLiteral("NET_EQUIP_1"), QStringLiteral("Pump"), pumpAddress);
    ASSERT_EQ(insert(pump), 1);
    CAppParamGroup* configured = devices().front();
    configured->SetName(QStringLiteral("Configured"));
    // Taken off the list so the import cannot bring the same address back: the configuration then
    // holds only .20 and the list only .21 and .22.
    scene.network()->RemoveParam(pump);
    CAppParamGroup* tag = scene.addDevice(QStringLiteral("TAG"), QStringLiteral("TARGET_CLASS_1_TAG"), 40);
    detect(QStringLiteral("NET_EQUIP_2"), QStringLiteral("Valve"), QByteArray("\xC0\xA8\x01\x15", 4));
    detect(QStringLiteral("NET_EQUIP_3"), QStringLiteral("Fan"), QByteArray("\xC0\xA8\x01\x16", 4));
    scene.select(scene.network(), scene.network()->GetRootGroup());
    EXPECT_EQ(scene.ask(scene.network(), kCmdImport), 1);

    scene.clearHost();
    scene.links().sink.boxAnswers = {7};
    // The command returns 1 on No as well, so the device count below is what shows that nothing
    // was imported.
    EXPECT_EQ(scene.run(scene.network(), kCmdImport), 1);
    ASSERT_FALSE(scene.links().sink.boxes.isEmpty());
    EXPECT_EQ(scene.links().sink.boxes.first().toStdString(), kImportQuestion);
    ASSERT_EQ(devices().size(), 1u) << "No keeps the configuration";

    // The insert at the start has already opened a sheet, so the count is compared with this value
    // and not with zero.
    const int sheetsBefore = sheet.shown;
    scene.links().sink.boxAnswers = {kAnswerYes};
    EXPECT_EQ(scene.run(scene.network(), kCmdImport), 1);
    EXPECT_EQ(sheet.shown, sheetsBefore) << "the import opens no sheet";
    std::vector<QByteArray> addresses;
    for (CAppParamGroup* device : devices()) {
        EXPECT_NE(device->GetName(), QStringLiteral("Configured"));
        addresses.push_back(address(device));
        // Fresh for each device, so one device's name cannot stand in for another's missing one.
        QString topic;
        device->GetValue(QStringLiteral("TOPIC NAME"), topic);
        EXPECT_FALSE(topic.isEmpty()) << "the import gives each device its default name";
    }
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_NE(addresses.at(0), addresses.at(1));
    // Compares pointers, so the very same tag object must survive, not a new one with equal
    // content.
    EXPECT_EQ(scene.configNodes(QStringLiteral("TARGET_CLASS_1_TAG")), std::vector<CAppParamGroup*>{tag})
        << "the import keeps the class 1 target tags";
    EXPECT_EQ(IsModified(), 1);
}

} // namespace
