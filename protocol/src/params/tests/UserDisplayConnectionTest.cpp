/*
 * Checks how a connection entry of a device description fills the displayed connection that a user
 * edits: RPIs, modes, priorities, triggers, sizes, path and transfer formats. A test sets the
 * fields of an EntryTexts, which becomes an entry line, is split into tokens and loaded into a
 * connection under the configured group. FillDisplayConnection then writes into a display group
 * cloned from the template, and the test reads the result by key. The fixture shares one device,
 * one library root with limits and one message host among its helpers. Limits, device flags and
 * extra parameters must be in place before the fill, and a reset of the display makes earlier
 * pointers into it out of date.
 */
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "UserConnectionTestSupport.h"
#include "UserEdsClassScope.h"
#include "UserEdsTestSupport.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace usereds::test;

// Expected messages are compared whole, so this text has to match character for character, with
// its trailing space.
const QString kPrefix = QStringLiteral("File drive.eds. Drive. ");

// The fields of a connection entry, as its EDS line writes them.
struct EntryTexts
{
    // Bit 1 is class 1, bits 16 and 17 offer cyclic and change of state, and bit 26 makes it an
    // exclusive owner.
    std::string trigger = "0x04030002";
    // Read by digits from the top: input priority 4, output priority 4, input modes 2 and 4 (digit
    // 6), output mode 4, input format 0, output format 4, then bits 0 and 2 for fixed sizes in
    // both directions.
    std::string parameters = "0x44640405";
    std::string otRpi = "";
    std::string otSize = "32";
    std::string otFormat = "";
    // Microseconds, so 10 ms. It differs from the template's 20 ms, which lets a test tell a
    // filled input RPI from an untouched one.
    std::string toRpi = "10000";
    std::string toSize = "16";
    std::string toFormat = "";
    std::string path = "20 04 24 01 2C 64 2C 65";
};

// Joins the fields in their fixed order. An empty text still keeps its commas, so the later fields
// do not shift. The four blanks before the name EO stay unset in these tests.
std::string EntryLine(const std::string& key, const EntryTexts& texts)
{
    return key + " = " + texts.trigger + ", " + texts.parameters + ", " + texts.otRpi + ", " + texts.otSize +
           ", " + texts.otFormat + ", " + texts.toRpi + ", " + texts.toSize + ", " + texts.toFormat +
           ", , , , , \"EO\", \"\", \"" + texts.path + "\";";
}

// Lists the entry values in the order the enumeration holds them, which the tests compare too. A
// missing enumeration gives an empty list.
QList<quint32> Values(CAppParamEnumSingle* enumeration)
{
    QList<quint32> values;
    if (enumeration)
        enumeration->GetData(values);
    return values;
}

QStringList Texts(CAppParamEnumSingle* enumeration)
{
    QStringList texts;
    if (enumeration)
        enumeration->GetData(texts);
    return texts;
}

// The current value and the default of an enumeration; none when it
// holds no value.
std::optional<quint32> Selected(CAppParamEnumSingle* enumeration)
{
    // A current index at or past the count means that no entry is selected. This is how a fill
    // leaves an enumeration whose wanted value is not offered.
    if (!enumeration || enumeration->GetCurrentIndex() >= enumeration->GetCount())
        return std::nullopt;
    // Does not stop the test, and makes each use of this helper also check that the default
    // follows the selected entry.
    EXPECT_EQ(enumeration->GetDefaultIndex(), enumeration->GetCurrentIndex());
    return enumeration->GetVariant().RawUnsigned();
}

float Real(const CAppVariant& value)
{
    return VariantToFloat(value);
}

// An RPI's limits, value and default, in milliseconds.
void ExpectRpi(CAppParamNumeric* rpi, float minimum, float maximum, float value, float defaultValue)
{
    // The float comparison allows for rounding in the conversion from microseconds to
    // milliseconds.
    EXPECT_FLOAT_EQ(Real(rpi->GetMinValue()), minimum);
    EXPECT_FLOAT_EQ(Real(rpi->GetMaxValue()), maximum);
    EXPECT_FLOAT_EQ(Real(rpi->GetVariant()), value);
    EXPECT_FLOAT_EQ(Real(rpi->GetDefaultValue()), defaultValue);
    // The type is checked apart, because the conversion to float above would hide a default stored
    // in another type.
    EXPECT_EQ(rpi->GetDefaultValue().GetType(), CAppVariant::VT_R4);
}

// A device "DEV_1" of the configuration with its EDS parameters and
// assemblies, one configured connection and its displayed connection,
// cloned from a template that holds the keys the template of the
// installation holds.
class DisplayScene : public ::testing::Test
{
protected:
    DisplayScene()
    {
        // The device key becomes part of the keys of copied path parameters, as in
        // 579_Param5_DEV_1_Connection1.
        device.device.SetKey(QStringLiteral("DEV_1"));
        configured = AddGroup(&device.device, QStringLiteral("CONFIGURED_CONN"));
        assemblies = AddGroup(&device.device, QStringLiteral("Assembly"));
        displays = AddGroup(&device.device, QStringLiteral("DISPLAYGRP_CONN"));
        ResetDisplay();
        // Serves as an RPI in microseconds: 0 to 1000000 with 10000 as its value, so 0 to 1000 ms
        // and 10 ms.
        CreateParam("Param1 = 0, , \"\", 0, 0xC8, 4, \"RPI\", \"us\", \"\", 0, 1000000, 10000;");
        // Named in a size field it gives its value 36 with the limits 4 to 480; named in a format
        // field it gives its length of 2 bytes.
        CreateParam("Param2 = 0, , \"\", 0, 0xC7, 2, \"Size\", \"\", \"\", 4, 480, 36;");
        // One byte with the value 3, used for the references in connection paths.
        CreateParam("Param5 = 0, , \"\", 0, 0xC6, 1, \"Slot\", \"\", \"\", 0, 16, 3;");
    }

