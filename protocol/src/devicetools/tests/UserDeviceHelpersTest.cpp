// The device tools' helpers: addresses as users type them, the slot, flex
// module and class 1 tag name questions on the configuration, the sizes
// and comparisons of parameter values, and the greying of a parameter list
// driven offscreen.

#include "UserDeviceHelpers.h"
#include "UserParamList.h"
#include "UserTextTools.h"
#include "UserVariantTools.h"

#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "CAppParamGroup.h"
#include "UserParamHelpers.h"
#include "CBaseLnkConfig.h"
#include "CListCtrlStyled.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

TEST(DeviceToolsAddressText, ReadsFourPartsBelow256AndLeavesTheBytesOnARefusal)
{
    struct Case
    {
        const char* text;
        int result;
        std::array<quint8, 4> bytes;
    };
    // 0xEE occurs in none of the addresses below, so a single byte written on a refusal shows up
    // in the comparison.
    const std::array<quint8, 4> untouched{0xEE, 0xEE, 0xEE, 0xEE};
    const Case cases[] = {
        {"192.168.1.10", 1, {192, 168, 1, 10}},
        {" 10.0.0.1 ", 1, {10, 0, 0, 1}},
        {"0.0.0.0", 1, {0, 0, 0, 0}},
        {"255.255.255.255", 1, {255, 255, 255, 255}},
        {"192.168.1.256", 0, untouched},
        {"192.168.1", 0, untouched},
        {"1.2.3.4.5", 0, untouched},
        {"1.2.3.", 0, untouched},
        {"-1.2.3.4", 0, untouched},
        {"a.b.c.d", 0, untouched},
        {"1.2.3.4x", 0, untouched},
        {"0001.2.3.4", 0, untouched},
        {"", 0, untouched},
    };
    for (const Case& c : cases) {
        // Filled anew for each case, otherwise the bytes of an accepted address would still be
        // there when the next text is refused.
        std::array<quint8, 4> bytes = untouched;
        EXPECT_EQ(ParseIpAddressText(QString::fromLatin1(c.text), bytes.data()), c.result) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    // The text itself is valid, so the 0 comes from the missing buffer alone.
    EXPECT_EQ(ParseIpAddressText(QStringLiteral("1.2.3.4"), nullptr), 0);
}

TEST(DeviceToolsAddressText, FormatsAHostOrderAddressFromItsHighestByte)
{
    const std::pair<quint32, const char*> cases[] = {{0xC0A8010Au, "192.168.1.10"},
                                                     {0u, "0.0.0.0"},
                                                     {0xFFFFFFFFu, "255.255.255.255"},
                                                     {0x7F000001u, "127.0.0.1"}};
    for (const auto& [address, expected] : cases) {
        // The old text shows that the result replaces what the string held and is not appended to
        // it.
        QString text = QStringLiteral("old");
        FormatIpHostOrder(address, text);
        EXPECT_EQ(text, QString::fromLatin1(expected));
    }
}

// Supplies a configuration tree and a library tree. Tag names are looked up among the targets
// below the configuration root, the flex list below the library root.
class DeviceToolsTree : public ::testing::Test
{
protected:
    // The third argument marks the node as a class 1 tag target. Without that mark its TAG_NAME
    // does not count as taken, as the device in the first test shows.
    CAppParamGroup* target(const QString& key, const QString& name)
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, QStringLiteral("TARGET_CLASS_1_TAG"));
        AddText(node, QStringLiteral("TAG_NAME"), name);
        return node;
    }
    // The numbering starts again at TARGET_1 on each call, so the targets of an earlier call are
    // cleared first.
    void takeNames(const QStringList& names)
    {
        int index = 0;
        for (const QString& name : names)
            target(QStringLiteral("TARGET_%1").arg(++index), name);
    }
    void clearTargets()
    {
        // The loop runs over the keys ChildKeysMatching has returned, not over the group's
        // children, so removing a child does not disturb the walk.
        for (const QString& key : ChildKeysMatching(scene.root(), QStringLiteral("TARGET_*")))
            scene.root()->RemoveParam(key);
    }
    CAppParamGroup* libraryRoot() const { return scene.links.library()->GetRootGroup(); }

    korvo::test::UserConfigScene scene;
};

