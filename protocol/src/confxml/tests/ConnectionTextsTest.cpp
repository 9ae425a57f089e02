// The attribute texts of a Connection element case by case: the options of
// each direction, trigger and transport from the EDS word, RPIs in
// microseconds, the character references of names and the hexadecimal text
// of bytes.
#include "ConfXmlScene.h"

#include "CWriteXML.h"

#include "UserParamConnection.h"

#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace korvo::test;

// Puts a fresh single-precision number under the key, replacing what the group held there. The RPI
// test calls this repeatedly with one key, so the old parameter has to go first. The new one is
// handed to the group as a raw pointer and is not deleted here.
void SetReal(CAppParamGroup* group, const QString& key, float value)
{
    group->RemoveParam(key);
    auto* number = new CAppParamNumeric(key);
    number->SetType(CAppVariant::VT_R4);
    number->SetVariant(CAppVariant(value));
    group->SetAt(key, number);
}

// Gives each test a recording scene and one detached group that plays the displayed connection.
// The group's name matters: it turns up in the message about an unsupported size type. The members
// are destroyed in reverse order, so the group goes before the scene.
class ConnectionTexts : public ::testing::Test
{
protected:
    ConnectionTexts() : displayed(std::make_unique<CAppParamGroup>(QStringLiteral("Exclusive owner"))) {}

    ConfXmlScene scene;
    std::unique_ptr<CAppParamGroup> displayed;
};

