// The checks before a save: each refusal with its text, the questions the
// user answers, and the order in which the first refusal stops the rest.
#include "UserConfigScene.h"

#include "UserConfigOutput.h"
#include "UserSaveChecks.h"

#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppStreamBin.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::test;

// The replies the tests script for a question. A check that asks returns 1 after kYes, so the save
// goes on, and 0 after kNo.
constexpr int kYes = 6;
constexpr int kNo = 7;

// Stands in for the device tools while it exists: the constructor installs it as the service, and
// the budget check then returns answer. An answer of 1 lets the save go on, 0 refuses it. Each
// argument is kept in calls, so a test can see how often it was asked and with what.
struct ScriptedBudget : CDeviceToolsService
{
    ScriptedBudget() { SetDeviceToolsService(this); }
    // Leaves no service installed and does not put back an earlier one. A test that makes its own
    // ScriptedBudget beside the fixture's can therefore not count on the fixture's one afterwards.
    ~ScriptedBudget() override { SetDeviceToolsService(nullptr); }
    ScriptedBudget(const ScriptedBudget&) = delete;
    ScriptedBudget& operator=(const ScriptedBudget&) = delete;
    int CheckChannelBudget(int forSave) override
    {
        calls.append(forSave);
        return answer;
    }
    void OnDiagnosticCycle() override {}
    QList<int> calls;
    int answer = 1;
};

using Address = std::optional<std::array<quint8, 4>>;

// The result of GetAt is ignored and param starts as null, so callers test the returned pointer.
CAppParam* ParamOf(CAppParamGroup* group, const char* key)
{
    CAppParam* param = nullptr;
    group->GetAt<CAppParam>(QString::fromLatin1(key), param);
    return param;
}

class UserSaveChecksTest : public ::testing::Test
{
protected:
    CAppParamGroup* device(const QString& key, quint32 number, Address address)
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        AddUnsigned(node, QStringLiteral("NEXILANE NUMBER"), number);
        if (address) {
            auto* parameter = new CAppParamAddress(QStringLiteral("Address"));
            // The number of parts is set before the four address bytes are written through
            // GetData.
            parameter->SetPartNumber(4);
            node->SetAt(QStringLiteral("NET_IPADDR"), parameter);
            std::copy(address->begin(), address->end(), parameter->GetData());
        }
        return node;
    }
    // Adds a connection to a device or to a module. All connections of one owner share a single
    // DISPLAYGRP_CONN group, which is made with the first of them.
    static CAppParamGroup* connection(CAppParamGroup* owner, const QString& key, const QString& symbol)
    {
        CAppParamGroup* connections = nullptr;
        if (!owner->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), connections))
            connections = AddGroup(owner, QStringLiteral("DISPLAYGRP_CONN"));
        CAppParamGroup* added = AddGroup(connections, key);
        // A null QString and an empty one mean different things here: QString() adds no
        // GEN_SYMBOL, while QStringLiteral("") adds one with an empty text.
        // EmptyShownTagNamesBlockTheSave depends on the difference.
        if (!symbol.isNull())
            AddText(added, QStringLiteral("GEN_SYMBOL"), symbol);
        return added;
    }
    // The returned module can be passed to connection as the owner. Without slotted it has no
    // INDEX_SLOT, and the RPI check then leaves its connections out.
    static CAppParamGroup* module(CAppParamGroup* owner, const QString& key, bool slotted)
    {
        CAppParamGroup* chassis = FirstChassis(owner);
        CAppParamGroup* added = AddGroup(chassis, key);
        if (slotted)
            AddUnsigned(added, QStringLiteral("INDEX_SLOT"), 1);
        return added;
    }
    // Looks for the chassis before making one, so a second module joins the first and does not
    // replace its group.
    static CAppParamGroup* FirstChassis(CAppParamGroup* owner)
    {
        CAppParamGroup* chassis = nullptr;
        if (!owner->GetAt<CAppParamGroup>(QStringLiteral("GRP_CHASSISMODULE_1"), chassis))
            chassis = AddGroup(owner, QStringLiteral("GRP_CHASSISMODULE_1"));
        return chassis;
    }
    // A heartbeat of 0 leaves the slave's heartbeat assemblies out of the duplicate check, and 1
    // brings them in.
    CAppParamGroup* localSlave(const QString& key, quint32 number, quint32 heartbeat)
    {
        CAppParamGroup* slave = AddGroup(scene.root(), key, QStringLiteral("SLAVE_EIP"));
        AddUnsigned(slave, QStringLiteral("NEXILANE NUMBER"), number);
        AddUnsigned(slave, QStringLiteral("CONFIGURE_HEARTBEAT"), heartbeat);
        return slave;
    }
    // The type decides whether the instance counts: the tests use 2 and 3 for assemblies that
    // count in any case, and 4 and 5 for heartbeat ones.
    static void assembly(CAppParamGroup* slave, const QString& key, quint32 type, quint32 instance)
    {
        CAppParamGroup* added = AddGroup(slave, key);
        AddUnsigned(added, QStringLiteral("LINK_IO_ASSY_TYPE"), type);
        AddUnsigned(added, QStringLiteral("LINK_IO_ASSY_INSTANCE"), instance);
    }
    // Without a number the parameter is left out, and the refusal then speaks of number 0. The
    // name set here is the first word of the refusal, as in "Target number 7".
    CAppParamGroup* class1Target(const QString& key, std::optional<quint32> number, const QString& name)
    {
        CAppParamGroup* target = AddGroup(scene.root(), key, QStringLiteral("TARGET_CLASS_1_TAG"));
        target->SetName(QStringLiteral("Target"));
        if (number)
            AddUnsigned(target, QStringLiteral("NEXILANE NUMBER"), *number);
        AddText(target, QStringLiteral("TAG_NAME"), name);
        return target;
    }
    // The parameter's range starts at 0.5, so a value of 0.25 is out of range. The multiplier is
    // stored as a code and not as the factor: code 0 means x4 and code 7 means x512.
    static void rpi(CAppParamGroup* owner, const QString& key, double value,
                    std::optional<quint32> multiplier)
    {
        AddNumeric(owner, key, value, 0.5, 10000000, 4);
        if (multiplier)
            AddUnsigned(owner, QStringLiteral("GEN_TIMEOUT_MULT"), *multiplier);
    }
    QStringList boxes() const { return scene.links.sink.boxes; }
    QStringList messages() const { return scene.links.sink.messages; }
    // Replaces the scripted replies, so it has to be called again before the next check that asks.
    void answer(QList<int> answers) { scene.links.sink.boxAnswers = answers; }

    // Declared before budget, so the scene is built first and destroyed last.
    UserConfigScene scene;
    ScriptedBudget budget;
};

