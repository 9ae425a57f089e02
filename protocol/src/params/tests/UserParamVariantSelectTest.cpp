/*
 * Checks how a variant entry of an EDS file turns its selector into a number, how that number
 * picks one of the entry's pairs, and how assemblies use the result when they are built or
 * searched for parameters. Each test writes a small EDS text, loads it into an AssemblyDevice and
 * reads the outcome from the returned values and from the messages and boxes that the host
 * records. Many cases cut three bits from Param4, which gives 7, so the pair with the value 7 is
 * the one that counts. Host and choice sheets are set up before the device that reports to them.
 */
#include "CAppParamEnumSingle.h"
#include "CAppParamValue.h"
#include "UserParamNumericEIP.h"
#include "UserAssemblyTestSupport.h"
#include "UserParamLookups.h"

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

// Param4 is an 8-bit selector holding 0x1C; Param8 a text.
const std::string kUserParamVariantSelectParams =
    "Param1 = 0, , \"\", 0, 0xC6, 1, \"Byte\", \"\", \"\", 0, 255, 0xA5;\n"
    "Param4 = 0, , \"\", 0, 0xC6, 1, \"Selector\", \"\", \"\", 0, 255, 0x1C;\n"
    "Param5 = 0, , \"\", 0, 0xC7, 2, \"Word\", \"\", \"\", 0, 65535, 0x1234;\n"
    "Param8 = 0, , \"\", 0, 0xD0, 4, \"Text\", \"\", \"\", , , \"abcd\";\n";

// The selector follows the empty fields after the help text, and the pairs follow as value, entry,
// value, entry. The selector may carry a start bit and a bit count, as in Param4:2:3.
std::string VariantEntry(const std::string& key, const std::string& selector, const std::string& pairs)
{
    return key + " = \"Mode\", \"Help\", , , , " + selector + ", " + pairs + ";\n";
}

