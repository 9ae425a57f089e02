/*
 * Checks how Rack, ProxyAssem and Variant entries of an EDS file are read into their parameter
 * objects. The entry text is split by EntryFields; rack and variant objects take the fields in
 * LoadFromEds, which returns 1 or 0 and sets an error id, while the proxy object keeps the tokens
 * as they are. A failed read does not clear the object: values stored before the error stay, and
 * the failure tests rely on that to show where reading stopped.
 */
#include "UserEdsTestSupport.h"
#include "UserParamProx.h"
#include "UserParamRack.h"
#include "UserParamVariant.h"
#include "BaseHostMessages.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::EntryFields;

// A rack entry filled in a group under its keyword, as the analyser adds it.
struct RackEntry
{
    // The load runs in the constructor, after the member initialisers, so errorId and result hold
    // its outcome afterwards. rack is only a pointer to the object placed in group, so it is used
    // while the RackEntry is in scope.
    explicit RackEntry(const char* entry)
    {
        rack = static_cast<CUserParamRack*>(group.SetAt(QStringLiteral("Rack1"), new CUserParamRack));
        result = rack->LoadFromEds(EntryFields(entry), errorId);
    }
    CAppParamGroup group;
    CUserParamRack* rack = nullptr;
    int errorId = 0;
    int result = 0;
};

TEST(EdsRackEntry, ReadsTheIdentityAndTheLegalSlots)
{
    // The first five values are the identity, the next three are passed over whatever they hold,
    // and the slots start at the ninth. 0x10003 loses its upper bits and becomes 3.
    RackEntry entry("Rack1 = 1, 12, 0x0203, 2, 5, , \"unused\", 7, 1, 0x0F, 0x10003;");
    ASSERT_EQ(entry.result, 1);
    EXPECT_EQ(entry.errorId, 0);
    EXPECT_EQ(entry.rack->GetName(), QStringLiteral("Rack1"));
    EXPECT_EQ(entry.rack->GetVendorID(), 1);
    EXPECT_EQ(entry.rack->GetProductType(), 12);
    EXPECT_EQ(entry.rack->GetProductCode(), 0x0203);
    EXPECT_EQ(entry.rack->GetMajorRevision(), 2);
    EXPECT_EQ(entry.rack->GetMinorRevision(), 5);
    // Slots are cut to 16 bits.
    EXPECT_EQ(entry.rack->GetLegalSlots(), (QList<quint32>{1, 0x0F, 3}));
    QString name;
    entry.rack->GetEdsFileName(name);
    // The name is made of upper-case hex digits: four each for vendor, product type and product
    // code, two each for the revisions. So 12 becomes 000C and 2 and 5 become 0205.
    EXPECT_EQ(name, QStringLiteral("0001000C02030205.eds"));
}

TEST(EdsRackEntry, WidthsAreCutAndTheFileNameKeepsItsWidth)
{
    // 0x1FFFF is cut to FFFF and the revision 0x1FF to FF, while product code 0 is padded to 0000.
    // The entry ends after its fifth value, which is allowed and leaves no slots.
    RackEntry entry("Rack1 = 0x1FFFF, 0xABCD, 0, 0x1FF, 0x10;");
    ASSERT_EQ(entry.result, 1);
    EXPECT_TRUE(entry.rack->GetLegalSlots().isEmpty());
    QString name;
    entry.rack->GetEdsFileName(name);
    EXPECT_EQ(name, QStringLiteral("FFFFABCD0000FF10.eds"));
}

TEST(EdsRackEntry, ParseErrorsStopWithTheParserId)
{
    struct Case
    {
        const char* entry;
        int errorId;
        QList<quint32> legalSlots;
    };
    // 11065 stands for a missing or empty number and 11066 for one with foreign characters. A slot
    // is stored before its error counts: "9z" leaves 9 and an empty field leaves 0, and the 6
    // behind them is not read.
    const Case cases[] = {
        {"Rack1 = x1, 12, 3, 2, 5;", 11066, {}},
        {"Rack1 = 1, 12, 3, 2;", 11065, {}},
        {"Rack1 = 1, 12, 3, 2, 5, , , , 4, 9z, 6;", 11066, {4, 9}},
        {"Rack1 = 1, 12, 3, 2, 5, , , , 4, , 6;", 11065, {4, 0}},
    };
    for (const Case& c : cases) {
        RackEntry entry(c.entry);
        EXPECT_EQ(entry.result, 0) << c.entry;
        EXPECT_EQ(entry.errorId, c.errorId) << c.entry;
        EXPECT_EQ(entry.rack->GetLegalSlots(), c.legalSlots) << c.entry;
    }
}