TEST_F(UserSaveChecksTest, DuplicatedLocalSlaveInstancesAreAQuestion)
{
    CAppParamGroup* first = localSlave(QStringLiteral("SLAVE_1"), 2, 0);
    assembly(first, QStringLiteral("ASSY_1"), 2, 100);
    assembly(first, QStringLiteral("ASSY_2"), 4, 200); // heartbeat, not counted while off
    CAppParamGroup* second = localSlave(QStringLiteral("SLAVE_2"), 1, 0);
    // Instance 200 is now in both slaves, but as types 4 and 5 with the heartbeat off, so no
    // question is expected yet.
    assembly(second, QStringLiteral("ASSY_1"), 5, 200);
    EXPECT_EQ(CheckLocalSlaveInstances(), 1);
    EXPECT_TRUE(boxes().isEmpty());
    // Type 3 here meets type 2 in the first slave: the same instance is a duplicate even when the
    // types differ.
    assembly(second, QStringLiteral("ASSY_2"), 3, 100);
    const QString question = QStringLiteral(
        "The instance 100 in local slave is duplicated in the configuration. Do you want to save anyway?");
    for (int reply : {kYes, kNo}) {
        scene.links.sink.boxes.clear();
        answer({reply});
        EXPECT_EQ(CheckLocalSlaveInstances(), reply == kYes ? 1 : 0);
        EXPECT_EQ(boxes(), QStringList{question});
    }
    // With heartbeat configuration on, heartbeat assemblies count.
    CAppParamGroup* third = localSlave(QStringLiteral("SLAVE_3"), 3, 1);
    assembly(third, QStringLiteral("ASSY_1"), 4, 300);
    CAppParamGroup* fourth = localSlave(QStringLiteral("SLAVE_4"), 4, 1);
    assembly(fourth, QStringLiteral("ASSY_1"), 5, 300);
    // Takes away the pair with instance 100, so that the question can only be about instance 300.
    scene.root()->RemoveParam(QStringLiteral("SLAVE_2"));
    scene.links.sink.boxes.clear();
    answer({kNo});
    EXPECT_EQ(CheckLocalSlaveInstances(), 0);
    EXPECT_TRUE(boxes().front().contains(QStringLiteral("instance 300")));
}

