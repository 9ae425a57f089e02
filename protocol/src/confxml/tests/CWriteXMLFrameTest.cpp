// The document's frame and its first part: config.xml byte for byte, the
// scanner's settings case by case, and the saves that a missing key stops.
#include "ConfXmlScene.h"

#include "CWriteXML.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// Returns an empty text when the file cannot be read, so the caller has to check for that before
// comparing.
QString Fixture(const QString& name)
{
    QFile file(QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/confxml/tests/data/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The document of the scene's tree, written through WriteXML.
QString WriteDocument(ConfXmlScene& scene, int* result = nullptr)
{
    // The text is returned even when the save failed; a test that cares passes result and checks
    // it, the others look at the text alone.
    CWriteXML writer;
    writer.SetRoot(scene.root());
    const int written = writer.WriteXML();
    if (result)
        *result = written;
    return writer.Output();
}

TEST(CWriteXMLFrame, TheDocumentOfASmallChannelIsPinnedByteForByte)
{
    ConfXmlScene scene;
    scene.addLocalSlave(QStringLiteral("SLAVE_EIP_1"), 1, 4, 0);
    // The quotes, the ampersand and the angle brackets in the tag's name make the pinned document
    // cover escaping as well.
    scene.addTagTarget(QStringLiteral("TAG_1"), 2, 5, QStringLiteral("Line \"A\" & <B>"), 8);
    int result = 0;
    WriteDocument(scene, &result);
    ASSERT_EQ(result, 1) << scene.links.sink.messages.join(u'\n').toStdString();
    const QString expected = Fixture(QStringLiteral("config-small.xml"));
    // Fatal, so a fixture that is missing is reported as such and not as a difference in the
    // document.
    ASSERT_FALSE(expected.isEmpty());
    // The fixture is kept as UTF-8, config.xml is stored as UTF-16, so the expected text is
    // converted before the bytes are compared.
    EXPECT_EQ(scene.read(QStringLiteral("config.xml")), Utf16Bytes(expected));
    EXPECT_EQ(XmlLintVerdict(scene.read(QStringLiteral("config.xml"))), QString());
}

TEST(CWriteXMLFrame, PortSettingsGiveTheEthernetLinkControlBitsAndSpeed)
{
    struct Case
    {
        int setting; // -1: no setting
        const char* expected;
    };
    // Settings 0 and 1 give speed 100, 2 and 3 give 10, with control bit 2 on the odd one of each
    // pair. 4 and 5 give zeros, 6 gives control bit 1 with speed 0. A missing setting gives the
    // same zeros as 4 and 5 and does not stop the document.
    const Case cases[] = {
        {0, "wControlBit=\"0\"\r\n          wForcedInterfaceSpeed=\"100\""},
        {1, "wControlBit=\"2\"\r\n          wForcedInterfaceSpeed=\"100\""},
        {2, "wControlBit=\"0\"\r\n          wForcedInterfaceSpeed=\"10\""},
        {3, "wControlBit=\"2\"\r\n          wForcedInterfaceSpeed=\"10\""},
        {4, "wControlBit=\"0\"\r\n          wForcedInterfaceSpeed=\"0\""},
        {5, "wControlBit=\"0\"\r\n          wForcedInterfaceSpeed=\"0\""},
        {6, "wControlBit=\"1\"\r\n          wForcedInterfaceSpeed=\"0\""},
        {-1, "wControlBit=\"0\"\r\n          wForcedInterfaceSpeed=\"0\""},
    };
    for (const Case& check : cases) {
        ConfXmlScene scene;
        const QString key = QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE");
        if (check.setting < 0)
            scene.root()->RemoveParam(key);
        else
            SetNumber(scene.root(), key, quint32(check.setting));
        EXPECT_TRUE(WriteDocument(scene).contains(QString::fromLatin1(check.expected))) << check.setting;
    }
}

TEST(CWriteXMLFrame, TheMasterCarriesTheHeaderVersionsAndTheExplicitRpiInMicroseconds)
{
    ConfXmlScene scene;
    // The setting is multiplied by 1000 on its way into the document: 10 becomes 10000.
    SetNumber(scene.root(), QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET_IP\\EM_CONN_RPI"), 10);
    const QString document = WriteDocument(scene);
    EXPECT_TRUE(document.contains(QStringLiteral("dwEmConnectedRPI = \"10000\"")));
    EXPECT_TRUE(document.contains(QStringLiteral("wVersion=\"0x305\"\r\n          wEIPVersion=\"0x305\"")));
}

TEST(CWriteXMLFrame, UserDataKeepsTheValuesBeforeTheFirstMissingKey)
{
    struct Case
    {
        const char* name;
        // An empty list would mean a group without values, so the absent group needs a mark of its
        // own.
        QList<int> present; // numbers of GEN_USER_DATA%u; -1: no group
        int children;
        const char* expected;
    };
    // Each value adds 4 to the size. With 1, 2, 4, 5 and 6 present, reading stops at the missing
    // 3: the values 11 and 12 are written with size 8, and the later three are dropped. With only
    // 2 present, reading stops at once and the element is still written, with size 0.
    const Case cases[] = {
        {"no group", {-1}, 0, "/>\r\n\r\n\r\n<LocalSlaveList"},
        {"third missing of five",
         {1, 2, 4, 5, 6},
         5,
         "     <UserData dwUserDataSize=\"8\"  dwUserData1=\"11\" dwUserData2=\"12\" /><LocalSlaveList"},
        {"first missing", {2}, 1, "     <UserData dwUserDataSize=\"0\"  /><LocalSlaveList"},
    };
    for (const Case& check : cases) {
        ConfXmlScene scene;
        // Removed in each case, so that no value from the scene's own tree mixes with those of the
        // case.
        scene.root()->RemoveParam(QStringLiteral("CHANNEL\\GEN_GROUP_USER_DATA"));
        if (check.present != QList<int>{-1}) {
            CAppParamGroup* channel = nullptr;
            scene.root()->GetAt<CAppParamGroup>(QStringLiteral("CHANNEL"), channel);
            CAppParamGroup* userData = AddGroup(channel, QStringLiteral("GEN_GROUP_USER_DATA"));
            // The value is the key's number plus 10, so the document shows which keys were read:
            // 12 can only come from GEN_USER_DATA2.
            for (int number : check.present)
                SetNumber(userData, QStringLiteral("GEN_USER_DATA%1").arg(number), quint32(10 + number));
            // Confirms that the keys behind the gap are really in the tree, so their absence from
            // the document is the reader's doing.
            ASSERT_EQ(int(userData->GetCount()), check.children);
        }
        const QString document = WriteDocument(scene);
        EXPECT_TRUE(document.contains(QString::fromLatin1(check.expected))) << check.name;
        // The element depends on the group alone: it appears even when no value could be read.
        EXPECT_EQ(document.contains(QStringLiteral("<UserData")), check.present != QList<int>{-1})
            << check.name;
    }
}

TEST(CWriteXMLFrame, AMissingKeyStopsTheSaveBeforeAnyFileIsWritten)
{
    struct Case
    {
        const char* key;
        const char* message; // to the output window at error level
        const char* box;     // in a message box
    };
    // Three keys are reported in the output window under the function that needed them; the QoS
    // key is reported in a message box instead. Each case expects nothing in the other place.
    const Case cases[] = {
        {"CHANNEL\\GEN_GROUP_ETHERNET_IP\\FWOPEN_IO",
         "An unexpected error has occured in the function WriteMaster.\n", nullptr},
        {"TCPIP\\ADDR_MODE", "An unexpected error has occured in the function WriteMaster.\n", nullptr},
        {"CHANNEL\\GEN_GROUP_GENERAL\\GEN_CURRENT_CONNECTIONS",
         "An unexpected error has occured in the function WriteIOEnable.\n", nullptr},
        {"TCPIP\\MESSAGING_QOS_LOW", nullptr, "A Qos parameter is not found"},
    };
    for (const Case& check : cases) {
        ConfXmlScene scene;
        // Known contents in both files, so that any write, even an empty one, would show in the
        // comparisons below.
        scene.write(QStringLiteral("config.xml"), "former");
        scene.write(QStringLiteral("EipConfData.BIN"), "former binary");
        scene.root()->RemoveParam(QString::fromLatin1(check.key));
        // Neither 0 nor 1, so the 0 expected below must come from the save.
        int result = -1;
        WriteDocument(scene, &result);
        EXPECT_EQ(result, 0) << check.key;
        EXPECT_EQ(scene.links.sink.messages,
                  check.message ? QStringList{QString::fromLatin1(check.message)} : QStringList())
            << check.key;
        EXPECT_EQ(scene.links.sink.boxes,
                  check.box ? QStringList{QString::fromLatin1(check.box)} : QStringList())
            << check.key;
        EXPECT_EQ(scene.read(QStringLiteral("config.xml")), QByteArray("former")) << check.key;
        EXPECT_EQ(scene.read(QStringLiteral("EipConfData.BIN")), QByteArray("former binary")) << check.key;
    }
}

TEST(CWriteXMLFrame, TheScannerTextsAreEscapedSoTheDocumentStaysWellFormed)
{
    ConfXmlScene scene;
    // Holds all five characters that XML has predefined entities for; the single quote is escaped
    // too, although the attribute is enclosed in double quotes.
    SetText(scene.root(), QStringLiteral("TCPIP\\GEN_HOST_NAME"), QStringLiteral("a\"b&c<d>'e"));
    SetText(scene.root(), QStringLiteral("TCPIP\\GEN_DOMAIN_NAME"), QStringLiteral("Ωmega.example"));
    int result = 0;
    const QString document = WriteDocument(scene, &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(document.contains(QStringLiteral("szHostName=\"a&quot;b&amp;c&lt;d&gt;&apos;e\"")));
    // Outside ISO-8859-1 and still stored as UTF-16, the declaration unchanged.
    EXPECT_TRUE(document.contains(QStringLiteral("szDomainName=\"Ωmega.example\"")));
    EXPECT_TRUE(
        document.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding= \"ISO-8859-1\"?>  \r\n")));
    EXPECT_EQ(scene.read(QStringLiteral("config.xml")), Utf16Bytes(document));
    EXPECT_EQ(XmlLintVerdict(scene.read(QStringLiteral("config.xml"))), QString());
}

TEST(CWriteXMLFrame, ReadValueCopiesTheLowBytesOrLeavesAnOptionalValue)
{
    ConfXmlScene scene;
    // Each byte differs, so the results show which ones were copied: 78 for a byte and 5678 for a
    // word, the low end in both cases. A value too wide for its target is cut without an error.
    SetNumber(scene.root(), QStringLiteral("WIDE"), 0x12345678);
    CWriteXML writer;
    quint8 byte = 0;
    quint16 word = 0;
    quint32 dword = 0;
    writer.ReadValue(&byte, scene.root(), QStringLiteral("WIDE"), 1);
    writer.ReadValue(&word, scene.root(), QStringLiteral("WIDE"), 1);
    writer.ReadValue(&dword, scene.root(), QStringLiteral("WIDE"), 1);
    EXPECT_EQ(byte, 0x78);
    EXPECT_EQ(word, 0x5678);
    EXPECT_EQ(dword, 0x12345678u);
    quint16 preset = 0xABCD;
    // The last argument says whether the key is mandatory. With 0, a missing key leaves the
    // variable alone, so the caller's preset acts as the default.
    writer.ReadValue(&preset, scene.root(), QStringLiteral("ABSENT"), 0);
    EXPECT_EQ(preset, 0xABCD);
    // Caught by hand because the exception's content is checked too; the line after the call is
    // reached only if nothing was raised.
    try {
        writer.ReadValue(&preset, scene.root(), QStringLiteral("CHANNEL\\ABSENT"), 1);
        ADD_FAILURE() << "a missing mandatory key raises";
    } catch (const CAppException& error) {
        // Only the end is compared, which leaves the text before it free; the key appears with its
        // full path.
        EXPECT_TRUE(error.GetMessageW().endsWith(QStringLiteral("File error on key :CHANNEL\\ABSENT")))
            << error.GetMessageW().toStdString();
        // File name and line number are part of the expected error, so they must keep these values
        // when the writer's code is moved about.
        EXPECT_EQ(error.GetPrgFile(), QStringLiteral("WriteXML"));
        EXPECT_EQ(error.GetPrgLine(), 49u);
    }
    // A mandatory read that fails does not change the variable either.
    EXPECT_EQ(preset, 0xABCD);
}

} // namespace
