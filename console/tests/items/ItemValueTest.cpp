// The item value objects: their texts, formats, checks and writes, over
// item records made here.

#include "CTag.h"
#include "CTagList.h"
#include "ConsoleStrings.h"
#include "ItemRecords.h"
#include "ItemTypes.h"
#include "UseTagFixture.h"

#include "CAppFormat.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace item_value_test {

// Checks how item value objects read, judge and change the property block of an item record.
// Record() builds a record, CreateItemValue() or CTagList::Add() puts an object on it, and a test
// then compares the object's answers, or the record's own members after a write. The object works
// on the record itself, so its writes can be read there at once. A check over the list answers in
// three parts, a bool, a message and the id of the field concerned, and Prompt() and Named() build
// the messages to expect.
constexpr int kLow = 1155;
constexpr int kHigh = 1087;
constexpr int kScale = 1088;
constexpr int kConstant = 1089;
// Stands in field before a check. It equals none of the four ids above, so finding it unchanged
// shows that an accepted check left field alone.
constexpr int kNoField = -7;

// An item record of a data type and kind whose property block holds a
// format and the given flags with integer (or, for reals, float) values.
std::unique_ptr<st_tag> Record(quint32 dataType, quint32 kind, quint32 format, quint32 flags, double low = 0,
                               double high = 0, double scale = 1, double constant = 0)
{
    auto item = std::make_unique<st_tag>();
    // The name carries the data type, so messages that name an item can be predicted: a word is
    // type 2 and gives ITEM-2, the text in kWordName.
    item->strName = QStringLiteral("ITEM-%1").arg(dataType);
    item->dwDataType = dataType;
    item->desc.dwKind = kind;
    if (kind == kItemKindArray)
        item->desc.array.dwCount = 2;
    ST_ITEM_PROPS& props = item->desc.Props();
    // The format flag is added in every case, so a record made with flags 0 still has a format,
    // but neither limits nor scaling.
    props.dwFlags = flags | kItemFormatSet;
    props.dwFormat = format;
    const bool real = dataType == kItemReal;
    props.dwReal = real ? 1 : 0;
    // A slot must be filled through the member that fits the data type. An integer goes through
    // qint64 first, because converting a negative double straight to an unsigned type is
    // undefined; -5 becomes 4294967291, the bits that read back as -5 when signed.
    auto store = [real](ITEM_VALUE& slot, double value) {
        if (real)
            slot.fValue = float(value);
        else
            slot.dwValue = quint32(qint64(value));
    };
    // All four values are stored whatever the flags say, so a test can tell a value that is merely
    // stored from one that is flagged as set.
    store(props.lower, low);
    store(props.upper, high);
    store(props.scaling, scale);
    store(props.constant, constant);
    return item;
}

// The deadband flag is not among these; a test that needs it adds it.
constexpr quint32 kAllFlags = kItemLowerSet | kItemUpperSet | kItemScalingSet | kItemConstantSet;

// An empty low alone decides that no bounds are filled in, so they are passed as a pair. Both go
// into one arg() call, which keeps a bound from being taken for a placeholder.
QString Prompt(unsigned id, const QString& low = {}, const QString& high = {})
{
    return low.isEmpty() ? ConsoleString(id) : ConsoleString(id).arg(low, high);
}

QString Named(unsigned id, const QString& name)
{
    return KelFormat(ConsoleString(id), name);
}

