// The connection value rules: the tag name against every connection of the
// devices of the same address text, the RPI and the inhibit time against
// each other, the trigger and the activation that show the inhibit fields
// and refresh the open connection page, and the transfer formats that fix
// the data sizes. A refusal leaves value and flags as they were.
#include "UserConfigScene.h"

#include "CUserConnectionPage.h"
#include "UserConnectionRules.h"

#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korvo::test;

// Puts proposed values through the connection rules and checks the answer, 1 or 0, together with
// the message boxes, the flags and the neighbouring fields. The tests build devices, modules and
// connections in the scene's tree; a rule gets only the edited parameter and finds the rest from
// that parameter's place in the tree. A counting page takes the place of the open connection page
// through a global pointer, so it has to exist before a rule that refreshes the page runs.
struct CountingPage : CUserConnectionPage
{
    // There is one global pointer, so only one such page may live at a time: a second would
    // replace the first, and its end would leave the pointer null.
    CountingPage() { g_pPageConnection = this; }
    ~CountingPage() override { g_pPageConnection = nullptr; }
    CountingPage(const CountingPage&) = delete;
    CountingPage& operator=(const CountingPage&) = delete;
    void RefillParamList() override { ++refills; }
    int refills = 0;
};

// Every field of these connections holds a value.
CAppParamValue* ConnectionRulesAt(CAppParamGroup* group, const QString& path)
{
    CAppParam* param = nullptr;
    group->GetAt<CAppParam>(path, param);
    // The cast is unchecked, so the path has to name a field with a value and not a group.
    return static_cast<CAppParamValue*>(param);
}

CAppParamGroup* Connections(CAppParamGroup* owner)
{
    CAppParamGroup* connections = nullptr;
    // Creates the group on first use only; a second one under the same key would separate the
    // connections of one owner.
    if (!owner->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), connections))
        connections = AddGroup(owner, QStringLiteral("DISPLAYGRP_CONN"));
    return connections;
}

CAppParamGroup* Connection(CAppParamGroup* owner, const QString& key, const QString& symbol)
{
    CAppParamGroup* added = AddGroup(Connections(owner), key);
    AddText(added, QStringLiteral("GEN_SYMBOL"), symbol);
    return added;
}

template <typename Rule> int Apply(CAppParam* edited, const CAppVariant& value)
{
    // A new rule for each call, bound to the parameter before it is asked. No state of an earlier
    // check can influence the next one.
    Rule rule;
    rule.SetParam(edited);
    return rule.IsValueValid(value);
}

