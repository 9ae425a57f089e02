// The configuration blocks of a connection case by case, on the fixture
// device whose connections each try one kind of size and format: bits
// packed least significant first and cut or extended to the size, the
// rack-size assembly, and the blocks that would not fit into a
// Forward_Open emptied with their message.
#include "DeviceChannelScene.h"

#include "CWriteXML.h"

#include "UserParamConnection.h"

#include "CAppParamGroup.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

const QString kDataDevice = QStringLiteral("0001000C00220203.eds");

const QString kTooLarge = QStringLiteral(
    "File 0001000C00220203.eds. DEV_1. Error: Invalid EDS, configuration of DEV_1 will generate an invalid "
    "fw_open path (Config1+Config2>200 WORDS). For security reason this parameters will not be saved in "
    "binary "
    "file (device will not start correctly).");
const QString kTooLargeWithPath = QStringLiteral(
    "File 0001000C00220203.eds. DEV_1. Error: Invalid EDS, configuration of DEV_1 will generate an invalid "
    "fw_open path (Connection Path+Config1+Config2>234 WORDS). For security reason this parameters will not "
    "be "
    "saved in binary file (device will not start correctly).");

QString Hex(const QByteArray& bytes)
{
    QString text;
    quint32 count = 0;
    CWriteXML::BytesToHex(bytes, text, count);
    return text;
}

class ConfigData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened());
        ASSERT_TRUE(scene.linkEds(ConfXmlFixture(kDataDevice.toStdString())));
        device = scene.addDevice(QStringLiteral("DEV_1"), kDataDevice, 1, QByteArray("\xC0\xA8\x01\x02", 4));
        ASSERT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
        writer.SetCurrentDevice(device, 0);
    }

    // Both blocks of the connection, beside a path of the size given.
    std::pair<QString, QString> Blocks(const QString& entry, qsizetype pathBytes = 10)
    {
        CAppParamGroup* displayed = scene.configure(device, entry);
        if (!displayed)
            return {QStringLiteral("not configured"), QString()};
        return Blocks(displayed, pathBytes);
    }

    std::pair<QString, QString> Blocks(CAppParamGroup* displayed, qsizetype pathBytes)
    {
        scene.clearOutput();
        QByteArray config1("left over"), config2("left over");
        writer.BuildConfigData(config1, config2, pathBytes, EdsConnectionOf(displayed), device, displayed);
        return {Hex(config1), Hex(config2)};
    }

    DeviceChannelScene scene;
    CWriteXML writer;
    CAppParamGroup* device = nullptr;
};

TEST_F(ConfigData, BlocksAreTheFormatsBitsCutOrExtendedToTheirSize)
{
    struct Case
    {
        const char* entry;
        const char* config1;
        const char* config2;
    };
    const Case cases[] = {
        // No size and no format: nothing.
        {"Connection1", "", ""},
        // 12 bits of 0x0ABC in four bytes.
        {"Connection8", "BC 0A 00 00", ""},
        // Sized by a parameter (3): a 16-bit word and a zero byte; two words
        // cut to one byte.
        {"Connection10", "34 12 00", "BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto [config1, config2] = Blocks(QString::fromLatin1(c.entry));
        EXPECT_EQ(config1, QString::fromLatin1(c.config1));
        EXPECT_EQ(config2, QString::fromLatin1(c.config2));
        EXPECT_TRUE(scene.messages(0).isEmpty()) << scene.messages(0).join(u'\n').toStdString();
    }
}

TEST_F(ConfigData, BlocksOverTwoHundredWordsAreEmptiedWithTheirMessage)
{
    // 300 and 150 bytes.
    EXPECT_EQ(Blocks(QStringLiteral("Connection7")), std::pair(QString(), QString()));
    EXPECT_EQ(scene.messages(0), QStringList{kTooLarge});
}

TEST_F(ConfigData, ASizeNoForwardOpenCarriesIsRefusedBeforeItsBitsAreMade)
{
    // 0x7FFFFFFF bytes would be 16 GiB of bits; a negative size no array.
    for (const char* entry : {"Connection9", "Connection13"}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(Blocks(QString::fromLatin1(entry)), std::pair(QString(), QString()));
        ASSERT_FALSE(scene.messages(0).isEmpty());
        EXPECT_EQ(scene.messages(0).last(), kTooLarge);
    }
}

TEST_F(ConfigData, BlocksThatFitOnlyWithoutThePathAreEmptiedWithTheirMessage)
{
    // 200 and 200 bytes: 400 with the path at most 68 bytes.
    struct Case
    {
        qsizetype pathBytes;
        bool kept;
    };
    CAppParamGroup* displayed = scene.configure(device, QStringLiteral("Connection11"));
    ASSERT_NE(displayed, nullptr);
    for (const Case& c : {Case{0, true}, Case{68, true}, Case{69, false}, Case{300, false}}) {
        SCOPED_TRACE(c.pathBytes);
        const auto [config1, config2] = Blocks(displayed, c.pathBytes);
        EXPECT_EQ(config1.size(), c.kept ? 200 * 3 - 1 : 0);
        EXPECT_EQ(config2.size(), c.kept ? 200 * 3 - 1 : 0);
        EXPECT_EQ(scene.messages(0), c.kept ? QStringList() : QStringList{kTooLargeWithPath});
    }
}

TEST_F(ConfigData, TheRackSizeAssemblyIsReplacedByItsFixedWords)
{
    EXPECT_EQ(Blocks(QStringLiteral("Connection12")), std::pair(QStringLiteral("01 00 00 00"), QString()));
    EXPECT_EQ(scene.messages(1), QStringList{QStringLiteral(
                                     "File 0001000C00220203.eds: Constructor key 1_RackSize is discovered in "
                                     "<Assem125:Rack size>, this assembly will be replaced by 0x0001 "
                                     "0x0000.")});
}

TEST_F(ConfigData, AMissingFormatAssemblyLeavesItsBlockEmpty)
{
    // Config2 of Connection13 is Assem9, which the EDS lacks; Config1 is
    // refused for its size, so both messages come.
    Blocks(QStringLiteral("Connection13"));
    const QStringList errors = scene.messages(0);
    EXPECT_TRUE(errors.filter(QStringLiteral("Parameter Assem9 not found in the EDS")).size() >= 1)
        << errors.join(u'\n').toStdString();
}

TEST_F(ConfigData, ALongPathWithItsKeyEmptiesTheBlocksOfTheSavedConnection)
{
    // 60 bytes of EDS path: with the 10 bytes of key over 468, without fine.
    CAppParamGroup* displayed = scene.configure(device, QStringLiteral("Connection11"));
    ASSERT_NE(displayed, nullptr);
    for (int keying : {1, 4}) {
        SCOPED_TRACE(keying);
        SetNumber(displayed, QStringLiteral("KEYING"), quint32(keying));
        CWriteXML connectionWriter;
        connectionWriter.SetRoot(scene.root());
        ASSERT_EQ(connectionWriter.LoadAllHtml(), 1);
        connectionWriter.SetCurrentDevice(device, 0);
        scene.clearOutput();
        ASSERT_EQ(connectionWriter.WriteConnection(displayed, EdsConnectionOf(displayed)), 1);
        const QRegularExpression config1(QStringLiteral("<Config1 Value=\"([^\"]*)\"/>"));
        const QString value = config1.match(connectionWriter.Output()).captured(1);
        EXPECT_EQ(value.size(), keying == 1 ? 0 : 200 * 3 - 1);
        EXPECT_EQ(scene.messages(0), keying == 1 ? QStringList{kTooLargeWithPath} : QStringList());
    }
}

} // namespace
