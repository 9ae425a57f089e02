// The shipped console files judged by xmllint: well formed, the customisation
// valid against its own schema, the description and the hardware file against
// test-only schemas of what their readers require; and each schema refuses
// the faults it is there to catch.

#include "ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvo::shipped {
namespace {

#define KORVO_REQUIRE_XMLLINT()                                                            \
    do {                                                                                   \
        if (!haveXmllint())                                                                \
            GTEST_SKIP() << "xmllint is not installed (package libxml2-utils); skipping"; \
    } while (0)

QString consoleInfo()
{
    return programFolder() + QStringLiteral("/xml/KORVO_Consoleinfo.xml");
}
QString consoleCustom()
{
    return installedSeedFolder() + QStringLiteral("/xml/KORVO_ConsoleCustom.xml");
}
QString consoleCustomSchema()
{
    return installedSeedFolder() + QStringLiteral("/xml/KORVO_ConsoleCustomSchema.xml");
}
QString hardwareFile()
{
    return installedSeedFolder() + QStringLiteral("/xml/KORVO_HARDWARECUSTOM2.XML");
}
QString scannerFixture()
{
    return testDataFolder() + QStringLiteral("/CipProbeScanner/KORVO_HARDWARECUSTOM2.XML");
}
QString consoleInfoTestSchema()
{
    return testDataFolder() + QStringLiteral("/KORVO_Consoleinfo.test.xsd");
}
QString hardwareTestSchema()
{
    return testDataFolder() + QStringLiteral("/KORVO_HARDWARECUSTOM.test.xsd");
}

void expectValid(const QString& schema, const QString& file)
{
    ToolRun run = runXmllint({QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(ShippedSchemas, ConsoleFilesAreWellFormed)
{
    KORVO_REQUIRE_XMLLINT();
    for (const QString& file : {consoleInfo(), consoleCustom(), consoleCustomSchema(), hardwareFile()}) {
        ToolRun run = runXmllint({QStringLiteral("--noout"), file});
        EXPECT_EQ(run.exitCode, 0) << file.toStdString() << "\n" << run.output.toStdString();
    }
}

TEST(ShippedSchemas, FilesMeetTheirSchemas)
{
    KORVO_REQUIRE_XMLLINT();
    expectValid(consoleCustomSchema(), consoleCustom());
    expectValid(consoleInfoTestSchema(), consoleInfo());
    expectValid(hardwareTestSchema(), hardwareFile());
    expectValid(hardwareTestSchema(), scannerFixture());
}

// A shipped file with one fault; the schema must refuse it.
struct Fault {
    const char* what;
    QString (*schema)();
    QString (*file)();
    const char* from; // replaced once in the file's text
    const char* to;
};

const Fault kFaults[] = {
    {"caption without its English text", consoleCustomSchema, consoleCustom,
     "<TITLE_CONSOLE gb=\"KORVO for TZ46KMD27\"", "<TITLE_CONSOLE"},
    {"caption element missing", consoleCustomSchema, consoleCustom, "<CHANNEL gb=\"EtherNet/IP\" jp=\"EtherNet/IP\"/>",
     ""},
    {"conversion under a channel", consoleInfoTestSchema, consoleInfo,
     "default_protocol_identifier=\"156\"/>",
     "default_protocol_identifier=\"156\"><CONVERSION board_identifier=\"2\"/></CHANNEL>"},
    {"unknown configuration mode", consoleInfoTestSchema, consoleInfo, "configuration=\"By_DLL\"",
     "configuration=\"By_Dll\""},
    {"protocol outside the table", consoleInfoTestSchema, consoleInfo, "<PROTOCOL identifier=\"156\"",
     "<PROTOCOL identifier=\"254\""},
    {"eleven channels", consoleInfoTestSchema, consoleInfo, "number_of_channel=\"1\"", "number_of_channel=\"11\""},
    {"ten boards", consoleInfoTestSchema, consoleInfo, "max_number_of_configured_boards=\"1\"",
     "max_number_of_configured_boards=\"10\""},
    {"board name longer than its row keeps", consoleInfoTestSchema, consoleInfo, "name=\"TZ46KMD27\"",
     "name=\"TZ46KMD27 EtherNet/IP scanner module\""},
    {"library name with a folder", consoleInfoTestSchema, consoleInfo, "dll_name=\"KORVO_Protocol.dll\"",
     "dll_name=\"../KORVO_Protocol.dll\""},
    {"root without a title", consoleInfoTestSchema, consoleInfo, "title=\"KORVO for TZ46KMD27\"", ""},
    {"a password", hardwareTestSchema, hardwareFile, "Password=\"\"", "Password=\"secret\""},
    {"identity check missing", hardwareTestSchema, hardwareFile, "<ETHERNET_IP CheckIdentity=\"yes\"",
     "<ETHERNET_IP"},
    {"revision above a byte", hardwareTestSchema, hardwareFile, "MajRev=\"1\"", "MajRev=\"256\""},
    {"vendor code with a sign", hardwareTestSchema, hardwareFile, "VendCode=\"579\"", "VendCode=\"+579\""},
    {"RPI below 0.2 ms", hardwareTestSchema, hardwareFile, "Min_RPI=\"1.0\"", "Min_RPI=\"0.1\""},
    {"connection type outside 24-30", hardwareTestSchema, hardwareFile, "\"24 25 26\"", "\"24 31\""},
    {"no connection type", hardwareTestSchema, hardwareFile, "\"24 25 26\"", "\"\""},
    {"257 devices", hardwareTestSchema, hardwareFile, "Max_Nb_Devices=\"128\"", "Max_Nb_Devices=\"257\""},
    {"address octet above 255", hardwareTestSchema, hardwareFile, "IP_Address=\"192.168.1.1\"",
     "IP_Address=\"192.168.1.256\""},
    {"name longer than its row keeps", hardwareTestSchema, hardwareFile, "<NAME gb=\"TZ46KMD27\"",
     "<NAME gb=\"TZ46KMD27 EtherNet/IP scanner module\""},
};

TEST(ShippedSchemas, SchemasRefuseFaultyFiles)
{
    KORVO_REQUIRE_XMLLINT();
    korvo::test::ScopedTempDir dir;
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.what);
        QString text = QString::fromStdString(korvo::test::readFileText(fault.file().toStdString()));
        ASSERT_EQ(text.count(QString::fromUtf8(fault.from)), 1) << "the fixture no longer holds " << fault.from;
        text.replace(QString::fromUtf8(fault.from), QString::fromUtf8(fault.to));
        std::filesystem::path faulty = dir / "faulty.xml";
        korvo::test::writeFileText(faulty, text.toStdString());
        ToolRun run = runXmllint({QStringLiteral("--noout"), QStringLiteral("--schema"), fault.schema(),
                                  QString::fromStdString(faulty.string())});
        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
    }
}

} // namespace
} // namespace korvo::shipped
