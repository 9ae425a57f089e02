// The connection path case by case, on a device (vendor 1, product type
// 12, product code 34, revision 2.3) and a chassis module analysed from the
// fixtures: the production inhibit segment, the electronic key in each
// keying, the backplane port of a module (and the devices that have none),
// the tokens of the EDS path and the pad byte.
#include "DeviceChannelScene.h"

#include "CWriteXML.h"

#include "UserParamConnection.h"
#include "UserDeviceModel.h"

#include "BaseFolders.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// The name spells the identity in hexadecimal: vendor 0001, product type 000C (12), product code
// 0022 (34), revision 02 03. The NoSlotinPath cases compare parts of this name.
const QString kPathDevice = QStringLiteral("0001000C00220203.eds");
const QString kSlotModule = QStringLiteral("0001000700220101.eds");
// An electronic key segment: 34 04, then vendor, product type and product code as words with the
// low byte first, then the major and minor revision. A field of zero is not checked, so this one
// accepts every device.
const QString kNoKey = QStringLiteral("34 04 00 00 00 00 00 00 00 00");

// Like SetNumber, but it takes a variant of whatever type the case needs, such as a double or a
// text, and uses the key as it stands in this group without splitting a path.
void SetValue(CAppParamGroup* group, const QString& key, const CAppVariant& value)
{
    group->RemoveParam(key);
    auto* param = new CAppParamValue(key);
    param->SetVariant(value);
    group->SetAt(key, param);
}

class ConnectionPath : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the cases can use the device
    // without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened());
        ASSERT_TRUE(scene.linkEds(ConfXmlFixture(kPathDevice.toStdString())));
        ASSERT_TRUE(scene.linkEds(ConfXmlFixture(kSlotModule.toStdString())));
        device = scene.addDevice(QStringLiteral("DEV_1"), kPathDevice, 1, QByteArray("\xC0\xA8\x01\x02", 4));
        ASSERT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
    }

    // Configures the entry on the device unless another node is given. ASSERT_NE cannot be used in
    // a function that returns a value, so a failure is recorded and the null pointer still reaches
    // the caller.
    CAppParamGroup* Configure(const QString& entry, CAppParamGroup* node = nullptr)
    {
        CAppParamGroup* displayed = scene.configure(node ? node : device, entry);
        EXPECT_NE(displayed, nullptr) << entry.toStdString();
        return displayed;
    }

    // The path of the displayed connection, with the identity of its owner.
    QString Path(CAppParamGroup* displayed, int flex = 0, quint16 major = 0xFFFF)
    {
        CUserParamConnection* connection = EdsConnectionOf(displayed);
        if (!connection)
            return QStringLiteral("no connection");
        // Two levels up from the connection is the node whose EDS it comes from. For a module this
        // is the module itself, so its key would carry the module's identity although the writer's
        // current device stays DEV_1.
        CAppParamGroup* owner = connection->GetParent()->GetParent();
        quint16 identity[5] = {};
        const char* keys[] = {"VENDCODE", "PRODTYPE", "PRODCODE", "MAJREV", "MINREV"};
        for (int i = 0; i < 5; ++i)
            owner->GetValue(QStringLiteral("DEVICE\\") + QString::fromLatin1(keys[i]), identity[i]);
        // 0xFFFF means the revision of the EDS; another value lets a test reach major revisions
        // the fixture, with its 2, does not have.
        if (major != 0xFFFF)
            identity[3] = major;
        writer.SetCurrentDevice(device, flex);
        QByteArray path;
        writer.BuildConnectionPath(path, displayed, connection, owner, 2, identity[0], identity[1],
                                   identity[2], identity[3], identity[4]);
        QString text;
        quint32 count = 0;
        CWriteXML::BytesToHex(path, text, count);
        return text;
    }

    DeviceChannelScene scene;
    CWriteXML writer;
    CAppParamGroup* device = nullptr;
};

