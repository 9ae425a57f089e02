// The hand-off to the configuration-file writer: the real writer's binary
// stored beside config.xml, and, with a fake writer, the size limit, the
// releases, the refusals and the files a failure leaves.
#include "ConfXmlScene.h"

#include "ConfWriterCalls.h"
#include "ConfigOutputService.h"
#include "CWriteXML.h"

#include "ConfBstr.h"

#include "UserConfigOutput.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using namespace korvo::test;

// Reads four bytes with the lowest first by starting at the highest: 78 56 34 12 gives 0x12345678.
// The cast to quint8 prevents a byte above 7F from being sign-extended. The caller makes sure that
// at + 3 lies within the bytes.
quint32 U32At(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// A writer that answers from the test: a binary of the given size, or a
// refusal with the given errors document.
struct FakeWriter
{
    // The writer's calls are plain function pointers without a context argument, so Write and
    // Release find their fake here. Only one fake can be active at a time; a second would take the
    // place of the first.
    static FakeWriter*& current()
    {
        static FakeWriter* writer = nullptr;
        return writer;
    }
    FakeWriter()
    {
        current() = this;
        // The members are initialized before the constructor's body runs, so calls is already
        // filled when it is handed over.
        SetConfWriterCalls(&calls);
    }
    ~FakeWriter()
    {
        // The library's calls are put back even when a test ends early on an ASSERT, so the next
        // test does not reach a destroyed fake.
        SetConfWriterCalls(nullptr);
        current() = nullptr;
    }
    // A copy's destructor would take the calls away while the first fake is still in use.
    FakeWriter(const FakeWriter&) = delete;
    FakeWriter& operator=(const FakeWriter&) = delete;

    static int Write(KORVO_BSTR document, uint8_t** configuration, uint32_t* size, KORVO_BSTR* errors)
    {
        FakeWriter& self = *current();
        ++self.writes;
        // Copied into a QString, so the tests can still compare the text after the save has ended.
        self.document = QString::fromUtf16(ConfBstrText(document).data(), ConfBstrText(document).size());
        if (!self.refusal.isEmpty()) {
            // The member keeps the text alive after the return, as the caller gets only its
            // pointer. On this path configuration and size stay untouched.
            self.errorText = ConfBstr(self.refusal.toStdU16String());
            *errors = self.errorText.get();
            return CONF_WRITER_REFUSED;
        }
        // The vector owns the bytes, so Release has nothing to free: it counts the call and clears
        // the caller's pointer.
        self.binary.assign(self.size, 0x5A);
        *configuration = self.binary.data();
        *size = self.size;
        return CONF_WRITER_OK;
    }
    static void Release(uint8_t** configuration)
    {
        ++current()->releases;
        *configuration = nullptr;
    }

    ConfWriterCalls calls{&Write, &Release};
    quint32 size = 100;
    QString refusal;
    int writes = 0;
    int releases = 0;
    QString document;
    std::vector<uint8_t> binary;
    ConfBstr errorText;
};

// Saves the scene's own tree, set as the root beforehand, and returns 1 for a save that went
// through and 0 for one that was stopped.
int WriteWith(ConfXmlScene& scene)
{
    CWriteXML writer;
    writer.SetRoot(scene.root());
    return writer.WriteXML();
}

TEST(CWriteXMLFile, TheWritersBinaryIsStoredBesideConfigXml)
{
    ConfXmlScene scene;
    scene.addLocalSlave(QStringLiteral("SLAVE_EIP_1"), 1, 4, 0);
    ASSERT_EQ(WriteWith(scene), 1) << scene.links.sink.messages.join(u'\n').toStdString();
    const QByteArray binary = scene.read(QStringLiteral("EipConfData.BIN"));
    // Fatal, since the lines below read fixed offsets and a missing file comes back empty.
    ASSERT_GE(binary.size(), 86);
    // The lower byte comes first: 00 03 reads as 0x300.
    EXPECT_EQ(quint8(binary[0]) | quint8(binary[1]) << 8, 0x300);
    // The header repeats the size of the whole file at offset 12 and has at offset 8 a CRC-32 over
    // everything after its 32 bytes. For a file of 86 bytes the checksum would cover the last 54.
    EXPECT_EQ(U32At(binary, 12), quint32(binary.size()));
    EXPECT_EQ(U32At(binary, 8), quint32(crc32(0, reinterpret_cast<const Bytef*>(binary.constData()) + 32,
                                              uInt(binary.size() - 32))));
    EXPECT_EQ(quint8(binary[32 + 6]), 7) << "five slave assemblies and the module's two";
    EXPECT_TRUE(scene.links.sink.messages.isEmpty());
}

TEST(CWriteXMLFile, TheInstalledServiceIsWhatTheSaveCalls)
{
    ConfXmlScene scene;
    // Registers the service for the whole process, which is why the test takes it out again at its
    // end.
    InstallConfigOutput();
    // The service writes the configuration link's tree, which this scene
    // does not open: the frame's first mandatory key stops it.
    EXPECT_EQ(WriteConfigOutput(), 0);
    EXPECT_EQ(scene.links.sink.messages,
              QStringList{QStringLiteral("An unexpected error has occured in the function WriteMaster.\n")});
    SetConfigOutputService(nullptr);
}

TEST(CWriteXMLFile, TheBinaryMustStayBelow65536Bytes)
{
    struct Case
    {
        quint32 size;
        int result;
        QStringList boxes;
    };
    // The two sizes on either side of the limit: 65535 is the last one stored, 65536 the first
    // refused, with its own size named in the box.
    const Case cases[] = {
        {65535, 1, {}},
        {65536,
         0,
         {QStringLiteral(
             "This configuration can not be saved. Your configuration has 65536 bytes in total. You can "
             "not download more than 65535 bytes data. So reduce tag name or connection to be allowed to "
             "save.")}},
    };
    for (const Case& check : cases) {
        ConfXmlScene scene;
        FakeWriter fake;
        fake.size = check.size;
        // These 13 bytes are the size expected below when the new binary is refused: the limit is
        // checked before the old file is replaced.
        scene.write(QStringLiteral("EipConfData.BIN"), "former binary");
        EXPECT_EQ(WriteWith(scene), check.result) << check.size;
        EXPECT_EQ(scene.links.sink.boxes, check.boxes) << check.size;
        EXPECT_EQ(fake.writes, 1);
        // Holds for the refused size too: the binary was made, so it has to be given back although
        // it is never stored.
        EXPECT_EQ(fake.releases, 1) << "one release for every binary made";
        EXPECT_EQ(scene.read(QStringLiteral("EipConfData.BIN")).size(),
                  check.result ? qsizetype(check.size) : qsizetype(13))
            << check.size;
        EXPECT_EQ(fake.document, scene.document()) << "the writer converts what config.xml holds";
    }
}

TEST(CWriteXMLFile, ARefusalShowsEachMessageAndKeepsTheFormerBinary)
{
    ConfXmlScene scene;
    FakeWriter fake;
    // Only the Value of each Error counts: the Note and the text inside the second Error must not
    // show up, and the escaped ampersand arrives decoded.
    fake.refusal = QStringLiteral("<Messages><Error Value=\"First &amp; worst\"/><Note/>"
                                  "<Error Value=\"Second\">text</Error></Messages>");
    scene.write(QStringLiteral("config.xml"), "former");
    scene.write(QStringLiteral("EipConfData.BIN"), "former binary");
    EXPECT_EQ(WriteWith(scene), 0);
    EXPECT_EQ(scene.links.sink.messages,
              (QStringList{QStringLiteral("First & worst"), QStringLiteral("Second")}));
    // One level for each message, both 0, so each error reaches the output window as well as a
    // message box.
    EXPECT_EQ(scene.links.sink.levels, (QList<int>{0, 0}));
    EXPECT_EQ(scene.links.sink.boxes,
              (QStringList{QStringLiteral("First & worst"), QStringLiteral("Second")}));
    EXPECT_EQ(fake.releases, 0) << "a refusal hands out no binary";
    // config.xml is written before the conversion, so a refusal leaves a new document beside the
    // old binary.
    EXPECT_TRUE(scene.document().startsWith(QStringLiteral("<?xml"))) << "the new config.xml stays";
    EXPECT_EQ(scene.read(QStringLiteral("EipConfData.BIN")), QByteArray("former binary"));
}

TEST(CWriteXMLFile, AnErrorDocumentThatDoesNotParseIsReportedAsSuch)
{
    ConfXmlScene scene;
    FakeWriter fake;
    fake.refusal = QStringLiteral("<Messages>\n<Error Value=\"x\">\n</Messages>");
    EXPECT_EQ(WriteWith(scene), 0);
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    EXPECT_TRUE(
        scene.links.sink.boxes[0].startsWith(QStringLiteral("Error processing XML file\nError on line 3, ")))
        << scene.links.sink.boxes[0].toStdString();
    EXPECT_TRUE(scene.links.sink.messages.isEmpty());
}

TEST(CWriteXMLFile, ABinaryThatCannotBeCreatedIsReportedAndTheSaveGoesOn)
{
    ConfXmlScene scene;
    FakeWriter fake;
    // A folder of the same name makes the file impossible to create, without depending on the
    // user's access rights.
    QDir().mkpath(scene.file(QStringLiteral("EipConfData.BIN")));
    // Failing to store the binary shows a box but does not fail the save, whereas a binary over
    // the size limit does.
    EXPECT_EQ(WriteWith(scene), 1);
    EXPECT_EQ(
        scene.links.sink.boxes,
        QStringList{
            QStringLiteral("Impossible to create %1.").arg(scene.file(QStringLiteral("EipConfData.BIN")))});
    // The binary is released even though it could not be stored.
    EXPECT_EQ(fake.releases, 1);
    EXPECT_TRUE(QFileInfo(scene.file(QStringLiteral("EipConfData.BIN"))).isDir());
    EXPECT_TRUE(scene.document().endsWith(QStringLiteral("</EtherNetIP>")));
}

TEST(CWriteXMLFile, AConfigXmlThatCannotBeWrittenStopsBeforeTheConversion)
{
    ConfXmlScene scene;
    FakeWriter fake;
    // The same trick with a folder, this time in the place of the document. The save stops there,
    // so the writer is not called and the old binary is not replaced.
    QDir().mkpath(scene.file(QStringLiteral("config.xml")));
    scene.write(QStringLiteral("EipConfData.BIN"), "former binary");
    EXPECT_EQ(WriteWith(scene), 0);
    EXPECT_EQ(fake.writes, 0);
    EXPECT_EQ(scene.links.sink.messages,
              QStringList{QStringLiteral("An unexpected error has occured in the function WriteFile.\n")});
    EXPECT_EQ(scene.read(QStringLiteral("EipConfData.BIN")), QByteArray("former binary"));
}

} // namespace