TEST(EdsProxyEntry, KeepsEveryTokenApart)
{
    // Keyword and number are separate tokens, and empty fields, even the last one before the
    // semicolon, must survive the round trip.
    const QStringList tokens = EntryFields("ProxyAssem3 = \"Input\", , 4, 0x0000, , , Param1, 8, ;");
    ASSERT_GE(tokens.size(), 3);
    EXPECT_EQ(tokens.mid(0, 3), (QStringList{"ProxyAssem", "3", "="}));
    CUserParamProx proxy(QStringLiteral("ProxyAssem3"));
    EXPECT_EQ(proxy.SetArrayFields(tokens), 1);
    QStringList kept;
    proxy.GetArrayFields(kept);
    EXPECT_EQ(kept, tokens);
    // The origin bytes are held apart from the fields: storing tokens leaves them empty.
    EXPECT_TRUE(proxy.GetArrayOrigin().isEmpty());
    proxy.SetArrayOrigin(QByteArray("\x01\x02", 2));
    EXPECT_EQ(proxy.GetArrayOrigin(), QByteArray("\x01\x02", 2));
}

TEST(EdsVariantEntry, ReadsTheSwitchAndTheSelectionPairs)
{
    // The name given to the constructor is replaced by the entry's first value. Three values after
    // the help are passed over, the sixth is the switch, trimmed of its blanks, and the rest are
    // pairs of value and entry; 0x10002 is cut to 2.
    CUserParamVariant variant(QStringLiteral("Variant1"));
    int errorId = 0;
    ASSERT_EQ(variant.LoadFromEds(
                  EntryFields(
                      "Variant1 = \"Mode data\", \"help\", , , ,  Param4:2:3 , 1, Param5, 0x10002, Assem7;"),
                  errorId),
              1);
    EXPECT_EQ(errorId, 0);
    EXPECT_EQ(variant.GetName(), QStringLiteral("Mode data"));
    EXPECT_EQ(variant.GetHelp(), QStringLiteral("help"));
    EXPECT_EQ(variant.GetSwitch(), QStringLiteral("Param4:2:3"));
    EXPECT_EQ(variant.GetSelectionValues(), (QList<quint32>{1, 2}));
    EXPECT_EQ(variant.GetSelectionEntries(), (QStringList{"Param5", "Assem7"}));
}

TEST(EdsVariantEntry, RefusesEntriesWithoutSwitchOrPairs)
{
    struct Case
    {
        const char* entry;
        int errorId;
        QList<quint32> values;
        QStringList entries;
    };
    // A quoted blank counts as no switch. A lone value with nothing after it is not stored,
    // whereas a trailing 2 behind a complete pair is. 0x1000Fz shows the cut: 0x1000F becomes 0xF.
    const Case cases[] = {
        {"Variant1 = \"V\", , , , , \" \", 1, Param5, 2, Param6;",
         CUserParamVariant::kNoSwitchSelector,
         {},
         {}},
        {"Variant1 = \"V\", , , , , Param4, 1;", CUserParamVariant::kNoSelectionEntry, {}, {}},
        {"Variant1 = \"V\", , , , , Param4, 1, Param5;",
         CUserParamVariant::kTwoEntriesRequired,
         {1},
         {"Param5"}},
        // A last value without an entry is kept but is no pair.
        {"Variant1 = \"V\", , , , , Param4, 1, Param5, 2;",
         CUserParamVariant::kTwoEntriesRequired,
         {1, 2},
         {"Param5"}},
        // The value is stored, cut to 16 bits, before its error stops the read.
        {"Variant1 = \"V\", , , , , Param4, 1, Param5, 0x1000Fz, Param6;", 11066, {1, 0xF}, {"Param5"}},
        {"Variant1 = \"V\", , , , , Param4, 1, Param5, , Param6;", 11065, {1, 0}, {"Param5"}},
    };
    for (const Case& c : cases) {
        CUserParamVariant variant;
        int errorId = 0;
        EXPECT_EQ(variant.LoadFromEds(EntryFields(c.entry), errorId), 0) << c.entry;
        EXPECT_EQ(errorId, c.errorId) << c.entry;
        EXPECT_EQ(variant.GetSelectionValues(), c.values) << c.entry;
        EXPECT_EQ(variant.GetSelectionEntries(), c.entries) << c.entry;
    }
    // The ids the loader sets are also keys for the text table, so each must find its own message.
    EXPECT_EQ(ProtocolString(CUserParamVariant::kNoSwitchSelector),
              QStringLiteral("No switch selector in variant."));
    EXPECT_EQ(ProtocolString(CUserParamVariant::kNoSelectionEntry),
              QStringLiteral("No switch selection entry in variant."));
    EXPECT_EQ(ProtocolString(CUserParamVariant::kTwoEntriesRequired),
              QStringLiteral("Error in Variant. Two entries shall be required. \n"));
}

} // namespace