// Keying 0 writes the identity as it is. Keying 2 also sets the top bit of the major revision, the
// compatibility flag: 02 becomes 82. Keying 4 writes no segment, and a missing KEYING counts as
// keying 1, a key of zeros. The rest of the path is class 4, instance 1 and the connection points
// 100 (64) and 101 (65).
TEST_F(ConnectionPath, EachKeyingGivesItsKeySegment)
{
    struct Case
    {
        int keying; // -1: no KEYING
        const char* key;
    };
    const Case cases[] = {
        {0, "34 04 01 00 0C 00 22 00 02 03 "},
        {1, "34 04 00 00 00 00 00 00 00 00 "},
        {-1, "34 04 00 00 00 00 00 00 00 00 "},
        {2, "34 04 01 00 0C 00 22 00 82 03 "},
        {4, ""},
        // A keying no page offers keys nothing rather than leave the segment
        // without its eight bytes.
        {7, "34 04 00 00 00 00 00 00 00 00 "},
    };
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keying);
        // Removed for every case, since the displayed connection is shared and the case without
        // KEYING must not find the value of the one before.
        displayed->RemoveParam(QStringLiteral("KEYING"));
        if (c.keying >= 0)
            SetNumber(displayed, QStringLiteral("KEYING"), quint32(c.keying));
        // The keys in the table bring their own trailing space, so that the empty one of keying 4
        // leaves no stray space in front of the path.
        EXPECT_EQ(Path(displayed), QString::fromLatin1(c.key) + QStringLiteral("20 04 24 01 2C 64 2C 65"));
    }
}

// The major revision has only seven bits beside the compatibility flag: 200 (C8) would be read as
// 72 with the flag set. It is therefore written as 00, without the flag even for keying 2, while
// vendor, type, code and minor are still keyed.
TEST_F(ConnectionPath, AMajorRevisionAbove127IsNotKeyed)
{
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection1"));
    for (int keying : {0, 2}) {
        SCOPED_TRACE(keying);
        // Each round expects exactly one message, so those of the round before must go first.
        scene.clearOutput();
        SetNumber(displayed, QStringLiteral("KEYING"), quint32(keying));
        EXPECT_EQ(Path(displayed, 0, 200),
                  QStringLiteral("34 04 01 00 0C 00 22 00 00 03 20 04 24 01 2C 64 2C 65"));
        EXPECT_EQ(
            scene.messages(1),
            QStringList{QStringLiteral("File 0001000C00220203.eds. DEV_1. The major version 200 is superior "
                                       "to 127. The keying on the major version will not be made.\n")});
    }
    // The limit itself is still keyed: 127 is written as 7F and leaves the flag clear.
    SetNumber(displayed, QStringLiteral("KEYING"), 0);
    EXPECT_EQ(Path(displayed, 0, 127),
              QStringLiteral("34 04 01 00 0C 00 22 00 7F 03 20 04 24 01 2C 64 2C 65"));
}

TEST_F(ConnectionPath, ACustomKeyChecksOnlyTheFieldsItSelects)
{
    struct Case
    {
        int vendor, type, code, major, minor, compatible; // selectors: 1 not checked, -1 missing
        const char* key;
    };
    // A selector of 0 writes the field; 1 or a missing selector leaves it zero. In the third row
    // vendor, code and minor are unchecked, which leaves 0C 00 for the type and 02 for the major
    // revision. In the fourth the major is unchecked but compatibility is on, so its byte is the
    // bare flag 80.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, "34 04 01 00 0C 00 22 00 02 03"},
        {0, 0, 0, 0, 0, 1, "34 04 01 00 0C 00 22 00 82 03"},
        {1, 0, 1, 0, 1, 0, "34 04 00 00 0C 00 00 00 02 00"},
        {0, 1, 0, 1, 0, 1, "34 04 01 00 00 00 22 00 80 03"},
        {-1, -1, -1, -1, -1, -1, "34 04 00 00 00 00 00 00 00 00"},
    };
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection1"));
    SetNumber(displayed, QStringLiteral("KEYING"), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::pair<const char*, int> selectors[] = {
            {"KEYING_VENDOR", c.vendor},       {"KEYING_PRODUCT_TYPE", c.type},
            {"KEYING_PRODUCT_CODE", c.code},   {"KEYING_MAJOR_VERSION", c.major},
            {"KEYING_MINOR_VERSION", c.minor}, {"KEYING_CUSTOM", c.compatible}};
        for (const auto& [key, value] : selectors) {
            // Without this, a selector set by an earlier case would stay, and the last row could
            // not test missing ones.
            displayed->RemoveParam(QString::fromLatin1(key));
            if (value >= 0)
                SetNumber(displayed, QString::fromLatin1(key), quint32(value));
        }
        EXPECT_EQ(Path(displayed), QString::fromLatin1(c.key) + QStringLiteral(" 20 04 24 01 2C 64 2C 65"));
    }
}

