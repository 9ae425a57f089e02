// What every load applies beside the channel file: developer mode, the
// channel maxima, the module's limits, the RPI range of new connections,
// the allowed connection types, the scan-time access and the display
// choices.
#include "UserConfigScene.h"

#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"

#include "PrivateProfile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// Runs the load rule on a scene and reads back what it left in the channel group, the device
// library, the connection constants, the display options and the process-wide flags. A test first
// writes an ini file or fills a hardware description, then loads, then looks values up by path.
// The description is registered by address, so fields filled in after the registration still reach
// the load, as long as the scene that owns them is alive. Tests whose cases would inherit changed
// limits from the case before build a fresh scene per case.
std::string userConfigSettingsText(const QString& value)
{
    return value.toStdString();
}

class UserConfigSettingsTest : public ::testing::Test
{
protected:
    // Takes a new rule for each load, so nothing a rule object holds carries over between two
    // loads of one test. A failing load throws CAppException through here.
    void load()
    {
        std::unique_ptr<CUserRuleLoadSave> rule = scene.makeRule();
        rule->Load();
    }
    quint32 channelValue(const char* key)
    {
        // Starts at 0, so an expected 0 alone does not tell a stored zero from a lookup that wrote
        // nothing.
        quint32 value = 0;
        scene.root()->GetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\") + QLatin1String(key), value);
        return value;
    }
    void expectChannel(std::initializer_list<std::pair<const char*, quint32>> values)
    {
        // Uses EXPECT and not ASSERT, so one wrong value does not hide the ones after it; the key
        // names the row that failed.
        for (const auto& [key, value] : values)
            EXPECT_EQ(channelValue(key), value) << key;
    }
    CAppParam* library(const QString& path) { return scene.links.at(scene.links.library(), path); }
    quint32 libraryMaximum(const QString& key)
    {
        // The cast and the call are unchecked: the key must name a library template that holds a
        // numeric "NEXILANE NUMBER".
        return static_cast<CAppParamNumeric*>(library(key + QStringLiteral("\\NEXILANE NUMBER")))
            ->GetMaxValue()
            .ToULong();
    }
    void writeIni(const QString& name, const QString& section, const QString& key, const QString& value,
                  bool unicode)
    {
        // The file is made Unicode before the value goes in, so the value is written to a file
        // already in that form. A failed ASSERT here leaves only this helper; the test itself goes
        // on.
        if (unicode) {
            ASSERT_TRUE(korvo::profile::makeProfileUnicode(scene.file(name)));
        }
        ASSERT_TRUE(korvo::profile::writeProfileString(scene.file(name), section, key, value));
    }
    void withHardware()
    {
        // Clears the description before registering it, so a test fills in only the fields it is
        // about and the others stay at their initial state.
        scene.hardware = st_hardware_custom();
        SetHardwareCustom(&scene.hardware);
    }

    // GoogleTest builds a new fixture for each test, so a tree changed by one test is not seen by
    // the next.
    UserConfigScene scene;
};

// Four loads run on one scene. Only Support_Mode "1", in a plain or a Unicode file, turns
// developer mode on; a missing file and "2" leave it off.
TEST_F(UserConfigSettingsTest, ProfileMaximaAreReadOnlyOutsideDeveloperMode)
{
    struct Case
    {
        // Null means that no configuration.ini is written for the case.
        const char* supportMode;
        bool unicode;
        bool editable;
    };
    const Case cases[] = {
        {nullptr, false, false}, {"1", false, true}, {"1", true, true}, {"2", false, false}};
    for (const Case& check : cases) {
        // Undoes what the case before left: developer mode and resource flag 4 are on after the
        // two "1" cases and would otherwise still be on when the "2" case starts. The first
        // argument of ModifyFlags clears bits, the second sets them.
        SetDevMode(0);
        scene.config()->GetResources()->ModifyFlags(4, 0);
        // Gives the null case no file at all, and keeps the last case from writing its "2" into
        // the Unicode file of the case before.
        QFile::remove(scene.file("configuration.ini"));
        if (check.supportMode)
            writeIni("configuration.ini", "General_parameters", "Support_Mode",
                     QString::fromLatin1(check.supportMode), check.unicode);
        load();
        const QString label = QStringLiteral("%1 %2").arg(check.supportMode).arg(check.unicode);
        EXPECT_EQ(IsDevMode(), check.editable ? 1 : 0) << userConfigSettingsText(label);
        EXPECT_EQ(scene.config()->GetResources()->IsFlagsEnable(4), check.editable ? 1 : 0)
            << userConfigSettingsText(label);
        for (const char* key : {"GEN_INPUT_MAX_SIZE", "GEN_OUTPUT_MAX_SIZE", "GEN_MAX_NUMBER_DEVICE",
                                "GEN_MAX_CONNECTIONS", "GEN_MAX_PACKETS"}) {
            const quint32 flags =
                scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\") + QLatin1String(key))->GetFlags();
            // Bit 2 is the read-only mark of a parameter. It has to be gone in developer mode and
            // present otherwise, for the five maxima alike.
            EXPECT_EQ(flags & 2u, check.editable ? 0u : 2u) << key << " " << userConfigSettingsText(label);
        }
    }
    // Without a hardware description the profile's maxima stand.
    expectChannel({{"GEN_INPUT_MAX_SIZE", 1000},
                   {"GEN_OUTPUT_MAX_SIZE", 2000},
                   {"GEN_MAX_NUMBER_DEVICE", 30},
                   {"GEN_MAX_CONNECTIONS", 40},
                   {"GEN_MAX_PACKETS", 5000}});
}