class UserConnectionRulesTest : public ::testing::Test
{
protected:
    CAppParamGroup* device(const QString& key, std::vector<int> address)
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        // An empty list leaves out NET_IPADDR altogether, which is how a test gets a device
        // without an address.
        if (!address.empty()) {
            auto* parameter = new CAppParamAddress(QStringLiteral("Address"));
            // The number of parts is set before the bytes are written by index into the
            // parameter's data.
            parameter->SetPartNumber(int(address.size()));
            parameter->SetSeparator(QStringLiteral("."));
            // An octet above 127 turns negative where char is signed, but its bits stay: 192 is
            // stored as 0xC0.
            for (size_t index = 0; index < address.size(); ++index)
                parameter->GetData()[index] = char(address[index]);
            node->SetAt(QStringLiteral("NET_IPADDR"), parameter);
        }
        return node;
    }
    static CAppParamGroup* module(CAppParamGroup* owner, const QString& key)
    {
        CAppParamGroup* chassis = nullptr;
        // Modules of one device share this group, so a module's connections lie two levels deeper
        // than those of the device itself.
        if (!owner->GetAt<CAppParamGroup>(QStringLiteral("GRP_CHASSISMODULE_1"), chassis))
            chassis = AddGroup(owner, QStringLiteral("GRP_CHASSISMODULE_1"));
        return AddGroup(chassis, key, QStringLiteral("MODULE"));
    }
    // A connection with an input RPI, the inhibit fields and a trigger.
    static CAppParamGroup* timed(CAppParamGroup* owner, double rpi, quint32 activation, double time,
                                 quint32 trigger)
    {
        CAppParamGroup* connection = Connection(owner, QStringLiteral("DISPLAY_CONN_T"), QStringLiteral("T"));
        // The limits 0.5 and 10000 are the ones the interval message has to name when the input is
        // not a number.
        AddNumeric(connection, QStringLiteral("GEN_INPUT_RPI"), rpi, 0.5, 10000, 4);
        AddUnsigned(connection, QStringLiteral("GEN_PROD_INHIBIT_ACT"), activation);
        // The default of 1 differs from the times the tests pass or set apart from it, so a return
        // to the default can be seen.
        AddNumeric(connection, QStringLiteral("GEN_PROD_INHIBIT_TIME"), time, 0, 1000, 4)
            ->SetDefaultValue(CAppVariant(float(1)));
        AddUnsigned(connection, QStringLiteral("GEN_INPUT_TRIGGER"), trigger);
        return connection;
    }
    QStringList boxes() const { return scene.links.sink.boxes; }
    // The levels in the sink are not cleared here, so a test that compares them would also see
    // those of earlier steps.
    void clearBoxes()
    {
        scene.links.sink.boxes.clear();
        scene.links.sink.boxStyles.clear();
        scene.links.sink.messages.clear();
    }

    UserConfigScene scene;
};

// DEV_1 and DEV_2 carry the same address and are compared as one set, modules included; DEV_3
// differs in the last octet and is left out. The edited connection is not compared with itself, so
// its own name "Own" passes.
TEST_F(UserConnectionRulesTest, ATagNameIsUniqueAmongTheDevicesOfTheSameAddressText)
{
    CAppParamGroup* first = device(QStringLiteral("DEV_1"), {192, 168, 1, 5});
    CAppParamGroup* edited = Connection(first, QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("Own"));
    // Sets the hidden mark on the sibling, to show that a connection the user does not see still
    // blocks its name.
    Connection(first, QStringLiteral("DISPLAY_CONN_2"), QStringLiteral("Sibling"))->ModifyFlags(0, 1);
    Connection(module(first, QStringLiteral("MOD_1")), QStringLiteral("DISPLAY_CONN_M"),
               QStringLiteral("InModule"));
    Connection(device(QStringLiteral("DEV_2"), {192, 168, 1, 5}), QStringLiteral("DISPLAY_CONN_1"),
               QStringLiteral("SameAddress"));
    Connection(device(QStringLiteral("DEV_3"), {192, 168, 1, 6}), QStringLiteral("DISPLAY_CONN_1"),
               QStringLiteral("OtherAddress"));
    struct Case
    {
        QString name;
        int accepted;
    };
    const Case cases[] = {
        {QStringLiteral("Own"), 1},          {QStringLiteral("Sibling"), 0}, // hidden, still compared
        {QStringLiteral("InModule"), 0},     {QStringLiteral("SameAddress"), 0},
        {QStringLiteral("OtherAddress"), 1}, {QStringLiteral("sameaddress"), 1}, // case counts
        {QStringLiteral("New"), 1},
    };
    CAppParamValue* symbol = ConnectionRulesAt(edited, QStringLiteral("GEN_SYMBOL"));
    for (const Case& check : cases) {
        clearBoxes();
        EXPECT_EQ(Apply<CUserRuleValidSymbolDevice>(symbol, CAppVariant(check.name)), check.accepted)
            << check.name.toStdString();
        // A refusal shows exactly one box, and an accepted name shows none.
        EXPECT_EQ(boxes(), check.accepted ? QStringList{} : QStringList{ProtocolString(11604)});
    }
    // The name is unchanged even after accepted values: the rule only judges the name and leaves
    // storing it to its caller.
    EXPECT_EQ(symbol->GetVariant().ToString(), QStringLiteral("Own"));
}

