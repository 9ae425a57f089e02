// The parameters a connection's page lists, over a hand-built device whose
// connection, parameters, assembly and display groups are read from EDS
// entries as the analyser reads them: the path's references, the size and
// format texts, the proxied part, duplicates, the generic devices' fixed
// sets, and the arrangement under display-group headers.

#include "UserConnectionParams.h"

#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "UserParamAssembly.h"
#include "UserParamConnection.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using usereds::test::EntryFields;

const std::string kExclusiveOwner = "0x04030002";

// Builds one device with parameters, a configured connection and the displayed one that refers to
// it. A test first sets the texts of the configured connection, then calls collect and compares
// the keys in order.
class ConnectionParams : public ::testing::Test
{
protected:
    ConnectionParams()
    {
        device = AddGroup(scene.root(), QStringLiteral("DEVICE_1"), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        params = AddGroup(device, QStringLiteral("Params"));
        // Only these numbers exist at first; a test that needs Param0 or Param6 adds it itself.
        for (int number : {3, 12, 13, 20, 21})
            addParam(params, QStringLiteral("Param%1").arg(number));
        // Shares its number with Param3, so taking the wrong one of the two shows up in the keys.
        addParam(params, QStringLiteral("ProxiedParam3"));
        CAppParamGroup* configuredList = AddGroup(device, QStringLiteral("CONFIGURED_CONN"));
        const std::string entry =
            "Connection1 = " + kExclusiveOwner +
            ", 0x44640405, , 32, , 10000, 16, , , , , , \"Owner\", \"\", \"20 04 24 01 2C 64\";";
        configured = new CUserParamConnection(QStringLiteral("Connection1"));
        // KEY_CONN of the displayed connection below repeats this key to refer to the configured
        // one.
        configuredList->SetAt(QStringLiteral("Connection1_1"), configured);
        QString error;
        // The entry's own path names no parameter, so what a test finds comes from the texts it
        // sets afterwards.
        EXPECT_EQ(configured->LoadFromEds(EntryFields(entry), error), 1) << error.toStdString();
        CAppParamGroup* displayedList = AddGroup(device, QStringLiteral("DISPLAYGRP_CONN"));
        displayed = AddGroup(displayedList, QStringLiteral("DISPLAY_CONN_1"));
        AddText(displayed, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1_1"));
    }

    static CAppParam* addParam(CAppParamGroup* group, const QString& key)
    {
        // The name is the key in small letters, which keeps the two distinct should one be used in
        // place of the other.
        auto* param = new CAppParamValue(key.toLower());
        param->SetVariant(CAppVariant(quint32(1)));
        group->SetAt(key, param);
        return param;
    }
    CAppParam* param(const QString& key) const
    {
        CAppParam* found = nullptr;
        params->GetAt(key, found);
        return found;
    }
    // A display group "GroupN" of the device naming the members.
    void addDisplayGroup(const QString& key, const QString& name, const QStringList& members)
    {
        // The first call makes GROUPS and later calls find it, so the display groups of a test end
        // up side by side.
        CAppParam* existing = nullptr;
        CAppParamGroup* groups = device->GetAt(QStringLiteral("GROUPS"), existing) && existing
                                     ? existing->GetGroup()
                                     : AddGroup(device, QStringLiteral("GROUPS"));
        auto* group = new CAppParamEnumSingle(name);
        // Members are kept as texts in their given order: a plain number such as "13" stands for
        // Param13.
        for (qsizetype i = 0; i < members.size(); ++i)
            group->AddEntry(quint32(i), members.at(i));
        groups->SetAt(key, group);
    }
    QStringList collect(int byGroups, int generic = 0, int advanceGeneric = 0)
    {
        // The same list is handed over at each call and is not cleared here; the collection has to
        // start it afresh.
        CollectConnectionParams(displayed, configured, generic, advanceGeneric, device, list, byGroups);
        QStringList keys;
        // A null entry is written out as text, so it appears in the comparison instead of crashing
        // the test.
        for (CAppParam* each : list)
            keys << (each ? each->GetKey() : QStringLiteral("null"));
        return keys;
    }

    korvo::test::UserConfigScene scene;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* params = nullptr;
    CAppParamGroup* displayed = nullptr;
    CUserParamConnection* configured = nullptr;
    QList<CAppParam*> list;
};

TEST_F(ConnectionParams, ThePathNamesItsParametersWithAndWithoutBracketsAndTheProxiedOnes)
{
    // Three spellings in one path: in brackets, bare, and ProxyParam3, which leads to the key
    // ProxiedParam3. The numbers between them name nothing.
    configured->SetPathText(QStringLiteral("20 04 [Param12] 24 01 Param13 2C 64 ProxyParam3"), 2);
    EXPECT_EQ(collect(0), (QStringList{QStringLiteral("Param12"), QStringLiteral("Param13"),
                                       QStringLiteral("ProxiedParam3")}));
    // Compares pointers: the list refers to the device's own parameter, not to a copy.
    EXPECT_EQ(list.at(0), param(QStringLiteral("Param12")));
}

TEST_F(ConnectionParams, SizeAndFormatTextsNameAParameterOrTheMembersOfAnAssemblyEachOnce)
{
    CAppParamGroup* assemblies = AddGroup(device, QStringLiteral("Assembly"));
    auto* assembly = new CUserParamAssembly;
    assemblies->SetAt(QStringLiteral("Assem100"), assembly);
    // Three members of 16 bits make the 6 bytes given. Param12 is also in the path, so here it is
    // a duplicate.
    assembly->LoadFromEds(
        EntryFields("Assem100 = \"Config\", \"\", 6, 0x0000, , , 16, Param20, 16, Param21, 16, Param12;"));
    configured->SetPathText(QStringLiteral("20 04 Param12 24 01"), 2);
    // In these calls 3 goes with an assembly's name, 2 with a text naming a parameter and 1 with a
    // plain number.
    configured->SetConfig1SizeText(QStringLiteral("Assem100"), 3);
    configured->SetConfig1FormatText(QStringLiteral("Param13"), 2);
    configured->SetConfig2SizeText(QStringLiteral("Param13"), 2);
    configured->SetConfig2FormatText(QStringLiteral("0x10"), 1);

    // Collected in turn: Param12 from the path, then 20, 21 and 12 from the assembly, then 13
    // twice. Dropping later repeats leaves 12, 20, 21, 13; the text 0x10 adds nothing.
    EXPECT_EQ(collect(0), (QStringList{QStringLiteral("Param12"), QStringLiteral("Param20"),
                                       QStringLiteral("Param21"), QStringLiteral("Param13")}))
        << "first occurrence kept, in order";
}

TEST_F(ConnectionParams, WithGroupsEachParameterStandsUnderItsGroupsAndTheRestUnderNoGroupSpecified)
{
    addDisplayGroup(QStringLiteral("Group1"), QStringLiteral("Speeds"),
                    {QStringLiteral("13"), QStringLiteral("20")});
    // "Variant1" is no number and "0" names no parameter; both are passed over, leaving only 20 in
    // this group.
    addDisplayGroup(QStringLiteral("Group2"), QStringLiteral("Limits"),
                    {QStringLiteral("Variant1"), QStringLiteral("0"), QStringLiteral("20")});
    configured->SetPathText(QStringLiteral("20 04 Param20 Param12 Param13"), 2);
    // Names Param12 a second time, yet it appears once under the last header.
    configured->SetConfig1FormatText(QStringLiteral("Param12"), 2);

    const QStringList keys = collect(1);
    // Param20 is placed under both its groups; the duplicates go last, so
    // it stays under the first.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("TS_Group1"), QStringLiteral("Param20"),
                                 QStringLiteral("Param13"), QStringLiteral("TS_Group2"),
                                 QStringLiteral("NOT_SPECIFIED_GRP"), QStringLiteral("Param12")}))
        << keys.join(u' ').toStdString();
    CAppParam* header = list.at(0);
    EXPECT_EQ(header->GetName().toStdString(), "Speeds");
    EXPECT_TRUE(header->IsFlagsEnable(CAppParam::FLAG_NO_PROPERTIES));
    EXPECT_TRUE(header->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED));
    // Hidden parameters are left out of a grouped list, so a header must not be hidden.
    EXPECT_FALSE(header->IsFlagsEnable(CAppParam::FLAG_HIDDEN));
    EXPECT_EQ(list.at(4)->GetName().toStdString(), "No Group Specified");
    CAppParam* root = nullptr;
    ASSERT_TRUE(displayed->GetAt(QStringLiteral("DISPLAY_GRP_ROOT"), root) && root && root->GetGroup());
    EXPECT_EQ(header->GetParent(), root->GetGroup()) << "the headers belong to the displayed connection";

    // Asked again, the headers are made anew and the list holds no old one.
    EXPECT_EQ(collect(1), keys);
}