// Runs the three option writers on one string, in the order in which an element lists them. The
// size type replaces the string, while the other two append to it. A missing key falls back to
// fixed, point to point and scheduled. A value that is present but unknown, such as mode 8 or
// priority 3, adds nothing.
TEST_F(ConnectionTexts, OptionsOfADirectionFollowSizeTypeConnectionTypeAndPriority)
{
    struct Case
    {
        int type, mode, priority; // -1: key missing
        const char* expected;
    };
    const Case cases[] = {
        {-1, -1, -1, "fixedSize=\"1\" connectionTypePoint2Point = \"1\" priorityScheduled = \"1\" "},
        {1, 1, 1, "fixedSize=\"1\" connectionTypeNULL = \"1\" priorityLow = \"1\" "},
        {2, 2, 2, "variableSize=\"1\" connectionTypeMulticast = \"1\" priorityHigh = \"1\" "},
        {2, 4, 8, "variableSize=\"1\" connectionTypePoint2Point = \"1\" priorityUrgent = \"1\" "},
        {1, 8, 3, "fixedSize=\"1\" "},
        {1, 0, 16, "fixedSize=\"1\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Empties the group between cases, since a key left from the case before would hide the
        // fallback of a missing one.
        displayed->RemoveAll();
        if (c.type >= 0)
            SetNumber(displayed.get(), QStringLiteral("GEN_OUTPUT_TYPE"), quint32(c.type));
        if (c.mode >= 0)
            SetNumber(displayed.get(), QStringLiteral("GEN_OUTPUT_MODE"), quint32(c.mode));
        if (c.priority >= 0)
            SetNumber(displayed.get(), QStringLiteral("GEN_OUTPUT_PRIORITY"), quint32(c.priority));
        // Text that must be gone afterwards: GetSizeType comes first and has to overwrite it, or
        // every comparison fails.
        QString text = QStringLiteral("left over");
        CWriteXML::GetSizeType(displayed.get(), QStringLiteral("GEN_OUTPUT_TYPE"), text);
        CWriteXML::GetConnectionType(displayed.get(), QStringLiteral("GEN_OUTPUT_MODE"), text);
        CWriteXML::GetPriority(displayed.get(), QStringLiteral("GEN_OUTPUT_PRIORITY"), text);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
    }
    // Unknown connection types and priorities are dropped without a message, unlike an unknown
    // size type in the next test.
    EXPECT_TRUE(scene.links.sink.messages.isEmpty()) << scene.links.sink.messages.join(u'\n').toStdString();
}

// With type 3 the text ends up empty instead of keeping its former content, and exactly one
// message is written, at level 0. The message quotes the name of the group, not its key.
TEST_F(ConnectionTexts, ASizeTypeNeitherFixedNorVariableIsReportedAndLeftOut)
{
    SetNumber(displayed.get(), QStringLiteral("GEN_INPUT_TYPE"), 3);
    QString text = QStringLiteral("left over");
    CWriteXML::GetSizeType(displayed.get(), QStringLiteral("GEN_INPUT_TYPE"), text);
    EXPECT_EQ(text, QString());
    ASSERT_EQ(scene.links.sink.messages.size(), 1);
    EXPECT_EQ(scene.links.sink.levels.at(0), 0);
    EXPECT_EQ(
        scene.links.sink.messages.at(0),
        QStringLiteral("The connection Exclusive owner has an input type or output type unsupported. The "
                       "type shall be Fixed or Variable."));
}

// Checks how the 32-bit word is taken apart. Bit 31 gives the server flag, bits 24 to 27 the
// transport name and the low bits the class. For 0x82000002, bit 31 gives server 1, bit 25 gives
// InputOnly and bit 1 gives class 1. Bit 1 wins over bit 0, and bit 0 wins over bit 2. The trigger
// name comes from the parameter instead: a missing key counts as Cyclic, and 3 has no name.
TEST_F(ConnectionTexts, TriggerAndTransportComeFromTheEdsWordAndTheTrigger)
{
    struct Case
    {
        quint32 mask;
        int trigger; // -1: key missing
        quint32 server;
        int transportClass;
        const char* triggerName;
        const char* transportName;
    };
    const Case cases[] = {
        {0x00000003, -1, 0, 1, "Cyclic", ""}, // bits 0 and 1: class 1
        {0x00000005, 1, 0, 0, "Cyclic", ""},  // bits 0 and 2: class 0
        {0x82000002, 2, 1, 1, "ChangeOfState", "InputOnly"},
        {0x01000008, 4, 0, 3, "Application", "ListenOnly"},
        {0x04000000, 3, 0, 0, "", "ExclusiveOwner"},
        {0x08008000, 1, 0, 15, "Cyclic", "RedundantOwner"},
        {0x0C000002, 1, 0, 1, "Cyclic", ""}, // two transport bits name none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        displayed->RemoveAll();
        if (c.trigger >= 0)
            SetNumber(displayed.get(), QStringLiteral("GEN_INPUT_TRIGGER"), quint32(c.trigger));
        // Both numbers start at 9, which no case expects, so a result that is never assigned shows
        // up.
        quint32 server = 9;
        quint8 transportClass = 9;
        QString trigger, transport;
        CWriteXML::GetTriggerAndTransport(server, transportClass, trigger, transport, c.mask,
                                          displayed.get());
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(int(transportClass), c.transportClass);
        EXPECT_EQ(trigger, QString::fromLatin1(c.triggerName));
        EXPECT_EQ(transport, QString::fromLatin1(c.transportName));
    }
}

// Milliseconds are multiplied by 1000 and limited to 0 at the bottom and 0xFFFFFFFF at the top, so
// 5.0e6 ms, which would be 5000000000, gives the maximum. 4.2f lies just below 4.2, and cutting
// its exact product would give 4199, not the 4200 wanted. The last case expects 4294967040 instead
// of 4294967000 because that is the nearest single-precision value.
TEST_F(ConnectionTexts, RpisAreWholeMicrosecondsClampedToThirtyTwoBits)
{
    struct Case
    {
        float milliseconds;
        quint32 microseconds;
    };
    const Case cases[] = {
        {2.5f, 2500},
        {0.0001f, 0},
        {10.0f, 10000},
        {4.2f, 4200},
        {-3.0f, 0},
        {5.0e6f, 0xFFFFFFFFu},
        {4294967.0f, 4294967040u},
    };
    CWriteXML writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        SetReal(displayed.get(), QStringLiteral("GEN_OUTPUT_RPI"), c.milliseconds);
        // Starting at 7 keeps the cases that expect 0 meaningful, as an untouched variable would
        // fail them.
        quint32 rpi = 7;
        ASSERT_EQ(writer.GetRpi(rpi, displayed.get(), nullptr, QStringLiteral("GEN_OUTPUT_RPI"), 2), 1);
        EXPECT_EQ(rpi, c.microseconds);
    }
    quint32 rpi = 7;
    // Only the output key was ever set, so asking for the input key returns 0 to say there is no
    // RPI.
    EXPECT_EQ(writer.GetRpi(rpi, displayed.get(), nullptr, QStringLiteral("GEN_INPUT_RPI"), 2), 0);
}

