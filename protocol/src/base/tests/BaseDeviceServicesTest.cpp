// Devices in number order, the target identity, custom.ini, and the files
// and settings of the configuration model's services.
#include "BaseDeviceServices.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "ProtocolTestDoubles.h"
#include "SettingsSandbox.h"

#include "CAppException.h"
#include "CAppParamValue.h"

#include "TextCodec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using korvo::test::RecordingSink;
using korvo::test::SettingsSandbox;

// A device group with an alias and, when given, a number.
CAppParamGroup* addDevice(CAppParamGroup& root, const QString& key, const QString& alias,
                          std::optional<quint32> number)
{
    auto* device = new CAppParamGroup(key);
    device->SetAlias(alias);
    // A device without a number gets no such parameter at all, which is different from a device
    // numbered 0.
    if (number) {
        auto* value = new CAppParamValue(QStringLiteral("number"));
        value->SetVariant(CAppVariant(*number));
        device->SetAt(QStringLiteral("NEXILANE NUMBER"), value);
    }
    root.SetAt(key, device);
    return device;
}

QStringList keysOf(const QList<CAppParamGroup*>& list)
{
    QStringList keys;
    for (CAppParamGroup* group : list)
        keys.append(group->GetKey());
    return keys;
}

// The devices are added out of number order and cover the special cases: S2 and D2 share number 2,
// NONE has no number, PLAIN is a value and not a group, and L0 has number 0 and a lower-case
// alias.
class CollectDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addDevice(root, QStringLiteral("D5"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 5);
        addDevice(root, QStringLiteral("S2"), QStringLiteral("SLAVE_EIP"), 2);
        addDevice(root, QStringLiteral("NONE"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), std::nullopt);
        root.SetAt(QStringLiteral("PLAIN"), new CAppParamValue(QStringLiteral("plain")));
        addDevice(root, QStringLiteral("D2"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 2);
        addDevice(root, QStringLiteral("T9"), QStringLiteral("TARGET_CLASS_1_TAG"), 9);
        addDevice(root, QStringLiteral("L0"), QStringLiteral("equipment_profile_eip"), 0);
    }
    CAppParamGroup root{QStringLiteral("ROOT")};
};

TEST_F(CollectDevicesTest, SelectsByAliasAndSortsByNumber)
{
    struct Case
    {
        const char* alias1;
        const char* alias2;
        const char* alias3;
        QStringList expected;
    };
    // Three empty aliases select every numbered device, and S2 stays before D2 as they were added.
    // The second case leaves out L0, so aliases are compared with their case. NONE and PLAIN
    // appear in no result.
    const Case cases[] = {
        {"", "", "", {"L0", "S2", "D2", "D5", "T9"}},
        {"EQUIPMENT_PROFILE_EIP", "", "", {"D2", "D5"}},
        {"", "SLAVE_EIP", "TARGET_CLASS_1_TAG", {"S2", "T9"}},
        {"UNKNOWN", "", "", {}},
    };
    for (const Case& check : cases) {
        QList<CAppParamGroup*> list;
        CollectDevicesByNumber(list, &root, QString::fromUtf8(check.alias1), QString::fromUtf8(check.alias2),
                               QString::fromUtf8(check.alias3));
        EXPECT_EQ(keysOf(list), check.expected) << check.alias1 << "|" << check.alias2 << "|" << check.alias3;
    }
}

TEST_F(CollectDevicesTest, AddsToTheListAsItIs)
{
    CAppParamGroup other(QStringLiteral("OTHER"));
    CAppParamGroup* kept3 = addDevice(other, QStringLiteral("K3"), QString(), 3);
    CAppParamGroup* unnumbered = addDevice(other, QStringLiteral("KX"), QString(), std::nullopt);
    // The list starts as KX, K3. D2 goes in before K3 because 2 is less than 3, D5 goes to the
    // end, and the unnumbered KX stays where it was.
    QList<CAppParamGroup*> list{unnumbered, kept3};
    CollectDevicesByNumber(list, &root, QStringLiteral("EQUIPMENT_PROFILE_EIP"), QString(), QString());
    EXPECT_EQ(keysOf(list), (QStringList{"KX", "D2", "K3", "D5"}));
    // A null root adds nothing, so the four entries remain.
    CollectDevicesByNumber(list, nullptr, QString(), QString(), QString());
    EXPECT_EQ(list.size(), 4);
}

class TargetIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        SetTargetMajorRevision(1);
        SetTargetMinorRevision(2);
        // The record is registered by address and belongs to the fixture, so TearDown withdraws it
        // before the fixture is destroyed.
        SetHardwareCustom(&hardware);
    }
    void TearDown() override { SetHardwareCustom(nullptr); }
    st_hardware_custom hardware;
    CAppParamGroup root{QStringLiteral("ROOT")};
};

TEST_F(TargetIdentityTest, KeepsThePreviousValueForTextsOutOfRange)
{
    struct Case
    {
        const char* text;
        int code;     // expected code, previous one 0
        int revision; // expected minor revision, previous one 2
    };
    // Each text goes into both fields, whose limits differ: 300 fits the 16-bit code but not the
    // 8-bit revision, which stays 2, and 70000 fits neither. Leading blanks, a plus sign and
    // trailing letters are accepted, so the sixth text reads as 7. Text without digits reads as 0
    // and does replace the revision 2.
    const Case cases[] = {
        {"-1", 0, 2},      {"300", 300, 2},   {"70000", 0, 2}, {"65535", 65535, 2},
        {"255", 255, 255}, {"  +7xyz", 7, 7}, {"abc", 0, 0},   {"", 0, 0},
    };
    for (const Case& check : cases) {
        // Set again for every row, as a value kept from the row before could otherwise pass for
        // the expected one.
        SetTargetVendorCode(0);
        SetTargetMinorRevision(2);
        hardware.VendCode = QString::fromUtf8(check.text);
        hardware.MinRev = QString::fromUtf8(check.text);
        ReadTargetIdentity(&root);
        EXPECT_EQ(GetTargetVendorCode(), check.code) << check.text;
        EXPECT_EQ(GetTargetMinorRevision(), check.revision) << check.text;
    }
}

TEST_F(TargetIdentityTest, ReadsEveryField)
{
    // The five values all differ, so a field stored in the wrong place would show.
    hardware.VendCode = QStringLiteral("1001");
    hardware.ProdType = QStringLiteral("12");
    hardware.ProdCode = QStringLiteral("4660");
    hardware.MajRev = QStringLiteral("3");
    hardware.MinRev = QStringLiteral("17");
    ReadTargetIdentity(&root);
    EXPECT_EQ(GetTargetVendorCode(), 1001);
    EXPECT_EQ(GetTargetProductType(), 12);
    EXPECT_EQ(GetTargetProductCode(), 4660);
    EXPECT_EQ(GetTargetMajorRevision(), 3);
    EXPECT_EQ(GetTargetMinorRevision(), 17);
}

TEST_F(TargetIdentityTest, NeedsARootAndAHardwareRecord)
{
    hardware.VendCode = QStringLiteral("1001");
    // The hardware record is in place here, so the missing root alone stops the reading; below it
    // is the other way round. The expected 0 is the value left by the reset in SetUp.
    ReadTargetIdentity(nullptr);
    EXPECT_EQ(GetTargetVendorCode(), 0);
    SetHardwareCustom(nullptr);
    ReadTargetIdentity(&root);
    EXPECT_EQ(GetTargetVendorCode(), 0);
}

class CustomIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        // The sink is borrowed from the fixture and must be withdrawn in TearDown before it is
        // destroyed.
        SetOutputInfo(&sink);
    }
    void TearDown() override { SetOutputInfo(nullptr); }
    void writeCustomIni(const std::string& lines)
    {
        korvo::test::writeFileText((sandbox.configFolder() + QStringLiteral("/custom.ini")).toStdString(),
                                   lines);
    }
    SettingsSandbox sandbox;
    RecordingSink sink;
};

TEST_F(CustomIniTest, NoTestOneSetsTheFlagAndTellsTheHost)
{
    writeCustomIni("[Test]\r\nNoTest=1\r\n");
    ReadCustomIni();
    EXPECT_EQ(GetNoTestFlag(), 1);
    // Comparing the whole lists also proves that the host is told exactly once, at level 2.
    EXPECT_EQ(sink.messages, QStringList{"Check Diagnostic: NoTest key is found in custom.ini"});
    EXPECT_EQ(sink.levels, QList<int>{2});
}

