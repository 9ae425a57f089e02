// Device numbers, names and limits: the free-number search with its wrap,
// the refused ranges, the device and save limits, the extended keys handed
// to the host and the rack-optimised connection sizes.
#include "LinkTestSupport.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::LinkScene;

// Gives gtest a type it can compare with literals and print readably when a check fails.
std::string basedevicenumbersText(const QString& value)
{
    return value.toStdString();
}

// A device group of the given type with a number in [minimum, maximum].
CAppParamGroup* makeDevice(const QString& type, quint32 number, quint32 minimum, quint32 maximum)
{
    // The device is returned as a raw pointer: callers either hold it in a unique_ptr or put it
    // into a group.
    auto* device = new CAppParamGroup(QStringLiteral("Device"));
    device->SetAlias(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    auto* kind = new CAppParamValue;
    // The type travels as the name of the EQUIP_TYPE value, not as its content.
    kind->SetName(type);
    device->SetAt(QStringLiteral("EQUIP_TYPE"), kind);
    auto* numeric = new CAppParamNumeric;
    numeric->SetMinValue(CAppVariant(minimum));
    numeric->SetMaxValue(CAppVariant(maximum));
    // The number may lie outside the limits: the probes below use 0 with a range of 1 to 3 to
    // stand for a device that has no number yet.
    numeric->SetVariant(CAppVariant(number));
    device->SetAt(QStringLiteral("NEXILANE NUMBER"), numeric);
    return device;
}

// Stands in for the host. The setters log their arguments as one line of text per call, and the
// getters give fixed answers, so a test can tell which values came from the host and in which
// order values were sent.
struct RecordingNxParam : CInterfaceNxParam
{
    QStringList calls;
    int SetText(int type, quint16 number, qint16 host, const QString& key, const QString* value) override
    {
        // Passing key and value in one arg call fills both places in a single pass, so a percent
        // sign inside the key is not taken for a placeholder. A line reads like "SetText 1 3 -1
        // COMMENT from host".
        calls.append(
            QStringLiteral("SetText %1 %2 %3 %4 %5").arg(type).arg(number).arg(host).arg(key, *value));
        return 1;
    }
    int SetNumber(int type, quint16 number, qint16 host, const QString& key, quint32 value) override
    {
        calls.append(
            QStringLiteral("SetNumber %1 %2 %3 %4 %5").arg(type).arg(number).arg(host).arg(key).arg(value));
        return 1;
    }
    int GetText(int, quint16, const QString&, QString* value) override
    {
        *value = QStringLiteral("from host");
        return 1;
    }
    int GetNumber(int, quint16, const QString&, quint32* value) override
    {
        *value = 7;
        return 1;
    }
};

// Opens the configuration lnk_cfg afresh for each test, as gtest builds a new fixture every time.
// Tests add devices below its root and call the free number functions, which work on that open
// configuration.
class NumbersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")))
            << basedevicenumbersText(scene.lastError);
        // Without DEVICE_X the devices left are DEVICE_1 and DEVICE_3, so the number and device
        // counts in the tests start from a known state.
        root()->RemoveParam(QStringLiteral("DEVICE_X"));
    }
    CAppParamGroup* root() { return scene.config()->GetRootGroup(); }
    void addDevice(const QString& key, const QString& type, quint32 number, quint32 minimum = 1,
                   quint32 maximum = 3)
    {
        root()->SetAt(key, makeDevice(type, number, minimum, maximum));
    }

    LinkScene scene;
};