    // A fresh displayed connection from the template.
    void ResetDisplay()
    {
        // Drops the previous display with whatever a fill added to it, so no case sees the results
        // of the one before. The three display pointers are fetched anew below for the same
        // reason.
        displays->RemoveAll();
        display = AddGroup(displays, QStringLiteral("DISPLAY_CONN_1"));
        AddDisplayTemplate(display);
        inputRpi = ChildAs<CAppParamNumeric>(display, "GEN_INPUT_RPI");
        outputRpi = ChildAs<CAppParamNumeric>(display, "GEN_OUTPUT_RPI");
        // The shared template has no inhibit fields. They are added here because the trigger
        // decides whether they are shown.
        AddNumber(display, QStringLiteral("GEN_PROD_INHIBIT_ACT"), 0);
        AddNumber(display, QStringLiteral("GEN_PROD_INHIBIT_TIME"), 0);
    }

    // The assertion needs a function returning void, which is why the constructor calls this
    // helper. A failure leaves the helper and not the constructor.
    void CreateParam(const std::string& entry) { ASSERT_EQ(device.AddEntry(EntryFields(entry)), 1) << entry; }

    void AddAssembly(const std::string& entry)
    {
        const QStringList tokens = EntryFields(entry);
        auto* assembly = new CUserParamAssembly;
        // The first two tokens joined give the key, such as Assem1, by which a format field finds
        // the assembly.
        assemblies->SetAt(tokens.at(0) + tokens.at(1), assembly);
        assembly->LoadFromEds(tokens);
    }

    // An enumeration parameter "ParamN" with the entries, as the EDS
    // reader makes of an enumerated entry.
    CUserParamEnumSingleEIP* AddEnumParam(const QString& key, const QList<quint32>& values, quint32 current)
    {
        // The entries go in before the current and default values, which are chosen among them by
        // value and not by index.
        auto* enumeration = new CUserParamEnumSingleEIP(key);
        for (quint32 value : values)
            enumeration->AddEntry(value, QString::number(value));
        // The first argument is the length of 4 bytes that the parameter has as data, whatever its
        // entries are.
        enumeration->SetEdsAttributes(4, 0, QString(), 0, CAppVariant::VT_UI4, 0xC8);
        enumeration->SetCurrentValue(current);
        enumeration->SetDefaultValue(current);
        device.params->SetAt(key, enumeration);
        return enumeration;
    }

    CUserParamConnection* Load(const EntryTexts& texts, const std::string& key = "Connection1")
    {
        // One connection is configured at a time, so a pointer from an earlier load must not be
        // used after this.
        configured->RemoveAll();
        const QStringList tokens = EntryFields(EntryLine(key, texts));
        auto* connection = new CUserParamConnection(tokens.value(15));
        configured->SetAt(tokens.at(0) + tokens.at(1), connection);
        QString error;
        // An expectation and not an assertion, since the function has to return the connection. A
        // failed load is reported with its error text, and the test goes on.
        EXPECT_EQ(connection->LoadFromEds(tokens, error), 1) << error.toStdString();
        return connection;
    }

    // Fills a fresh displayed connection from a new configured connection.
    CUserParamConnection* Fill(const EntryTexts& texts, const std::string& key = "Connection1")
    {
        // The reset comes first, so a test that has changed the display itself must call Load and
        // FillAgain instead.
        ResetDisplay();
        CUserParamConnection* connection = Load(texts, key);
        FillAgain(connection);
        return connection;
    }

    void FillAgain(CUserParamConnection* connection)
    {
        // Clears the messages of loading, so that those a test reads afterwards come from the fill
        // alone. The display is not reset here, which lets a test fill the same one twice.
        host.Clear();
        connection->FillDisplayConnection(display, nullptr, &device.device);
    }

    template <typename T> T* Shown(const char* key) { return ChildAs<T>(display, key); }

    // Gives null when the group or the child is missing. The runtime class is checked before the
    // cast, because a static cast alone would accept a child of another class.
    template <typename T> static T* ChildAs(CAppParamGroup* group, const char* key)
    {
        CAppParam* found = nullptr;
        if (!group || !group->GetAt(QString::fromLatin1(key), found))
            return nullptr;
        return static_cast<T*>(CAppDynamic::GetPtrClass(T::GetThisClass(), found));
    }