TEST_F(CustomIniTest, OtherValuesLeaveTheFlagAlone)
{
    for (const std::string lines :
         {"[Test]\r\nNoTest=2\r\n", "[Test]\r\nNoTest=0\r\n", "[Other]\r\nNoTest=1\r\n"}) {
        // Both starting values are tried to show that the flag is not written at all: NoTest=0
        // does not clear a flag that is already 1.
        for (int before : {0, 1}) {
            SetNoTestFlag(before);
            writeCustomIni(lines);
            ReadCustomIni();
            EXPECT_EQ(GetNoTestFlag(), before) << lines;
        }
    }
    QFile::remove(sandbox.configFolder() + QStringLiteral("/custom.ini"));
    ReadCustomIni();
    // The last round of the loop left the flag at 1, and a missing file does not change that.
    EXPECT_EQ(GetNoTestFlag(), 1);
    // Covers all the readings above, since the sink gathers messages over the whole test.
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(CustomIniTest, NothingHappensWithoutTheStoredDataSetting)
{
    writeCustomIni("[Test]\r\nNoTest=1\r\n");
    // The file still asks for the flag, so only the removed setting can explain why it stays 0.
    sandbox.removeSystemValue(QStringLiteral("StoredDataDirectory"));
    ReadCustomIni();
    EXPECT_EQ(GetNoTestFlag(), 0);
}

class ConfigFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ini file comes before InitFolders, which reads the folder name from it; inConfig
        // builds its paths on the same CONFIG01.
        sandbox.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
        QDir().mkpath(sandbox.configFolder() + QStringLiteral("/CONFIG01"));
        InitFolders();
    }
    void TearDown() override { SetConfigModel(nullptr); }
    QString inConfig(const QString& name) const
    {
        return sandbox.configFolder() + QStringLiteral("/CONFIG01/") + name;
    }
    void touch(const QString& name) const { korvo::test::writeFileText(inConfig(name).toStdString(), "x"); }
    SettingsSandbox sandbox;
};

TEST_F(ConfigFilesTest, ChannelFilesAreDeletedByTheirPatterns)
{
    const QStringList patterns = ChannelConfigFilePatterns();
    // The two numbers fill each pattern in order: with 1 and 2, C%dC%d.xml becomes C1C2.xml and
    // EipIOBin.%d%d becomes EipIOBin.12.
    EXPECT_EQ(patterns, (QStringList{"DisplayOption%d_%d.dat", "NxDbParam%d_%d.dat", "C%dC%d.xml",
                                     "EipIOBin.%d%d", "EipIOBinV2.%d%d", "ExtendParamConf.%d%d",
                                     "ExtendParamLib.%d%d", "ExtendParamNet.%d%d",
                                     "EIP Connection board%d channel%d.lst", "ExtendParamConfV2.%d%d"}));
    const QStringList deleted{
        "DisplayOption1_2.dat", "NxDbParam1_2.dat",  "C1C2.xml",
        "EipIOBin.12",          "EipIOBinV2.12",     "ExtendParamConf.12",
        "ExtendParamLib.12",    "ExtendParamNet.12", "EIP Connection board1 channel2.lst",
        "ExtendParamConfV2.12"};
    // Near misses that must survive: another second number, the two numbers swapped, and a name
    // that fits no pattern.
    const QStringList kept{"EipIOBinV2.13", "C2C1.xml", "configuration.ini"};
    for (const QString& name : deleted + kept)
        touch(name);
    // One of them cannot be deleted: it is a folder.
    QFile::remove(inConfig(QStringLiteral("C1C2.xml")));
    // The folder's pattern is third in the list, so the files of the seven patterns after it show
    // that one failed deletion does not stop the rest.
    QDir().mkpath(inConfig(QStringLiteral("C1C2.xml")));

    GetConfigModel().DeleteChannelConfigFiles(1, 2);
    for (const QString& name : deleted) {
        if (name != "C1C2.xml") {
            EXPECT_FALSE(QFile::exists(inConfig(name))) << name.toStdString();
        }
    }
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(inConfig(name))) << name.toStdString();
    EXPECT_TRUE(QDir(inConfig(QStringLiteral("C1C2.xml"))).exists());
}

TEST_F(ConfigFilesTest, NamesThatLeaveTheFolderAreNotDeleted)
{
    // The pattern with 1 filled in names exactly this file, one level above CONFIG01, so it
    // survives only if the name is refused.
    korvo::test::writeFileText((sandbox.configFolder() + QStringLiteral("/outside1")).toStdString(), "x");
    DeleteConfigFiles(1, 2, {QStringLiteral("../outside%d")});
    EXPECT_TRUE(QFile::exists(sandbox.configFolder() + QStringLiteral("/outside1")));
}

