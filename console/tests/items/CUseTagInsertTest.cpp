// Inserting items into the full item implementation: every refusal in the
// order of the checks, where an item is kept and what it gets by default,
// and the names it is given.

#include "UseTagFixture.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Drives InsertItem, the renaming and the name checks against one loaded device, number 3, whose
// module "IO" has 32 input bits and 16 output bits. The module is current and empty when a test
// starts, so the sizes and counts expected below follow from it alone.
class UseTagInsert : public UseTagFixture
{
protected:
    void SetUp() override
    {
        // Loading has to come first: until then InsertItem answers 0 and keeps nothing, which
        // would look the same as an accepted item.
        ASSERT_EQ(items.LoadItems(), 1);
        device = Declare(NewDeviceItem(), 3, {{"IO", 32, 16}});
        ASSERT_NE(device, nullptr);
        module = ModuleOf(device, "IO");
        // The pass is over; a new one makes the module current again.
        items.DeclareDevice(device->hDevice, 3, -1, 1, 7);
        items.DeclareModule("Module", 8, "IO", 32, 16);
    }
    st_topic* device = nullptr;
    st_module* module = nullptr;
};

// Takes the item by value, so the caller's descriptor is not changed. The format is checked even
// with no flag set, as the case "format 6" with flags 0 shows; the flags decide which of the other
// values count.
ST_ITEM_DESC WithProps(ST_ITEM_DESC item, quint32 flags, quint32 format)
{
    item.Props().dwFlags = flags;
    item.Props().dwFormat = format;
    return item;
}

// A refusal has its own code and 0 means accepted; where one item breaks two rules, the code tells
// which check ran first. Places are given in bits here: an input word at 24 ends at 24 + 16 = 40,
// past the 32 of the module, while an output word is held against the 16 output bits.
TEST_F(UseTagInsert, EveryRefusalComesInTheOrderOfItsCheck)
{
    constexpr quint32 kLimits = kItemFormatSet | kItemLowerSet | kItemUpperSet;
    struct Case
    {
        const char* label;
        ST_ITEM_DESC item;
        int code;
    };
    std::vector<Case> cases = {
        {"word at 16 ends at 32", SingleItem(kWordInput, 16), 0},
        {"word at 24 ends past 32", SingleItem(kWordInput, 24), 4},
        {"output word at 0", SingleItem(kWordOutput, 0), 0},
        {"output word at 8 ends past 16", SingleItem(kWordOutput, 8), 4},
        {"array of 4 bytes needs 32 bits", ArrayItem(kByteInputArray, 4, 0), 0},
        {"array of 5 bytes", ArrayItem(kByteInputArray, 5, 0), 4},
        {"bit array of 8 at bit 0", ArrayItem(8, 8, 0), 0},
        {"bit array of 9 at bit 24 ends past 32", ArrayItem(8, 9, 24), 4},
        {"no such type", SingleItem(1234, 0), 3},
        {"kind 3",
         [] {
             auto item = ArrayItem(kByteInputArray, 1, 0);
             item.dwKind = 3;
             return item;
         }(),
         5},
        {"format 6", WithProps(SingleItem(kByteInput, 0), 0, 6), 7},
    };
    // The deadband is checked with only its own flag set, without kItemFormatSet. Not-a-number is
    // not greater than any limit, so a plain "greater than 100" test would let it through; the
    // case holds it to code 6.
    const auto deadband = [](float value) {
        ST_ITEM_DESC item = WithProps(SingleItem(kWordInput, 0), kItemDeadbandSet, 0);
        item.Props().fDeadband = value;
        return item;
    };
    cases.push_back({"deadband 100", deadband(100.0f), 0});
    cases.push_back({"deadband 100.5", deadband(100.5f), 6});
    cases.push_back({"deadband not a number", deadband(std::numeric_limits<float>::quiet_NaN()), 6});
    // A signed byte runs from -128 to 127. With -200 to 200 both limits are out of range and the
    // answer is 10, not 11, so the lower limit is checked before the upper one.
    const auto signedByte = [&](qint32 lower, qint32 upper) {
        ST_ITEM_DESC item = WithProps(SingleItem(kByteInput, 8), kLimits, kFormatSigned);
        item.Props().lower.lValue = lower;
        item.Props().upper.lValue = upper;
        return item;
    };
    cases.push_back({"signed byte -5 to 100", signedByte(-5, 100), 0});
    cases.push_back({"signed byte up to 200", signedByte(-5, 200), 11});
    cases.push_back({"signed byte from -200", signedByte(-200, 200), 10});
    // An unsigned byte ends at 255, so 300 is too much for both values. Code 8 for the scaling
    // hides the constant until the scaling is lowered to 3; then the same item gives 9.
    ST_ITEM_DESC scaled = WithProps(SingleItem(kByteInput, 8),
                                    kItemFormatSet | kItemScalingSet | kItemConstantSet, kFormatUnsigned);
    scaled.Props().scaling.dwValue = 300;
    scaled.Props().constant.dwValue = 300;
    cases.push_back({"scaling above a byte comes first", scaled, 8});
    scaled.Props().scaling.dwValue = 3;
    cases.push_back({"then the constant", scaled, 9});
    ST_ITEM_DESC unchecked = scaled;
    unchecked.Props().dwFlags &= ~kItemFormatSet;
    cases.push_back({"no format: no value is checked", unchecked, 0});
    ST_ITEM_DESC dword =
        WithProps(SingleItem(kDwordInput, 0), kItemFormatSet | kItemLowerSet, kFormatPercent);
    dword.Props().lower.lValue = -2147483647;
    cases.push_back({"signed dword from -2147483647", dword, 0});
    // The range of a signed dword starts one above the lowest 32-bit value, so -2147483648 is
    // refused where -2147483647 passes.
    dword.Props().lower.lValue = std::numeric_limits<qint32>::min();
    cases.push_back({"signed dword from its lowest value", dword, 10});
    ST_ITEM_DESC defaultFormat = WithProps(SingleItem(kWordInput, 0), kItemFormatSet | kItemUpperSet, 0);
    defaultFormat.Props().upper.dwValue = 1;
    cases.push_back({"Default format allows 0 only", defaultFormat, 11});
    ST_ITEM_DESC real = WithProps(SingleItem(kRealInput, 0), kItemFormatSet | kItemScalingSet, kFormatSigned);
    real.Props().scaling.fValue = std::numeric_limits<float>::infinity();
    cases.push_back({"real scaling beyond a float", real, 8});
    real.Props().scaling.fValue = FLT_MAX;
    cases.push_back({"real scaling of the largest float", real, 0});

    // Numbers the names by accepted items, so a refused case hands its number on to the next one.
    // The final count must equal the number of accepted cases, which shows that a refusal leaves
    // nothing behind.
    int inserted = 0;
    for (const Case& check : cases) {
        EXPECT_EQ(items.InsertItem(QStringLiteral("BLOCKA-%1").arg(inserted), &check.item, "IO"), check.code)
            << check.label;
        if (check.code == 0)
            ++inserted;
    }
    EXPECT_EQ(int(module->items.size()), inserted);
}