// A text counts only when it is a single unsigned number that fits in 32 bits. " 500 " passes with
// its blanks, while the refused texts leave the profile's 2000, 40 and 5000 in place.
TEST_F(UserConfigSettingsTest, HardwareTextsSetTheLimitsWhenTheyAreOneNumber)
{
    withHardware();
    scene.hardware.Max_Nb_Input_Bytes = QStringLiteral(" 500 ");
    scene.hardware.Max_Nb_Output_Bytes = QStringLiteral("-1");
    scene.hardware.Max_Nb_Connections = QStringLiteral("12 13");
    // This is 2^32, one more than a quint32 can hold. Cut to 32 bits it would become 0; instead it
    // is refused and 5000 stays.
    scene.hardware.Max_Nb_Packets_Per_Seconds = QStringLiteral("4294967296");
    scene.hardware.IOMinimumTimeout = QStringLiteral("250");
    scene.hardware.Max_Nb_Devices = QStringLiteral("64");
    load();
    expectChannel({{"GEN_INPUT_MAX_SIZE", 500},
                   {"GEN_OUTPUT_MAX_SIZE", 2000},
                   {"GEN_MAX_CONNECTIONS", 40},
                   {"GEN_MAX_PACKETS", 5000},
                   {"GEN_TIMEOUT", 250},
                   {"GEN_MAX_NUMBER_DEVICE", 64}});
    // The highest device number is one below the device count, so 64 devices give 63 in both
    // library templates.
    EXPECT_EQ(libraryMaximum("ETHERNETIP_EDS"), 63u);
    EXPECT_EQ(libraryMaximum("TEMPLATE_EDS"), 63u);
}

// With a count of 0, "count - 1" in unsigned arithmetic would be 4294967295 and lift the limit
// altogether; the maximum has to stop at 0.
TEST_F(UserConfigSettingsTest, NoDevicesAtAllGiveMaximumZeroNotAWrappedOne)
{
    withHardware();
    scene.hardware.Max_Nb_Devices = QStringLiteral("0");
    load();
    EXPECT_EQ(channelValue("GEN_MAX_NUMBER_DEVICE"), 0u);
    EXPECT_EQ(libraryMaximum("ETHERNETIP_EDS"), 0u);
    // The configuration's own local-slave template follows as well.
    std::unique_ptr<CAppParamGroup> root = MakeChannelRoot(true);
    // Starts with a maximum of 255, so the 63 read below can only come from the limit.
    AddNumeric(AddGroup(root.get(), QStringLiteral("SLAVE_EIP")), QStringLiteral("NEXILANE NUMBER"), 1, 1,
               255, 19);
    // Called directly, without a load, on a tree outside the configuration: the group is looked up
    // under the root that is passed in.
    scene.makeRule()->ApplyDeviceNumberLimit(root.get(), QStringLiteral("SLAVE_EIP"), 64);
    CAppParamNumeric* number = nullptr;
    root->GetAt<CAppParamNumeric>(QStringLiteral("SLAVE_EIP\\NEXILANE NUMBER"), number);
    EXPECT_EQ(number->GetMaxValue().ToULong(), 63u);
}