TEST_F(UserSaveChecksTest, TagNamesAreUniquePerAddressModulesIncluded)
{
    struct Case
    {
        const char* label;
        std::array<quint8, 4> second;
        bool moduleCarriesIt;
        bool hidden;
        // The result of the check: 1 when the names are accepted, 0 when a duplicate is refused.
        int expected;
    };
    const Case cases[] = {
        {"same address", {192, 168, 0, 10}, false, false, 0},
        {"other address", {192, 168, 0, 11}, false, false, 1},
        {"in a module", {192, 168, 0, 10}, true, false, 0},
        {"hidden", {192, 168, 0, 10}, false, true, 1},
    };
    for (const Case& check : cases) {
        scene.links.sink.boxes.clear();
        CAppParamGroup* root = scene.root();
        // Both devices are built anew for each row, so nothing from the row before can count as a
        // duplicate.
        for (const char* key : {"DEVICE_A", "DEVICE_B"})
            root->RemoveParam(QString::fromLatin1(key));
        connection(device(QStringLiteral("DEVICE_A"), 1, std::array<quint8, 4>{192, 168, 0, 10}),
                   QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("Tag"));
        CAppParamGroup* other = device(QStringLiteral("DEVICE_B"), 2, check.second);
        CAppParamGroup* owner =
            check.moduleCarriesIt ? module(other, QStringLiteral("MODULE_1"), false) : other;
        CAppParamGroup* carrier = connection(owner, QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("Tag"));
        // This lower-case name is present in every row. In "other address" it stands beside "Tag"
        // on the same device, and in "hidden" it is the only shown name that resembles the first
        // device's "Tag". Ignoring case would refuse both rows.
        connection(other, QStringLiteral("DISPLAY_CONN_9"),
                   QStringLiteral("tag")); // names are compared exactly
        if (check.hidden) {
            CAppParam* symbol = nullptr;
            carrier->GetAt<CAppParam>(QStringLiteral("GEN_SYMBOL"), symbol);
            // Marks the symbol as hidden. A hidden name takes no part in the comparison, so the
            // row passes although the text and the address are the same.
            symbol->ModifyFlags(0, 1);
        }
        EXPECT_EQ(CTagNameCheck().CheckAllDevices(), check.expected) << check.label;
        // This is a plain refusal and not a question: no reply is scripted, and the single box
        // names the shared address.
        EXPECT_EQ(boxes(), check.expected
                               ? QStringList{}
                               : QStringList{"There is a duplicated tag name in the device 192.168.0.10."})
            << check.label;
    }
}

TEST_F(UserSaveChecksTest, Class1TagNamesAreNotEmptyNorLongerThan255)
{
    struct Case
    {
        std::optional<quint32> number;
        qsizetype length;
        // The full text expected in the box and in the message, or null when the length is
        // accepted.
        const char* refusal;
    };
    const Case cases[] = {
        {7, 255, nullptr},
        {7, 256, "Target number 7: the tag name length is 256. The maximum is 255."},
        {7, 0, "Target number 7: the tag name cannot be empty."},
        // A target without a readable number is refused all the same.
        {std::nullopt, 0, "Target number 0: the tag name cannot be empty."},
        {std::nullopt, 300, "Target number 0: the tag name length is 300. The maximum is 255."},
    };
    for (const Case& check : cases) {
        scene.root()->RemoveParam(QStringLiteral("TARGET_1"));
        scene.links.sink.boxes.clear();
        scene.links.sink.messages.clear();
        scene.links.sink.levels.clear();
        // Repeats one letter to the wanted length; a length of 0 gives an empty name. The rows
        // with 255 and 256 lie on both sides of the limit.
        class1Target(QStringLiteral("TARGET_1"), check.number, QString(check.length, u'T'));
        const QStringList expected =
            check.refusal ? QStringList{QString::fromLatin1(check.refusal)} : QStringList{};
        EXPECT_EQ(CheckClass1TagNames(), check.refusal ? 0 : 1) << check.length;
        EXPECT_EQ(boxes(), expected) << check.length;
        // A refusal is shown in a box and also written as a message with the same text, at level
        // 0.
        EXPECT_EQ(messages(), expected) << check.length;
        if (check.refusal) {
            EXPECT_EQ(scene.links.sink.levels, QList<int>{0});
        }
    }
}

