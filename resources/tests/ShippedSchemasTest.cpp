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

// A macro because GTEST_SKIP returns from the function it stands in: within a helper it would
// leave only the helper and the test would go on. The do-while makes the macro a single statement
// that takes a semicolon. Without xmllint the tests are reported as skipped, not as passed.
#define KORVO_REQUIRE_XMLLINT()                                                                              \
    do {                                                                                                     \
        if (!haveXmllint())                                                                                  \
            GTEST_SKIP() << "xmllint is not installed (package libxml2-utils); skipping";                    \
    } while (0)

// With --noout xmllint does not print the document, so the output shown on a failure holds its
// messages alone. Exit code 0 means that the file was parsed and met the schema.
void expectValid(Shipped schema, Shipped file)
{
    ToolRun run =
        runXmllint({QStringLiteral("--noout"), QStringLiteral("--schema"), pathOf(schema), pathOf(file)});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST(ShippedSchemas, ConsoleFilesAreWellFormed)
{
    KORVO_REQUIRE_XMLLINT();
    // No schema is applied here, so a file that is not well formed shows up apart from one that
    // only breaks its schema's rules. The customisation's schema is itself XML and is checked as
    // such.
    for (Shipped file : {Shipped::ConsoleInfo, Shipped::ConsoleCustom, Shipped::ConsoleCustomSchema,
                         Shipped::HardwareFile}) {
        ToolRun run = runXmllint({QStringLiteral("--noout"), pathOf(file)});
        EXPECT_EQ(run.exitCode, 0) << pathOf(file).toStdString() << "\n" << run.output.toStdString();
    }
}

TEST(ShippedSchemas, FilesMeetTheirSchemas)
{
    KORVO_REQUIRE_XMLLINT();
    expectValid(Shipped::ConsoleCustomSchema, Shipped::ConsoleCustom);
    expectValid(Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo);
    expectValid(Shipped::HardwareTestSchema, Shipped::HardwareFile);
    // The scanner's fixture is held to the same schema as the installed hardware file, so both
    // obey the same rules.
    expectValid(Shipped::HardwareTestSchema, Shipped::ScannerFixture);
}

// A shipped file with one fault; the schema must refuse it.
struct Fault
{
    const char* what;
    Shipped schema;
    Shipped file;
    // Must occur exactly once, so it carries enough of its surroundings to be unique, such as
    // "<PROTOCOL identifier" and not the identifier alone.
    const char* from; // replaced once in the file's text
    // An empty text removes the passage.
    const char* to;
};

// Each fault leaves the file well formed, so that the schema has to refuse it and not the parser.
// The conversion under a channel, for example, replaces a self-closing tag and must bring its own
// </CHANNEL>. Several values lie just past their limit: 256 for a byte or an address octet, 257
// devices.
const Fault kFaults[] = {
    {"caption without its English text", Shipped::ConsoleCustomSchema, Shipped::ConsoleCustom,
     "<TITLE_CONSOLE gb=\"KORVO for TZ46KMD27\"", "<TITLE_CONSOLE"},
    {"caption element missing", Shipped::ConsoleCustomSchema, Shipped::ConsoleCustom,
     "<CHANNEL gb=\"EtherNet/IP\" jp=\"EtherNet/IP\"/>", ""},
    {"conversion under a channel", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "default_protocol_identifier=\"156\"/>",
     "default_protocol_identifier=\"156\"><CONVERSION board_identifier=\"2\"/></CHANNEL>"},
    {"unknown configuration mode", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "configuration=\"By_DLL\"", "configuration=\"By_Dll\""},
    {"protocol outside the table", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "<PROTOCOL identifier=\"156\"", "<PROTOCOL identifier=\"254\""},
    {"eleven channels", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo, "number_of_channel=\"1\"",
     "number_of_channel=\"11\""},
    {"ten boards", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "max_number_of_configured_boards=\"1\"", "max_number_of_configured_boards=\"10\""},
    {"board name longer than its row keeps", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "name=\"TZ46KMD27\"", "name=\"TZ46KMD27 EtherNet/IP scanner module\""},
    {"library name with a folder", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "dll_name=\"KORVO_Protocol.dll\"", "dll_name=\"../KORVO_Protocol.dll\""},
    {"root without a title", Shipped::ConsoleInfoTestSchema, Shipped::ConsoleInfo,
     "title=\"KORVO for TZ46KMD27\"", ""},
    {"a password", Shipped::HardwareTestSchema, Shipped::HardwareFile, "Password=\"\"",
     "Password=\"secret\""},
    {"identity check missing", Shipped::HardwareTestSchema, Shipped::HardwareFile,
     "<ETHERNET_IP CheckIdentity=\"yes\"", "<ETHERNET_IP"},
    {"revision above a byte", Shipped::HardwareTestSchema, Shipped::HardwareFile, "MajRev=\"1\"",
     "MajRev=\"256\""},
    {"vendor code with a sign", Shipped::HardwareTestSchema, Shipped::HardwareFile, "VendCode=\"579\"",
     "VendCode=\"+579\""},
    {"RPI below 0.2 ms", Shipped::HardwareTestSchema, Shipped::HardwareFile, "Min_RPI=\"1.0\"",
     "Min_RPI=\"0.1\""},
    {"connection type outside 24-30", Shipped::HardwareTestSchema, Shipped::HardwareFile, "\"24 25 26\"",
     "\"24 31\""},
    {"no connection type", Shipped::HardwareTestSchema, Shipped::HardwareFile, "\"24 25 26\"", "\"\""},
    {"257 devices", Shipped::HardwareTestSchema, Shipped::HardwareFile, "Max_Nb_Devices=\"128\"",
     "Max_Nb_Devices=\"257\""},
    {"address octet above 255", Shipped::HardwareTestSchema, Shipped::HardwareFile,
     "IP_Address=\"192.168.1.1\"", "IP_Address=\"192.168.1.256\""},
    {"name longer than its row keeps", Shipped::HardwareTestSchema, Shipped::HardwareFile,
     "<NAME gb=\"TZ46KMD27\"", "<NAME gb=\"TZ46KMD27 EtherNet/IP scanner module\""},
};

TEST(ShippedSchemas, SchemasRefuseFaultyFiles)
{
    KORVO_REQUIRE_XMLLINT();
    korvo::test::ScopedTempDir dir;
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.what);
        // Read anew for each entry, so a file never carries an earlier entry's fault. Both
        // conversions are UTF-8, which keeps Japanese texts intact.
        QString text = QString::fromStdString(korvo::test::readFileText(pathOf(fault.file).toStdString()));
        // With no occurrence the copy would stay valid and say nothing about the schema; with two,
        // replace() would change both and the file would hold more than one fault.
        ASSERT_EQ(text.count(QString::fromUtf8(fault.from)), 1)
            << "the fixture no longer holds " << fault.from;
        text.replace(QString::fromUtf8(fault.from), QString::fromUtf8(fault.to));
        // The fault goes into a copy in the temporary folder; the file the text came from is not
        // written to.
        std::filesystem::path faulty = dir / "faulty.xml";
        korvo::test::writeFileText(faulty, text.toStdString());
        ToolRun run = runXmllint({QStringLiteral("--noout"), QStringLiteral("--schema"), pathOf(fault.schema),
                                  QString::fromStdString(faulty.string())});
        // xmllint exits with 3 when a document fails validation. Asking for any non-zero code
        // would also accept a file that cannot be parsed or a schema that does not compile, and
        // neither shows that the rule works.
        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
    }
}

} // namespace
} // namespace korvo::shipped