// Once the device is marked generic, the key comes from GENERIC_KEYING of the displayed connection
// instead of the EDS. Type 43 gives 2B 00, code 0x0201 gives 01 02, and major 5 gives 05, or 85
// with the compatibility flag of keying 2.
TEST_F(ConnectionPath, AGenericDeviceIsKeyedWithTheIdentityTheUserGave)
{
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection1"));
    SetNumber(device, QStringLiteral("DEVICE\\579_Generic"), 1);
    const std::pair<const char*, quint32> identity[] = {
        {"VENDCODE", 0x1234}, {"PRODTYPE", 43}, {"PRODCODE", 0x0201}, {"MAJREV", 5}, {"MINREV", 9}};
    // The group GENERIC_KEYING is created under the connection by the first of these calls, so
    // each connection can hold its own identity.
    for (const auto& [key, value] : identity)
        SetNumber(displayed, QStringLiteral("GENERIC_KEYING\\") + QString::fromLatin1(key), value);
    struct Case
    {
        int keying;
        const char* key;
    };
    const Case cases[] = {
        {0, "34 04 34 12 2B 00 01 02 05 09"},
        {2, "34 04 34 12 2B 00 01 02 85 09"},
        {1, "34 04 00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keying);
        SetNumber(displayed, QStringLiteral("KEYING"), quint32(c.keying));
        EXPECT_EQ(Path(displayed), QString::fromLatin1(c.key) + QStringLiteral(" 20 04 24 01 2C 64 2C 65"));
    }
    // A custom key takes the user's identity only where it checks it.
    SetNumber(displayed, QStringLiteral("KEYING"), 3);
    for (const char* selector : {"KEYING_VENDOR", "KEYING_PRODUCT_TYPE", "KEYING_PRODUCT_CODE",
                                 "KEYING_MAJOR_VERSION", "KEYING_MINOR_VERSION", "KEYING_CUSTOM"})
        SetNumber(displayed, QString::fromLatin1(selector), 0);
    // Only the product code is left unchecked, so its word is zero while the other fields keep the
    // user's numbers. KEYING_CUSTOM is 0, hence 05 and not 85.
    SetNumber(displayed, QStringLiteral("KEYING_PRODUCT_CODE"), 1);
    EXPECT_EQ(Path(displayed), QStringLiteral("34 04 34 12 2B 00 00 00 05 09 20 04 24 01 2C 64 2C 65"));
}

// The segment 43 is written only for trigger 2 with a time present. GEN_PROD_INHIBIT_ACT then
// decides: 0 or missing gives no segment, 1 gives a time of 00, and 2 or 3 give the stored time,
// so that 17 becomes 43 11.
TEST_F(ConnectionPath, AChangeOfStateConnectionStartsWithItsProductionInhibitTime)
{
    struct Case
    {
        int trigger, active, time; // -1: key missing
        const char* start;
    };
    const Case cases[] = {
        {2, 2, 300, "43 2C "}, {2, 1, 300, "43 00 "}, {2, 0, 300, ""},  {1, 2, 300, ""},
        {4, 1, 5, ""},         {2, 2, -1, ""},        {2, -1, 300, ""}, {2, 3, 17, "43 11 "},
    };
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection1"));
    // Without a key segment, the inhibit segment is directly followed by the EDS path, and the
    // expected text stays short.
    SetNumber(displayed, QStringLiteral("KEYING"), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        for (const auto& [key, value] :
             {std::pair{"GEN_INPUT_TRIGGER", c.trigger}, std::pair{"GEN_PROD_INHIBIT_ACT", c.active},
              std::pair{"GEN_PROD_INHIBIT_TIME", c.time}}) {
            displayed->RemoveParam(QString::fromLatin1(key));
            if (value >= 0)
                SetNumber(displayed, QString::fromLatin1(key), quint32(value));
        }
        EXPECT_EQ(Path(displayed), QString::fromLatin1(c.start) + QStringLiteral("20 04 24 01 2C 64 2C 65"));
    }
}

// In Connection6 the word 0x1234 becomes 34 12, the real 1.5 becomes 00 00 C0 3F, and the text ABC
// becomes its length 03 00 and 41 42 43. That makes 21 bytes, so one 00 is added at the end to
// fill the last word.
TEST_F(ConnectionPath, TokensOfTheEdsPathGiveTheirBytes)
{
    struct Case
    {
        const char* entry;
        const char* path;
    };
    const Case cases[] = {
        // A device is on no slot.
        {"Connection2", "20 04 24 00 2C 00 2C 00"},
        // The parts that are known are kept, the odd path is padded.
        {"Connection3", "20 04 24 01 2C 64"},
        {"Connection4", "20 04 24 01 2C 64 2C 00"},
        // A byte, a word and a double word low byte first, a real's bit
        // pattern, a text with its length and no pad of its own.
        {"Connection6", "20 04 24 AB 2C 34 12 2C 78 56 34 12 00 00 C0 3F 03 00 41 42 43 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        CAppParamGroup* displayed = Configure(QString::fromLatin1(c.entry));
        EXPECT_EQ(Path(displayed), kNoKey + u' ' + QString::fromLatin1(c.path));
    }
    // Checked once after the loop: the unknown part BAR must be the only error among these
    // entries, so the device without a slot and the padding raise none.
    EXPECT_EQ(scene.messages(0), QStringList{QStringLiteral(
                                     "File 0001000C00220203.eds. DEV_1. The path of the connection of the "
                                     "device DEV_1 contains the unknown part BAR.")});
}

TEST_F(ConnectionPath, APathParameterThatIsNoByteWordOrDoubleWordIsLeftOutWithItsMessage)
{
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection6"));
    QString path;
    quint8 origin = 0;
    // Split at the spaces, the path has the name of a parameter at index 5, behind 20, 04, 24, the
    // first parameter and 2C. The assertion below guards that position should the fixture change.
    EdsConnectionOf(displayed)->GetPath(path, origin);
    // The connection's own copy of the word (Param2) holds a double instead.
    const QString copy = path.split(u' ').at(5);
    ASSERT_TRUE(copy.startsWith(QStringLiteral("579_Param2"))) << path.toStdString();
    SetValue(usereds::test::NodeAt<CAppParamGroup>(device, QStringLiteral("Params")), copy, CAppVariant(2.5));
    scene.clearOutput();
    // Only the two bytes of the word are missing. The 2C before it is a token of its own and
    // stays, so two 2C stand side by side. The path now has 19 bytes and still gets its pad byte.
    EXPECT_EQ(Path(displayed),
              kNoKey + QStringLiteral(" 20 04 24 AB 2C 2C 78 56 34 12 00 00 C0 3F 03 00 41 42 43 00"));
    EXPECT_EQ(scene.messages(0),
              QStringList{QStringLiteral("File 0001000C00220203.eds. DEV_1. The parameter ") +
                          copy.toUpper() +
                          QStringLiteral(" must be BYTE, WORD or DWORD to be inserted in the "
                                         "connection path.\n")});
}

// 91 is followed by the number of characters and the characters themselves. "Tag" makes five bytes
// and gets a pad byte that its length 03 does not count. The é is one Latin-1 byte, E9, so that
// symbol has length 4 and needs no pad. An empty symbol still writes 91 00.
TEST_F(ConnectionPath, ASymbolIsAnAnsiExtendedSymbolSegmentPaddedToWords)
{
    struct Case
    {
        QString symbol;
        QString path;
    };
    const Case cases[] = {
        {QStringLiteral("Tag1"), QStringLiteral("91 04 54 61 67 31")},
        {QStringLiteral("Tag"), QStringLiteral("91 03 54 61 67 00")},
        {QString(), QStringLiteral("91 00")},
        {QStringLiteral("Stré"), QStringLiteral("91 04 53 74 72 E9")},
    };
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection5"));
    SetNumber(displayed, QStringLiteral("KEYING"), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        SetValue(displayed, QStringLiteral("GEN_SYMBOL"), CAppVariant(c.symbol));
        EXPECT_EQ(Path(displayed), c.path);
    }
    // The longest symbol one length byte can describe: 2 + 255 + 1 pad byte are 258 bytes, and at
    // two digits each with a space between them 773 characters.
    SetValue(displayed, QStringLiteral("GEN_SYMBOL"), CAppVariant(QString(255, u'A')));
    EXPECT_EQ(Path(displayed).size(), (2 + 255 + 1) * 3 - 1);
    EXPECT_TRUE(scene.messages(0).isEmpty());
}

TEST_F(ConnectionPath, ASymbolLongerThanItsLengthByteIsReportedAndLeftOut)
{
    // Its length would wrap to 1 and its characters be read as the path.
    CAppParamGroup* displayed = Configure(QStringLiteral("Connection5"));
    SetNumber(displayed, QStringLiteral("KEYING"), 4);
    SetValue(displayed, QStringLiteral("GEN_SYMBOL"), CAppVariant(QString(257, u'A')));
    // The key is switched off, so leaving out the whole symbol segment leaves an empty path, not a
    // cut symbol or a lone header.
    EXPECT_EQ(Path(displayed), QString());
    ASSERT_EQ(scene.messages(0).size(), 1);
    EXPECT_TRUE(scene.messages(0).at(0).contains(QStringLiteral("257 characters")))
        << scene.messages(0).at(0).toStdString();
}

// Adds a module in slot 3 of DEV_1 and displays its Connection1 without a key, so that the
// expected paths show just the backplane port and the slot tokens.
class ModulePath : public ConnectionPath
{
protected:
    void SetUp() override
    {
        ConnectionPath::SetUp();
        // The installation's NoSlotinPath.xml is written by these cases: in
        // an installation folder of this test's own, so that no other test
        // (or run) reads or writes the same file.
        scene.model.library.link.sandbox.setSystemValue(
            QStringLiteral("Path"),
            korvo::registry::RegistryValue::string(scene.model.library.link.sandbox.root() +
                                                   QStringLiteral("/install")));
        // Has to follow the new Path value, because the folders are derived from it. The assertion
        // after it stops the case before anything is written outside the sandbox.
        InitFolders();
        ASSERT_TRUE(GetXmlPath().startsWith(scene.model.library.link.sandbox.root()))
            << GetXmlPath().toStdString();
        module = scene.addModule(device, 3, kSlotModule);
        ASSERT_NE(module, nullptr) << scene.boxes().join(u'\n').toStdString();
        displayed = Configure(QStringLiteral("Connection1"), module);
        ASSERT_NE(displayed, nullptr);
        SetNumber(displayed, QStringLiteral("KEYING"), 4);
    }

    // NoSlotinPath.xml of the installation listing the file names.
    static void WriteNoSlotList(const QStringList& files)
    {
        QDir().mkpath(GetXmlPath());
        // Truncated on opening, so a short list leaves no lines of a longer one written by the
        // case before.
        QFile list(GetXmlPath() + QStringLiteral("NoSlotinPath.xml"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write("<Description>\n  <Group>\n");
        for (const QString& file : files)
            list.write("    <File EDS=\"" + file.toLatin1() + "\"/>\n");
        list.write("  </Group>\n</Description>\n");
    }

    CAppParamGroup* module = nullptr;
    CAppParamGroup* displayed = nullptr;
};

TEST_F(ModulePath, AModuleIsReachedThroughItsBackplaneSlot)
{
    // "20 04 24 SLOT_MINUS_ONE 2C SLOT" in slot 3.
    EXPECT_EQ(Path(displayed), QStringLiteral("01 03 20 04 24 02 2C 03"));
    // A flex device addresses its modules by its rack image.
    EXPECT_EQ(Path(displayed, 1), QStringLiteral("20 04 24 02 2C 03"));
    // SLOT_MINUS_ONE stays at 00 for slot 0 and does not wrap to FF. The port segment is still
    // written, as 01 00.
    module->SetValue(QStringLiteral("INDEX_SLOT"), quint32(0));
    EXPECT_EQ(Path(displayed), QStringLiteral("01 00 20 04 24 00 2C 00"));
}

// The list is compared with the file name of the device that carries the module, by vendor,
// product type and product code: the first twelve digits. Case and revision do not count, so
// 0001000C00220999.EDS matches a device of revision 2.3. A name that breaks off after eleven
// digits matches nothing.
TEST_F(ModulePath, DevicesListedInNoSlotinPathHaveNoBackplaneSegment)
{
    struct Case
    {
        QStringList listed;
        bool omitted;
    };
    const Case cases[] = {
        {{QStringLiteral("0001000c0022.eds")}, true},
        {{QStringLiteral("0001000C0099.eds"), QStringLiteral("0001000C00220999.EDS")}, true},
        {{QStringLiteral("0001000C0023.eds")}, false},
        {{QStringLiteral("0001000C002")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed.join(u' ').toStdString());
        WriteNoSlotList(c.listed);
        EXPECT_EQ(CWriteXML::IsSlotOmitted(module), c.omitted ? 1 : 0);
        // Only the port segment 01 03 disappears for a listed device; the tokens of the EDS path
        // still carry the slot.
        EXPECT_EQ(Path(displayed),
                  (c.omitted ? QString() : QStringLiteral("01 03 ")) + QStringLiteral("20 04 24 02 2C 03"));
    }
    // No list, or one that does not read, omits nothing.
    QFile::remove(GetXmlPath() + QStringLiteral("NoSlotinPath.xml"));
    EXPECT_EQ(CWriteXML::IsSlotOmitted(module), 0);
    QFile broken(GetXmlPath() + QStringLiteral("NoSlotinPath.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text names this very device but breaks off before the element is closed, so the 0 below
    // can only come from the list not being readable.
    broken.write("<Description><Group><File EDS=\"0001000C0022.eds\"");
    // Closing writes out what is buffered; before that, IsSlotOmitted might read an empty file.
    broken.close();
    EXPECT_EQ(CWriteXML::IsSlotOmitted(module), 0);
    // The device's own connections are never on a slot.
    EXPECT_EQ(CWriteXML::IsSlotOmitted(device), 0);
}

TEST_F(ModulePath, TheShippedListNamesTheFlexAdapters)
{
    QDir().mkpath(GetXmlPath());
    // QFile::copy does not overwrite, so a list that is already there would make the copy fail.
    QFile::remove(GetXmlPath() + QStringLiteral("NoSlotinPath.xml"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVO_SOURCE_DIR "/resources/KORVO_Protocol/xml/NoSlotinPath.xml"),
                            GetXmlPath() + QStringLiteral("NoSlotinPath.xml")));
    // The fixture device is not in the shipped list, so its modules keep their backplane segment;
    // this is the counterpart to the adapters below.
    EXPECT_EQ(CWriteXML::IsSlotOmitted(module), 0);
    for (const char* adapter : {"0001000C00450101.eds", "0001000c0046.EDS"}) {
        SCOPED_TRACE(adapter);
        // Renaming the device's EDS file is enough to change the answer for the module, which
        // itself stays as it is. The second name is partly in lower case and has no revision
        // digits, yet it matches too.
        device->SetValue(QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(adapter));
        EXPECT_EQ(CWriteXML::IsSlotOmitted(module), 1);
    }
}

} // namespace