// From a module's connection the way up passes the module and the chassis group before it reaches
// the device with the address. A rule that stopped at the module would find no address and refuse
// "Mine" as well.
TEST_F(UserConnectionRulesTest, AModuleConnectionFindsItsDeviceTwoLevelsHigher)
{
    CAppParamGroup* owner = device(QStringLiteral("DEV_1"), {10, 0, 0, 1});
    Connection(owner, QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("OnDevice"));
    CAppParamGroup* slot = module(owner, QStringLiteral("MOD_1"));
    CAppParamGroup* edited = Connection(slot, QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("Mine"));
    // A connection in a neighbouring module of the same device also blocks its name.
    Connection(module(owner, QStringLiteral("MOD_2")), QStringLiteral("DISPLAY_CONN_1"),
               QStringLiteral("Next"));
    CAppParamValue* symbol = ConnectionRulesAt(edited, QStringLiteral("GEN_SYMBOL"));
    EXPECT_EQ(Apply<CUserRuleValidSymbolDevice>(symbol, CAppVariant(QStringLiteral("OnDevice"))), 0);
    EXPECT_EQ(Apply<CUserRuleValidSymbolDevice>(symbol, CAppVariant(QStringLiteral("Next"))), 0);
    EXPECT_EQ(Apply<CUserRuleValidSymbolDevice>(symbol, CAppVariant(QStringLiteral("Mine"))), 1);

    // Without an address the name is refused, silently.
    CAppParamGroup* bare = device(QStringLiteral("DEV_4"), {});
    clearBoxes();
    EXPECT_EQ(Apply<CUserRuleValidSymbolDevice>(
                  ConnectionRulesAt(Connection(bare, QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("X")),
                                    QStringLiteral("GEN_SYMBOL")),
                  CAppVariant(QStringLiteral("Y"))),
              0);
    // The refusal is checked by its result alone, as the user gets no box that would explain it.
    EXPECT_TRUE(boxes().isEmpty());
}

// The tab is a control character and the euro sign, 0x20AC, does not fit in one byte; both are
// refused. The u with diaeresis, 0xFC, does fit and passes, as do blanks at either end.
TEST_F(UserConnectionRulesTest, ATagNameIsNotEmptyAndHasPlainCharactersOnly)
{
    CAppParamGroup* edited = Connection(device(QStringLiteral("DEV_1"), {10, 0, 0, 1}),
                                        QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("A"));
    CAppParamValue* symbol = ConnectionRulesAt(edited, QStringLiteral("GEN_SYMBOL"));
    struct Case
    {
        QString name;
        // The number of the expected message, with 0 for a name that is accepted.
        unsigned refusal;
    };
    const Case cases[] = {
        {QString(), 11059},
        {QStringLiteral("tab\there"), 11615},
        {QStringLiteral("euro\u20ac"), 11615},
        {QStringLiteral("k\u00fchl"), 0},
        {QStringLiteral(" spaced "), 0},
    };
    for (const Case& check : cases) {
        clearBoxes();
        EXPECT_EQ(Apply<CUserRuleValidSymbolDevice>(symbol, CAppVariant(check.name)), check.refusal ? 0 : 1);
        EXPECT_EQ(boxes(), check.refusal ? QStringList{ProtocolString(check.refusal)} : QStringList{});
        // Only the empty name goes to the output too.
        EXPECT_EQ(scene.links.sink.messages.contains(ProtocolString(11059)), check.refusal == 11059);
    }
    EXPECT_EQ(
        ProtocolString(11615),
        QStringLiteral("The tag name contain invalid characters. Only ASCII characters shall be used."));
}