// The constants start with a minimum of 0.5 and a maximum of 1000. A module minimum below 0.2 is
// ignored with a warning, and 0.2 itself is accepted. A minimum of 2 lifts the input's value and
// default from 1 to 2 but leaves the output's 5, which is already above it. An empty or
// non-numeric maximum leaves 1000.
TEST_F(UserConfigSettingsTest, TheModulesRpiRangeBoundsNewConnections)
{
    struct Case
    {
        const char* minimum;
        const char* maximum;
        double inputMin, inputValue, inputDefault;    // template value 1
        double outputMin, outputValue, outputDefault; // template value 5
        double maximumAfter;
        const char* warning;
    };
    const Case cases[] = {
        {"0.1", "", 0.5, 1, 1, 0.5, 5, 5, 1000,
         "The RPI in target description XML is 0.100 milliseconds. This value is not used because the "
         "minimum "
         "value allowed is 0.200. "},
        {"2", "750", 2, 2, 2, 2, 5, 5, 750, nullptr},
        {"0.2", "x", 0.2, 1, 1, 0.2, 5, 5, 1000, nullptr},
    };
    for (const Case& check : cases) {
        // The load changes the constants in place. On a shared scene the input value 2 from the
        // second case would still stand in the third, which expects 1.
        UserConfigScene fresh;
        fresh.hardware.Min_RPI = QString::fromLatin1(check.minimum);
        fresh.hardware.Max_RPI = QString::fromLatin1(check.maximum);
        SetHardwareCustom(&fresh.hardware);
        fresh.makeRule()->Load();
        CAppResources* resources = fresh.config()->GetResources();
        auto numeric = [&](const char* key) {
            CAppParam* param = nullptr;
            resources->GetAt<CAppParam>(QStringLiteral("SYS_CONST\\CONN_TEMP\\") + QLatin1String(key), param);
            return static_cast<CAppParamNumeric*>(param);
        };
        CAppParamNumeric* input = numeric("GEN_INPUT_RPI");
        CAppParamNumeric* output = numeric("GEN_OUTPUT_RPI");
        // Compared as float because 0.2 has no exact binary form, and a float and a double of it
        // differ.
        EXPECT_FLOAT_EQ(float(input->GetMinValue().ToDouble()), float(check.inputMin)) << check.minimum;
        EXPECT_FLOAT_EQ(float(input->GetVariant().ToDouble()), float(check.inputValue)) << check.minimum;
        EXPECT_FLOAT_EQ(float(input->GetDefaultValue().ToDouble()), float(check.inputDefault))
            << check.minimum;
        EXPECT_FLOAT_EQ(float(output->GetMinValue().ToDouble()), float(check.outputMin)) << check.minimum;
        EXPECT_FLOAT_EQ(float(output->GetVariant().ToDouble()), float(check.outputValue)) << check.minimum;
        EXPECT_FLOAT_EQ(float(output->GetDefaultValue().ToDouble()), float(check.outputDefault))
            << check.minimum;
        EXPECT_FLOAT_EQ(float(output->GetMaxValue().ToDouble()), float(check.maximumAfter)) << check.minimum;
        // Bit 1 is the hidden mark: after the load the separate input and output intervals are
        // shown and GEN_RPI is hidden.
        EXPECT_EQ(input->GetFlags() & 1u, 0u);
        EXPECT_EQ(output->GetFlags() & 1u, 0u);
        EXPECT_EQ(numeric("GEN_RPI")->GetFlags() & 1u, 1u);
        // One load reports the unusable minimum twice with the same text; without a warning the
        // sink has to stay empty.
        const QStringList expected = check.warning ? QStringList{QString::fromLatin1(check.warning),
                                                                 QString::fromLatin1(check.warning)}
                                                   : QStringList{};
        EXPECT_EQ(fresh.links.sink.messages, expected) << check.minimum;
        if (check.warning) {
            EXPECT_EQ(fresh.links.sink.levels, (QList<int>{1, 1}));
        }
    }
}

// The result is one digit for each type from 24 to 30. "24 28 99" gives 1000100, as 99 is outside
// the range and dropped. Order and extra blanks do not matter. When no usable number is left, as
// with "99" or an empty text, the seven types stay allowed.
TEST_F(UserConfigSettingsTest, AllowedConnectionTypesKeepTheNumbersTwentyFourToThirty)
{
    struct Case
    {
        const char* types;
        const char* expected; // entries 24 to 30
    };
    const Case cases[] = {
        {"24 28 99", "1000100"}, {"99", "1111111"}, {" 30  25 ", "0100001"}, {"", "1111111"}};
    for (const Case& check : cases) {
        UserConfigScene fresh;
        fresh.hardware.Allowed_Connection_Types = QString::fromLatin1(check.types);
        SetHardwareCustom(&fresh.hardware);
        fresh.makeRule()->Load();
        QString entries;
        for (int type = 24; type <= 30; ++type) {
            // Neither 0 nor 1, so an entry that was not read would show up as a 9 in the text.
            quint32 value = 9;
            fresh.links.library()->GetRootGroup()->GetValue(
                QStringLiteral("CONN_LIMIT\\TRIGGER_AND_TRANSPORT\\%1").arg(type), value);
            entries += QString::number(value);
        }
        EXPECT_EQ(userConfigSettingsText(entries), check.expected) << check.types;
    }
}