// Code 0 does not prove that an item was kept: it is also the answer before loading and for a
// device made from another. After loading, a missing device gives 1 and a missing module 2.
TEST_F(UseTagInsert, NothingIsInsertedBeforeLoadingNorForACopiedDevice)
{
    CDeviceMap otherDevices;
    CUseTag fresh(host, otherDevices, 1, 0);
    const ST_ITEM_DESC item = SingleItem(kWordInput, 0);
    EXPECT_EQ(fresh.InsertItem("A", &item, QString()), 0) << "items are not enabled yet";
    ASSERT_EQ(fresh.LoadItems(), 1);
    EXPECT_EQ(fresh.InsertItem("A", &item, QString()), 1) << "no device declared";
    fresh.DeclareDevice(tree.AddLibraryItem("Other"), 4, -1, 1, 7);
    EXPECT_EQ(fresh.InsertItem("A", &item, "NONE"), 2) << "no module";
    fresh.EndDeclaration();

    // The 3 in place of the usual -1 names the device of SetUp as the one this device is made
    // from. InsertItem still answers 0, so the module's empty list is what shows that the item was
    // dropped.
    items.DeclareDevice(NewDeviceItem("Copy"), 5, 3, 1, 7);
    items.DeclareModule("Module", 8, "IO", 32, 16);
    EXPECT_EQ(items.InsertItem("A", &item, "IO"), 0);
    items.EndDeclaration();
    EXPECT_TRUE(
        ModuleOf(devices.Lookup(CUseTag::DeviceKey(tree.Children(TVI_ROOT).last())), "IO")->items.empty())
        << "a device made from another gets its items by copy only";
}