TEST_F(DeviceToolsTree, TagNamesAreComparedWithoutCaseAndTheLeftOutNodeDoesNotCount)
{
    CAppParamGroup* first = target(QStringLiteral("TARGET_A"), QStringLiteral("Conveyor"));
    // A device with the same name is no class 1 tag target.
    CAppParamGroup* device =
        AddGroup(scene.root(), QStringLiteral("DEVICE_B"), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    AddText(device, QStringLiteral("TAG_NAME"), QStringLiteral("Press"));

    EXPECT_EQ(IsClass1TagNameUnique(nullptr, QStringLiteral("CONVEYOR")), 0);
    EXPECT_EQ(IsClass1TagNameUnique(nullptr, QStringLiteral("conveyor")), 0);
    // With its own node left out a target may keep its name, which is what a dialog needs when the
    // user confirms a name without changing it.
    EXPECT_EQ(IsClass1TagNameUnique(first, QStringLiteral("Conveyor")), 1);
    EXPECT_EQ(IsClass1TagNameUnique(nullptr, QStringLiteral("Press")), 1);
    // The whole name is compared, so "Conveyor2" is free although "Conveyor" is taken.
    EXPECT_EQ(IsClass1TagNameUnique(nullptr, QStringLiteral("Conveyor2")), 1);
    target(QStringLiteral("TARGET_C"), QStringLiteral("conveyor"));
    // Leaving out the first node no longer helps, since a second target now carries the name in
    // another case.
    EXPECT_EQ(IsClass1TagNameUnique(first, QStringLiteral("Conveyor")), 0);
}

// The name is passed in and changed in place. With Tag1 and Tag2 taken, "Tag1" counts through 2 to
// the free 3 and becomes "Tag3". "Tag" becomes "Tag1" even though nothing is taken, while the free
// "Tag4" stays as it is.
TEST_F(DeviceToolsTree, AUniqueTagNameCountsOnFromTheLastDigit)
{
    struct Case
    {
        const char* label;
        QStringList taken;
        const char* name;
        const char* expected;
    };
    // Tag9 to Tag300 are taken, which leaves no free number up to the limit. The name then comes
    // back unchanged as "Tag9", which is still a taken name, so a caller can't rely on the result
    // being free.
    QStringList upTo300;
    for (int counter = 9; counter <= 300; ++counter)
        upTo300.append(QStringLiteral("Tag%1").arg(counter));
    const Case cases[] = {
        {"the next free after the digit", {"Tag1", "Tag2"}, "Tag1", "Tag3"},
        {"a name without digit starts at 1", {}, "Tag", "Tag1"},
        {"a free name ending with a digit stays", {}, "Tag4", "Tag4"},
        {"only the last digit counts", {"Tag12"}, "Tag12", "Tag13"},
        {"case aside", {"TAG1"}, "Tag1", "Tag2"},
        {"nothing free up to 300", upTo300, "Tag9", "Tag9"},
    };
    for (const Case& c : cases) {
        // The cases share one scene, so the names of the previous case have to go before the new
        // ones are added.
        clearTargets();
        takeNames(c.taken);
        QString name = QString::fromLatin1(c.name);
        MakeUniqueClass1TagName(name);
        EXPECT_EQ(name, QString::fromLatin1(c.expected)) << c.label;
    }
}

TEST_F(DeviceToolsTree, AModuleConnectsThroughItsSlotUnlessItsPlaceIsAnother)
{
    struct Case
    {
        const char* label;
        int multiple;   // -1: no MULTIPLE_SLOT
        int connecting; // -1: no CONNECTING_SLOT
        int expected;
    };
    // Without MULTIPLE_SLOT the module connects whatever its CONNECTING_SLOT says. Otherwise the
    // two must be equal: 3 and 3 give 1, 4 and 3 give 0. A missing CONNECTING_SLOT acts as 0, so
    // place 2 gives 0 and place 0 gives 1.
    const Case cases[] = {
        {"no multiple-slot value", -1, 3, 1},
        {"its own slot", 3, 3, 1},
        {"a slot the module only takes room in", 4, 3, 0},
        {"a place without connecting slot", 2, -1, 0},
        {"slot 0 without connecting slot", 0, -1, 1},
    };
    for (const Case& c : cases) {
        CAppParamGroup module(QStringLiteral("Module"));
        // A negative number leaves the parameter out altogether, because a missing slot and slot 0
        // are different cases here.
        if (c.multiple >= 0)
            AddUnsigned(&module, QStringLiteral("MULTIPLE_SLOT"), quint32(c.multiple));
        if (c.connecting >= 0)
            AddUnsigned(&module, QStringLiteral("CONNECTING_SLOT"), quint32(c.connecting));
        EXPECT_EQ(IsConnectingSlot(&module), c.expected) << c.label;
    }
    // No module answers 1, the same as a module without slot values.
    EXPECT_EQ(IsConnectingSlot(nullptr), 1);
}

TEST_F(DeviceToolsTree, AFlexModuleIsFoundByTheIdentityOfItsEdsFile)
{
    CAppParamGroup module(QStringLiteral("Module"));
    // The first twelve digits, 000100070011, are the key looked up in FLEX_LIST. The remaining
    // 0102 has no part in the match.
    AddText(&module, QStringLiteral("INF_FILE_NAME"), QStringLiteral("0001000700110102.eds"));
    EXPECT_EQ(IsFlexModule(&module), 0) << "no flex list in the library";

    CAppParamGroup* flex = AddGroup(libraryRoot(), QStringLiteral("FLEX_LIST"));
    // The list now exists but its entry ends in 12 instead of 11, so a single differing digit is
    // enough for no match.
    AddText(flex, QStringLiteral("000100070012"), QStringLiteral("Flex output module"));
    EXPECT_EQ(IsFlexModule(&module), 0) << "another module's identity";
    AddText(flex, QStringLiteral("000100070011"), QStringLiteral("Flex input module"));
    EXPECT_EQ(IsFlexModule(&module), 1);

    CAppParamGroup lower(QStringLiteral("Lower"));
    // The twelve digits are the same as before and only the ones after them are letters in lower
    // case, so the file still counts as a flex module.
    AddText(&lower, QStringLiteral("INF_FILE_NAME"), QStringLiteral("000100070011abcd.eds"));
    EXPECT_EQ(IsFlexModule(&lower), 1) << "hexadecimal digits in either case";
    CAppParamGroup withoutFile(QStringLiteral("Without file"));
    EXPECT_EQ(IsFlexModule(&withoutFile), 0);
    CAppParamGroup emptyFile(QStringLiteral("Empty file"));
    AddText(&emptyFile, QStringLiteral("INF_FILE_NAME"), QString());
    EXPECT_EQ(IsFlexModule(&emptyFile), 0);
    EXPECT_EQ(IsFlexModule(nullptr), 0);
}

TEST(DeviceToolsParamTypes, TheDataSizeOfEachParameterKind)
{
    usereds::test::HostScope host;
    usereds::test::DeviceParams device;
    // The entries lead to different parameter classes: 0xC7 to a numeric, 0xD0 to a string and
    // 0xC5 to a path. The ASSERTs below confirm these classes first, so that a wrong size can't be
    // blamed on a wrong class.
    const char* entries[] = {
        "Param1 = 0, , \"\", 0, 0xC7, 2, \"Speed\", \"\", \"\", 0, 100, 5;",
        "Param3 = 0, , \"\", 0, 0xD0, 0, \"Label\", \"\", \"\", 0, 9, \"Hello\";",
        "Param4 = 0, , \"\", 0, 0xC5, 8, \"Counter\", \"\", \"\", 0, 0, 0;",
    };
    for (const char* entry : entries)
        ASSERT_EQ(device.AddEntry(usereds::test::EntryFields(entry)), 1) << entry;
    ASSERT_NE(device.At<CUserParamNumericEIP>(QStringLiteral("Param1")), nullptr);
    // An enumerated entry, as the EDS reader makes it of its Enum list.
    auto* enumeration = new CUserParamEnumSingleEIP(QStringLiteral("Mode"));
    enumeration->AddEntry(0, QStringLiteral("Off"));
    enumeration->AddEntry(1, QStringLiteral("On"));
    // The first argument is the data size, and it comes back as the 1 expected for Param2 below.
    enumeration->SetEdsAttributes(1, 0, QString(), 0, CAppVariant::VT_UI1, 0xC6);
    device.params->SetAt(QStringLiteral("Param2"), enumeration);
    ASSERT_NE(device.At<CUserParamString>(QStringLiteral("Param3")), nullptr);
    ASSERT_NE(device.At<CUserParamPath>(QStringLiteral("Param4")), nullptr);

    EXPECT_EQ(GetParamDataSize(device.At<CAppParam>(QStringLiteral("Param1"))), 2u);
    EXPECT_EQ(GetParamDataSize(device.At<CAppParam>(QStringLiteral("Param2"))), 1u);
    // The size field of this entry is 0. The 5 is the length of its text, "Hello", so the size of
    // a string follows its value.
    EXPECT_EQ(GetParamDataSize(device.At<CAppParam>(QStringLiteral("Param3"))), 5u);
    EXPECT_EQ(GetParamDataSize(device.At<CAppParam>(QStringLiteral("Param4"))), 8u);
    // A plain value has no EDS data size. It answers 0 although it holds a 32-bit number, so 0
    // means "not known" and not "empty".
    CAppParamValue plain(QStringLiteral("plain"));
    plain.SetVariant(CAppVariant(quint32(7)));
    EXPECT_EQ(GetParamDataSize(&plain), 0u);
    EXPECT_EQ(GetParamDataSize(nullptr), 0u);
}

TEST(DeviceToolsParamTypes, CompareTypes)
{
    // Signed integers are compared as VT_I4 and VT_R4 as itself. The others listed, VT_R8, text
    // and an empty variant among them, come out as VT_UI4.
    const std::pair<quint16, quint16> cases[] = {
        {CAppVariant::VT_I2, CAppVariant::VT_I4},    {CAppVariant::VT_I4, CAppVariant::VT_I4},
        {CAppVariant::VT_I1, CAppVariant::VT_I4},    {CAppVariant::VT_R4, CAppVariant::VT_R4},
        {CAppVariant::VT_R8, CAppVariant::VT_UI4},   {CAppVariant::VT_UI1, CAppVariant::VT_UI4},
        {CAppVariant::VT_BSTR, CAppVariant::VT_UI4}, {CAppVariant::VT_EMPTY, CAppVariant::VT_UI4},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(GetCompareVarType(type), expected) << type;
}

// The first variant's type decides how both are read. 0xFFFFFFFF is greater than 1 as unsigned,
// but a signed -1 against an unsigned 1 is not. Text facing a number is converted, so "10" beats 9
// and "0x20", which is 32, beats 31. Two texts, booleans and an empty variant answer 0 whatever
// they hold.
TEST(DeviceToolsParamTypes, AGreaterValueFollowsTheVariantsType)
{
    struct Case
    {
        const char* label;
        CAppVariant variant;
        CAppVariant other;
        int expected;
    };
    const Case cases[] = {
        {"signed", CAppVariant(qint32(5)), CAppVariant(qint32(3)), 1},
        {"signed, smaller", CAppVariant(qint32(-5)), CAppVariant(qint32(3)), 0},
        {"signed, equal", CAppVariant(qint16(3)), CAppVariant(qint16(3)), 0},
        {"8-bit signed", CAppVariant(qint8(-1)), CAppVariant(qint8(-2)), 1},
        {"unsigned: the top bit is a large value", CAppVariant(quint32(0xFFFFFFFF)), CAppVariant(quint32(1)),
         1},
        {"unsigned bytes", CAppVariant(quint8(200)), CAppVariant(quint8(100)), 1},
        {"real", CAppVariant(2.5f), CAppVariant(2.25f), 1},
        {"double", CAppVariant(1.0), CAppVariant(1.5), 0},
        {"text against a number is read as the number", CAppVariant(qint32(9)), CAppVariant("10"), 0},
        {"a number against text", CAppVariant("10"), CAppVariant(qint32(9)), 1},
        {"hexadecimal text", CAppVariant("0x20"), CAppVariant(quint32(31)), 1},
        {"text that is no number", CAppVariant("ten"), CAppVariant(qint32(9)), 0},
        {"signed variant, unsigned other", CAppVariant(qint32(-1)), CAppVariant(quint32(1)), 0},
        {"two texts", CAppVariant("b"), CAppVariant("a"), 0},
        {"a type without comparison", CAppVariant(true), CAppVariant(false), 0},
        {"empty", CAppVariant(), CAppVariant(qint32(1)), 0},
    };
    // One host scope spans the whole table, so the check after the loop covers the message boxes
    // of every case.
    usereds::test::HostScope host;
    for (const Case& c : cases)
        EXPECT_EQ(CompareVariantGreater(c.variant, c.other), c.expected) << c.label;
    EXPECT_TRUE(host.sink.boxes.isEmpty()) << "a text that is no number is no message";
}

TEST(DeviceToolsParamTypes, AValueIsFoundByItsKeyPath)
{
    CAppParamGroup root(QStringLiteral("Root"));
    CAppParamGroup* inner = AddGroup(&root, QStringLiteral("INNER"));
    AddUnsigned(inner, QStringLiteral("VALUE"), 42);
    // A text that no lookup here would produce, to show that a failed search leaves the caller's
    // variant alone.
    CAppVariant value(QStringLiteral("unchanged"));
    EXPECT_EQ(FindVariantValue(&root, QStringLiteral("INNER\\MISSING"), value), 0);
    EXPECT_EQ(value.RawText(), QStringLiteral("unchanged"));
    EXPECT_EQ(FindVariantValue(&root, QStringLiteral("INNER\\VALUE"), value), 1);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_UI4);
    EXPECT_EQ(value.RawUnsigned(), 42u);
    // The path climbs from INNER to the root and comes down again, so a search can leave the group
    // it starts in.
    EXPECT_EQ(FindVariantValue(inner, QStringLiteral("..\\INNER\\VALUE"), value), 1);
    EXPECT_EQ(FindVariantValue(nullptr, QStringLiteral("VALUE"), value), 0);
}

TEST(DeviceToolsParamList, AGreyedListTakesNoClickAndGetsItsColourBack)
{
    CListCtrlStyled list;
    list.InsertColumn(0, QStringLiteral("Parameter"), CListCtrlStyled::LVCFMT_LEFT, 200);
    for (int row = 0; row < 3; ++row)
        list.InsertItem(row, QStringLiteral("Param%1").arg(row + 1));
    list.resize(300, 200);
    list.show();
    // The clicks below are aimed at the rectangle of a row, so the window has to be shown and laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    // The yellow passed here is not used while the list is greyed. The rows take the palette's
    // button colour instead.
    EnableParamList(&list, 0, QColor(Qt::yellow));
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    EXPECT_FALSE(list.isEnabled());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list.ResolveStyle(row, 0, false).back, buttonFace) << row;
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.GetItemState(1, CListCtrlStyled::LVIS_SELECTED), 0u) << "a greyed list took the click";

    EnableParamList(&list, 1, QColor(Qt::yellow));
    EXPECT_TRUE(list.isEnabled());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list.ResolveStyle(row, 0, false).back, QColor(Qt::yellow)) << row;
    // The same point now selects the row, which proves that the earlier click was on target and
    // was refused because the list was greyed.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.GetItemState(1, CListCtrlStyled::LVIS_SELECTED), unsigned(CListCtrlStyled::LVIS_SELECTED));

    // A value other than 1 greys the rows, as the flag is compared with 1.
    EnableParamList(&list, 2, QColor(Qt::yellow));
    EXPECT_EQ(list.ResolveStyle(0, 0, false).back, buttonFace);
    // There is nothing to compare afterwards; the call only has to return without a list.
    EnableParamList(nullptr, 1, QColor(Qt::yellow));
}

} // namespace
