// The address rules: a new device's default address, the module address
// node's check in its order, the address and DNS fields after the address
// type and DNS switch, and the characters of host names.
#include "UserConfigScene.h"

#include "UserAddressChecks.h"
#include "UserAddressRules.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace korvo::test;

using Bytes = std::vector<int>;

// The host callback is a plain function pointer and cannot carry a fixture, so the addresses it
// reports are collected here. SetUp empties the list for each test.
std::vector<Bytes> g_told;

void recordHostAddress(const quint8* address)
{
    // The four bytes are copied at once, so nothing depends on how long the pointer stays valid.
    g_told.push_back({address[0], address[1], address[2], address[3]});
}

// Replaces a parameter of the same key, so tests can call it repeatedly to change an address. A
// pointer from an earlier call for that key must not be used afterwards. The number of bytes
// becomes the number of parts, which is how tests make addresses of three or five parts.
CAppParamAddress* AddAddress(CAppParamGroup* parent, const QString& key, const Bytes& bytes)
{
    parent->RemoveParam(key);
    auto* address = new CAppParamAddress(key);
    address->SetPartNumber(int(bytes.size()));
    for (size_t index = 0; index < bytes.size(); ++index)
        address->GetData()[index] = char(bytes[index]);
    parent->SetAt(key, address);
    return address;
}

Bytes BytesOf(const QByteArray& array)
{
    Bytes bytes;
    // A char may be signed, so 255 could come back as -1; going through quint8 restores 255.
    for (char byte : array)
        bytes.push_back(quint8(byte));
    return bytes;
}

QByteArray AddressArray(const Bytes& bytes)
{
    QByteArray array;
    for (int byte : bytes)
        array.append(char(byte));
    return array;
}

Bytes ValueOf(CAppParamAddress* address)
{
    QByteArray bytes;
    address->GetData(bytes);
    return BytesOf(bytes);
}

// The default is kept apart from the value, so a test can show that a rule changed one and not the
// other.
Bytes DefaultOf(CAppParamAddress* address)
{
    QByteArray bytes;
    address->GetDefaultValue(bytes);
    return BytesOf(bytes);
}

CAppParam* AddressRulesAt(CAppParamGroup* group, const char* path)
{
    CAppParam* param = nullptr;
    group->GetAt<CAppParam>(QString::fromLatin1(path), param);
    return param;
}

QString Text(unsigned id)
{
    return ProtocolString(id);
}

class UserAddressRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_told.clear();
        SetHostAddressCallback(&recordHostAddress);
        // With the stored address at zero, a test can tell whether the rule under test stored one.
        SetModuleAddress({});
        tcpIp = scene.at(QStringLiteral("TCPIP"))->GetGroup();
        // The scene's own parameter is replaced by one whose pointer the fixture keeps. After a
        // test removes ADDR_MODE again, mode and setMode must not be used.
        tcpIp->RemoveParam(QStringLiteral("ADDR_MODE"));
        mode = static_cast<CAppParamValue*>(AddUnsigned(tcpIp, QStringLiteral("ADDR_MODE"), 0));
        AddAddress(tcpIp, QStringLiteral("GEN_IPADDR"), {192, 168, 1, 10});
        AddAddress(tcpIp, QStringLiteral("GEN_IPGATEWAY"), {0, 0, 0, 0});
        baud = scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE"));
    }
    void TearDown() override
    {
        // Some tests also call TearDown inside their loops to reset these settings between cases.
        // That drops the callback too, so a loop that counts host calls must install it again.
        SetHostAddressCallback(nullptr);
        SetInfoOption(0);
        SetModuleAddress({});
    }
    void setMask(const Bytes& bytes) { AddAddress(tcpIp, QStringLiteral("GEN_IPMASK"), bytes); }
    // The device type is carried by the name of the EQUIP_TYPE value, not by a number stored in
    // it; the address check uses it to tell servers from clients.
    CAppParamGroup* device(const QString& key, const QString& type, quint32 number, const Bytes& address)
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        auto* kind = new CAppParamValue;
        kind->SetName(type);
        node->SetAt(QStringLiteral("EQUIP_TYPE"), kind);
        AddUnsigned(node, QStringLiteral("NEXILANE NUMBER"), number);
        AddAddress(node, QStringLiteral("NET_IPADDR"), address);
        return node;
    }
    // Runs a fresh rule on the TCPIP group. An accepted address in mode 0 is stored as the module
    // address and reported to the host; a refused one is neither.
    int checkModule()
    {
        CUserRuleCheckTCPIPNode rule;
        rule.SetParam(tcpIp);
        return rule.IsValid();
    }
    void setMode(quint32 value) { mode->SetVariant(CAppVariant(value)); }
    Bytes storedModule() const
    {
        const IpAddressBytes stored = GetModuleAddress();
        return {stored[0], stored[1], stored[2], stored[3]};
    }
    QStringList boxes() const { return scene.links.sink.boxes; }

    UserConfigScene scene;
    CAppParamGroup* tcpIp = nullptr;
    CAppParamValue* mode = nullptr;
    CAppParam* baud = nullptr;
};