TEST_F(NumbersTest, TheFreeNumberSearchStartsAtTheLastNumberAndWraps)
{
    // The configuration holds servers 1 and 3 (minimum 1, maximum 3).
    std::unique_ptr<CAppParamGroup> probe(makeDevice(QStringLiteral("EQUIP_SERVER"), 0, 1, 3));
    // The last number handed out, from which the search starts, and the free number it should
    // find.
    struct Case
    {
        qint32 last;
        quint32 expected;
    };
    // With 1 and 3 in use, 2 is the answer from any start. Starting at 3 forces the wrap, 9 lies
    // beyond the maximum, and -1 is below the range.
    for (const Case& check : {Case{-1, 2}, Case{3, 2}, Case{2, 2}, Case{1, 2}, Case{9, 2}}) {
        SetLastNexilaneNumber(check.last);
        EXPECT_EQ(GetFreeNexilaneNumber(probe.get()), check.expected) << check.last;
    }
    // A client numbered 2 does not block the number for servers.
    addDevice(QStringLiteral("CLIENT_2"), QStringLiteral("EQUIP_CLIENT"), 2);
    EXPECT_EQ(GetFreeNexilaneNumber(probe.get()), 2u);
    // The probe is a server, so the client holding 2 is left out of the comparison.
    EXPECT_EQ(IsNexilaneNumberFree(probe.get(), 2), 1);
    // The minimum never counts as free.
    root()->RemoveParam(QStringLiteral("DEVICE_1"));
    EXPECT_EQ(IsNexilaneNumberFree(probe.get(), 1), 0);
    // Number 4 is unused but lies above the probe's maximum of 3.
    EXPECT_EQ(IsNexilaneNumberFree(probe.get(), 4), 0);
    addDevice(QStringLiteral("SERVER_1"), QStringLiteral("EQUIP_SERVER"), 1);
    // Servers now hold 1, 2 and 3, which leaves the probe's range without a free number.
    addDevice(QStringLiteral("SERVER_2"), QStringLiteral("EQUIP_SERVER"), 2);
    // A try block is used in place of EXPECT_THROW because the message of the exception is checked
    // too; a normal return is reported as a failure.
    try {
        GetFreeNexilaneNumber(probe.get());
        ADD_FAILURE() << "every number is used";
    } catch (const CAppException& error) {
        EXPECT_EQ(basedevicenumbersText(error.GetMessageW()), "Exception >key not found");
    }
}

TEST_F(NumbersTest, RangesBackwardsOrWiderThanTheDeviceNumbersHaveNoFreeNumber)
{
    // answer is the return value expected from BuildNumberUsageMap, and size the expected length
    // of the map, one byte per number in the range.
    struct Case
    {
        quint32 minimum;
        quint32 maximum;
        int answer;
        qsizetype size;
    };
    // The range 5 to 4 runs backwards. For 0 to 0xFFFFFFFF the width, maximum minus minimum plus
    // 1, wraps to 0 in 32 bits. 0 to 0x10000 is one number too wide, 0 to 0xFFFF is the widest
    // accepted range with 65536 entries, and 7 to 7 is the narrowest with one.
    const Case cases[] = {
        {5, 4, 0, 0}, {0, 0xFFFFFFFFu, 0, 0}, {0, 0x10000, 0, 0}, {0, 0xFFFF, 1, 0x10000}, {7, 7, 1, 1},
    };
    for (const Case& check : cases) {
        std::unique_ptr<CAppParamGroup> probe(
            makeDevice(QStringLiteral("EQUIP_CLIENT"), 0, check.minimum, check.maximum));
        quint32 minimum = 0;
        QByteArray map;
        EXPECT_EQ(BuildNumberUsageMap(probe.get(), QStringLiteral("NEXILANE NUMBER"), minimum, map),
                  check.answer)
            << check.minimum << ".." << check.maximum;
        // A refused range has to leave the map empty, not half filled.
        EXPECT_EQ(map.size(), check.size);
    }
}

TEST_F(NumbersTest, TheDeviceLimitRefusesTheSixtyFifthDevice)
{
    // The channel holds GEN_MAX_NUMBER_DEVICE, so removing it takes the configured limit away and
    // the limit of 64 named in the message applies.
    root()->RemoveParam(QStringLiteral("CHANNEL"));
    // The loop adds 62 devices to the two already there, which makes 64. Their number 0x10000
    // means no number, so they need not differ from one another.
    for (int i = 2; i < 64; ++i)
        addDevice(QStringLiteral("D_%1").arg(i), QStringLiteral("EQUIP_CLIENT"), 0x10000, 0, 0x10000);
    ASSERT_EQ(CountDevices(), 64u);
    EXPECT_EQ(CanAddDevice(nullptr), 0);
    ASSERT_EQ(scene.sink.boxes.size(), 1);
    EXPECT_EQ(basedevicenumbersText(scene.sink.boxes.first()),
              "This device can not be added. You can not have more than 64 devices in the configuration.");
    EXPECT_EQ(scene.sink.levels.last(), 0);
    // With 63 devices left, one more fits again.
    root()->RemoveParam(QStringLiteral("D_2"));
    EXPECT_EQ(CanAddDevice(nullptr), 1);
}

