// The configuration-file writer: hand-written documents converted byte for
// byte, the binary read back by an independent reader written from the
// file's layout, the refusals that name their element and attribute, the
// open time-out ticks, and the calls' contract.
#include "ConfBstr.h"
#include "ConfImageWriter.h"
#include "KorvoConfWriter.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises Conf_WriteConfiguration through its C interface: documents from the data folder go in
// as text, and the result is compared with a stored binary, decoded at fixed offsets or by a
// Python reader, or matched against an expected error text. Convert is the usual path; it makes
// the call, copies the result out, frees the library's bytes and checks what the out-parameters
// hold afterwards. The refusal cases edit two-devices.xml, so that fixture, its binary and the
// numbers expected here have to change together.
QString DataFile(const QString& name)
{
    return QStringLiteral(KORVO_SOURCE_DIR "/platform/tests/data/confwriter/") + name;
}

QByteArray ReadBytes(const QString& path)
{
    // A file that cannot be opened reads as empty bytes, so a missing fixture shows up as a failed
    // comparison or a refused document, not as an error of its own.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Document(const QString& name)
{
    return QString::fromUtf8(ReadBytes(DataFile(name)));
}

// The outcome of one call. Convert fills binary only on CONF_WRITER_OK and errors only otherwise,
// so a test can print errors when it expected success.
struct Conversion
{
    int result = -1;
    QByteArray binary;
    QString errors;
};

Conversion Convert(const QString& text)
{
    // QString already holds UTF-16, so the cast changes only the pointer's type; the size counts
    // UTF-16 units, not characters.
    ConfBstr document(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    KORVO_BSTR errors = nullptr;
    Conversion conversion;
    conversion.result = Conf_WriteConfiguration(document.get(), &bytes, &size, &errors);
    if (conversion.result == CONF_WRITER_OK) {
        // QByteArray takes its own copy here, which is why the library's buffer can be freed
        // straight after.
        conversion.binary = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        Conf_FreeConfigurationFile(&bytes);
        // The free call gets the pointer's address and has to clear it, so that the caller is not
        // left with a dangling pointer.
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(errors, nullptr);
    } else {
        const std::u16string_view text16 = ConfBstrText(errors);
        conversion.errors = QString::fromUtf16(text16.data(), qsizetype(text16.size()));
        EXPECT_EQ(bytes, nullptr);
    }
    return conversion;
}

// Reads a little-endian number by starting at its last byte, so the first byte ends up lowest: the
// bytes 05 9C with width 2 give 0x9C05. A width above 4 would push the high bytes out of the
// result, and the caller must make sure that at + width lies inside the array.
quint32 Le(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

TEST(ConfWriter, TwoDevicesThreeConnectionsAndARackModuleArePinnedByteForByte)
{
    const Conversion conversion = Convert(Document(QStringLiteral("two-devices.xml")));
    ASSERT_EQ(conversion.result, CONF_WRITER_OK) << conversion.errors.toStdString();
    EXPECT_EQ(conversion.binary, ReadBytes(DataFile(QStringLiteral("two-devices.bin"))));
    const QByteArray& b = conversion.binary;
    // The device records start at byte 86 and take 46 bytes each, so two of them end at 86 + 92 =
    // 178. The reads below stay under that, and stopping here keeps Le from running past a short
    // result.
    ASSERT_GE(b.size(), 86 + 2 * 46);
    // Header, EtherNet/IP header and parameters.
    EXPECT_EQ(Le(b, 0, 2), 0x300u);
    EXPECT_EQ(Le(b, 2, 2), 0x305u);
    EXPECT_EQ(Le(b, 4, 2), 1u);
    EXPECT_EQ(Le(b, 12, 4), quint32(b.size()));
    EXPECT_EQ(Le(b, 24, 4), 32u);
    EXPECT_EQ(Le(b, 34, 2), 2u);
    EXPECT_EQ(Le(b, 36, 2), 3u);
    EXPECT_EQ(Le(b, 38, 2), 5u);
    EXPECT_EQ(Le(b, 42, 4), 64u);
    EXPECT_EQ(Le(b, 46, 4), 86u);
    EXPECT_EQ(Le(b, 50, 4), 86u + 2 * 46);
    EXPECT_EQ(Le(b, 64, 4), 3u);       // connections
    EXPECT_EQ(Le(b, 72, 2), 10u);      // 9500 ms in seconds, rounded up
    EXPECT_EQ(Le(b, 74, 4), 2000000u); // explicit RPI
    // The low byte is the power of two and the high byte the count: 0x9C05 is 156 ticks of 2^5 =
    // 32 ms, because 5000 / 32 = 156.25 loses its fraction.
    EXPECT_EQ(Le(b, 78, 2), 0x9C05u);  // 5000 ms: 156 ticks of 32 ms
    EXPECT_EQ(Le(b, 80, 2), 0x9C06u);  // 10000 ms: 156 ticks of 64 ms
    // The images: the slave's input (2) and output (6), the tag's output
    // (8); then, aligned to 4, connection 1 (input 9 at 4, output 4 at 16),
    // connection 2 (input 6 at 16); the rack module takes no room.
    EXPECT_EQ(Le(b, 82, 2), 24u);
    // The output image is 6 + 8 = 14, aligned to 16, plus 4 = 20. The input image above is 2,
    // aligned to 4, plus 9 = 13, aligned to 16, plus 6 = 22, aligned to 24.
    EXPECT_EQ(Le(b, 84, 2), 20u);
    // The second device's record: number + 1, address big-endian, no path.
    const qsizetype device = 86 + 46;
    EXPECT_EQ(Le(b, device, 2), 6u);
    // Compared as raw bytes, because Le would read the big-endian address in reverse.
    EXPECT_EQ(QByteArray(b.constData() + device + 2, 4), QByteArray("\xC0\xA8\x01\x14", 4));
    EXPECT_EQ(Le(b, device + 36, 2), 0u);
}

TEST(ConfWriter, AReaderWrittenFromTheLayoutFindsTheIdsAndValues)
{
    const Conversion conversion = Convert(Document(QStringLiteral("two-devices.xml")));
    ASSERT_EQ(conversion.result, CONF_WRITER_OK);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("EipConfData.BIN"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(conversion.binary);
    // Closing writes out QFile's buffer; without it the reader could find a short file.
    file.close();
    QProcess reader;
    // The -B option stops Python from writing byte-code files into the source tree.
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-B"),
                  QStringLiteral(KORVO_SOURCE_DIR "/platform/tests/confwriter/read_confdata.py"), path});
    // This is also false when python3 cannot be started, so the exit code below is read only from
    // a finished process.
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // Output that is not JSON gives an empty object, whose look-ups yield 0, false or an empty
    // array. Every check below expects something else, so silent output cannot pass.
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(read[QStringLiteral("version")].toInt(), 0x300);
    EXPECT_TRUE(read[QStringLiteral("size_ok")].toBool());
    EXPECT_TRUE(read[QStringLiteral("crc_ok")].toBool());
    EXPECT_EQ(read[QStringLiteral("connections")].toInt(), 3);
    EXPECT_EQ(read[QStringLiteral("assemblies")].toInt(), 5);
    EXPECT_EQ(read[QStringLiteral("end")].toInt(), conversion.binary.size())
        << "the records end with the file";
    const QJsonArray expected = QJsonDocument::fromJson(R"([["connection", 1, 16], ["connection", 2, 20],
        ["connection", 3, 20], ["assembly", 4, 0], ["assembly", 5, 6]])")
                                    .array();
    EXPECT_EQ(read[QStringLiteral("entries")].toArray(), expected);
    EXPECT_EQ(read[QStringLiteral("names")].toArray(),
              (QJsonArray{QStringLiteral("Exclusive Owner"), QStringLiteral("Rack Optimization"),
                          QStringLiteral("Slot 1 & 2 Ω")}));
}

TEST(ConfWriter, ADeviceOnlyDocumentIsPinnedForTheDriversLoader)
{
    const Conversion conversion = Convert(Document(QStringLiteral("devices-only.xml")));
    ASSERT_EQ(conversion.result, CONF_WRITER_OK) << conversion.errors.toStdString();
    EXPECT_EQ(conversion.binary, ReadBytes(DataFile(QStringLiteral("devices-only.bin"))));
}

// Each case replaces one string in a document that the first test shows to be accepted, and
// expects a refusal whose message points at the changed place.
TEST(ConfWriter, WhatCannotBeStoredAsWrittenIsRefusedByElementAndAttribute)
{
    struct Case
    {
        const char* from;
        const char* to;
        // A part of the expected text is enough: some cases leave out the leading element path,
        // and the malformed document's message stops before the line number.
        const char* message;
    };
    // Several values sit just past a limit: 256 for 8 bits, 4294967296 for 32 bits, and 65535 as a
    // device number, since the record stores the number + 1 in 16 bits and 65536 no longer fits.
    const Case cases[] = {
        {"wVendorId=\"42\" dwOriSerialNum", "wVendorId=\"4x2\" dwOriSerialNum",
         "element <Device> 2, attribute \"wVendorId\": \"4x2\" is not a number."},
        {"byPath=\"20 02 24 01\"", "byPath=\"20 2 24 01\"",
         "element <Device> 1, attribute \"byPath\": \"20 2 24 01\" is not a list of hexadecimal bytes."},
        {"wPathByteSize=\"4\"", "wPathByteSize=\"3\"",
         "element <Device> 1, attribute \"byPath\": 4 bytes are given where wPathByteSize says 3."},
        {"wPathByteSize=\"4\" byPath=\"20 02 24 01\"",
         "wPathByteSize=\"9\" byPath=\"20 02 24 01 2C 01 2C 02 00\"",
         "element <Device> 1, attribute \"wPathByteSize\": 9 bytes do not fit in the 8 of the record."},
        {"byTimeOutMultiplier=\"2\"", "byTimeOutMultiplier=\"256\"",
         "element <Device> 1, <Connection> 1, attribute \"byTimeOutMultiplier\": 256 does not fit in 8 "
         "bits."},
        {"dwRPIOT=\"2000000\" dwNetOTConnId", "dwRPIOT=\"4294967296\" dwNetOTConnId",
         "element <Device> 1, attribute \"dwRPIOT\": 4294967296 does not fit in 32 bits."},
        {"<Size Constant=\"9\" />", "<Size Constant=\"4990\" />",
         "element <Device> 1, <Connection> 2, <Target2OriginatorParameters>, <Size>, attribute \"Constant\": "
         "the "
         "input image would need 5002 bytes; the module holds 5000."},
        {"<Target2OriginatorParameters rpi=\"20000\">", "<Target2OriginatorParameters>",
         "element <Device> 1, <Connection> 1, <Target2OriginatorParameters>, attribute \"rpi\": is missing."},
        {"szRackOpt=\"Point_Module\"", "szRackOpt=\"Point_Rack\"",
         "element <Device> 2, <Connection> 1, attribute \"szRackOpt\": \"Point_Rack\" is no rack option."},
        {"triggerApplication=\"1\"", "trigger=\"1\"",
         "element <Device> 2, <Connection> 1, <TriggerAndTransport>, attribute \"trigger\": no trigger of "
         "Cyclic, "
         "ChangeOfState or Application is given."},
        {"class3=\"1\"", "class3=\"1\" class2=\"1\"",
         "<TriggerAndTransport>, attribute \"class2\": a second transport class."},
        {"class3=\"1\"", "class16=\"1\"", "attribute \"class16\": names no transport class from 0 to 15."},
        {"fixedSize=\"1\" connectionTypeNULL", "fixedSize=\"1\" variableSize=\"1\" connectionTypeNULL",
         "<ConnectionParameters>, attribute \"variableSize\": a second size type."},
        {"priorityHigh = \"1\"", "priorityHigh = \"2\"", "attribute \"priorityHigh\": \"2\" is not 1."},
        {"szIPAddr=\"192.168.  1. 20\"", "szIPAddr=\"192.168.1.256\"",
         "element <Device> 2, attribute \"szIPAddr\": \"192.168.1.256\" is not an IPv4 address."},
        {"szIPAddr=\"192.168.  1. 20\"", "szIPAddr=\"192.168. 1 .20\"",
         "element <Device> 2, attribute \"szIPAddr\": \"192.168. 1 .20\" is not an IPv4 address."},
        {"wDeviceNumber=\"5\"", "wDeviceNumber=\"65535\"",
         "element <Device> 2, attribute \"wDeviceNumber\": 65535 is no device number."},
        {"dwFWEMOpenTimeout = \"5000\"", "dwFWEMOpenTimeout = \"16711680\"",
         "element <Master>, attribute \"dwFWEMOpenTimeout\": 16711680 ms is longer than 255 ticks of 65536 "
         "ms."},
        {"<CommonScanner wEIPConnectionsNumber=\"3\"/>", "",
         "element <EtherNetIP>: the element <CommonScanner> is "
         "missing."},
        {"</DeviceList>", "", "config.xml is not well-formed XML (line "},
        {"<EtherNetIP>\n", "<!DOCTYPE EtherNetIP>\n<EtherNetIP>\n",
         "config.xml holds a document type declaration"},
    };
    const QString base = Document(QStringLiteral("two-devices.xml"));
    for (const Case& check : cases) {
        QString text = base;
        // If the fixture is reworded and the string is gone, the case would change nothing and the
        // failure would seem to lie in the writer; this stops with the stale string instead.
        ASSERT_TRUE(text.contains(QString::fromUtf8(check.from))) << check.from;
        // This changes every occurrence, so a case meant for one element needs enough context in
        // its string, as wVendorId has with the attribute after it.
        text.replace(QString::fromUtf8(check.from), QString::fromUtf8(check.to));
        const Conversion conversion = Convert(text);
        EXPECT_EQ(conversion.result, CONF_WRITER_REFUSED) << check.to;
        EXPECT_TRUE(
            conversion.errors.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")));
        // The errors come back as an XML document with quotes and angle brackets escaped, so the
        // expected text is escaped alike. An ampersand is not handled; a message with one would
        // need it replaced before the others.
        EXPECT_TRUE(conversion.errors.contains(QString::fromUtf8(check.message)
                                                   .replace(u'"', QStringLiteral("&quot;"))
                                                   .replace(u'<', QStringLiteral("&lt;"))
                                                   .replace(u'>', QStringLiteral("&gt;"))))
            << check.to << "\n"
            << conversion.errors.toStdString();
    }
}

TEST(ConfWriter, OpenTimeOutsBecomeTheLeastTickThatHoldsThem)
{
    struct Case
    {
        uint32_t milliseconds;
        bool fits;
        uint8_t tick;
        uint8_t ticks;
    };
    // The time-out is divided by 2^tick with the remainder dropped, and the count must stay below
    // 255. So 254 fits tick 0, while 255 moves to tick 1 as 127; 60000 / 128 = 468 is too many, so
    // it takes tick 8 with 234. At the top, 16711679 / 65536 gives 254 and passes, but 16711680
    // gives 255 and is refused.
    const Case cases[] = {{0, true, 0, 0},           {254, true, 0, 254},    {255, true, 1, 127},
                          {5000, true, 5, 156},      {10000, true, 6, 156},  {60000, true, 8, 234},
                          {16711679, true, 16, 254}, {16711680, false, 0, 0}};
    for (const Case& check : cases) {
        uint8_t tick = 0, ticks = 0;
        EXPECT_EQ(confwriter::SplitOpenTimeout(check.milliseconds, tick, ticks), check.fits)
            << check.milliseconds;
        // For a refused value the outputs are not compared; the zeros in its row are only fillers.
        if (check.fits) {
            EXPECT_EQ(tick, check.tick) << check.milliseconds;
            EXPECT_EQ(ticks, check.ticks) << check.milliseconds;
        }
    }
}

TEST(ConfWriter, TheCallsRefuseNullArgumentsAndKeepTheirErrorsUntilTheNextCall)
{
    // A non-null pointer to nothing: a call that tried to read or free it before checking its
    // arguments would be likely to crash.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 7;
    KORVO_BSTR errors = nullptr;
    EXPECT_EQ(Conf_WriteConfiguration(nullptr, &bytes, &size, &errors), CONF_WRITER_BAD_ARGUMENT);
    EXPECT_EQ(errors, nullptr);
    // Both forms of having nothing to free, a null argument and a null pointer behind the
    // argument, must return quietly; a crash is the only way these lines can fail.
    Conf_FreeConfigurationFile(nullptr);
    uint8_t* none = nullptr;
    Conf_FreeConfigurationFile(&none);

    ConfBstr empty(std::u16string_view(u""));
    bytes = nullptr;
    ASSERT_EQ(Conf_WriteConfiguration(empty.get(), &bytes, &size, &errors), CONF_WRITER_REFUSED);
    const std::u16string first(ConfBstrText(errors));
    EXPECT_NE(first.find(u"config.xml is empty."), std::u16string::npos);
    // A BSTR keeps its length in bytes in the 32 bits before its first character, so the count of
    // 16-bit units is doubled for the comparison.
    EXPECT_EQ(ConfBstrText(errors).size() * 2, size_t(reinterpret_cast<const uint32_t*>(errors)[-1]));
    // A success after a refusal must not carry the old text along: Convert expects a null errors
    // pointer when the result is CONF_WRITER_OK.
    const Conversion next = Convert(Document(QStringLiteral("devices-only.xml")));
    EXPECT_EQ(next.result, CONF_WRITER_OK);
}

} // namespace