TEST_F(UserAddressRulesTest, TheDefaultAddressComesFromTheModuleAddressAndTheDeviceNumber)
{
    struct Case
    {
        std::optional<Bytes> mask;
        quint32 mode;
        quint32 infoOption;
        Bytes expected;
    };
    const Case cases[] = {
        {Bytes{255, 255, 255, 0}, 0, 0, {192, 168, 1, 5}},
        {Bytes{255, 255, 0, 0}, 0, 0, {192, 168, 0, 5}},
        {std::nullopt, 0, 0, {192, 168, 1, 5}},
        {Bytes{255, 255, 0, 0}, 0, 1, {192, 168, 1, 5}}, // the option ignores the mask
        {Bytes{255, 255, 0}, 0, 0, {192, 168, 1, 5}},    // a mask of three bytes counts as none
        {Bytes{255, 255, 255, 0}, 1, 0, {10, 0, 0, 99}}, // the profile's default stays
        {Bytes{255, 255, 255, 0}, 2, 0, {10, 0, 0, 99}},
    };
    for (const Case& check : cases) {
        // Clears the info option and the module address left by the case before.
        UserAddressRulesTest::TearDown();
        tcpIp->RemoveParam(QStringLiteral("GEN_IPMASK"));
        if (check.mask)
            setMask(*check.mask);
        setMode(check.mode);
        SetInfoOption(check.infoOption);
        // Device number 0x105 is 261 and does not fit one byte; the expected last byte 5 shows
        // that only the low byte is used.
        CAppParamGroup* node =
            device(QStringLiteral("DEV"), QStringLiteral("EQUIP_SERVER"), 0x105, {10, 0, 0, 1});
        CAppParamAddress* address = AddAddress(node, QStringLiteral("NET_IPADDR"), {10, 0, 0, 1});
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. The last byte, 0x63, is the 99 of the expected 10.0.0.99.
        address->SetDefaultValue(QByteArray("\x0a\x00\x00\x63", 4));
        CUserRuleDefautIpAddr rule;
        rule.SetParam(address);
        rule.InitializePage();
        EXPECT_EQ(DefaultOf(address), check.expected) << check.mode << " " << check.infoOption;
        // The rule may change only the default, never the address the user has entered.
        EXPECT_EQ(ValueOf(address), (Bytes{10, 0, 0, 1}));
        scene.root()->RemoveParam(QStringLiteral("DEV"));
    }
}

TEST_F(UserAddressRulesTest, TheDefaultAddressRaisesOnAMissingStructure)
{
    CAppParamGroup* node = device(QStringLiteral("DEV"), QStringLiteral("EQUIP_SERVER"), 5, {10, 0, 0, 1});
    CUserRuleDefautIpAddr rule;
    // First failure: the rule is attached to a parameter that is not an address.
    rule.SetParam(AddressRulesAt(node, "NEXILANE NUMBER"));
    EXPECT_THROW(rule.InitializePage(), CAppException);
    // The rule now has a proper address parameter, so the second exception comes from the missing
    // TCPIP group alone. The fixture's tcpIp is no longer part of the scene from here on.
    rule.SetParam(AddressRulesAt(node, "NET_IPADDR"));
    scene.root()->RemoveParam(QStringLiteral("TCPIP"));
    EXPECT_THROW(rule.InitializePage(), CAppException);
}