    // Sets the flag in the device group that turns on transfer formats, cloned parameters and
    // display groups. It must be called before the fill; the fixture is new for each test, so the
    // flag does not carry over.
    void MakeAdvanceGeneric()
    {
        CAppParamGroup* section = AddGroup(&device.device, QStringLiteral("DEVICE"));
        AddNumber(section, QStringLiteral("579_AdvanceGeneric"), 1);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The library link therefore has its root before the device exists and is still there
    // while the device is destroyed.
    HostScope host;
    // Kept as a pointer so that a test can change or remove limits after the link has taken the
    // root.
    CAppParamGroup* libraryRoot = FixtureLibraryRoot();
    LinkScope library{0, libraryRoot};
    ClassScope classes;
    DeviceParams device;
    // This and the following pointers lead into the tree of the device. The constructor sets them,
    // and ResetDisplay replaces the last three.
    CAppParamGroup* configured = nullptr;
    CAppParamGroup* assemblies = nullptr;
    CAppParamGroup* displays = nullptr;
    CAppParamGroup* display = nullptr;
    CAppParamNumeric* inputRpi = nullptr;
    CAppParamNumeric* outputRpi = nullptr;
};

TEST_F(DisplayScene, TypeAndKeyOfTheConnection)
{
    Fill({});
    qint32 type = 0;
    QString key;
    ASSERT_TRUE(display->GetValue(QStringLiteral("CONNTYPE"), type));
    ASSERT_TRUE(display->GetValue(QStringLiteral("KEY_CONN"), key));
    // The default trigger has bit 26 set, an exclusive owner, which is type 4.
    EXPECT_EQ(type, 4);
    // The key of the entry is stored, not the name EO that the messages use.
    EXPECT_EQ(key, QStringLiteral("Connection1"));
}

// A constant in microseconds becomes both value and default of the input RPI, held within the
// template's 1 to 10000 ms. So 20000000 is 20000 ms and is cut to 10000, 100 is 0.1 ms and is
// raised to 1, and 0x9C4 is 2500, or 2.5 ms. The limits themselves do not move.
TEST_F(DisplayScene, InputRpiFromAConstant)
{
    struct Case
    {
        std::string microseconds;
        float milliseconds;
        const char* message;
    };
    const Case cases[] = {
        {"10000", 10.0f, nullptr},
        {"20000000", 10000.0f,
         "Connection EO: the value of the RPI in the EDS is 20000.000 milliseconds but the maximum value in "
         "this "
         "KORVO is 10000.000. The value of the RPI will be 10000.000.\n"},
        {"100", 1.0f,
         "Connection EO: the value of the RPI in the EDS is 0.100 milliseconds but the minimum value in this "
         "KORVO "
         "is 1.000. The value of the RPI will be 1.000.\n"},
        {"0x9C4", 2.5f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microseconds);
        EntryTexts texts;
        texts.toRpi = c.microseconds;
        // 5 ms differs from the template's 20 ms, so an output RPI that took the constant would
        // show.
        texts.otRpi = "5000";
        Fill(texts);
        ExpectRpi(inputRpi, 1.0f, 10000.0f, c.milliseconds, c.milliseconds);
        EXPECT_EQ(host.MessagesAt(2), c.message ? QStringList{kPrefix + c.message} : QStringList{});
        // An O->T constant leaves the output RPI as the template has it.
        ExpectRpi(outputRpi, 1.0f, 10000.0f, 20.0f, 20.0f);
    }
}

TEST_F(DisplayScene, RpisFromANumericParameter)
{
    EntryTexts texts;
    texts.toRpi = "Param1";
    texts.otRpi = "Param1";
    Fill(texts);
    // 0 to 1000000 us with 10000 by default: the maximum narrows to 1000
    // ms, the minimum stays the display's 1 ms.
    ExpectRpi(inputRpi, 1.0f, 1000.0f, 10.0f, 10.0f);
    // The output takes the limits only.
    ExpectRpi(outputRpi, 1.0f, 1000.0f, 20.0f, 20.0f);
    const QString minimum =
        kPrefix + QStringLiteral("Connection EO: the minimum value of the RPI in the EDS is "
                                 "0.000 milliseconds but the minimum value allowed in this "
                                 "KORVO is 1.000. The minimum value of the RPI will be 1.000.\n");
    // Once for the input and once for the output; the text does not name the direction.
    EXPECT_EQ(host.MessagesAt(2), (QStringList{minimum, minimum}));
}

TEST_F(DisplayScene, RpisFromAnEnumeratedParameter)
{
    // The entries are out of order on purpose of the check: the smallest, 5000, is in the middle,
    // so the limits have to come from a search and not from the first and last entry.
    AddEnumParam(QStringLiteral("Param7"), {20000000, 5000, 50000}, 20000000);
    EntryTexts texts;
    texts.toRpi = "Param7";
    texts.otRpi = "Param7";
    Fill(texts);
    // Here the output takes the value as well, unlike with a numeric parameter. The largest entry,
    // 20000 ms, is cut to the display's 10000 and the current value with it, while 5 ms lies
    // inside the limits and raises no message.
    for (CAppParamNumeric* rpi : {inputRpi, outputRpi})
        ExpectRpi(rpi, 5.0f, 10000.0f, 10000.0f, 10000.0f);
    const QString maximum =
        kPrefix + QStringLiteral("Connection EO: the maximum value of the RPI in the EDS is "
                                 "20000.000 milliseconds but the maximum value allowed in "
                                 "this KORVO is 10000.000. The maximum value of the RPI will "
                                 "be 10000.000.\n");
    const QString value =
        kPrefix + QStringLiteral("Connection EO: the value of the RPI in the EDS is 20000.000 "
                                 "milliseconds but the maximum value in this KORVO is "
                                 "10000.000. The value of the RPI will be 10000.000.\n");
    EXPECT_EQ(host.MessagesAt(2), (QStringList{maximum, value, maximum, value}));
}

TEST_F(DisplayScene, WithoutAnInputRpiNoRpiIsTouched)
{
    // The fill checks for the input RPI before it handles either direction, so the output stays as
    // it was too.
    display->RemoveParam(QStringLiteral("GEN_INPUT_RPI"));
    EntryTexts texts;
    texts.toRpi = "20000000";
    texts.otRpi = "Param1";
    // Fill would reset the display and bring the removed RPI back. Both texts would otherwise
    // leave a trace: a message for the constant, and a maximum of 1000 ms from Param1.
    FillAgain(Load(texts));
    ExpectRpi(outputRpi, 1.0f, 10000.0f, 20.0f, 20.0f);
    EXPECT_TRUE(host.MessagesAt(2).isEmpty());
}

TEST_F(DisplayScene, ModesTypesAndPriorities)
{
    // Each field is a group of bits in the parameter word, and an entry's value is its bit counted
    // from the start of the group. Output mode starts at bit 16, so 0x00070005 gives 1, 2 and 4.
    // Input mode starts at bit 20, output priority at 24 and input priority at 28. A bit that the
    // library limits refuse is left out: 0x00C00005 sets bits 22 and 23, but the fixture refuses
    // 23, so 4 alone remains.
    struct Case
    {
        const char* parameters;
        bool refuseBit18;
        const char* key;
        QList<quint32> entries;
        std::optional<quint32> selected;
    };
    // Words hold both size kinds (bits 0 to 3) unless the case is about
    // them.
    const Case cases[] = {
        {"0x00070005", false, "GEN_OUTPUT_MODE", {1, 2, 4}, 4},
        {"0x00070005", true, "GEN_OUTPUT_MODE", {1, 2}, 2},
        {"0x00000005", false, "GEN_OUTPUT_MODE", {}, std::nullopt},
        {"0x00300005", false, "GEN_INPUT_MODE", {1, 2}, 2},
        {"0x00100005", false, "GEN_INPUT_MODE", {1}, 1},
        {"0x00C00005", false, "GEN_INPUT_MODE", {4}, 4},
        {"0x00000003", false, "GEN_OUTPUT_TYPE", {2, 1}, 1},
        {"0x00000002", false, "GEN_OUTPUT_TYPE", {2}, 2},
        {"0x0000000C", false, "GEN_INPUT_TYPE", {2, 1}, 1},
        {"0x03000005", false, "GEN_OUTPUT_PRIORITY", {1, 2}, 2},
        {"0x0B000005", false, "GEN_OUTPUT_PRIORITY", {1, 2, 8}, 8},
        {"0x0F000005", false, "GEN_OUTPUT_PRIORITY", {1, 2, 4, 8}, 4},
        {"0x00000005", false, "GEN_OUTPUT_PRIORITY", {}, std::nullopt},
        {"0x30000005", false, "GEN_INPUT_PRIORITY", {1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parameters) + " " + c.key);
        // The cases share one library root, so the limit is written on each pass. Otherwise the
        // refusal of one case would last into the next.
        libraryRoot->SetValue(QStringLiteral("CONN_LIMIT\\CONNECTION_PARAMETERS\\18"),
                              quint32(c.refuseBit18 ? 0 : 1));
        EntryTexts texts;
        texts.parameters = c.parameters;
        Fill(texts);
        auto* enumeration = Shown<CAppParamEnumSingle>(c.key);
        ASSERT_TRUE(enumeration);
        EXPECT_EQ(Values(enumeration), c.entries);
        // The selected entry need not be the first or the largest: output priority takes 4 from 1,
        // 2, 4 and 8, but 8 when 4 is absent.
        EXPECT_EQ(Selected(enumeration), c.selected);
    }
    Fill({});
    EXPECT_EQ(Shown<CAppParamEnumSingle>("GEN_OUTPUT_MODE")->GetName(), QStringLiteral("  Output Mode"));
    auto* input = Shown<CAppParamEnumSingle>("GEN_INPUT_MODE");
    EXPECT_EQ(Texts(input), (QStringList{"Multicast", "Point to Point"}));
    // Input prefers multicast, 2, although 4 is offered as well, whereas the output mode above
    // picks 4 from 1, 2 and 4.
    EXPECT_EQ(Selected(input), 2u);
    EXPECT_EQ(Texts(Shown<CAppParamEnumSingle>("GEN_OUTPUT_TYPE")), (QStringList{"Fixed"}));
    auto* priority = Shown<CAppParamEnumSingle>("GEN_INPUT_PRIORITY");
    EXPECT_EQ(Texts(priority), (QStringList{"Scheduled"}));
    EXPECT_EQ(priority->GetHelp(),
              QStringLiteral("Priority of the connection. Possible value: Low/High/Scheduled."));
}

TEST_F(DisplayScene, WithoutLimitsEverySetModeIsOffered)
{
    libraryRoot->RemoveParam(QStringLiteral("CONN_LIMIT"));
    CUserParamConnection unlimited;
    // Called directly on a connection that was never loaded, with the word and its first bit as
    // arguments. The four bits from 16 give 1, 2, 4 and 8; the last, bit 19, is one the fixture's
    // limits would refuse.
    unlimited.FillMode(display, QStringLiteral("GEN_OUTPUT_MODE"), 11267, 11268, 0x000F0000u, 16);
    EXPECT_EQ(Values(Shown<CAppParamEnumSingle>("GEN_OUTPUT_MODE")), (QList<quint32>{1, 2, 4, 8}));
    EXPECT_EQ(Texts(Shown<CAppParamEnumSingle>("GEN_OUTPUT_MODE")),
              (QStringList{"NULL", "Multicast", "Point to Point", "Reserved"}));
}

// Trigger entries start at bit 16 of the trigger word, and 1 is selected whenever it is offered.
// The third case offers 4 from bit 18 although the fixture's trigger limits hold 0 for that bit.
TEST_F(DisplayScene, TriggersAndTheInhibitFields)
{
    struct Case
    {
        const char* trigger;
        QList<quint32> entries;
        std::optional<quint32> selected;
        bool inhibitShown;
    };
    const Case cases[] = {
        {"0x04030002", {1, 2}, 1, false},
        {"0x04020002", {2}, 2, true},
        {"0x04070002", {1, 2, 4}, 1, false},
        {"0x04000002", {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        EntryTexts texts;
        texts.trigger = c.trigger;
        Fill(texts);
        auto* trigger = Shown<CAppParamEnumSingle>("GEN_INPUT_TRIGGER");
        ASSERT_TRUE(trigger);
        EXPECT_EQ(Values(trigger), c.entries);
        EXPECT_EQ(Selected(trigger), c.selected);
        EXPECT_EQ(trigger->GetAlias(), QStringLiteral("GEN_INPUT_TRIGGER"));
        EXPECT_EQ(trigger->GetName(), QStringLiteral("  Trigger Type"));
        auto* activation = Shown<CAppParam>("GEN_PROD_INHIBIT_ACT");
        // The inhibit field is visible only while 2, change of state, is the selected trigger.
        // Offering 2 beside 1 is not enough, and with no trigger at all the field is hidden.
        EXPECT_EQ(activation->IsFlagsEnable(CAppParam::FLAG_HIDDEN), c.inhibitShown ? 0 : 1);
    }
}

TEST_F(DisplayScene, SizesFromTheSizeFields)
{
    struct Case
    {
        std::string text;
        std::optional<quint32> value;
        quint32 minimum;
        quint32 maximum;
    };
    // Constants with the connection's limit; a parameter with its own
    // value and limits; a larger constant capped at 1444.
    const Case cases[] = {
        {"32", 32, 0, 1444},
        {"0x20", 32, 0, 1444},
        {"Param2", 36, 4, 480},
        {"2000", 1444, 0, 1444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EntryTexts texts;
        // The same text goes into both directions, so one pass checks output and input by the same
        // rule.
        texts.otSize = c.text;
        texts.toSize = c.text;
        Fill(texts);
        for (const char* key : {"GEN_OUTPUT_SIZE", "GEN_INPUT_SIZE"}) {
            auto* size = Shown<CAppParamNumeric>(key);
            ASSERT_TRUE(size) << key;
            // The value is read without a test, so each case in this table has to give one.
            EXPECT_EQ(size->GetVariant().RawUnsigned(), *c.value);
            EXPECT_EQ(size->GetDefaultValue().RawUnsigned(), *c.value);
            EXPECT_EQ(size->GetMinValue().RawUnsigned(), c.minimum);
            EXPECT_EQ(size->GetMaxValue().RawUnsigned(), c.maximum);
            EXPECT_EQ(size->GetUnit(), QStringLiteral("bytes"));
        }
    }
    auto* output = Shown<CAppParamNumeric>("GEN_OUTPUT_SIZE");
    EXPECT_EQ(output->GetName(), QStringLiteral("  Output Size"));
    EXPECT_EQ(output->GetHelp(), QStringLiteral("Output size in bytes."));
    EXPECT_EQ(Shown<CAppParamNumeric>("GEN_INPUT_SIZE")->GetName(), QStringLiteral("  Input Size"));
}

TEST_F(DisplayScene, SizeTextsThatGiveNoSize)
{
    EntryTexts texts;
    texts.otSize = "12Z";
    texts.toSize = "Param9";
    Fill(texts);
    // The constant that does not read leaves an empty size; the missing
    // parameter leaves none.
    auto* output = Shown<CAppParamNumeric>("GEN_OUTPUT_SIZE");
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->GetVariant().IsEmpty());
    EXPECT_FALSE(Shown<CAppParam>("GEN_INPUT_SIZE"));
    // The output is handled before the input. The last message names the key of the displayed
    // connection, not the name of the configured one.
    EXPECT_EQ(host.MessagesAt(0),
              (QStringList{kPrefix + "Error in connection EO. Cannot calculate value of 12Z.",
                           kPrefix + "Connection EO: the param Param9 is not found the EDS.\n ",
                           kPrefix + "Input size not found in EDS for connection DISPLAY_CONN_1.\n"}));
}

TEST_F(DisplayScene, SizesFromTheFormatFields)
{
    // 8 + 12 bits: the last 4 bits still need a byte of their own.
    AddAssembly("Assem1 = \"Output\", \"\", , 0, , , 8, 0x01, 12, 0x0FF;");
    // Two members of 16 bits make 32 bits, exactly 4 bytes with nothing to round up.
    AddAssembly("Assem2 = \"Input\", \"\", , 0, , , 16, 0x01, 16, 0x02;");
    AddEnumParam(QStringLiteral("Param8"), {2, 4, 8}, 4);
    struct Case
    {
        std::string otSize;
        std::string otFormat;
        std::optional<quint32> bytes;
    };
    // The format field counts only when the size field is empty. A parameter then gives its
    // length, so Param2 gives 2 and not its value 36. An unknown assembly or an empty format
    // leaves the display without a size.
    const Case cases[] = {
        {"", "Assem1", 3},
        {"", "Assem2", 4},
        {"", "Param2", 2},
        {"", "Param5", 1},
        {"", "Param8", 4},
        {"", "Assem7", std::nullopt},
        {"", "", std::nullopt},
        // An assembly in the size field gives no size, nor does the format.
        {"Assem2", "Assem1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otSize + "/" + c.otFormat);
        EntryTexts texts;
        texts.otSize = c.otSize;
        texts.otFormat = c.otFormat;
        Fill(texts);
        auto* size = Shown<CAppParamNumeric>("GEN_OUTPUT_SIZE");
        ASSERT_EQ(size != nullptr, c.bytes.has_value());
        if (!size)
            continue;
        EXPECT_EQ(size->GetVariant().RawUnsigned(), *c.bytes);
        // The limits are those of the connection, 0 to 1444, even when the format names Param2
        // with its own 4 to 480.
        EXPECT_EQ(size->GetMaxValue().RawUnsigned(), 1444u);
        EXPECT_EQ(size->GetMinValue().RawUnsigned(), 0u);
    }
}

TEST_F(DisplayScene, EnumeratedSizeParameter)
{
    AddEnumParam(QStringLiteral("Param8"), {8, 16, 32}, 16);
    EntryTexts texts;
    texts.toSize = "Param8";
    Fill(texts);
    // An enumerated parameter makes the size an enumeration too, so the user can pick only the
    // entries the device lists; asking for a numeric parameter here would find none.
    auto* size = Shown<CAppParamEnumSingle>("GEN_INPUT_SIZE");
    ASSERT_TRUE(size);
    EXPECT_EQ(Values(size), (QList<quint32>{8, 16, 32}));
    EXPECT_EQ(Texts(size), (QStringList{"8", "16", "32"}));
    EXPECT_EQ(Selected(size), 16u);
    EXPECT_EQ(size->GetName(), QStringLiteral("  Input Size"));
}

// The entry asks for 32 output bytes in each case. With bit 24 or 25 in the trigger, listen only
// or input only, the connection sends no output data, so the size becomes 0 and cannot be edited.
// The key 579_Adapter1 hides both sizes but keeps their values.
TEST_F(DisplayScene, SizesByIoType)
{
    struct Case
    {
        std::string key;
        std::string trigger;
        quint32 output;
        bool outputReadOnly;
        bool hidden;
    };
    const Case cases[] = {
        {"Connection1", "0x01030002", 0, true, false},
        {"Connection1", "0x02030002", 0, true, false},
        {"Connection1", "0x04030002", 32, false, false},
        {"579_Adapter1", "0x04030002", 32, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " " + c.trigger);
        EntryTexts texts;
        texts.trigger = c.trigger;
        Fill(texts, c.key);
        auto* output = Shown<CAppParamNumeric>("GEN_OUTPUT_SIZE");
        auto* input = Shown<CAppParamNumeric>("GEN_INPUT_SIZE");
        EXPECT_EQ(output->GetVariant().RawUnsigned(), c.output);
        EXPECT_EQ(output->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), c.outputReadOnly ? 1 : 0);
        EXPECT_EQ(output->IsFlagsEnable(CAppParam::FLAG_HIDDEN), c.hidden ? 1 : 0);
        EXPECT_EQ(input->IsFlagsEnable(CAppParam::FLAG_HIDDEN), c.hidden ? 1 : 0);
    }
}

TEST_F(DisplayScene, RackModuleConnectionHasNoRpisOrModes)
{
    CUserParamConnection* connection = Load({});
    // Has to come between load and fill, which is why Fill is not used here.
    connection->MakeRackOptModuleConnection(configured);
    connection->FillDisplayConnection(display, nullptr, &device.device);
    EXPECT_FALSE(Shown<CAppParam>("GEN_OUTPUT_MODE"));
    EXPECT_FALSE(Shown<CAppParam>("GEN_INPUT_TRIGGER"));
    // The entry says 10 ms, so the template's 20 ms shows that the RPI was skipped. Sizes are
    // still filled.
    EXPECT_FLOAT_EQ(Real(inputRpi->GetVariant()), 20.0f);
    EXPECT_EQ(Shown<CAppParamNumeric>("GEN_OUTPUT_SIZE")->GetVariant().RawUnsigned(), 32u);
}

TEST_F(DisplayScene, PathReferencesGetCopiesOfTheirOwn)
{
    EntryTexts texts;
    texts.path = "20 04 24 01 [Param5] 2C 65 [Param5]";
    CUserParamConnection* connection = Fill(texts);
    // The copy's key joins 579_, the parameter, the device key and the connection key, which keeps
    // copies for different connections apart. Both references in the path share this one copy.
    const QString key = QStringLiteral("579_Param5_DEV_1_Connection1");
    QString path;
    quint8 kind = 0;
    connection->GetPath(path, kind);
    EXPECT_EQ(path, "20 04 24 01 " + key + " 2C 65 " + key);
    auto* original = device.At<CUserParamNumericEIP>(QStringLiteral("Param5"));
    auto* copy = device.At<CUserParamNumericEIP>(key);
    ASSERT_TRUE(copy);
    // The copy starts with the original's value and name but is a separate object, so editing it
    // for one connection leaves the device parameter alone.
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->GetKey(), key);
    EXPECT_EQ(copy->GetVariant().RawUnsigned(), 3u);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Slot"));
    EXPECT_TRUE(host.MessagesAt(0).isEmpty());
    // The device pages remove the copies again with the connection.
    connection->RemovePathParams(QStringLiteral("579_Param"), &device.device, nullptr);
    EXPECT_FALSE(device.At<CAppParam>(key));
    EXPECT_TRUE(device.At<CAppParam>(QStringLiteral("Param5")));
}

TEST_F(DisplayScene, AMissingReferenceDoesNotHideTheNext)
{
    EntryTexts texts;
    texts.path = "[Param9] [Param5]";
    CUserParamConnection* connection = Fill(texts);
    QString path;
    quint8 kind = 0;
    connection->GetPath(path, kind);
    // The reference that cannot be resolved stays in its brackets and is reported once, and the
    // search goes on behind it.
    EXPECT_EQ(path, QStringLiteral("[Param9] 579_Param5_DEV_1_Connection1"));
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{kPrefix + "Connection EO: the param Param9 is not found the EDS.\n "});
}

TEST_F(DisplayScene, SymbolPathShowsTheSymbol)
{
    // The template hides the symbol, and each fill starts from a fresh one. The word is recognised
    // in either case, while an ordinary path leaves the symbol hidden.
    for (const char* path : {"SYMBOL_ANSI", "symbol_ansi", "20 04 24 01"}) {
        SCOPED_TRACE(path);
        EntryTexts texts;
        texts.path = path;
        Fill(texts);
        EXPECT_EQ(Shown<CAppParam>("GEN_SYMBOL")->IsFlagsEnable(CAppParam::FLAG_HIDDEN),
                  std::string(path).starts_with("20") ? 1 : 0);
    }
}

// The library allows formats 0, 1, 3 and 4 both ways, and the trigger narrows them. With bit 24 or
// 25 the output is limited to 3, the heartbeat, and the input loses it; an exclusive owner loses 3
// both ways; bit 27 keeps all four. The word then selects: 0x44644305 holds 4 for input and 3 for
// output. A format that is not offered, such as 2 in 0x44643205, leaves nothing selected.
TEST_F(DisplayScene, AdvanceGenericTransferFormats)
{
    MakeAdvanceGeneric();
    struct Case
    {
        const char* trigger;
        const char* parameters;
        QList<quint32> input;
        QList<quint32> output;
        std::optional<quint32> inputSelected;
        std::optional<quint32> outputSelected;
    };
    // Input format in bits 12-14, output format in bits 8-10.
    const Case cases[] = {
        {"0x01030002", "0x44644305", {0, 1, 4}, {3}, 4, 3},
        {"0x02030002", "0x44640005", {0, 1, 4}, {3}, 0, std::nullopt},
        {"0x04030002", "0x44641105", {0, 1, 4}, {0, 1, 4}, 1, 1},
        {"0x04030002", "0x44643305", {0, 1, 4}, {0, 1, 4}, std::nullopt, std::nullopt},
        {"0x08030002", "0x44643205", {0, 1, 3, 4}, {0, 1, 3, 4}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + " " + c.parameters);
        EntryTexts texts;
        texts.trigger = c.trigger;
        texts.parameters = c.parameters;
        Fill(texts);
        auto* input = Shown<CAppParamEnumSingle>("GEN_INPUT_TRANSFERT");
        auto* output = Shown<CAppParamEnumSingle>("GEN_OUTPUT_TRANSFERT");
        ASSERT_TRUE(input && output);
        EXPECT_EQ(Values(input), c.input);
        EXPECT_EQ(Values(output), c.output);
        EXPECT_EQ(Selected(input), c.inputSelected);
        EXPECT_EQ(Selected(output), c.outputSelected);
        EXPECT_EQ(input->GetAlias(), QStringLiteral("GEN_ALIAS_TRANSFERT"));
        EXPECT_EQ(output->GetName(), QStringLiteral("  Output Transferred Format"));
    }
    // Uses the last case, whose trigger offers the full set, so the four texts stand for 0, 1, 3
    // and 4.
    EXPECT_EQ(Texts(Shown<CAppParamEnumSingle>("GEN_OUTPUT_TRANSFERT")),
              (QStringList{"Pure Data and Modeless", "Zero Data Length Packet", "Heartbeat",
                           "32-bit Run/Idle Header"}));
}

TEST_F(DisplayScene, AdvanceGenericSizesFollowTheirFormats)
{
    MakeAdvanceGeneric();
    EntryTexts texts;
    // Exclusive owner: input zero data length (1) raises the input size to
    // its new minimum 1.
    texts.parameters = "0x44641305";
    texts.otSize = "0";
    texts.toSize = "0";
    Fill(texts);
    auto* input = Shown<CAppParamNumeric>("GEN_INPUT_SIZE");
    EXPECT_EQ(input->GetMinValue().RawUnsigned(), 1u);
    EXPECT_EQ(input->GetVariant().RawUnsigned(), 1u);
    // The output format 3 is not offered: the enumeration holds no value.
    EXPECT_EQ(host.sink.messages, QStringList{});
    EXPECT_EQ(host.sink.boxes, QStringList{});
    // Redundant owner with an output heartbeat: size 0 and read-only.
    texts.trigger = "0x08030002";
    texts.parameters = "0x44640305";
    // A size other than 0, so the 0 expected below can only come from the heartbeat format.
    texts.otSize = "8";
    Fill(texts);
    auto* output = Shown<CAppParamNumeric>("GEN_OUTPUT_SIZE");
    EXPECT_EQ(output->GetVariant().RawUnsigned(), 0u);
    EXPECT_EQ(output->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), 1);
}