// Walks through the lookup as the tree grows. The writer is given the device once, and each later
// call sees the connections added since. Entries without CONNTYPE or with 63 are passed over. Of
// the two with 64 the first one counts, so 12.5 ms gives 12500 and the 99 ms of the second is
// never used.
TEST_F(ConnectionTexts, TheAdapterRpiIsTheFirstRackOptimizationConnectionsOfTheDevice)
{
    CAppParamGroup* device = AddGroup(scene.root(), QStringLiteral("DEVICE_1"));
    CAppParamGroup* displays = AddGroup(device, QStringLiteral("DISPLAYGRP_CONN"));
    CWriteXML writer;
    writer.SetCurrentDevice(device, 0);
    quint32 rpi = 7;
    EXPECT_EQ(writer.GetAdapterRpi(rpi, QStringLiteral("GEN_INPUT_RPI")), 0);
    AddGroup(displays, QStringLiteral("DISPLAY_CONN_1")); // no connection type
    CAppParamGroup* module = AddGroup(displays, QStringLiteral("DISPLAY_CONN_2"));
    SetNumber(module, QStringLiteral("CONNTYPE"), 63);
    SetReal(module, QStringLiteral("GEN_INPUT_RPI"), 1.0f);
    EXPECT_EQ(writer.GetAdapterRpi(rpi, QStringLiteral("GEN_INPUT_RPI")), 0);
    CAppParamGroup* adapter = AddGroup(displays, QStringLiteral("DISPLAY_CONN_3"));
    SetNumber(adapter, QStringLiteral("CONNTYPE"), 64);
    SetReal(adapter, QStringLiteral("GEN_INPUT_RPI"), 12.5f);
    CAppParamGroup* second = AddGroup(displays, QStringLiteral("DISPLAY_CONN_4"));
    SetNumber(second, QStringLiteral("CONNTYPE"), 64);
    SetReal(second, QStringLiteral("GEN_INPUT_RPI"), 99.0f);
    EXPECT_EQ(writer.GetAdapterRpi(rpi, QStringLiteral("GEN_INPUT_RPI")), 1);
    EXPECT_EQ(rpi, 12500u);
    // The result says whether the adapter's connection was found, not whether it holds the key.
    // Here the connection exists without an output RPI, so the call succeeds with 0.
    EXPECT_EQ(writer.GetAdapterRpi(rpi, QStringLiteral("GEN_OUTPUT_RPI")), 1);
    EXPECT_EQ(rpi, 0u);
}