TEST_F(UserConnectionRulesTest, TheRpiStaysAboveAnActiveCyclicInhibitTime)
{
    struct Case
    {
        quint32 activation;
        quint32 trigger;
        CAppVariant rpi;
        int accepted;
    };
    const Case cases[] = {
        {2, 2, CAppVariant(10.0), 0},
        {2, 0, CAppVariant(10.0), 1},
        {0, 2, CAppVariant(10.0), 1},
        {2, 2, CAppVariant(10.5), 1},
        {2, 2, CAppVariant(QStringLiteral("9")), 0},
    };
    // The text "9" among the cases is read as a number: it is refused with the message about the
    // inhibit time, not with the one about the interval.
    for (const Case& check : cases) {
        CAppParamGroup* owner = device(QStringLiteral("DEV"), {10, 0, 0, 1});
        CAppParamGroup* connection = timed(owner, 20, check.activation, 10, check.trigger);
        clearBoxes();
        EXPECT_EQ(Apply<CUserRuleValidRPI>(ConnectionRulesAt(connection, QStringLiteral("GEN_INPUT_RPI")),
                                           check.rpi),
                  check.accepted);
        EXPECT_EQ(boxes(), check.accepted ? QStringList{} : QStringList{ProtocolString(11206)});
        // Frees the key "DEV", so the next case starts from a new connection with its own
        // activation and trigger.
        scene.root()->RemoveParam(QStringLiteral("DEV"));
    }
}

// "fast" cannot be read as a number, so the comparison of the two times is not reached. The
// message names the limits of the edited field, 0.5 to 10000 for the interval and 0 to 1000 for
// the inhibit time.
TEST_F(UserConnectionRulesTest, TextAsATimeNamesTheFieldsOwnLimits)
{
    CAppParamGroup* connection = timed(device(QStringLiteral("DEV"), {10, 0, 0, 1}), 20, 2, 10, 2);
    const struct
    {
        const char* key;
        bool rpi;
        QString low;
        QString high;
    } cases[] = {
        {"GEN_INPUT_RPI", true, QStringLiteral("0.5"), QStringLiteral("10000")},
        {"GEN_PROD_INHIBIT_TIME", false, QStringLiteral("0"), QStringLiteral("1000")},
    };
    for (const auto& check : cases) {
        // Clears the box and its style from the round before, as both lists are expected to hold
        // exactly one entry.
        clearBoxes();
        CAppParamValue* edited = ConnectionRulesAt(connection, QString::fromLatin1(check.key));
        const CAppVariant text(QStringLiteral("fast"));
        EXPECT_EQ(check.rpi ? Apply<CUserRuleValidRPI>(edited, text)
                            : Apply<CUserRuleValidInhibitTime>(edited, text),
                  0);
        EXPECT_EQ(boxes(), QStringList{KelFormat(ProtocolString(13510), check.low, check.high)});
        EXPECT_EQ(scene.links.sink.boxStyles, QList<unsigned>{0x30});
    }
    EXPECT_EQ(ProtocolString(13510), QStringLiteral("The value must be included in the [%s,%s] interval"));
}

// Activation and trigger are both 0 here, where the interval rule would not compare at all. The
// inhibit time is still held below the interval of 10: 10.0 is refused and 9.5 passes.
TEST_F(UserConnectionRulesTest, TheInhibitTimeStaysBelowTheRpiWhateverTheTrigger)
{
    CAppParamGroup* connection = timed(device(QStringLiteral("DEV"), {10, 0, 0, 1}), 10, 0, 1, 0);
    CAppParamValue* time = ConnectionRulesAt(connection, QStringLiteral("GEN_PROD_INHIBIT_TIME"));
    EXPECT_EQ(Apply<CUserRuleValidInhibitTime>(time, CAppVariant(10.0)), 0);
    EXPECT_EQ(boxes(), QStringList{ProtocolString(11206)});
    EXPECT_EQ(Apply<CUserRuleValidInhibitTime>(time, CAppVariant(9.5)), 1);
    EXPECT_EQ(ProtocolString(11206), QStringLiteral("The inhibit time must be inferior to the RPI."));
}