TEST_F(UserSaveChecksTest, RpisStayInRangeAndTheirTimeOutBelowTwoToThe32)
{
    // The time-out is counted in microseconds and has to fit in 32 bits, which ends at
    // 4,294,967,295 or about 4,294,967 ms. With x512, 10000 ms gives 5,120,000,000 and is refused,
    // while 8000 ms gives 4,096,000,000 and passes. The device number is padded to three digits in
    // this text but not in the one for a value out of range.
    const QString limit = QStringLiteral("Device [005]: \"RPI * Time-out Multiplier\" exceeds the limit "
                                         "(4,294,967ms).\r\nPlease decrease RPI or Time-out Multiplier.");
    struct Case
    {
        const char* label;
        double rpi;
        // The multiplier's code. Without one, or with a code that has no multiplier, the product
        // is not checked, and 10000 ms then passes.
        std::optional<quint32> code;
        bool inModule;
        // Matters only together with inModule: the same excessive RPI is refused in a module with
        // a slot and ignored in one without.
        bool slotted;
        QString refusal;
    };
    const Case cases[] = {
        {"10000 ms x512", 10000, 7, false, false, limit},
        {"8000 ms x512", 8000, 7, false, false, QString()},
        {"code 8 has no multiplier", 10000, 8, false, false, QString()},
        {"no multiplier", 10000, std::nullopt, false, false, QString()},
        // 4,294,968 x 1000 wraps to 704 in 32 bits; x4 then looked harmless.
        {"wrap before the multiplier", 4294968, 0, false, false, limit},
        {"below the minimum", 0.25, std::nullopt, false, false,
         QStringLiteral("A RPI in the device 5 is out of range.")},
        {"in a slotted module", 10000, 7, true, true, limit},
        {"in a module without slot", 10000, 7, true, false, QString()},
    };
    for (const Case& check : cases) {
        scene.root()->RemoveParam(QStringLiteral("DEVICE_A"));
        scene.links.sink.boxes.clear();
        CAppParamGroup* owner = device(QStringLiteral("DEVICE_A"), 5, std::nullopt);
        if (check.inModule)
            owner = module(owner, QStringLiteral("MODULE_1"), check.slotted);
        CAppParamGroup* first = connection(owner, QStringLiteral("DISPLAY_CONN_1"), QString());
        // The first connection is always valid, so the check has to go on to the second to find
        // the fault. Between them the two also cover the input and the output RPI.
        rpi(first, QStringLiteral("GEN_INPUT_RPI"), 10, std::nullopt);
        CAppParamGroup* second = connection(owner, QStringLiteral("DISPLAY_CONN_2"), QString());
        rpi(second, QStringLiteral("GEN_OUTPUT_RPI"), check.rpi, check.code);
        EXPECT_EQ(CheckAllRpis(), check.refusal.isEmpty() ? 1 : 0) << check.label;
        EXPECT_EQ(boxes(), check.refusal.isEmpty() ? QStringList{} : QStringList{check.refusal})
            << check.label;
    }
}

TEST_F(UserSaveChecksTest, EmptyShownTagNamesBlockTheSave)
{
    CAppParamGroup* first = device(QStringLiteral("DEVICE_A"), 3, std::nullopt);
    // A connection without a GEN_SYMBOL does not count as one with an empty name.
    connection(first, QStringLiteral("DISPLAY_CONN_1"), QString()); // no tag name at all
    CAppParam* hidden = nullptr;
    connection(first, QStringLiteral("DISPLAY_CONN_2"), QStringLiteral(""))
        ->GetAt<CAppParam>(QStringLiteral("GEN_SYMBOL"), hidden);
    // A hidden empty name does not count either, so the first device passes as a whole.
    hidden->ModifyFlags(0, 1);
    CConnectionSymbolCheck check;
    EXPECT_EQ(check.CheckAllDevices(), 1);
    CAppParamGroup* second = device(QStringLiteral("DEVICE_B"), 4, std::nullopt);
    // The module has no slot. Unlike the RPI check, this one still looks at its connections.
    connection(module(second, QStringLiteral("MODULE_1"), false), QStringLiteral("DISPLAY_CONN_1"),
               QStringLiteral(""));
    EXPECT_EQ(check.CheckAllDevices(), 0);
    // After a refusal the check object holds the number of the device at fault, which the text
    // below repeats.
    EXPECT_EQ(check.m_dwNumber, 4u);
    // The earlier checks find nothing here, so the run gets as far as the empty names. Exactly one
    // box is expected afterwards, which also shows that the direct calls above display nothing
    // themselves.
    EXPECT_EQ(RunSaveChecks(), 0);
    const QStringList refusal{"Device 4: a tag name is empty. The configuration cannot be saved."};
    EXPECT_EQ(boxes(), refusal);
    EXPECT_EQ(messages(), refusal);
}