// Items go in as word, byte, bit, real and come out as bit, byte, word, real. The indexes used
// below rest on that order, which is why it is asserted first.
TEST_F(UseTagInsert, AKeptItemHasItsPlaceItsOrderAndItsDefaults)
{
    const ST_ITEM_DESC bit = SingleItem(kBitInput, 13);
    ST_ITEM_DESC byte = SingleItem(kByteInput, 16);
    byte.dwReadOnly = 1;
    const ST_ITEM_DESC word = SingleItem(kWordInput, 0);
    ST_ITEM_DESC real = SingleItem(kRealInput, 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-W", &word, "IO"), 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-B", &byte, "IO"), 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-X", &bit, "IO"), 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-R", &real, "IO"), 0);
    // Items stay ordered by data type.
    ASSERT_EQ(ItemNames(module), (QStringList{"BLOCKA-X", "BLOCKA-B", "BLOCKA-W", "BLOCKA-R"}));
    const st_tag& bitItem = *module->items[0];
    const st_tag& byteItem = *module->items[1];
    const st_tag& wordItem = *module->items[2];
    const st_tag& realItem = *module->items[3];
    EXPECT_EQ(Unpacked(bitItem.desc.dwPlace), 13u) << "a bit item keeps its place in bits";
    EXPECT_EQ(Unpacked(byteItem.desc.dwPlace), 2u) << "other items keep it in bytes";
    EXPECT_EQ(byteItem.byReadOnly, 1);
    EXPECT_EQ(Unpacked(byteItem.desc.dwReadOnly), 0u) << "the request is taken";
    EXPECT_EQ(byteItem.dwOrigin, 1u);
    // The test gave none of the four items limits, a format or a scaling, so these values are
    // filled in on insertion: the full range of the data type and a scaling of 1.
    EXPECT_EQ(Unpacked(wordItem.desc.Props().upper.dwValue), 65535u);
    EXPECT_EQ(Unpacked(wordItem.desc.Props().dwFormat), quint32(kFormatUnsigned));
    EXPECT_EQ(Unpacked(wordItem.desc.Props().scaling.dwValue), 1u);
    EXPECT_EQ(Unpacked(bitItem.desc.Props().upper.dwValue), 1u);
    EXPECT_EQ(Unpacked(realItem.desc.Props().dwFormat), quint32(kFormatSigned));
    EXPECT_EQ(Unpacked(realItem.desc.Props().lower.fValue), -FLT_MAX);
    EXPECT_EQ(Unpacked(realItem.desc.Props().upper.fValue), FLT_MAX);
    EXPECT_EQ(Unpacked(realItem.desc.Props().scaling.fValue), 1.0f);
    EXPECT_EQ(realItem.dwDirection, 0u);
    EXPECT_EQ(ItemDataTypeText(byteItem), "Input byte");
    EXPECT_EQ(CUseTag::GetModuleByteOffset(*device, *module, 0), 0);
}

// The three rounds give B, BA and BB. "  9lower case!" loses its leading blanks and digit, is
// uppercased and gets hyphens for the inner blank and the mark; "123" has no letter to begin with
// and becomes INVALID.
TEST_F(UseTagInsert, ANameOutsideTheRootIsMadeUniqueInTheDevice)
{
    const ST_ITEM_DESC item = SingleItem(kByteInput, 0);
    EXPECT_EQ(module->strRoot, "BLOCKA");
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(items.InsertItem("B", &item, "IO"), 0);
    ASSERT_EQ(items.InsertItem("  9lower case!", &item, "IO"), 0);
    ASSERT_EQ(items.InsertItem("123", &item, "IO"), 0);
    const QString long50(50, u'L');
    ASSERT_EQ(items.InsertItem(long50, &item, "IO"), 0);
    // The name already has 50 characters, the most an item name may have, so the suffix A replaces
    // the last L instead of being added: 49 + 1 = 50.
    ASSERT_EQ(items.InsertItem(long50, &item, "IO"), 0);
    // A new item goes before the items of its data type.
    EXPECT_EQ(ItemNames(module),
              (QStringList{QString(49, u'L') + u'A', long50, "INVALID", "LOWER-CASE-", "BB", "BA", "B"}));
}

// Whether the root is in use is settled once per declaration, at the module's first item. In the
// first pass the module is empty, so the same name goes in twice; in the second, items with the
// root are there and the new one gets the suffix A.
TEST_F(UseTagInsert, ANameOfTheRootIsTakenAsItIsUntilTheRootIsInUse)
{
    const ST_ITEM_DESC item = SingleItem(kByteInput, 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-IN", &item, "IO"), 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-IN", &item, "IO"), 0);
    EXPECT_EQ(ItemNames(module), (QStringList{"BLOCKA-IN", "BLOCKA-IN"}))
        << "no item began with the root when the module's first item came";
    items.EndDeclaration();
    items.DeclareDevice(device->hDevice, 3, -1, 1, 7);
    items.DeclareModule("Module", 8, "IO", 32, 16);
    ASSERT_EQ(items.InsertItem("BLOCKA-IN", &item, "IO"), 0);
    EXPECT_EQ(ItemNames(module).first(), "BLOCKA-INA");
}