TEST_F(UserAddressRulesTest, OtherAddressModesOnlyTellTheHost)
{
    for (quint32 value : {1u, 2u}) {
        setMask({255, 0, 255, 0}); // never checked outside mode 0
        setMode(value);
        g_told.clear();
        EXPECT_EQ(checkModule(), 1);
        // The host hears of the address even though it is not stored as the module address.
        EXPECT_EQ(g_told, (std::vector<Bytes>{{192, 168, 1, 10}}));
        EXPECT_EQ(storedModule(), (Bytes{0, 0, 0, 0}));
        // Mode 1 sets bit 0 of the baud rate's flags and mode 2 clears it. Running 1 before 2
        // means the second round has a set bit to clear.
        EXPECT_EQ(baud->GetFlags() & 1u, value == 1 ? 1u : 0u) << value;
        EXPECT_TRUE(boxes().isEmpty());
    }
    // In mode 0 the module checks need the mask: without one the address is
    // refused without a message.
    setMode(0);
    tcpIp->RemoveParam(QStringLiteral("GEN_IPMASK"));
    EXPECT_EQ(checkModule(), 0);
    EXPECT_EQ(baud->GetFlags() & 1u, 0u);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UserAddressRulesTest, TheMaskMustBeOneRunOfOnes)
{
    struct Case
    {
        Bytes mask;
        int accepted;
        QString box;
    };
    // The form of the mask is judged before the address is split by it. The last byte 253 is
    // 11111101 in binary, with a zero between ones, so it is refused as a mask. 254 is well
    // formed, but 10 & 1 leaves host part 0. An all-zero mask is also well formed and leaves
    // network part 0.
    const Case cases[] = {
        {{255, 255, 255, 0}, 1, {}},
        {{255, 255, 255, 254}, 0, Text(11182)}, // a valid mask that leaves .10 no host part
        {{255, 255, 255, 253}, 0, Text(11181)},
        {{255, 0, 255, 0}, 0, Text(11181)},
        {{255, 255, 0}, 0, Text(11181)},
        {{255, 255, 255, 0, 0}, 0, Text(11181)},
        {{0, 0, 0, 0}, 0, Text(11037)}, // a valid mask, but it leaves no network part
    };
    for (const Case& check : cases) {
        // An address stored by an accepted case would otherwise still be there when the next case
        // is refused.
        UserAddressRulesTest::TearDown();
        SetHostAddressCallback(&recordHostAddress);
        g_told.clear();
        scene.links.sink.boxes.clear();
        setMask(check.mask);
        EXPECT_EQ(checkModule(), check.accepted) << check.mask.size() << " " << check.mask.back();
        EXPECT_EQ(boxes(), check.box.isEmpty() ? QStringList{} : QStringList{check.box});
        EXPECT_EQ(storedModule(), (check.accepted ? Bytes{192, 168, 1, 10} : Bytes{0, 0, 0, 0}));
        // Accepted is 0 or 1 and so is also the expected number of calls to the host.
        EXPECT_EQ(g_told.size(), size_t(check.accepted));
    }
}

TEST_F(UserAddressRulesTest, OnlyServerDevicesWithTheModuleAddressAreRefused)
{
    setMask({255, 255, 255, 0});
    // Four near misses that must not count as a conflict: a client with the same address, a server
    // with only three address bytes, a server that differs in the last byte, and a group that has
    // the address but no device type.
    device(QStringLiteral("CLIENT"), QStringLiteral("EQUIP_CLIENT"), 3, {192, 168, 1, 10});
    device(QStringLiteral("SHORT"), QStringLiteral("EQUIP_SERVER"), 4, {192, 168, 1});
    device(QStringLiteral("OTHER"), QStringLiteral("EQUIP_SERVER"), 6, {192, 168, 1, 11});
    AddAddress(AddGroup(scene.root(), QStringLiteral("SLAVE")), QStringLiteral("NET_IPADDR"),
               {192, 168, 1, 10});
    EXPECT_EQ(checkModule(), 1);
    EXPECT_TRUE(boxes().isEmpty());

    // The accepted check above stored the address and told the host; both are cleared so that the
    // refusal below can be seen to do neither.
    SetModuleAddress({});
    g_told.clear();
    device(QStringLiteral("SAME"), QStringLiteral("EQUIP_SERVER"), 7, {192, 168, 1, 10});
    EXPECT_EQ(checkModule(), 0);
    // The message names the conflicting device by its number, 7, in place of the placeholder.
    EXPECT_EQ(boxes(), QStringList{Text(11035).replace(QStringLiteral("%d"), QStringLiteral("7"))});
    EXPECT_EQ(scene.links.sink.boxStyles.back(), 48u);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(storedModule(), (Bytes{0, 0, 0, 0}));
}