TEST(VariantSwitchValue, StartAndCountCutTheSelector)
{
    struct Case
    {
        const char* selector;
        int result;
        quint64 value;
        const char* warning;
    };
    // The selector is shifted right by the start and masked to the count: 0x1C >> 2 is 7, and
    // three bits of it are still 7. Without a count everything above the start stays, so Param4:3
    // gives 3. 0x1234 from bit 4 over 8 bits gives 0x23. Assembly bytes count from the lowest, so
    // 0x11, 0x22 read as 0x2211 and give 0x21. A range must end within the selector: 6 + 3 is 9,
    // beyond 8 bits. An unknown parameter or a plain number fails without a warning.
    const Case cases[] = {
        {"Param4:2:3", 1, 7, nullptr},
        {"Param4", 1, 0x1C, nullptr},
        {"Param4:3", 1, 3, nullptr},
        {"Param5:4:8", 1, 0x23, nullptr},
        // The selector of an assembly is its data: 0x11, 0x22.
        {"Assem2:4:8", 1, 0x21, nullptr},
        {"Param4:9", 0, 0,
         "Error. The variant Variant1 contains a bit offset (9) bigger than the selector size (8)."},
        {"Param4:6:3", 0, 0,
         "The variant Variant1 contains a bit offset (6) + number of bits to use (3) bigger than the "
         "selector "
         "size (8)."},
        // A start beyond the 64 bits of the value selects nothing, whatever
        // the selector's size.
        {"Assem3:70", 0, 0,
         "Error. The variant Variant1 contains a bit offset (70) bigger than the selector size (80)."},
        {"Param99", 0, 0, nullptr},
        {"0x01", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh host for each case keeps the warnings of one selector out of the count for the
        // next.
        HostScope host;
        AssemblyDevice device(kUserParamVariantSelectParams +
                              "Assem2 = \"B\", \"\", , , , , 8, 0x11, 8, 0x22;\n" +
                              "Assem3 = \"C\", \"\", 10, , , , 8, 0xFF;\n" +
                              VariantEntry("Variant1", c.selector, "1, Param1, 7, Param5"));
        CUserParamVariant* variant = device.Variant("Variant1");
        ASSERT_NE(variant, nullptr) << c.selector;
        // No case expects 99, so a call that reports success without writing the value is caught.
        // After a refusal the value is not compared.
        quint64 value = 99;
        EXPECT_EQ(variant->GetSwitchValue(value, &device.base.device, &device.base.device), c.result)
            << c.selector;
        if (c.result) {
            EXPECT_EQ(value, c.value) << c.selector;
        }
        const QStringList warnings = host.MessagesAt(1);
        ASSERT_EQ(warnings.size(), c.warning ? 1 : 0) << c.selector;
        if (c.warning) {
            // Only the end is compared, because the message may carry other text, such as the file
            // and device, in front.
            EXPECT_TRUE(warnings.front().endsWith(QString::fromLatin1(c.warning)))
                << warnings.front().toStdString();
        }
    }
}

TEST(VariantSwitchValue, ATextSelectorIsRefusedWithABox)
{
    HostScope host;
    AssemblyDevice device(kUserParamVariantSelectParams +
                          VariantEntry("Variant1", "Param8", "1, Param1, 2, Param5"));
    quint64 value = 0;
    // Param8 holds "abcd", which is no number, so the call fails before any pair matters. The user
    // sees the bare text in a box, and the same text arrives as a message of level 0.
    EXPECT_EQ(device.Variant("Variant1")->GetSwitchValue(value, &device.base.device, &device.base.device), 0);
    const QString text =
        QStringLiteral("Error. The param Param8 of the EDS is used as a selector in the variant "
                       "Variant1 but it is not a numerical value.");
    ASSERT_EQ(host.sink.boxes.size(), 1);
    EXPECT_EQ(host.sink.boxes.front(), text);
    ASSERT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_TRUE(host.MessagesAt(0).front().endsWith(text));
}

TEST(VariantSwitchValue, AProxySelectorIsLookedUpProxiedAndKeepsItsText)
{
    HostScope host;
    AssemblyDevice device(kUserParamVariantSelectParams +
                          VariantEntry("Variant1", "ProxyParam4", "1, Param1, 2, Param5"));
    // The proxied copy of the proxy's selector, as the device model keeps it.
    auto* proxied = new CUserParamNumericEIP(QStringLiteral("Selector"));
    // The proxied copy holds 2 while Param4 itself holds 0x1C, so the value shows which of the two
    // was read.
    proxied->SetType(CAppVariant::VT_UI1);
    proxied->SetVariant(CAppVariant(quint8(2)));
    device.base.params->SetAt(QStringLiteral("ProxiedParam4"), proxied);
    CUserParamVariant* variant = device.Variant("Variant1");
    quint64 value = 0;
    ASSERT_EQ(variant->GetSwitchValue(value, &device.base.device, &device.base.device), 1);
    EXPECT_EQ(value, 2u);
    // The lookup goes to ProxiedParam4, but the variant must keep the selector text of its entry,
    // or a later lookup would start from a changed name. SelectEntry, called afterwards, still
    // finds the value 2 and with it Param5.
    EXPECT_EQ(variant->GetSwitch(), QStringLiteral("ProxyParam4"));
    QString entry;
    variant->SelectEntry(&device.base.device, &device.base.device, entry);
    EXPECT_EQ(entry, QStringLiteral("Param5"));
}

TEST(VariantSelectEntry, TheValueSelectsItsEntry)
{
    struct Case
    {
        const char* pairs;
        const char* entry;
    };
    // The selector Param4:2:3 gives 7 in every case. The first two cases place the matching pair
    // first and last, so the position in the list must not matter.
    const Case cases[] = {
        {"7, Param1, 3, Param5", "Param1"},
        {"3, Param5, 7, Assem2", "Assem2"},
        // A last value without an entry never selects.
        {"3, Param5, 4, Param1, 7", ""},
    };
    for (const Case& c : cases) {
        HostScope host;
        AssemblyDevice device(kUserParamVariantSelectParams + "Assem2 = \"B\", \"\", , , , , 8, 0x11;\n" +
                              VariantEntry("Variant1", "Param4:2:3", c.pairs));
        QString entry;
        device.Variant("Variant1")->SelectEntry(&device.base.device, &device.base.device, entry);
        EXPECT_EQ(entry, QString::fromLatin1(c.entry)) << c.pairs;
        const QStringList warnings = host.MessagesAt(1);
        // An empty expected entry stands for the case without a match: it must leave the output
        // text empty and give exactly one warning, while a match gives none.
        ASSERT_EQ(warnings.size(), *c.entry ? 0 : 1) << c.pairs;
        // The host gets it without the file and device in front.
        if (!*c.entry) {
            EXPECT_EQ(warnings.front(),
                      QStringLiteral(
                          "The variant Variant1:Mode has no field corresponding to the switch selector."));
        }
    }
}

TEST(VariantSelectEntry, AnAmbiguityIsAskedOncePerObject)
{
    HostScope host;
    ScriptedChoiceSheets sheets;
    // The scripted answer is an index into the candidates offered: 1 stands for the second,
    // Param5. All three pairs have the value 7, so all three are offered.
    sheets.choices = {1};
    AssemblyDevice device(kUserParamVariantSelectParams +
                          VariantEntry("Variant1", "Param4:2:3", "7, Param1, 7, Param5, 7, Assem9"));
    // This number appears in the title of the sheet as "Device number 5".
    AddNumber(&device.base.device, QStringLiteral("NEXILANE NUMBER"), 5);
    // The node is the module of slot 3 of a chassis whose device names its
    // slots: the sheet gives the slot's name, not its index.
    CAppParamGroup rack(QStringLiteral("Rack"));
    auto* slotNames = new CAppParamEnumSingle(QStringLiteral("Slots"));
    for (quint32 slot = 0; slot < 4; ++slot)
        slotNames->AddEntry(slot, QStringLiteral("Bay %1").arg(QChar(u'A' + slot)));
    rack.SetAt(QStringLiteral("DISPLAY_SLOT"), slotNames);
    // The module lies two groups below the rack that holds DISPLAY_SLOT, so the slot's name has to
    // be found further up the tree. INDEX_SLOT 3 matches the entry 'A' + 3, hence "Bay D".
    CAppParamGroup* module =
        AddGroup(AddGroup(&rack, QStringLiteral("GRP_CHASSISMODULE_1")), QStringLiteral("GRP_MODULE_1"));
    AddNumber(module, QStringLiteral("INDEX_SLOT"), 3);
    CUserParamVariant* variant = device.Variant("Variant1");
    QString entry;
    variant->SelectEntry(module, &device.base.device, entry);
    EXPECT_EQ(entry, QStringLiteral("Param5"));
    ASSERT_EQ(sheets.names.size(), 1);
    EXPECT_EQ(sheets.names.front(),
              QStringLiteral("Device number 5. Slot Bay D. Select a parameter in this variant"));
    EXPECT_EQ(sheets.helps.front(),
              QStringLiteral("The variant contains multiple selection possible for the "
                             "current value of the selector. Select a parameter in this "
                             "variant"));
    // Parameters by their display names; what no parameter names as it is.
    EXPECT_EQ(sheets.entries.front(), (QStringList{"Byte", "Word", "Assem9"}));
    // The same candidates again: the stored choice, nobody asked.
    for (int again = 0; again < 3; ++again) {
        // Clearing the text first makes sure that each round really writes the entry and does not
        // pass on the result of the round before.
        entry.clear();
        variant->SelectEntry(module, &device.base.device, entry);
        EXPECT_EQ(entry, QStringLiteral("Param5"));
    }
    EXPECT_EQ(sheets.names.size(), 1);
    // Another object asks for itself.
    AssemblyDevice other(kUserParamVariantSelectParams +
                         VariantEntry("Variant1", "Param4:2:3", "7, Param1, 7, Param5"));
    entry.clear();
    // This device has no number and its node no slot, so the title shows 0 and an empty slot name.
    // The choice made for the first variant does not carry over, although both share the name
    // Variant1.
    other.Variant("Variant1")->SelectEntry(&other.base.device, nullptr, entry);
    EXPECT_EQ(entry, QStringLiteral("Param1"));
    ASSERT_EQ(sheets.names.size(), 2);
    EXPECT_EQ(sheets.names.back(),
              QStringLiteral("Device number 0. Slot . Select a parameter in this variant"));
}

TEST(VariantSelectEntry, AChangedCandidateListIsAskedAgain)
{
    HostScope host;
    ScriptedChoiceSheets sheets;
    sheets.choices = {1, 0};
    // The full selector 0x1C offers Param1 and Param5, and the value 3 offers Param1 and Param8.
    // Param1 is in both lists, so a stored choice may only be reused when the whole list is the
    // same.
    AssemblyDevice device(kUserParamVariantSelectParams +
                          VariantEntry("Variant1", "Param4",
                                       "0x1C, Param1, 0x1C, Param5, 3, Param1, "
                                       "3, Param8"));
    CUserParamVariant* variant = device.Variant("Variant1");
    QString entry;
    // The entry is selected without a node or a device, so both arguments may be null here even
    // when the user has to be asked.
    variant->SelectEntry(nullptr, nullptr, entry);
    EXPECT_EQ(entry, QStringLiteral("Param5"));
    // The new selector value changes the candidates. The second scripted answer, 0, gives Param1;
    // reusing the earlier index 1 would give Param8, and reusing the earlier entry would give
    // Param5.
    ASSERT_TRUE(device.base.params->SetValue(QStringLiteral("Param4"), CAppVariant(quint8(3))));
    entry.clear();
    variant->SelectEntry(nullptr, nullptr, entry);
    EXPECT_EQ(entry, QStringLiteral("Param1"));
    EXPECT_EQ(sheets.names.size(), 2);
}

TEST(AssemblyVariantMembers, TheSelectedEntryStandsInForOneBuild)
{
    HostScope host;
    AssemblyDevice device(kUserParamVariantSelectParams +
                          "Assem1 = \"A\", \"\", , , , , 8, Param1, 0, Variant1, 4, Variant2:4;\n" +
                          VariantEntry("Variant1", "Param4:2:3", "7, Param5, 1, Param1") +
                          VariantEntry("Variant2", "Param4:2:3", "1, Param5, 7, Param1"));
    CUserParamAssembly* assembly = device.Assembly("Assem1");
    // These copies are the state that both the build and the later RestoreMembers call have to
    // bring back.
    const QStringList references = assembly->GetMemberReferences();
    const QByteArray kinds = assembly->GetMemberKinds();
    QByteArray bits;
    // The selector gives 7, so Variant1 stands for Param5 and Variant2 for Param1. A member size
    // of 0 takes the 16 bits of Param5 itself. The members fill 8 + 16 + 4 = 28 bits, and the
    // build returns 32, the size in whole bytes. Bits are listed lowest first, so the upper half
    // of 0xA5, 1010, reads 0101.
    ASSERT_EQ(device.Build("Assem1", bits), 32);
    // Param1, Param5's 16 bits, bits 4 to 7 of Param1 (0xA5): 28 bits.
    EXPECT_EQ(BitText(bits), ByteBits({0xA5, 0x34, 0x12}) + QStringLiteral("0101"));
    EXPECT_EQ(assembly->GetMemberReferences(), references);
    EXPECT_EQ(assembly->GetMemberKinds(), kinds);
    // Replaced by hand: the reference keeps the offset, the kind follows
    // the entry.
    assembly->ResolveVariantMembers(0, 0, &device.base.device, &device.base.device);
    // Variant2:4 becomes Param1:4, because the offset belongs to the member and not to the entry
    // chosen. All three members then have the same kind as the plain parameter Param1.
    EXPECT_EQ(assembly->GetMemberReferences(), (QStringList{"Param1", "Param5", "Param1:4"}));
    EXPECT_EQ(assembly->GetMemberKinds(), QByteArray::fromHex("020202"));
    // A replacement made by hand lasts until this call, which must bring back the variant
    // references and kinds, or the next build would no longer follow the selector.
    assembly->RestoreMembers();
    EXPECT_EQ(assembly->GetMemberReferences(), references);
    EXPECT_EQ(assembly->GetMemberKinds(), kinds);
}

TEST(AssemblyVariantMembers, NestedBuildsLeaveTheMembersAsTheyWere)
{
    HostScope host;
    // Mutual assemblies with a variant member, and a variant whose selector
    // is the assembly that holds it.
    AssemblyDevice device(kUserParamVariantSelectParams +
                          "Assem1 = \"A\", \"\", , , , , 8, Assem2, 0, Variant1;\n" +
                          "Assem2 = \"B\", \"\", , , , , 8, Assem1;\n" +
                          "Assem3 = \"C\", \"\", , , , , 8, 0x07, 0, Variant3;\n" +
                          VariantEntry("Variant1", "Param4:2:3", "7, Param5, 1, Param1") +
                          VariantEntry("Variant3", "Assem3", "7, Param5, 1, Param1"));
    for (const char* key : {"Assem1", "Assem2", "Assem3"}) {
        CUserParamAssembly* assembly = device.Assembly(key);
        const QStringList references = assembly->GetMemberReferences();
        const QByteArray kinds = assembly->GetMemberKinds();
        QByteArray bits;
        // The returned size is left unchecked, since mutual assemblies cannot give a meaningful
        // one. What counts is that every nested build restores the members it replaced.
        device.Build(key, bits);
        EXPECT_EQ(assembly->GetMemberReferences(), references) << key;
        EXPECT_EQ(assembly->GetMemberKinds(), kinds) << key;
        // Assem1 is checked in every round because a build of Assem2 runs through it and could
        // leave Variant1 replaced there.
        EXPECT_EQ(device.Assembly("Assem1")->GetMemberReferences(), (QStringList{"Assem2", "Variant1"}))
            << key;
    }
    // Inside its own selector's build the variant is not replaced: Assem3
    // reads 0x07 and selects Param5.
    QByteArray bits;
    // The 8 bits of the constant and the 16 of Param5 make 24.
    EXPECT_EQ(device.Build("Assem3", bits), 24);
    EXPECT_EQ(BitText(bits), ByteBits({0x07, 0x34, 0x12}));
}

TEST(AssemblyCollectMemberParams, ParametersOfMembersSubAssembliesAndVariants)
{
    HostScope host;
    AssemblyDevice device(kUserParamVariantSelectParams +
                          "Assem1 = \"A\", \"\", , , , , 8, Param1, 8, Assem2, 0, Variant1, 4, "
                          "Param1:4, 8, 0x01, 0, Param77;\n" +
                          "Assem2 = \"B\", \"\", , , , , 8, Param4, 8, Variant2;\n" +
                          VariantEntry("Variant1", "Param4:2:3", "7, Param5, 1, Param1") +
                          VariantEntry("Variant2", "Param4:2:3", "7, Assem3, 1, Param1") +
                          "Assem3 = \"C\", \"\", , , , , 8, Param8;\n");
    QList<CAppParam*> params;
    int counter = 0;
    // The walk goes depth first in member order: Param1, then Assem2 with Param4 and, through
    // Variant2, the Param8 of Assem3, then Param5 through Variant1, then Param1 again for
    // Param1:4. Duplicates stay in the list. The constant 0x01 and the unknown Param77 add nothing
    // and cause no message.
    device.Assembly("Assem1")->CollectMemberParams(params, &device.base.device, &device.base.device, counter);
    QStringList keys;
    for (CAppParam* param : params)
        keys.append(param->GetKey());
    EXPECT_EQ(keys, (QStringList{"Param1", "Param4", "Param8", "Param5", "Param1"}));
    // Assem2, Variant2, Variant1.
    EXPECT_EQ(counter, 3);
    EXPECT_TRUE(host.sink.messages.isEmpty());
}

TEST(AssemblyCollectMemberParams, MutualAssembliesStopWithinTheLimit)
{
    HostScope host;
    AssemblyDevice device(kUserParamVariantSelectParams +
                          "Assem1 = \"A\", \"\", , , , , 8, Param1, 8, Assem2;\n"
                          "Assem2 = \"B\", \"\", , , , , 8, Param4, 8, Assem1;\n");
    QList<CAppParam*> params;
    int counter = 0;
    device.Assembly("Assem1")->CollectMemberParams(params, &device.base.device, &device.base.device, counter);
    // The top call adds Param1 with the counter at 0, and each of the next 100 descents adds one
    // parameter, which makes 101. The descent that brings the counter to 101 is refused. Odd
    // counts lead to Assem2, so the message names that assembly, and it comes once although 100
    // levels return through it.
    EXPECT_EQ(counter, 101);
    EXPECT_EQ(params.size(), 101);
    ASSERT_EQ(host.sink.boxes.size(), 1);
    ASSERT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_TRUE(host.MessagesAt(0).front().contains(
        QStringLiteral("Fatal Error. The assembly Assem2 has a member on itself in the EDS file.")))
        << host.MessagesAt(0).front().toStdString();
}

TEST(EdsEntryLookups, TypedLookupsAndNarrowTexts)
{
    AssemblyDevice device(kUserParamVariantSelectParams + "Assem1 = \"A\", \"\", , , , , 8, Param1;\n" +
                          VariantEntry("Variant1", "Param4", "1, Param1, 2, Param5"));
    CUserParamAssembly* assembly = nullptr;
    EXPECT_EQ(device.assemblies->GetAt(QStringLiteral("Assem1"), assembly), 1);
    EXPECT_EQ(assembly, device.Assembly("Assem1"));
    CUserParamVariant* variant = nullptr;
    // A missing key returns 0 and leaves the pointer null. A key that exists with another class
    // throws instead, so the caller can tell the two apart.
    EXPECT_EQ(device.assemblies->GetAt(QStringLiteral("Variant7"), variant), 0);
    EXPECT_EQ(variant, nullptr);
    CUserParamProx* proxy = nullptr;
    try {
        device.assemblies->GetAt(QStringLiteral("Variant1"), proxy);
        ADD_FAILURE() << "a variant taken for a proxy entry";
    } catch (CAppException& error) {
        EXPECT_TRUE(error.GetMessageW().contains(QStringLiteral("Not an derived class for this pointer")));
    }
    auto* text = new CAppParamValue(QStringLiteral("Name"));
    device.base.device.SetAt(QStringLiteral("TOPIC NAME"), text);
    // The narrow text is read one byte per character, so 0xFC becomes U+00FC. The literal is split
    // because the f after it is a hex digit and would otherwise become part of the escape.
    EXPECT_EQ(FindSetStringValueA(&device.base.device, QStringLiteral("TOPIC NAME"),
                                  "Pr\xfc"
                                  "fstand"),
              1);
    EXPECT_EQ(text->GetVariant().ToString(), QStringLiteral("Pr\u00fc"
                                                            "fstand"));
    // A missing key and a null group both return 0, and the lookup does not create the parameter.
    EXPECT_EQ(FindSetStringValueA(&device.base.device, QStringLiteral("NO SUCH"), "x"), 0);
    EXPECT_EQ(FindSetStringValueA(nullptr, QStringLiteral("TOPIC NAME"), "x"), 0);
}

} // namespace