// The text is encoded in place, and the ampersands of the new references are not encoded again:
// "&" becomes "&#38;" and stays so. Punctuation such as the comma, colon, hyphen and question mark
// is replaced too, each by its decimal code. Tab, carriage return and line feed stay as they are,
// while the other control characters tried here vanish.
TEST(CharacterReferences, MarkupCharactersBecomeReferencesAndControlsAreLeftOut)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("In & Out"), QStringLiteral("In &#38; Out")},
        {QStringLiteral("<a href=\"x\">'y'</a>"),
         QStringLiteral("&#60;a href&#61;&#34;x&#34;&#62;&#39;y&#39;&#60;&#47;a&#62;")},
        {QStringLiteral("Slot 1, Input: 0-7?"), QStringLiteral("Slot 1&#44; Input&#58; 0&#45;7&#63;")},
        {QStringLiteral("Tab\there\r\nnext"), QStringLiteral("Tab\there\r\nnext")},
        {QStringLiteral("Bell\x07 and DC3\x13 and ESC\x1B"), QStringLiteral("Bell and DC3 and ESC")},
        {QStringLiteral("Grüße 0123456789 @[]"), QStringLiteral("Grüße 0123456789 @[]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString text = c.text;
        CWriteXML::EncodeCharRefs(text);
        EXPECT_EQ(text, c.expected);
    }
}

// Puts all codes from 1 to 255 into one attribute value and lets an XML reader judge the result;
// an empty verdict means it was accepted. XML 1.0 does not allow most control characters even as
// references, so they have to be dropped, not encoded.
TEST(CharacterReferences, EveryCharacterOfANameSurvivesXmlReading)
{
    QString all;
    for (char16_t code = 1; code < 0x100; ++code)
        all += QChar(code);
    QString encoded = all;
    CWriteXML::EncodeCharRefs(encoded);
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding= \"ISO-8859-1\"?>\r\n<a name=\"") + encoded +
        QStringLiteral("\"/>");
    EXPECT_EQ(XmlLintVerdict(Utf16Bytes(document)), QString());
}

// The count is of bytes, not characters: four bytes give the count 4 and a text of eleven
// characters. An empty array resets both results, so nothing of an earlier value remains.
TEST(HexText, BytesAreTwoUpperCaseDigitsSeparatedByOneBlank)
{
    QString text = QStringLiteral("left over");
    quint32 count = 9;
    CWriteXML::BytesToHex(QByteArray(), text, count);
    EXPECT_EQ(text, QString());
    EXPECT_EQ(count, 0u);
    // The explicit length is needed, because the first byte is zero and would otherwise end the
    // array at once.
    CWriteXML::BytesToHex(QByteArray("\x00\x0a\xff\x34", 4), text, count);
    EXPECT_EQ(text, QStringLiteral("00 0A FF 34"));
    EXPECT_EQ(count, 4u);
}

TEST(HexText, AByteArrayParameterIsReadAsItsTextAndCount)
{
    ConfXmlScene scene;
    CAppParamGroup* group = AddGroup(scene.root(), QStringLiteral("EMESS_0"));
    auto* path = new CAppParamArray(QStringLiteral("Path"));
    path->SetData(QByteArray("\x20\x02\x24\x01", 4));
    group->SetAt(QStringLiteral("EMESS_CIP_PATH_PTR"), path);
    // A number among the array parameters, there only for the last call of this test, which asks
    // for it as if it were bytes.
    SetNumber(group, QStringLiteral("EMESS_MAX_SIZE"), 500);
    CWriteXML writer;
    QString text;
    quint32 size = 9;
    EXPECT_EQ(writer.GetData(group, QStringLiteral("EMESS_CIP_PATH_PTR"), text, size), 1);
    EXPECT_EQ(text, QStringLiteral("20 02 24 01"));
    EXPECT_EQ(size, 4u);
    // A missing key returns 0 and also sets the size back from 4 to 0, so a caller cannot carry
    // over the count of the previous read.
    EXPECT_EQ(writer.GetData(group, QStringLiteral("MISSING"), text, size), 0);
    EXPECT_EQ(size, 0u);
    // A parameter of another kind is a fault of the tree, reported with the
    // step's name.
    EXPECT_EQ(writer.GetData(group, QStringLiteral("EMESS_MAX_SIZE"), text, size), 0);
    EXPECT_TRUE(scene.links.sink.messages.contains(
        QStringLiteral("An unexpected error has occured in the function GetData.\n")))
        << scene.links.sink.messages.join(u'\n').toStdString();
}

} // namespace