// Trigger 2 shows both inhibit fields. Trigger 1 hides them and sets the activation from 2 back to
// 0, so no hidden inhibit stays active.
TEST_F(UserConnectionRulesTest, TheTriggerShowsTheInhibitFieldsAndRefreshesThePage)
{
    CountingPage page;
    CAppParamGroup* connection = timed(device(QStringLiteral("DEV"), {10, 0, 0, 1}), 20, 2, 5, 0);
    CAppParamValue* activation = ConnectionRulesAt(connection, QStringLiteral("GEN_PROD_INHIBIT_ACT"));
    CAppParamValue* time = ConnectionRulesAt(connection, QStringLiteral("GEN_PROD_INHIBIT_TIME"));
    // Two digits, the activation's hidden bit and then the time's: "00" is both shown, "11" both
    // hidden.
    auto flags = [&] {
        return std::to_string(activation->GetFlags() & 1u) + std::to_string(time->GetFlags() & 1u);
    };
    EXPECT_EQ(Apply<CUserRuleValidTrigger>(ConnectionRulesAt(connection, QStringLiteral("GEN_INPUT_TRIGGER")),
                                           CAppVariant(2u)),
              1);
    EXPECT_EQ(flags(), "00");
    EXPECT_EQ(Apply<CUserRuleValidTrigger>(ConnectionRulesAt(connection, QStringLiteral("GEN_INPUT_TRIGGER")),
                                           CAppVariant(1u)),
              1);
    EXPECT_EQ(flags(), "11");
    EXPECT_EQ(activation->GetVariant().ToULong(), 0u);
    // One refresh for each of the two accepted triggers; the refused text below adds none.
    EXPECT_EQ(page.refills, 2);
    EXPECT_EQ(Apply<CUserRuleValidTrigger>(ConnectionRulesAt(connection, QStringLiteral("GEN_INPUT_TRIGGER")),
                                           CAppVariant("x")),
              0);
    EXPECT_EQ(page.refills, 2);
}

TEST_F(UserConnectionRulesTest, TheActivationShowsTheTimeAtItsDefault)
{
    CountingPage page;
    CAppParamGroup* connection = timed(device(QStringLiteral("DEV"), {10, 0, 0, 1}), 10, 0, 10, 2);
    CAppParamValue* time = ConnectionRulesAt(connection, QStringLiteral("GEN_PROD_INHIBIT_TIME"));
    CAppParamValue* activation = ConnectionRulesAt(connection, QStringLiteral("GEN_PROD_INHIBIT_ACT"));
    // The connection is built with the time shown, so it is hidden by hand to see whether the
    // activation brings it back.
    time->ModifyFlags(0, 1);
    // Cyclic and the time not below the RPI: refused before any change.
    EXPECT_EQ(Apply<CUserRuleValidInhibitActivation>(activation, CAppVariant(2u)), 0);
    EXPECT_EQ(boxes(), QStringList{ProtocolString(11206)});
    EXPECT_EQ(time->GetFlags() & 1u, 1u);
    EXPECT_EQ(time->GetVariant().ToDouble(), 10.0);
    EXPECT_EQ(page.refills, 0);

    // With a trigger other than 2 the two times are not compared, so the same activation now goes
    // through.
    connection->SetValue(QStringLiteral("GEN_INPUT_TRIGGER"), quint32(0));
    EXPECT_EQ(Apply<CUserRuleValidInhibitActivation>(activation, CAppVariant(2u)), 1);
    EXPECT_EQ(time->GetFlags() & 1u, 0u);
    // Turning the inhibit on replaces the old 10 with the field's default of 1.
    EXPECT_EQ(time->GetVariant().ToDouble(), 1.0);
    // A value other than the default, to show that turning the inhibit off hides the time but does
    // not reset it.
    time->SetVariant(CAppVariant(3.0));
    EXPECT_EQ(Apply<CUserRuleValidInhibitActivation>(activation, CAppVariant(0u)), 1);
    EXPECT_EQ(time->GetFlags() & 1u, 1u);
    EXPECT_EQ(time->GetVariant().ToDouble(), 3.0);
    EXPECT_EQ(page.refills, 2);

    // Without a numeric inhibit time nothing changes.
    connection->RemoveParam(QStringLiteral("GEN_PROD_INHIBIT_TIME"));
    // Still accepted, but the count stays at 2: with no time to show or hide, the page is not
    // refreshed.
    EXPECT_EQ(Apply<CUserRuleValidInhibitActivation>(activation, CAppVariant(2u)), 1);
    EXPECT_EQ(page.refills, 2);
}