TEST(ParseNumbers, ReadRealAndIntegerTextsAsTheCLibraryDoes)
{
    double value = 0;
    struct RealCase
    {
        const char* text;
        int read;
        double value;
    };
    // ParseReal() answers 1 for a number and 0 otherwise. Zero is the delicate case, as only some
    // spellings count: 0 and 0.0 are read, while +0, -0 and .0 are refused. Blanks around a number
    // are allowed; a trailing letter, an empty text, nan and a decimal comma are not.
    for (const RealCase& row :
         {RealCase{" 1.5\t", 1, 1.5}, RealCase{"0", 1, 0}, RealCase{"0.0", 1, 0}, RealCase{"+0", 0, 0},
          RealCase{"-0", 0, 0}, RealCase{".0", 0, 0}, RealCase{"+2e3", 1, 2000}, RealCase{"-3", 1, -3},
          RealCase{"1x", 0, 0}, RealCase{"", 0, 0}, RealCase{"nan", 0, 0}, RealCase{"1,5", 0, 0}}) {
        // Reset for each row, so that a value left by the row before cannot satisfy the
        // comparison.
        value = 0;
        EXPECT_EQ(ParseReal(QString::fromLatin1(row.text), value), row.read) << row.text;
        if (row.read) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
    struct IntegerCase
    {
        const char* text;
        CTagInt::Conversion conversion;
        int result;
        // A double holds each 32-bit integer exactly, signed or unsigned, so comparing for
        // equality is sound.
        double value;
    };
    // The result is 0 for a number, 1 for a text that is not acceptable as one and 34 for a number
    // out of range. Unsigned, 4294967295 is read and 4294967296 gives 34; signed, -2147483648 is
    // read and 2147483648 gives 34. A minus sign under kUnsigned gives 1 instead of wrapping round
    // to a large value.
    for (const IntegerCase& row :
         {IntegerCase{"4294967295", CTagInt::kUnsigned, 0, 4294967295.0},
          IntegerCase{"4294967296", CTagInt::kUnsigned, 34, 0}, IntegerCase{"-5", CTagInt::kUnsigned, 1, 0},
          IntegerCase{"-5", CTagInt::kSigned, 0, -5}, IntegerCase{"2147483648", CTagInt::kSigned, 34, 0},
          IntegerCase{"-2147483648", CTagInt::kSigned, 0, -2147483648.0},
          IntegerCase{" 12 ", CTagInt::kSigned, 0, 12}, IntegerCase{"12a", CTagInt::kSigned, 1, 0},
          IntegerCase{"+0", CTagInt::kSigned, 1, 0},
          IntegerCase{"99999999999999999999", CTagInt::kSigned, 34, 0},
          IntegerCase{"abc", CTagInt::kUnsigned, 1, 0}}) {
        value = 0;
        EXPECT_EQ(CTagInt::ParseInteger(QString::fromLatin1(row.text), row.conversion, value), row.result)
            << row.text;
        if (row.result == 0) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
}

TEST(ItemValue, FactoryMakesTheClassOfTheDataTypeAndKind)
{
    struct Case
    {
        quint32 dataType;
        quint32 kind;
        bool made;
        bool integer;
        bool real;
    };
    // The bit rows expect an object that is neither an integer nor a real one. The last two rows
    // expect none at all: the factory answers null for data type 5 and for kind 3.
    for (const Case& row :
         {Case{kItemBit, kItemKindSingle, true, false, false},
          Case{kItemBit, kItemKindArray, true, false, false},
          Case{kItemByte, kItemKindSingle, true, true, false},
          Case{kItemDword, kItemKindArray, true, true, false},
          Case{kItemReal, kItemKindSingle, true, false, true},
          Case{kItemReal, kItemKindArray, true, false, true}, Case{5, kItemKindSingle, false, false, false},
          Case{kItemWord, 3, false, false, false}}) {
        auto item = Record(row.dataType, row.kind, kFormatUnsigned, 0);
        std::unique_ptr<CTag> value(CreateItemValue(item.get()));
        // ASSERT ends the test on a mismatch, so the lines below use an object only where one was
        // both expected and made.
        ASSERT_EQ(value != nullptr, row.made) << row.dataType << " " << row.kind;
        if (!value)
            continue;
        EXPECT_EQ(value->GetName(), item->strName);
        EXPECT_EQ(dynamic_cast<CTagInt*>(value.get()) != nullptr, row.integer);
        EXPECT_EQ(dynamic_cast<CTagFloat*>(value.get()) != nullptr, row.real);
    }
    CTagList list;
    // A null record adds no object: Add() answers null and the count stays 0.
    EXPECT_EQ(list.Add(nullptr), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ItemValue, BitItemGivesNoTextsNoFormatsAcceptsEveryCheckAndWritesNothing)
{
    // All limit and scaling flags are set, so the empty texts below come from the bit object
    // itself and not from missing flags.
    auto item = Record(kItemBit, kItemKindSingle, kFormatUnsigned, kAllFlags, 0, 1, 1, 0);
    // The whole descriptor is compared byte for byte at the end, which catches a write to any
    // member, not just to those a setter is named for.
    const QByteArray before(reinterpret_cast<const char*>(&item->desc), sizeof item->desc);
    std::unique_ptr<CTag> value(CreateItemValue(item.get()));
    EXPECT_TRUE(value->GetMinText().isEmpty());
    EXPECT_TRUE(value->GetMaxText().isEmpty());
    EXPECT_TRUE(value->GetScaleText().isEmpty());
    EXPECT_TRUE(value->GetConstantText().isEmpty());
    EXPECT_EQ(value->GetFormatText(), QStringLiteral("Default"));
    // Filled with 9 so that cleared slots show. count goes in as the room in the array and comes
    // out as the number of formats; even with 0 formats the last slot is zeroed.
    int formats[6] = {9, 9, 9, 9, 9, 9};
    int count = 6;
    value->GetFormats(formats, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(formats[5], 0);
    QString message;
    int field = kNoField;
    // These texts would be refused on a numeric item: x and y are not numbers, a scale of 0 is
    // rejected in the table below, and 5 lies above the stored upper limit of 1.
    EXPECT_TRUE(
        value->CheckLimitValues(QStringLiteral("x"), kLow, QStringLiteral("y"), kHigh, 3, message, field));
    EXPECT_TRUE(value->CheckScalingValues(QStringLiteral("0"), kScale, {}, kConstant, 3, message, field));
    EXPECT_TRUE(value->CheckLimitRange(QStringLiteral("5"), kLow, {}, kHigh, 3, message, field));
    // The setters are given values that differ from the stored ones, such as limits 1 and 2
    // against 0 and 1, so a write would change the bytes compared below.
    value->SetDeadband(5);
    value->SetFormat(0);
    value->ApplyLimits(QStringLiteral("1"), QStringLiteral("2"));
    value->ApplyScaling(QStringLiteral("3"), QStringLiteral("4"));
    value->ClearLimits();
    value->ClearScaling();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&item->desc), sizeof item->desc), before);
}

TEST(ItemValue, TextsFollowTheFlagsAndTheItemsSignedness)
{
    // The upper limit 9 and the constant 3 are stored but not flagged, while the scale 0 is
    // flagged. The flag decides, not the value: the first two give empty texts and the scale gives
    // 0.
    auto word =
        Record(kItemWord, kItemKindSingle, kFormatSigned, kItemLowerSet | kItemScalingSet, -5, 9, 0, 3);
    std::unique_ptr<CTag> value(CreateItemValue(word.get()));
    EXPECT_EQ(value->GetMinText(), QStringLiteral("-5"));
    EXPECT_TRUE(value->GetMaxText().isEmpty());
    EXPECT_EQ(value->GetScaleText(), QStringLiteral("0"));
    EXPECT_TRUE(value->GetConstantText().isEmpty());
    EXPECT_EQ(value->GetFormatText(), QStringLiteral("Signed"));
    // With only the lower limit flagged the answer is 0; the dword below has both flags and gives
    // 1.
    EXPECT_EQ(value->HasLimits(), 0);
    // An unsigned dword's upper limit reads as its full magnitude, so that
    // the several-items page accepts the text it shows.
    auto dword = Record(kItemDword, kItemKindArray, kFormatUnsigned, kAllFlags, 0, 4294967295.0);
    std::unique_ptr<CTag> vector(CreateItemValue(dword.get()));
    EXPECT_EQ(vector->GetMaxText(), QStringLiteral("4294967295"));
    EXPECT_EQ(vector->HasLimits(), 1);
    EXPECT_EQ(vector->HasScaling(), 1);
    auto real = Record(kItemReal, kItemKindSingle, kFormatSigned, kAllFlags, -FLT_MAX, 2.5, 1.25, 0);
    // The deadband flag is not set, yet the text below is 12.5: unlike limits and scaling, the
    // deadband text does not depend on its flag.
    real->desc.Props().fDeadband = 12.5f;
    std::unique_ptr<CTag> single(CreateItemValue(real.get()));
    // Reals are shown with six significant digits, so -FLT_MAX reads -3.40282e+38.
    EXPECT_EQ(single->GetMinText(), QStringLiteral("-3.40282e+38"));
    EXPECT_EQ(single->GetMaxText(), QStringLiteral("2.5"));
    EXPECT_EQ(single->GetDeadbandText(), QStringLiteral("12.5"));
    int formats[6] = {};
    int count = 6;
    single->GetFormats(formats, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(QList<int>(formats, formats + 3), (QList<int>{0, 2, 5}));
    // The call for the real item left 3 in count, so the full room has to be offered again before
    // the integer item fills in its six formats.
    count = 6;
    value->GetFormats(formats, count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(QList<int>(formats, formats + 6), (QList<int>{0, 1, 2, 3, 4, 5}));
}

TEST(ItemValue, SettersWriteTheirOwnBlock)
{
    // A single value and an array keep their property blocks in different places of the
    // descriptor, so both kinds go through the same steps.
    for (quint32 kind : {kItemKindSingle, kItemKindArray}) {
        auto item = Record(kItemWord, kind, kFormatSigned, kAllFlags | kItemDeadbandSet, 0, 10);
        std::unique_ptr<CTag> value(CreateItemValue(item.get()));
        // A deadband of 0 means none and clears the flag; 2.5 stores the value and sets the flag
        // again.
        value->SetDeadband(0);
        EXPECT_EQ(Unpacked(item->desc.Props().dwFlags) & kItemDeadbandSet, 0u);
        value->SetDeadband(2.5f);
        EXPECT_EQ(Unpacked(item->desc.Props().fDeadband), 2.5f);
        EXPECT_NE(Unpacked(item->desc.Props().dwFlags) & kItemDeadbandSet, 0u);
        // Choosing format 0 does more than change the format: 1 is stored, and the format, limit
        // and scaling flags are cleared, so that only the deadband flag remains.
        value->SetFormat(0);
        EXPECT_EQ(Unpacked(item->desc.Props().dwFormat), 1u);
        EXPECT_EQ(Unpacked(item->desc.Props().dwFlags), kItemDeadbandSet) << kind;
        // Makes the item signed again before the negative limit is applied, and brings back the
        // format flag that the last check of the loop expects.
        value->SetFormat(kFormatSigned);
        // An empty text stands for no limit, so -7 is stored as the lower one while the upper flag
        // stays clear.
        value->ApplyLimits(QStringLiteral("-7"), {});
        EXPECT_EQ(Unpacked(item->desc.Props().lower.lValue), -7);
        EXPECT_EQ(Unpacked(item->desc.Props().dwFlags) & kItemUpperSet, 0u);
        value->ApplyScaling(QStringLiteral("-3"), QStringLiteral("4"));
        EXPECT_EQ(Unpacked(item->desc.Props().scaling.lValue), -3);
        EXPECT_EQ(Unpacked(item->desc.Props().constant.lValue), 4);
        value->ClearLimits();
        value->ClearScaling();
        EXPECT_EQ(Unpacked(item->desc.Props().dwFlags), kItemDeadbandSet | kItemFormatSet);
    }
    auto dword = Record(kItemDword, kItemKindSingle, kFormatUnsigned, 0);
    std::unique_ptr<CTag> value(CreateItemValue(dword.get()));
    value->ApplyLimits({}, QStringLiteral("4294967295"));
    EXPECT_EQ(Unpacked(dword->desc.Props().upper.dwValue), 4294967295u);
    auto real = Record(kItemReal, kItemKindArray, kFormatSigned, 0);
    std::unique_ptr<CTag> vector(CreateItemValue(real.get()));
    vector->ApplyScaling(QStringLiteral("0.5"), QStringLiteral("-1e3"));
    // Read through array.props and not through Props(), which shows that the write reached the
    // array's own block.
    EXPECT_EQ(Unpacked(real->desc.array.props.scaling.fValue), 0.5f);
    EXPECT_EQ(Unpacked(real->desc.array.props.constant.fValue), -1000.0f);
}

// One check of the list over one item: the item, the check, the texts and
// the format chosen, and what it answers.
struct CheckCase
{
    // Also becomes the test's name, so it must stay unique after its other characters are replaced
    // by underscores.
    const char* what;
    quint32 dataType;
    quint32 format;   // the item's own
    quint32 flags;    // besides the format flag
    double low, high; // the item's limits
    bool scaling;     // else the limits are checked
    // The lower limit or the scale; second is the upper limit or the constant. An empty text means
    // that nothing was entered.
    const char* first;
    const char* second;
    // -1 leaves the item's own format in force, another value takes its place. The byte row has
    // format 2 but chosen 1, so 256 is measured against 0 to 255.
    int chosen;
    bool accepted;
    QString message;
    int field;
};

class ItemValueChecks : public testing::TestWithParam<CheckCase>
{
};

TEST_P(ItemValueChecks, AnswerAsTheTableSays)
{
    const CheckCase& row = GetParam();
    CTagList list;
    auto item = Record(row.dataType, kItemKindSingle, row.format, row.flags, row.low, row.high);
    ASSERT_NE(list.Add(item.get()), nullptr);
    QString message;
    int field = kNoField;
    const QString first = QString::fromLatin1(row.first);
    const QString second = QString::fromLatin1(row.second);
    const bool accepted =
        row.scaling ? list.CheckScaling(first, kScale, second, kConstant, row.chosen, message, field)
                    : list.CheckLimits(first, kLow, second, kHigh, row.chosen, message, field);
    EXPECT_EQ(accepted, row.accepted);
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(field, row.field);
}

const QString kWordName = QStringLiteral("ITEM-2");
const QString kDwordName = QStringLiteral("ITEM-3");
const QString kRealName = QStringLiteral("ITEM-4");
constexpr quint32 kLimits = kItemLowerSet | kItemUpperSet;
constexpr quint32 kScaling = kItemScalingSet | kItemConstantSet;

// A limit entered alone is measured against the stored other one: 200 fails because the stored
// upper limit is 100. With 9 and 8 entered, the order error points at the upper field. Two empty
// texts pass even on an item without limits. Scales keep to the signed range whatever the item's
// format, so 40000 fails on an unsigned word. For a signed dword limit the range starts at
// -2147483647, so -2147483648 is refused although ParseInteger() reads it.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemValueChecks,
    testing::Values(
        CheckCase{
            "signed word -5", kItemWord, 2, kLimits, -100, 100, false, "-5", "", -1, true, {}, kNoField},
        CheckCase{"unsigned word -5", kItemWord, 1, kLimits, 0, 100, false, "-5", "", -1, false,
                  Prompt(61719), kLow},
        CheckCase{"dword 4294967295",
                  kItemDword,
                  1,
                  kLimits,
                  0,
                  4294967295.0,
                  false,
                  "",
                  "4294967295",
                  -1,
                  true,
                  {},
                  kNoField},
        CheckCase{"dword 4294967296", kItemDword, 1, kLimits, 0, 4294967295.0, false, "", "4294967296", -1,
                  false, Prompt(61714, "0", "4294967295"), kHigh},
        CheckCase{"signed dword bound", kItemDword, 2, kLimits, 0, 10, false, "-2147483648", "", -1, false,
                  Prompt(61714, "-2147483647", "2147483647"), kLow},
        CheckCase{"byte 256 chosen unsigned", kItemByte, 2, kLimits, 0, 10, false, "256", "", 1, false,
                  Prompt(61714, "0", "255"), kLow},
        CheckCase{"limit order", kItemWord, 1, kLimits, 0, 100, false, "9", "8", -1, false, Prompt(2011),
                  kHigh},
        CheckCase{"default format", kItemWord, 0, kLimits, 0, 100, false, "1", "", 0, false,
                  Named(7037, kWordName), kLow},
        CheckCase{"no upper limit", kItemWord, 1, kItemLowerSet, 0, 100, false, "1", "", -1, false,
                  Named(7038, kWordName), kLow},
        CheckCase{"both on an item without limits", kItemWord, 1, 0, 0, 100, false, "1", "2", -1, false,
                  Named(7038, kWordName), kLow},
        CheckCase{"above the stored upper", kItemWord, 1, kLimits, 0, 100, false, "200", "", -1, false,
                  Named(7054, kWordName), kLow},
        CheckCase{"empty limits", kItemWord, 1, 0, 0, 0, false, "", "", -1, true, {}, kNoField},
        CheckCase{"real not a number", kItemReal, 2, kLimits, -10, 10, false, "x", "", -1, false,
                  Prompt(61713), kLow},
        CheckCase{"real out of range", kItemReal, 2, kLimits, -10, 10, false, "", "1e39", -1, false,
                  Prompt(61715, "-3.40282e+38", "3.40282e+38"), kHigh},
        CheckCase{"real default", kItemReal, 0, kLimits, -10, 10, false, "", "1", 0, false,
                  Named(7037, kRealName), kHigh},
        CheckCase{"real scale 0", kItemReal, 2, kScaling, 0, 0, true, "0", "", -1, false, Prompt(2012),
                  kScale},
        CheckCase{"real scale 1e39", kItemReal, 2, kScaling, 0, 0, true, "1e39", "", -1, false,
                  Prompt(61715, "-3.40282e+38", "3.40282e+38"), kScale},
        CheckCase{"real constant x", kItemReal, 2, kScaling, 0, 0, true, "", "x", -1, false, Prompt(61713),
                  kConstant},
        CheckCase{"word scale 0", kItemWord, 1, kScaling, 0, 0, true, "0", "", -1, false, Prompt(2012),
                  kScale},
        CheckCase{"word scale 40000", kItemWord, 1, kScaling, 0, 0, true, "40000", "", -1, false,
                  Prompt(61714, "-32768", "32767"), kScale},
        CheckCase{"word constant x", kItemWord, 1, kScaling, 0, 0, true, "", "x", -1, false, Prompt(61712),
                  kConstant},
        CheckCase{"word scale without flag", kItemWord, 1, kItemConstantSet, 0, 0, true, "2", "", -1, false,
                  Named(7039, kWordName), kScale},
        CheckCase{
            "dword scale accepted", kItemDword, 2, kScaling, 0, 0, true, "-2", "5", -1, true, {}, kNoField},
        CheckCase{"dword scale default", kItemDword, 2, kScaling, 0, 0, true, "2", "", 0, false,
                  Named(7037, kDwordName), kScale}),
    [](const testing::TestParamInfo<CheckCase>& param) {
        // GoogleTest takes only letters, digits and underscores in these names, so "signed word
        // -5" becomes signed_word__5.
        std::string name = param.param.what;
        for (char& character : name)
            if (!isalnum(static_cast<unsigned char>(character)))
                character = '_';
        return name;
    });

TEST(ItemValueList, CommonTextsOverMixedObjects)
{
    auto first = Record(kItemWord, kItemKindSingle, kFormatUnsigned, kAllFlags, 0, 100, 2, 0);
    auto second =
        Record(kItemWord, kItemKindArray, kFormatUnsigned, kItemScalingSet | kItemConstantSet, 0, 50, 2, 0);
    auto third = Record(kItemReal, kItemKindSingle, kFormatUnsigned, kAllFlags, 0, 100, 2, 0);
    first->desc.Props().fDeadband = 1;
    second->desc.Props().fDeadband = 1;
    third->desc.Props().fDeadband = 3;
    CTagList list;
    list.Add(first.get());
    list.Add(second.get());
    QString deadband, format, min, max, scale, constant;
    int limits = -1, scaling = -1;
    list.GetCommonTexts(deadband, format, limits, min, max, scaling, scale, constant);
    EXPECT_EQ(deadband, QStringLiteral("1"));
    EXPECT_EQ(format, QStringLiteral("Unsigned"));
    // 2 stands for a mixed list, as first has both limits and second has none; 1 below means that
    // both objects have scaling.
    EXPECT_EQ(limits, 2);
    // Both records store a lower value of 0, but second does not flag it, so there is no common
    // text to show.
    EXPECT_TRUE(min.isEmpty());
    EXPECT_TRUE(max.isEmpty());
    EXPECT_EQ(scaling, 1);
    EXPECT_EQ(scale, QStringLiteral("2"));
    EXPECT_EQ(constant, QStringLiteral("0"));
    list.Add(third.get());
    list.GetCommonTexts(deadband, format, limits, min, max, scaling, scale, constant);
    // deadband still held 1 from the call before, so the empty text shows that differing values, 1
    // and 3, clear it.
    EXPECT_TRUE(deadband.isEmpty());
    int formats[6] = {};
    int count = 6;
    list.GetFormats(formats, count);
    EXPECT_EQ(count, 6); // the first object's, an integer item's
    // A check that the first object accepts fails on another object: the
    // lower-limit field gets the focus.
    CTagList mixed;
    mixed.Add(first.get());
    mixed.Add(second.get());
    QString message;
    int field = kNoField;
    // first has both limits, and 40 is not below its stored 0, so it accepts. second has no limit
    // flags and brings message 7038, which points at the lower field although only an upper limit
    // was entered.
    EXPECT_FALSE(mixed.CheckLimits({}, kLow, QStringLiteral("40"), kHigh, -1, message, field));
    EXPECT_EQ(message, Named(7038, second->strName));
    EXPECT_EQ(field, kLow);
}

} // namespace item_value_test