TEST_F(UserSaveChecksTest, TwoDevicesWithOneAddressAreAQuestion)
{
    // Two devices without an address parameter do not clash with each other.
    device(QStringLiteral("DEVICE_A"), 1, std::nullopt);
    device(QStringLiteral("DEVICE_B"), 2, std::nullopt);
    EXPECT_EQ(CheckDeviceAddresses(), 1);
    EXPECT_TRUE(boxes().isEmpty());
    device(QStringLiteral("DEVICE_C"), 3, std::array<quint8, 4>{0, 0, 0, 0});
    device(QStringLiteral("DEVICE_D"), 4, std::array<quint8, 4>{0, 0, 0, 0});
    const QString question =
        QStringLiteral("Caution!\n\nThe configuration tool has detected incorrect address: "
                       "Two devices must not have the same IP address.Do you want to save "
                       "your configuration?");
    for (int reply : {kYes, kNo}) {
        scene.links.sink.boxes.clear();
        answer({reply});
        EXPECT_EQ(CheckDeviceAddresses(), reply == kYes ? 1 : 0);
        EXPECT_EQ(boxes(), QStringList{question});
    }
}

// Each row breaks the configuration at one check and at every later one:
// only the first refusal is seen.
TEST_F(UserSaveChecksTest, TheFirstRefusalStopsTheRest)
{
    // Only the rows for instances and addresses script a reply, since those two checks ask and the
    // others simply refuse. A null firstText means that no box is expected at all.
    struct Case
    {
        const char* label;
        int breakFrom; // 1 budget ... 7 addresses
        QList<int> answers;
        const char* firstText;
    };
    // Empty tag names: DEVICE_A's is empty, DEVICE_B's is "B".
    const Case cases[] = {
        {"budget", 1, {}, nullptr},
        {"instances", 2, {kNo}, "The instance 9 in local slave"},
        {"tag names", 3, {}, "There is a duplicated tag name"},
        {"class 1 names", 4, {}, "Target number 1: the tag name cannot be empty."},
        {"rpis", 5, {}, "A RPI in the device 2 is out of range."},
        {"empty tag names", 6, {}, "Device 2: a tag name is empty."},
        {"addresses", 7, {kNo}, "Caution!"},
    };
    for (const Case& check : cases) {
        // Each row gets a scene and a budget of its own, so nothing is left over from the row
        // before. They take the place of the fixture's members here, which is why the results are
        // read from fresh and scriptedBudget.
        UserConfigScene fresh;
        ScriptedBudget scriptedBudget;
        scriptedBudget.answer = check.breakFrom <= 1 ? 0 : 1;
        CAppParamGroup* root = fresh.root();
        // Two slaves with the same type and the same instance 9 make the duplicate for the second
        // check.
        if (check.breakFrom <= 2) {
            for (const char* key : {"SLAVE_1", "SLAVE_2"}) {
                CAppParamGroup* slave = AddGroup(root, QString::fromLatin1(key), QStringLiteral("SLAVE_EIP"));
                AddUnsigned(slave, QStringLiteral("NEXILANE NUMBER"), 1);
                assembly(slave, QStringLiteral("ASSY_1"), 2, 9);
            }
        }
        for (const char* key : {"DEVICE_A", "DEVICE_B"}) {
            CAppParamGroup* node =
                AddGroup(root, QString::fromLatin1(key), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
            // Both devices have the number 2, so the expected text is the same whichever of them
            // is found first.
            AddUnsigned(node, QStringLiteral("NEXILANE NUMBER"), 2);
            if (check.breakFrom <= 7) {
                // The bytes are left as the parameter was created, so both devices have equal
                // addresses and the last check has something to ask about.
                auto* address = new CAppParamAddress(QStringLiteral("Address"));
                address->SetPartNumber(4);
                node->SetAt(QStringLiteral("NET_IPADDR"), address);
            }
            CAppParamGroup* added = connection(node, QStringLiteral("DISPLAY_CONN_1"),
                                               check.breakFrom <= 6 ? QString() : QString::fromLatin1(key));
            // Up to the third row both devices carry the tag "Same", which is a duplicate because
            // their addresses are equal. In the sixth row DEVICE_A's tag is empty and DEVICE_B's
            // is "B", so the names differ and only the empty one is refused.
            if (check.breakFrom <= 3 || check.breakFrom == 6) {
                CAppParam* symbol = ParamOf(added, "GEN_SYMBOL");
                if (!symbol)
                    AddText(added, QStringLiteral("GEN_SYMBOL"),
                            check.breakFrom <= 3                              ? QStringLiteral("Same")
                            : QLatin1String(key) == QLatin1String("DEVICE_A") ? QStringLiteral("")
                                                                              : QStringLiteral("B"));
            }
            // The value 0.1 lies below the minimum of 1 given here, which makes the RPI out of
            // range.
            if (check.breakFrom <= 5)
                AddNumeric(added, QStringLiteral("GEN_INPUT_RPI"), 0.1, 1, 100, 4);
        }
        if (check.breakFrom <= 4) {
            CAppParamGroup* target =
                AddGroup(root, QStringLiteral("TARGET_1"), QStringLiteral("TARGET_CLASS_1_TAG"));
            target->SetName(QStringLiteral("Target"));
            AddUnsigned(target, QStringLiteral("NEXILANE NUMBER"), 1);
            AddText(target, QStringLiteral("TAG_NAME"), QString());
        }
        fresh.links.sink.boxAnswers = check.answers;
        EXPECT_EQ(RunSaveChecks(), 0) << check.label;
        // The budget is asked exactly once in each row, with the argument 1, even when a later
        // check is the one that refuses.
        EXPECT_EQ(scriptedBudget.calls, QList<int>{1}) << check.label;
        const QStringList& shown = fresh.links.sink.boxes;
        if (!check.firstText) {
            EXPECT_TRUE(shown.isEmpty()) << check.label;
            continue;
        }
        // A second box would mean that a later check still ran after the refusal. The test ends
        // here on any other count, because front() needs an entry.
        ASSERT_EQ(shown.size(), 1) << check.label << " " << shown.join(u'|').toStdString();
        // Only the beginning is compared; the complete texts are covered by the tests of the
        // single checks.
        EXPECT_TRUE(shown.front().startsWith(QString::fromLatin1(check.firstText)))
            << shown.front().toStdString();
    }
}

TEST_F(UserSaveChecksTest, ARefusedSaveWritesNothingAndYesSaves)
{
    struct Output : CConfigOutputService
    {
        Output() { SetConfigOutputService(this); }
        ~Output() override { SetConfigOutputService(nullptr); }
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;
        int WriteXML() override { return 1; }
    } output;
    std::unique_ptr<CUserRuleLoadSave> rule = scene.makeRule();
    rule->Load();
    // Puts a configuration file in place before the folder is recorded. A refused save thus has
    // something it could have overwritten, and the comparison would notice.
    CAppStreamBin::Save(MakeChannelRoot(true).get(), scene.file("EipIOBinV2.23"));
    const QMap<QString, QByteArray> before = scene.folderBytes();
    device(QStringLiteral("DEVICE_C"), 3, std::array<quint8, 4>{10, 0, 0, 1});
    device(QStringLiteral("DEVICE_D"), 4, std::array<quint8, 4>{10, 0, 0, 1});
    answer({kNo});
    EXPECT_EQ(rule->Save(), 0);
    EXPECT_EQ(scene.folderBytes(), before);
    // The configuration is unchanged since the refusal; only the reply differs.
    answer({kYes});
    EXPECT_EQ(rule->Save(), 1);
    // Reads the file back from disk, so the check does not rely on the tree in memory. The loaded
    // root belongs to the caller, and the unique_ptr frees it.
    std::unique_ptr<CAppParamGroup> written(CAppStreamBin::Load(scene.file("EipIOBinV2.23")));
    CAppParam* saved = nullptr;
    ASSERT_TRUE(written);
    // DEVICE_D was added after the Load, so finding its address in the file shows that Save wrote
    // the current tree.
    EXPECT_TRUE(written->GetAt<CAppParam>(QStringLiteral("DEVICE_D\\NET_IPADDR"), saved));
}

} // namespace