TEST_F(ConfigFilesTest, LocalAdapterAddressComesFromOptionIni)
{
    CUserConfigModel& model = GetConfigModel();
    // There is no option.ini yet, so the address falls back to 0.0.0.0.
    model.LoadLocalAdapterIp();
    EXPECT_EQ(model.GetLocalAdapterIp(), "0.0.0.0");
    QDir().mkpath(GetEdsLibraryPath());
    korvo::test::writeFileText((GetEdsLibraryPath() + QStringLiteral("option.ini")).toStdString(),
                               "[Option]\r\nIP_ADDRESS=127.0.0.5\r\nChoice=1\r\n");
    model.LoadLocalAdapterIp();
    EXPECT_EQ(model.GetLocalAdapterIp(), "127.0.0.5");
    // Network byte order: the first part in the first byte.
    const quint32 address = model.GetLocalAdapterAddress();
    // Compares the bytes in memory and not the number, so the check does not depend on the
    // machine's byte order. The length 4 is given because the text contains zero bytes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&address), 4), QByteArray("\x7f\x00\x00\x05", 4));
}

} // namespace

namespace {

TEST(ParamValues, AreReadAndWrittenThroughTheirGroup)
{
    CAppParamGroup device(QStringLiteral("DEVICE"));
    auto* state = new CAppParamValue(QStringLiteral("state"));
    auto* name = new CAppParamValue(QStringLiteral("name"));
    device.SetAt(QStringLiteral("EQUIPMENT STATE"), state);
    device.SetAt(QStringLiteral("TOPIC NAME"), name);
    // Written as 32 bits and read back below both as 8 and as 32 bits, so the type read need not
    // be the type written.
    SetParamValue<qint32>(state, 1);
    SetParamValue<QString>(name, QStringLiteral("DEVICEA"));
    quint8 byte = 0;
    qint32 number = 0;
    QString text;
    GetParamValue(state, byte);
    GetParamValue(state, number);
    GetParamValue(name, text);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(text, "DEVICEA");
    CAppParamValue alone;
    // A value that belongs to no group cannot be read, which is why the others are first put into
    // a device.
    EXPECT_THROW(GetParamValue(&alone, number), CAppException);
}

// 8-bit texts of the library list are stored in the system's code page
// decoded; a path without a parameter stores nothing.
TEST(ParamValues, EightBitTextsAreStoredDecodedInTheSystemsCodePage)
{
    // The code page is shared by the whole process. The checks in the loop are all EXPECT, so a
    // failed one still reaches the line that restores it.
    const korvo::textcodec::CodePage before = korvo::textcodec::ansiCodePage();
    CAppParamGroup chassis(QStringLiteral("CHASSIS"));
    auto* catalog = new CAppParamValue(QStringLiteral("catalog"));
    chassis.SetAt(QStringLiteral("INF_CATALOG"), catalog);
    // In code page 1252 the byte E9 becomes U+00E9 and 80 becomes U+20AC. In 932 the bytes 83 65
    // form the single character U+30C6, so a conversion byte by byte would fail.
    const struct
    {
        korvo::textcodec::CodePage codePage;
        QByteArray bytes;
        QString stored;
    } cases[] = {
        {korvo::textcodec::CodePage::Windows1252, QByteArray("Caf\xE9 \x80"),
         QStringLiteral("Caf\u00E9 \u20AC")},
        {korvo::textcodec::CodePage::Japanese932, QByteArray("\x83\x65-4"), QStringLiteral("\u30C6-4")},
    };
    for (const auto& check : cases) {
        korvo::textcodec::setAnsiCodePage(check.codePage);
        EXPECT_EQ(SetTextByKey(&chassis, QStringLiteral("INF_CATALOG"), check.bytes), 1);
        QString text;
        GetParamValue(catalog, text);
        EXPECT_EQ(text, check.stored);
    }
    korvo::textcodec::setAnsiCodePage(before);
    EXPECT_EQ(SetTextByKey(&chassis, QStringLiteral("INF_NAME"), QByteArray("x")), 0);
    // Still only the catalog: an unknown key is refused and does not create a parameter.
    EXPECT_EQ(chassis.GetCount(), 1u);
    EXPECT_EQ(SetTextByKey(nullptr, QStringLiteral("INF_CATALOG"), QByteArray("x")), 0);
    CAppParamValue alone;
    // Writing follows the same rule as reading: a value outside a group raises.
    EXPECT_THROW(SetParamText(&alone, QByteArray("x")), CAppException);
}

} // namespace