TEST_F(NumbersTest, TheSaveLimitNamesTheCountAndTheMaximum)
{
    // 256 is the last count that passes, and passing opens no message box; the two refusals below
    // account for the two boxes.
    EXPECT_EQ(CheckSaveLimit(256, 1), 1);
    EXPECT_EQ(CheckSaveLimit(257, 1), 0);
    // With 0 as second argument the message starts directly with the count; with 1 it is preceded
    // by the sentence that the configuration can not be saved.
    EXPECT_EQ(CheckSaveLimit(300, 0), 0);
    ASSERT_EQ(scene.sink.boxes.size(), 2);
    const std::string limit =
        "Your configuration contains currently 257 Target (Class1 Tag) and devices. You can not "
        "have more than 256 Target (Class1 Tag) and devices in a configuration. So remove a "
        "Target (Class1 Tag) or a device to be allowed to save.";
    EXPECT_EQ(basedevicenumbersText(scene.sink.boxes.at(0)), "This configuration can not be saved. " + limit);
    // The first 43 characters reach just past the count, which is enough to show that 300 was
    // filled in and that the leading sentence is absent.
    EXPECT_EQ(basedevicenumbersText(scene.sink.boxes.at(1)).substr(0, 43),
              "Your configuration contains currently 300 T");
}

TEST_F(NumbersTest, ExtendedKeysComeFromTheConstantsAndGoToTheHost)
{
    RecordingNxParam host;
    // The interface is kept as a pointer to this local object, so it has to be reset before the
    // test ends.
    SetInterfaceNxParam(&host);
    CAppParamGroup* device = root()->GetGroup();
    root()->GetAt<CAppParamGroup>(QStringLiteral("DEVICE_3"), device);
    // This is a command other than the properties command, so LoadExtended fills in the name as
    // well as the values it asks of the host.
    SetCurrentCommand(20012);
    LoadExtended(device, nullptr);
    QString topic;
    qint32 autolink = 0;
    QString comment;
    device->GetValue(QStringLiteral("TOPIC NAME"), topic);
    device->GetValue(QStringLiteral("AUTOLINK"), autolink);
    device->GetValue(QStringLiteral("COMMENT"), comment);
    // The name comes from the constants of the configuration, while 7 and "from host" are the
    // fixed answers of the recording host.
    EXPECT_EQ(basedevicenumbersText(topic), "DEVICEA");
    EXPECT_EQ(autolink, 7);
    EXPECT_EQ(basedevicenumbersText(comment), "from host");
    // During the properties command the name stays.
    device->SetValue(QStringLiteral("TOPIC NAME"), QStringLiteral("PUMP"));
    // 20005 is the properties command. The name set just before has to survive this second load.
    SetCurrentCommand(20005);
    LoadExtended(device, nullptr);
    device->GetValue(QStringLiteral("TOPIC NAME"), topic);
    EXPECT_EQ(basedevicenumbersText(topic), "PUMP");

    // Set to -1 so that the 3 checked below can only have been stored by SaveExtended.
    SetLastNexilaneNumber(-1);
    SaveExtended(device, nullptr);
    // The lists are compared in order: the comment goes out before the autolink value, both for
    // device number 3.
    EXPECT_EQ(host.calls, (QStringList{"SetText 1 3 -1 COMMENT from host", "SetNumber 1 3 -1 AUTOLINK 7"}));
    EXPECT_EQ(GetLastNexilaneNumber(), 3);
    EXPECT_EQ(IsModified(), 1);

    // A device without a number is never handed over as device 0.
    host.calls.clear();
    // The host functions take a quint16, into which 0x10000 would be cut down to 0, the number of
    // a real device. The log therefore has to stay empty.
    device->SetValue(QStringLiteral("NEXILANE NUMBER"), quint32(0x10000));
    SaveExtended(device, nullptr);
    EXPECT_TRUE(host.calls.isEmpty()) << basedevicenumbersText(host.calls.join(u'|'));
    SetInterfaceNxParam(nullptr);
}

TEST_F(NumbersTest, ServerNamesAreCheckedAtSaveClientNamesAreNot)
{
    CAppParamGroup* device = nullptr;
    root()->GetAt<CAppParamGroup>(QStringLiteral("DEVICE_1"), device);
    // Gives the device its extended keys first, so that TOPIC NAME exists when the test changes
    // it.
    LoadExtended(device, device);
    device->SetValue(QStringLiteral("TOPIC NAME"), QStringLiteral("bad name"));
    // The space makes the name invalid for a server: saving throws, and the user sees one message
    // box.
    EXPECT_THROW(SaveExtended(device, nullptr), CAppException);
    EXPECT_EQ(scene.sink.boxes.size(), 1);
    // The same bad name passes once the server has no number.
    device->SetValue(QStringLiteral("NEXILANE NUMBER"), quint32(0x10000));
    EXPECT_NO_THROW(SaveExtended(device, nullptr));
    std::unique_ptr<CAppParamGroup> client(makeDevice(QStringLiteral("EQUIP_CLIENT"), 2, 1, 3));
    // The pointer is released only after SetAt has returned, so the unique_ptr still owns the
    // client if SetAt throws.
    root()->SetAt(QStringLiteral("CLIENT"), client.get());
    CAppParamGroup* stored = client.release();
    LoadExtended(stored, stored);
    stored->SetValue(QStringLiteral("TOPIC NAME"), QStringLiteral("bad name"));
    // Same invalid name, but the type is EQUIP_CLIENT, so saving goes through.
    EXPECT_NO_THROW(SaveExtended(stored, nullptr));
}