TEST_F(UserAddressRulesTest, TheModuleAddressPassesTheModuleChecks)
{
    setMask({255, 255, 255, 0});
    struct Case
    {
        Bytes address;
        Bytes gateway;
        QString box;
        unsigned style;
    };
    const Case cases[] = {
        {{127, 0, 0, 1}, {0, 0, 0, 0}, Text(11060), 0},
        {{224, 0, 0, 1}, {0, 0, 0, 0}, Text(11179), 0},
        {{192, 168, 1, 255}, {0, 0, 0, 0}, Text(11061), 0},
        {{192, 168, 1, 0}, {0, 0, 0, 0}, Text(11182), 48},
        {{192, 168, 1, 10}, {192, 168, 2, 1}, Text(11183), 48},
        {{192, 168, 1, 10}, {192, 168, 1, 1}, {}, 0},
    };
    for (const Case& check : cases) {
        scene.links.sink.boxes.clear();
        scene.links.sink.boxStyles.clear();
        AddAddress(tcpIp, QStringLiteral("GEN_IPADDR"), check.address);
        AddAddress(tcpIp, QStringLiteral("GEN_IPGATEWAY"), check.gateway);
        EXPECT_EQ(checkModule(), check.box.isEmpty() ? 1 : 0) << check.address[3];
        EXPECT_EQ(boxes(), check.box.isEmpty() ? QStringList{} : QStringList{check.box});
        if (!check.box.isEmpty()) {
            // Only the bits of 0x30 are compared: 48 means both are set, 0 that neither is. Other
            // style bits may differ.
            EXPECT_EQ(scene.links.sink.boxStyles.front() & 0x30u, check.style);
        }
    }
}