// Calls the placing helpers directly, without a collection around them.
TEST_F(ConnectionParams, NoGroupSpecifiedTakesItsParameterRightAfterItsHeader)
{
    QList<CAppParam*> placed;
    // Gives the group that will own the headers, so it has to come before any header is added.
    CAppParamGroup* headerRoot = ResetDisplayGroupRoot(displayed);
    qsizetype index = 0;
    AddGroupHeader(headerRoot, QStringLiteral("TS_Group1"), QStringLiteral("Speeds"), placed, 1, index);
    // Needs the position of a header that is already in the list, here 0.
    InsertAfterGroupHeader(index, param(QStringLiteral("Param13")), placed);
    // The first call adds the NOT_SPECIFIED_GRP header along with its parameter. The second finds
    // that header and puts Param12 behind Param3, so the header appears once.
    PlaceParamWithoutGroup(headerRoot, placed, param(QStringLiteral("Param3")), 1);
    PlaceParamWithoutGroup(headerRoot, placed, param(QStringLiteral("Param12")), 1);
    QStringList keys;
    for (CAppParam* each : placed)
        keys << each->GetKey();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("TS_Group1"), QStringLiteral("Param13"),
                                 QStringLiteral("NOT_SPECIFIED_GRP"), QStringLiteral("Param3"),
                                 QStringLiteral("Param12")}));
}