TEST_F(NumbersTest, RackConnectionSizesFollowTheAdapterFamily)
{
    // The library names adapter 0001000C0001 as a 1734 and 0001000C0002 as a 1794.
    auto* library = new CAppParamGroup(QStringLiteral("Library"));
    // The lookup table of the library: keys are twelve characters followed by _ADAPTER, and the
    // name of each value is the adapter family.
    auto* adapters = new CAppParamGroup(QStringLiteral("Adapters"));
    auto* first = new CAppParamValue;
    first->SetName(QStringLiteral("1734"));
    auto* second = new CAppParamValue;
    second->SetName(QStringLiteral("1794"));
    adapters->SetAt(QStringLiteral("0001000C0001_ADAPTER"), first);
    adapters->SetAt(QStringLiteral("0001000C0002_ADAPTER"), second);
    auto* rack = new CAppParamGroup(QStringLiteral("Rack"));
    rack->SetAt(QStringLiteral("ADAPTERS"), adapters);
    library->SetAt(QStringLiteral("RACK_OPTIMIZATION"), rack);
    library->SetKey(QStringLiteral("SYS_ROOT"));
    // The sizes are looked up in the library's root group, so the table has to be in place before
    // GetRackConnectionSizes runs.
    scene.library()->SetRootGroup(library);

    auto device = std::make_unique<CAppParamGroup>();
    auto* file = new CAppParamValue;
    device->SetAt(QStringLiteral("INF_FILE_NAME"), file);
    auto* slotEnum = new CAppParamEnumSingle;
    // Five entries, 0 to 4, describe the slots that the chassis can show.
    for (quint32 i = 0; i < 5; ++i)
        slotEnum->AddEntry(i, QStringLiteral("%1").arg(i));
    device->SetAt(QStringLiteral("DISPLAY_SLOT"), slotEnum);
    auto* chassis = new CAppParamGroup;
    device->SetAt(QStringLiteral("GRP_CHASSISMODULE_0"), chassis);
    // The modules are added out of slot order, so the result may not depend on the order of their
    // keys.
    for (quint32 slot : {2u, 4u, 3u}) {
        auto* module = new CAppParamGroup;
        auto* index = new CAppParamNumeric;
        index->SetVariant(CAppVariant(slot));
        module->SetAt(QStringLiteral("INDEX_SLOT"), index);
        auto* displayed = new CAppParamGroup;
        auto* connection = new CAppParamGroup;
        auto* type = new CAppParamNumeric;
        // Slots 2 and 4 get connection type 63, slot 3 gets type 1, so the chassis mixes two kinds
        // of connection.
        type->SetVariant(CAppVariant(quint8(slot == 3 ? 1 : 63)));
        connection->SetAt(QStringLiteral("CONNTYPE"), type);
        displayed->SetAt(QStringLiteral("DISPLAY_CONN_0"), connection);
        module->SetAt(QStringLiteral("DISPLAYGRP_CONN"), displayed);
        chassis->SetAt(QStringLiteral("GRP_MODULE_%1").arg(slot), module);
    }
    struct Case
    {
        const char* file;
        quint32 input;
        quint32 output;
    };
    // The first name is in lower case and has extra characters after the twelfth, yet still finds
    // its 1734 entry. The third has no entry in the table and gets the same 12 and 8 as the 1794.
    for (const Case& check : {Case{"0001000c0001xyz.eds", 13, 13}, Case{"0001000C0002.EDS", 12, 8},
                              Case{"0002000C0001.eds", 12, 8}}) {
        // Nothing but the file name changes between the cases, so a difference in the sizes comes
        // from the adapter alone.
        file->SetVariant(CAppVariant(QString::fromUtf8(check.file)));
        quint32 input = 0;
        quint32 output = 0;
        GetRackConnectionSizes(device.get(), input, output);
        EXPECT_EQ(input, check.input) << check.file;
        EXPECT_EQ(output, check.output) << check.file;
    }
}

} // namespace