// The edited field decides which size is touched: the output format changes only the output size,
// the input format only the input size. The steps build on each other, so a state reached in one
// step is the start of the next.
TEST_F(UserConnectionRulesTest, TheTransferFormatFixesTheMatchingSize)
{
    CAppParamGroup* connection = Connection(device(QStringLiteral("DEV"), {10, 0, 0, 1}),
                                            QStringLiteral("DISPLAY_CONN_1"), QStringLiteral("A"));
    auto* output = new CAppParamEnumSingle(QStringLiteral("GEN_OUTPUT_TRANSFERT"));
    connection->SetAt(QStringLiteral("GEN_OUTPUT_TRANSFERT"), output);
    auto* input = new CAppParamEnumSingle(QStringLiteral("GEN_INPUT_TRANSFERT"));
    connection->SetAt(QStringLiteral("GEN_INPUT_TRANSFERT"), input);
    // The two sizes start at different values, 6 and 8, so a change to the wrong one is noticed.
    CAppParamNumeric* outputSize = AddNumeric(connection, QStringLiteral("GEN_OUTPUT_SIZE"), 6, 0, 500, 19);
    CAppParamNumeric* inputSize = AddNumeric(connection, QStringLiteral("GEN_INPUT_SIZE"), 8, 0, 500, 19);
    // Gives value, minimum and read-only bit. "0/0/2" is a size fixed at 0, and "1/1/0" an
    // editable one that may not go below 1.
    auto state = [](CAppParamNumeric* size) {
        return std::to_string(size->GetVariant().ToULong()) + "/" +
               std::to_string(size->GetMinValue().ToULong()) + "/" + std::to_string(size->GetFlags() & 2u);
    };
    const struct
    {
        CAppParamEnumSingle* edited;
        quint32 format;
        std::string output;
        std::string input;
    } steps[] = {
        {output, 3, "0/0/2", "8/0/0"}, {output, 2, "0/0/2", "8/0/0"}, {output, 7, "0/0/2", "8/0/0"},
        {output, 1, "1/1/0", "8/0/0"}, {input, 3, "1/1/0", "0/0/2"},  {input, 4, "1/1/0", "0/0/0"},
        {input, 0, "1/1/0", "0/0/0"},
    };
    // Output format 3 takes the size from 6 to 0 and locks it; format 1 unlocks it and lifts value
    // and minimum to 1. Input format 3 locks the input size at 0, and format 4 unlocks it again
    // but keeps the 0, as the old 8 is not brought back.
    for (const auto& step : steps) {
        EXPECT_EQ(Apply<CUserRuleValidTransfert>(step.edited, CAppVariant(step.format)), 1);
        EXPECT_EQ(state(outputSize), step.output) << step.format;
        EXPECT_EQ(state(inputSize), step.input) << step.format;
    }
    // Only an enumeration applies its format.
    CAppParam* plain = AddUnsigned(connection, QStringLiteral("GEN_OUTPUT_TRANSFERT_2"), 0);
    // The value is accepted, and the output size keeps the 1/1/0 of the last output step, although
    // format 3 on the enumeration would lock it at 0.
    EXPECT_EQ(Apply<CUserRuleValidTransfert>(plain, CAppVariant(3u)), 1);
    EXPECT_EQ(state(outputSize), "1/1/0");
    // A text that is not a number is refused by the enumeration.
    EXPECT_EQ(Apply<CUserRuleValidTransfert>(output, CAppVariant("x")), 0);
}

} // namespace