TEST_F(UserAddressRulesTest, ADeviceAddressIsJudgedAgainstTheModulesAddressAndMask)
{
    struct Case
    {
        const char* name;
        Bytes mask;
        Bytes address;
        int accepted;
        unsigned text;
    };
    const Case cases[] = {
        {"another host of the module's network", {255, 255, 255, 0}, {192, 168, 1, 20}, 1, 0},
        {"the module's own address", {255, 255, 255, 0}, {192, 168, 1, 10}, 0, 11036},
        {"network part zero", {0, 0, 0, 0}, {192, 168, 1, 20}, 0, 11037},
        {"host part zero", {255, 255, 255, 0}, {192, 168, 1, 0}, 0, 11182},
        {"out of range before the module is asked", {255, 255, 255, 0}, {127, 0, 0, 1}, 0, 11060},
    };
    for (const Case& check : cases) {
        scene.links.sink.boxes.clear();
        scene.links.sink.boxStyles.clear();
        setMask(check.mask);
        EXPECT_EQ(ValidateIpAgainstModule(AddressArray(check.address), 1), check.accepted) << check.name;
        EXPECT_EQ(boxes(), check.text ? QStringList{Text(check.text)} : QStringList{}) << check.name;
        // The box style is pinned only for the three messages that come from the comparison with
        // the module.
        if (check.text == 11036 || check.text == 11037 || check.text == 11182) {
            EXPECT_EQ(scene.links.sink.boxStyles.front(), 48u) << check.name;
        }
    }
    // No module address: refused, and the caller explains.
    setMask({255, 255, 255, 0});
    scene.links.sink.boxes.clear();
    tcpIp->RemoveParam(QStringLiteral("GEN_IPADDR"));
    EXPECT_EQ(ValidateIpAgainstModule(AddressArray({192, 168, 1, 20}), 1), 0);
    EXPECT_TRUE(boxes().isEmpty());
    // Another address mode leaves only the range check.
    setMode(1);
    // GEN_IPADDR is still missing here, so acceptance shows that the module's address is not
    // consulted outside mode 0.
    EXPECT_EQ(ValidateIpAgainstModule(AddressArray({192, 168, 1, 20}), 1), 1);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UserAddressRulesTest, TheAddressTypeAndTheDnsSwitchGovernTheFields)
{
    const char* const fields[] = {"GEN_IPADDR", "GEN_NEWIPADDR",  "GEN_IPGATEWAY", "GEN_IPMASK",
                                  "GEN_DOMAIN", "SEL_PORT_SPEED", "SELECT_DUPLEX"};
    CAppParamGroup* port = AddGroup(scene.root(), QStringLiteral("PORT"));
    auto* type = static_cast<CAppParamValue*>(AddUnsigned(port, QStringLiteral("ENABLE_ADDRESS_TYPE"), 0));
    auto* dns = static_cast<CAppParamValue*>(AddUnsigned(port, QStringLiteral("ENABLE_DNS"), 0));
    for (const char* key : fields)
        AddUnsigned(port, QString::fromLatin1(key), 0);
    AddUnsigned(port, QStringLiteral("GEN_PRIMARY_DNS"), 0);
    AddUnsigned(port, QStringLiteral("GEN_SECONDARY_DNS"), 0);
    // Writes bit 0 of the flags as one digit per field: seven for the fields in their listed
    // order, a blank, then two for the DNS addresses. A single comparison thus covers all nine.
    auto hidden = [&] {
        std::string flags;
        for (const char* key : fields)
            flags += std::to_string(AddressRulesAt(port, key)->GetFlags() & 1u);
        flags += ' ';
        for (const char* key : {"GEN_PRIMARY_DNS", "GEN_SECONDARY_DNS"})
            flags += std::to_string(AddressRulesAt(port, key)->GetFlags() & 1u);
        return flags;
    };
    struct Step
    {
        bool typeEdited;
        CAppVariant value;
        std::string expected;
    };
    // Type 1 sets the bit on everything, and type 2 clears it on the seven fields. The DNS pair is
    // clear only while the type is 2 and the switch is 1: in the fifth step the type is 1, so the
    // switch changes nothing, and in the last one switch value 2 counts as off.
    const Step steps[] = {
        {true, CAppVariant(1u), "1111111 11"},  {true, CAppVariant(2u), "0000000 11"},
        {false, CAppVariant(1u), "0000000 00"}, {true, CAppVariant(1u), "1111111 11"},
        {false, CAppVariant(0u), "1111111 11"}, {true, CAppVariant(2u), "0000000 11"},
        {false, CAppVariant(1u), "0000000 00"}, {false, CAppVariant(2u), "0000000 11"},
    };
    for (const Step& step : steps) {
        if (step.typeEdited) {
            CUserRuleValidAddressTypePortConf rule;
            rule.SetParam(type);
            EXPECT_EQ(rule.IsValueValid(step.value), 1);
            // The rule judges a value before it is stored. The test then stores it itself, because
            // the other switch's rule reads it in a later step.
            type->SetVariant(step.value);
        } else {
            CUserRuleValidDns rule;
            rule.SetParam(dns);
            EXPECT_EQ(rule.IsValueValid(step.value), 1);
            dns->SetVariant(step.value);
        }
        EXPECT_EQ(hidden(), step.expected);
    }
    const std::string before = hidden();
    CUserRuleValidDns rule;
    rule.SetParam(dns);
    // A text is not a switch value: it is refused without a box and must leave the flags alone.
    EXPECT_EQ(rule.IsValueValid(CAppVariant(QStringLiteral("on"))), 0);
    EXPECT_EQ(hidden(), before);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UserAddressRulesTest, HostAndDomainNamesRefuseCodesAbove255Only)
{
    struct Case
    {
        QString name;
        int accepted;
    };
    const Case cases[] = {
        {QStringLiteral("plant-\u00fc"), 1}, {QStringLiteral("\u00ff"), 1},          {QString(), 1},
        {QStringLiteral("plant-\u20ac"), 0}, {QString::fromUtf16(u"\U0001F600"), 0},
    };
    for (const Case& check : cases) {
        for (int domain = 0; domain < 2; ++domain) {
            scene.links.sink.boxes.clear();
            CUserRuleValidHost_Name host;
            CUserRuleValidDomain_Name name;
            // The cast gives both branches the common base type, so the reference binds to the
            // chosen rule itself. Both rules must treat every name alike and show the same text.
            CAppRuleCheckParam& rule = domain ? static_cast<CAppRuleCheckParam&>(name) : host;
            EXPECT_EQ(rule.IsValueValid(CAppVariant(check.name)), check.accepted) << check.name.toStdString();
            EXPECT_EQ(boxes(), check.accepted ? QStringList{} : QStringList{Text(11009)});
        }
    }
    EXPECT_EQ(Text(11009), QStringLiteral("Only ASCII characters shall be used."));
}

TEST_F(UserAddressRulesTest, TheModulePageShowsTheAddressModeForAStaticAddress)
{
    CUserRuleInitTCPIPProperties withoutOptions;
    withoutOptions.SetParam(tcpIp);
    // No display options are set yet, and the page cannot be initialised without them.
    EXPECT_THROW(withoutOptions.InitializePage(), CAppException);
    SetDisplayOption(new CAppParamGroup(QStringLiteral("options"))); // the scene empties it again
    for (quint32 value : {0u, 1u}) {
        mode->ModifyFlags(0, 1);
        setMode(value);
        CUserRuleInitTCPIPProperties rule;
        rule.SetParam(tcpIp);
        rule.InitializePage();
        // Bit 0 ends up clear for mode 0, the static address, and set for mode 1, so the address
        // mode shows only in the first case.
        EXPECT_EQ(mode->GetFlags() & 1u, value == 0 ? 0u : 1u);
    }
    tcpIp->RemoveParam(QStringLiteral("ADDR_MODE"));
    CUserRuleInitTCPIPProperties rule;
    rule.SetParam(tcpIp);
    // The options are in place by now, so this exception comes from the missing ADDR_MODE.
    EXPECT_THROW(rule.InitializePage(), CAppException);
}

} // namespace