TEST_F(UseTagInsert, ANameWithEverySuffixTakenIsRefusedNotDoubled)
{
    // Every name the search could try is there already.
    for (int counter = -1; counter <= 17575; ++counter) {
        // The records go straight into the list, past InsertItem, so the search has to find them
        // through the module's items. Counter -1 stands for the bare B and 0 to 17575 for the
        // suffixes, 17577 names in all.
        auto taken = std::make_unique<st_tag>();
        taken->strName = QStringLiteral("B") + (counter < 0 ? QString() : ItemLetterSuffix(counter));
        module->items.push_back(std::move(taken));
    }
    const size_t before = module->items.size();
    const ST_ITEM_DESC item = SingleItem(kByteInput, 0);
    EXPECT_EQ(items.InsertItem("B", &item, "IO"), CUseTag::kNoUniqueName);
    EXPECT_EQ(module->items.size(), before);
}

// Only the leading root is replaced: BLOCKA-1 loses BLOCKA, keeps -1 and becomes SLOT03--1 with
// two hyphens. OTHER does not begin with the root and stays.
TEST_F(UseTagInsert, RenamingTheModuleRenamesItsItemsThatFit)
{
    const ST_ITEM_DESC item = SingleItem(kByteInput, 0);
    ASSERT_EQ(items.InsertItem("BLOCKA-1", &item, "IO"), 0);
    // This makes 7 + 43 = 50 characters, just allowed. The new root has 7 characters against the 6
    // of BLOCKA, so the renamed name would have 51.
    const QString longName = QStringLiteral("BLOCKA-") + QString(43, u'X');
    ASSERT_EQ(items.InsertItem(longName, &item, "IO"), 0);
    ASSERT_EQ(items.InsertItem("OTHER", &item, "IO"), 0);
    items.RenameModule("SLOT03-", 1);
    EXPECT_EQ(module->strRoot, "SLOT03-");
    EXPECT_EQ(ItemNames(module), (QStringList{"OTHER", longName, "SLOT03--1"}))
        << "a renamed name of 51 characters keeps the old one";
    QString root;
    EXPECT_EQ(items.GetModuleName(device->hDevice, "IO", &root), 1);
    EXPECT_EQ(root, "SLOT03-");
    EXPECT_EQ(items.GetModuleName(device->hDevice, "NONE", &root), 0);
    // With 0 as the second argument the items keep their names.
    items.RenameModule("ROOT", 0);
    EXPECT_EQ(ItemNames(module).last(), "SLOT03--1");
}

// The first character is judged before the rest, so "pump", "1PUMP" and the empty name get the
// message about the uppercase letter. A refusal shows exactly one box and an accepted name none.
TEST_F(UseTagInsert, NamesAreCheckedWithTheirMessages)
{
    struct Case
    {
        const char* name;
        int allowStar;
        int isDevice;
        int result;
        const char* box;
    };
    const Case cases[] = {
        {"DEV_1.A", 0, 1, 1, nullptr},
        {"DEV_1.A", 0, 0, 0, "Error: the item name is not valid."},
        {"PUMP-1", 0, 0, 1, nullptr},
        {"PUMP*", 1, 0, 1, nullptr},
        {"PUMP*", 0, 0, 0, "Error: the item name is not valid."},
        {"pump", 0, 1, 0, "Error: the device name must begin with an uppercase letter."},
        {"1PUMP", 0, 0, 0, "Error: the item name must begin with an uppercase letter."},
        {"", 0, 0, 0, "Error: the item name must begin with an uppercase letter."},
        {"P\u00c9", 0, 1, 0, "Error: the topic name is not valid."},
    };
    for (const Case& check : cases) {
        host.boxes.clear();
        EXPECT_EQ(items.CheckName(QString::fromUtf8(check.name), check.allowStar, check.isDevice),
                  check.result)
            << check.name;
        if (check.box) {
            ASSERT_EQ(host.boxes.size(), 1) << check.name;
            EXPECT_TRUE(host.boxes.front().startsWith(QString::fromUtf8(check.box)))
                << host.boxes.front().toStdString();
        } else {
            EXPECT_TRUE(host.boxes.isEmpty()) << check.name;
        }
    }
    host.boxes.clear();
    EXPECT_EQ(items.CheckName(QString(51, u'A'), 0, 0), 0);
    EXPECT_EQ(host.boxes, QStringList{"Error: the item name cannot be longer than 50 characters."});
    EXPECT_EQ(items.CheckName(QString(51, u'A'), 0, 1), 1) << "device names have no such limit";
    EXPECT_EQ(items.CheckItemNameLength(QString(50, u'A')), 1);

    QString root(40, u'R');
    EXPECT_EQ(items.CheckItemRoot(root), 1);
    root += u'R';
    host.boxes.clear();
    EXPECT_EQ(items.CheckItemRoot(root), 0);
    EXPECT_EQ(host.boxes, QStringList{"Error: the item root length must not exceeds 40 characters."});
}

} // namespace