TEST_F(UserConfigSettingsTest, CheckIdentitySetsTheNoTestFlag)
{
    withHardware();
    for (const char* identity : {"YES", "yes", "no", ""}) {
        scene.hardware.CheckIdentity = QString::fromLatin1(identity);
        // A value the load does not produce, so both outcomes prove that the flag was written and
        // not just left over from the round before.
        SetNoTestFlag(7);
        load();
        // Only "yes", in either case, gives 0; "no" and an empty text both give 1.
        EXPECT_EQ(GetNoTestFlag(), QByteArray(identity).toLower() == "yes" ? 0 : 1) << identity;
    }
}

TEST_F(UserConfigSettingsTest, ScanTimesAreShownByTheProfileUnlessTheTargetIsProduct1025)
{
    withHardware();
    for (const char* product : {"1025", "1026"}) {
        UserConfigScene fresh;
        fresh.hardware.ProdCode = QString::fromLatin1(product);
        SetHardwareCustom(&fresh.hardware);
        fresh.makeRule()->Load();
        // For product 1025 the hidden bits stay as they were loaded, 0, 1 and 1; for 1026 the load
        // clears them on the three rows.
        const bool own = QLatin1String(product) == QLatin1String("1025");
        // The default tree's PLC scan time is shown; the two added ones come hidden.
        const struct
        {
            const char* key;
            quint32 hiddenAsLoaded;
        } rows[] = {{"GEN_PLC_SCAN_TIME", 0}, {"GEN_MINI_SCAN_TIME", 1}, {"GEN_MODULE_EXC_TIME", 1}};
        for (const auto& row : rows) {
            CAppParam* param =
                fresh.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\") + QLatin1String(row.key));
            // Stops the test before the flags are read through a null pointer.
            ASSERT_NE(param, nullptr) << row.key;
            EXPECT_EQ(param->GetFlags() & 1u, own ? row.hiddenAsLoaded : 0u) << row.key << " " << product;
        }
    }
}

TEST_F(UserConfigSettingsTest, DisplaySettingsComeFromAppcnfgIni)
{
    writeIni("appcnfg.ini", "display", "address", "0", true);
    // The key is in small letters while the option is DISPLAY_NEXILANE NUMBER, so the match must
    // not depend on case.
    writeIni("appcnfg.ini", "display", "nexilane number", "1", true);
    load();
    // 9 is neither of the values in the file, so a lookup that wrote nothing cannot pass.
    quint32 address = 9;
    quint32 number = 9;
    GetDisplayOption()->GetValue(QStringLiteral("DISPLAY_ADDRESS"), address);
    GetDisplayOption()->GetValue(QStringLiteral("DISPLAY_NEXILANE NUMBER"), number);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(scene.links.sink.messages.isEmpty());
}

TEST_F(UserConfigSettingsTest, AnOptionMissingFromTheDisplayOptionsEndsTheLoad)
{
    // This key leads to the option DISPLAY_CATALOG_PRODUCT, which the display options do not hold,
    // so the load cannot store the choice.
    writeIni("appcnfg.ini", "display", "catalog or product name", "1", false);
    try {
        load();
        FAIL() << "the load went through";
    } catch (const CAppException& error) {
        // Only the end of the text is compared; what stands before the ">" is not fixed by this
        // test.
        EXPECT_TRUE(error.GetMessageW().endsWith(QStringLiteral(">Error during configuration reading")))
            << userConfigSettingsText(error.GetMessageW());
    }
    EXPECT_EQ(scene.links.sink.messages,
              QStringList{
                  "ERROR reading configuration: DISPLAY_CATALOG_PRODUCT key not found in group SYS_ROOT. "});
    // Level 0 goes with the error that ends a load; the interval warning, after which a load goes
    // on, has level 1.
    EXPECT_EQ(scene.links.sink.levels, QList<int>{0});
}

} // namespace