TEST_F(DisplayScene, AdvanceGenericClonedParamsAndDisplayGroups)
{
    MakeAdvanceGeneric();
    CreateParam("Param3 = 0, , \"\", 0, 0xC6, 1, \"Three\", \"\", \"\", 0, 9, 7;");
    CreateParam("Param6 = 0, , \"\", 0, 0xC6, 1, \"Six\", \"\", \"\", 0, 9, 6;");
    Fill({});
    auto* cloned = ChildAs<CAppParamGroup>(display, "Params_cloned");
    ASSERT_TRUE(cloned);
    QStringList keys;
    ForEachChildOf(cloned, [&](CAppParam* child) { keys.append(child->GetKey()); });
    // Param1 and Param2 are not copied. The list is in key order, although Param5 was created
    // before Param3.
    EXPECT_EQ(keys, (QStringList{"Param3", "Param5", "Param6"}));
    auto* three = ChildAs<CUserParamNumericEIP>(cloned, "Param3");
    EXPECT_NE(three, device.At<CUserParamNumericEIP>(QStringLiteral("Param3")));
    EXPECT_EQ(three->GetVariant().RawUnsigned(), 7u);
    auto* groups = ChildAs<CAppParamGroup>(&device.device, "DISPLAY_GROUPS");
    ASSERT_TRUE(groups);
    struct Group
    {
        const char* key;
        const char* name;
    };
    for (const Group& group : {Group{"Input_Group", "Input - T->O"}, Group{"Output_Group", "Output - O->T"},
                               Group{"Config_Group", "Configuration"}}) {
        auto* value = ChildAs<CAppParamValue>(groups, group.key);
        ASSERT_TRUE(value) << group.key;
        EXPECT_EQ(value->GetName(), QString::fromLatin1(group.name));
        EXPECT_EQ(value->GetFlags(), 64u);
    }
    // A second fill rebuilds the copies and leaves the display groups.
    device.params->RemoveParam(QStringLiteral("Param6"));
    // The changed name marks the existing group: if the second fill built a new one, the name
    // would be lost.
    groups->SetName(QStringLiteral("kept"));
    // Fills the same display again without a reset, so the copies of the first fill are still
    // there to be replaced.
    FillAgain(ChildAs<CUserParamConnection>(configured, "Connection1"));
    cloned = ChildAs<CAppParamGroup>(display, "Params_cloned");
    // Param6 has left the device, so its old copy must be gone as well; Param3 and Param5 remain.
    EXPECT_EQ(cloned->GetCount(), 2u);
    EXPECT_EQ(ChildAs<CAppParamGroup>(&device.device, "DISPLAY_GROUPS")->GetName(), QStringLiteral("kept"));
}

// The counterpart of the tests above: without the device flag, the same default entry creates none
// of the extra parts.
TEST_F(DisplayScene, PlainDevicesGetNoAdvanceGenericParts)
{
    Fill({});
    EXPECT_FALSE(Shown<CAppParam>("GEN_INPUT_TRANSFERT"));
    EXPECT_FALSE(Shown<CAppParam>("Params_cloned"));
    EXPECT_FALSE(ChildAs<CAppParam>(&device.device, "DISPLAY_GROUPS"));
}

} // namespace