TEST_F(ConnectionParams, UnlistedParametersAndNumberZeroStayOutWithGroups)
{
    addParam(params, QStringLiteral("Param0"));
    // Hides Param13, which keeps it out of the grouped list only.
    param(QStringLiteral("Param13"))->ModifyFlags(0, CAppParam::FLAG_HIDDEN);
    configured->SetPathText(QStringLiteral("20 04 Param0 Param13 Param12"), 2);
    // The device has no display groups here, so the one parameter that remains goes under the
    // header for the rest.
    EXPECT_EQ(collect(1), (QStringList{QStringLiteral("NOT_SPECIFIED_GRP"), QStringLiteral("Param12")}));
    EXPECT_EQ(collect(0),
              (QStringList{QStringLiteral("Param0"), QStringLiteral("Param13"), QStringLiteral("Param12")}))
        << "without groups every named parameter is listed";
}

TEST_F(ConnectionParams, TheGenericDevicesListTheirFixedSets)
{
    configured->SetPathText(QStringLiteral("20 04 Param12"), 2);
    // With the generic flag set, Param6 is the entire result, although the path names Param12.
    addParam(params, QStringLiteral("Param6"));
    EXPECT_EQ(collect(0, 1), QStringList{QStringLiteral("Param6")})
        << "the path of a generic device is not read";

    // These three serve as the headings of the advanced generic set, in place of headers made for
    // display groups.
    CAppParamGroup* groups = AddGroup(device, QStringLiteral("DISPLAY_GROUPS"));
    for (const char* key : {"Input_Group", "Output_Group", "Config_Group"})
        addParam(groups, QString::fromLatin1(key));
    // Param4 and Param5 exist only in this group of the displayed connection, so finding them
    // shows that the set is read from here.
    CAppParamGroup* cloned = AddGroup(displayed, QStringLiteral("Params_cloned"));
    for (const char* key : {"Param3", "Param4", "Param5", "Param6"})
        addParam(cloned, QString::fromLatin1(key));
    // Only the input size is supplied, and in the result no size stands between Output_Group and
    // Param4.
    addParam(displayed, QStringLiteral("GEN_INPUT_SIZE"));
    // Grouping is asked for as well, yet the fixed order is kept: Param5, 4, 6 and 3 are not
    // sorted by number.
    EXPECT_EQ(collect(1, 0, 1), (QStringList{QStringLiteral("Input_Group"), QStringLiteral("GEN_INPUT_SIZE"),
                                             QStringLiteral("Param5"), QStringLiteral("Output_Group"),
                                             QStringLiteral("Param4"), QStringLiteral("Config_Group"),
                                             QStringLiteral("Param6"), QStringLiteral("Param3")}))
        << "a missing member is left out, and the set is not grouped";
}

// Needs no device: the helpers work on a plain list of pointers.
TEST(ConnectionParamLists, DuplicatesAfterAnIndexAreRemovedAndCounted)
{
    CAppParamValue a(QStringLiteral("a")), b(QStringLiteral("b"));
    QList<CAppParam*> params{&a, &b, &a, &b, &a};
    int removed = 0;
    // From a b a b a, the copies of a at 2 and 4 go and the one at index 0 stays, leaving a b b
    // with 2 removed.
    RemoveDuplicateRefs(params, 0, &a, removed);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(params, (QList<CAppParam*>{&a, &b, &b}));
    // Index 2 is the last element, so nothing follows it and the equal b at index 1 stays. The
    // count is set to 0 anew, not added to the earlier 2.
    RemoveDuplicateRefs(params, 2, &b, removed);
    EXPECT_EQ(removed, 0) << "only what follows the index is looked at";
    CAppParamGroup group(QStringLiteral("g"));
    // Neither an unknown key nor a null group appends anything, not even a null entry, so the size
    // stays 3.
    AppendParamByKey(params, QStringLiteral("missing"), &group);
    AppendParamByKey(params, QStringLiteral("missing"), nullptr);
    EXPECT_EQ(params.size(), 3);
}

} // namespace
