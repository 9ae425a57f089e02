/*
 * Checks the EDS parameter classes against whole files. DumpFile feeds a file's statements to a
 * device and writes one record per parameter, variant and assembly; JudgeFiles collects the
 * records of several files and has a Python script decide whether the sizes are right. The last
 * test needs no judge: it loads proxy and rack entries of the fixture directly and compares their
 * fields.
 */
#include "CAppStreamXML.h"
#include "CAppToolsXML.h"
#include "UserAssemblyTestSupport.h"
#include "UserParamRack.h"
#include "UserParamConvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace usereds::test;

const std::filesystem::path kOutput = RunOutputFolder();
const std::filesystem::path kJudge =
    korvo::test::sourceDir() / "protocol/src/params/tests/judges/eds_assembly_judge.py";
const std::filesystem::path kFixture =
    korvo::test::sourceDir() / "protocol/src/params/tests/data/assemblies.eds";

std::string Tokens(const QStringList& statement)
{
    // Joined with the ASCII unit separator, so tokens that contain blanks or commas keep their
    // borders.
    return statement.join(QChar(0x1f)).toStdString();
}

// Fills a device from the file and writes, for the judge, every parameter
// (created or not, with its size in bits), every variant and every
// assembly entry with its mode 0 size (-1 when the build failed). The
// assemblies are kept as XML beside the records. The number of assembly
// entries is the answer.
int DumpFile(const std::filesystem::path& file, std::ostream& dump)
{
    const std::string name = file.filename().string();
    AssemblyDevice device;
    int assemblies = 0;
    for (const QStringList& statement : CutFileStatements(file.string())) {
        // A usable statement has at least a keyword, a number and "=".
        if (statement.size() < 3)
            continue;
        // Keyword and number form the key, as "Assem" and "1" give "Assem1".
        const std::string key = (statement.at(0) + statement.at(1)).toStdString();
        // Statements go in one by one and an assembly is built right after its own, so its size
        // rests on what the device holds by then.
        const int made = device.Add(statement);
        if (statement.at(0) == QStringLiteral("Param")) {
            quint32 bits = 0;
            CAppParam* param = device.Param(key.c_str());
            // A parameter that is missing or has no known size gets "-" in place of a number,
            // which keeps it apart from a size of 0.
            const int sized = param && GetParamSizeInBits(param, bits);
            dump << JoinRecord({"P", name, key, std::to_string(param ? 1 : 0), Tokens(statement),
                                sized ? std::to_string(bits) : std::string("-")});
        } else if (statement.at(0) == QStringLiteral("Variant")) {
            dump << JoinRecord({"V", name, key, std::to_string(made), Tokens(statement)});
        } else if (statement.at(0) == QStringLiteral("Assem")) {
            QByteArray none;
            dump << JoinRecord(
                {"A", name, key, Tokens(statement), std::to_string(device.Build(key.c_str(), none, 0))});
            ++assemblies;
        }
    }
    const QString stem = QString::fromStdString(file.stem().string()) + QStringLiteral("-assemblies");
    // The XML path is static state shared with other tests, so it is put back below. EXPECT_EQ
    // carries on after a failure, which lets the restore run.
    const QString formerPath = CAppToolsXML::GetPath();
    CAppToolsXML::SetPath(QString::fromStdString(kOutput.string()) + u'/');
    EXPECT_EQ(CAppStreamXML::Save(stem, device.assemblies), 1) << name;
    CAppToolsXML::SetPath(formerPath);
    return assemblies;
}

// The judge's verdict on the records; empty when it agrees.
QString Judge(const std::filesystem::path& records)
{
    QString output;
    const int status = RunProgram(
        QStringLiteral("python3"),
        {QString::fromStdString(kJudge.string()), QString::fromStdString(records.string())}, output);
    if (status < 0)
        return QStringLiteral("the judge did not finish");
    // The status is added to the output, so a judge that fails without printing still gives a
    // verdict that is not empty.
    return status == 0 ? QString() : output + QStringLiteral(" (status %1)").arg(status);
}

// The records of the files under the name, judged: the number of assembly
// entries, or -1 when the judge disagrees (with its verdict as a failure).
int JudgeFiles(const char* recordsName, const std::vector<std::filesystem::path>& files)
{
    std::filesystem::create_directories(kOutput);
    const std::filesystem::path records = kOutput / recordsName;
    // Truncated at opening, so records of an earlier run do not reach the judge.
    std::ofstream dump(records, std::ios::binary | std::ios::trunc);
    int assemblies = 0;
    for (const auto& file : files)
        assemblies += DumpFile(file, dump);
    // Closing flushes the records to disk before the other process reads them.
    dump.close();
    const QString verdict = Judge(records);
    EXPECT_EQ(verdict, QString());
    // -1 also fails the count checks of the callers, as no file set can give it.
    return verdict.isEmpty() ? assemblies : -1;
}

TEST(SharedEdsAssemblies, EveryAssemblySizeAsTheJudgeDecides)
{
    KORVO_REQUIRE_SHARED_EDS();
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 is needed to judge the assembly sizes";
    HostScope host;
    // A lower bound leaves room for more shared files, while an empty set gives 0 and fails.
    EXPECT_GT(JudgeFiles("assembly-records.txt", korvo::test::sharedEdsFiles()), 150);
}

TEST(FixtureEdsAssemblies, VariantsProxiesAndRacksAsTheJudgeDecides)
{
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 is needed to judge the assembly sizes";
    HostScope host;
    // The exact number of assembly statements in the fixture; it changes with that file.
    EXPECT_EQ(JudgeFiles("fixture-assembly-records.txt", {kFixture}), 9);
}

TEST(FixtureEdsAssemblies, ProxyAndRackEntriesKeepTheirFields)
{
    const std::vector<QStringList> statements = CutFileStatements(kFixture.string());
    int proxies = 0;
    int racks = 0;
    for (const QStringList& statement : statements) {
        const QString keyword = statement.value(0);
        if (keyword.startsWith(QStringLiteral("Proxy"))) {
            CUserParamProx proxy;
            EXPECT_EQ(proxy.SetArrayFields(statement), 1);
            QStringList back;
            proxy.GetArrayFields(back);
            EXPECT_EQ(back, statement);
            EXPECT_EQ(back.value(2), QStringLiteral("="));
            ++proxies;
        } else if (keyword == QStringLiteral("Rack")) {
            CAppParamGroup group;
            // The rack goes into a group under its key before loading, because LoadFromEds takes
            // the name from the key.
            auto* rack =
                static_cast<CUserParamRack*>(group.SetAt(keyword + statement.value(1), new CUserParamRack));
            int error = 0;
            // ASSERT stops the test here, since the checks below mean nothing for a rack that did
            // not load.
            ASSERT_EQ(rack->LoadFromEds(statement, error), 1) << error;
            QString file;
            rack->GetEdsFileName(file);
            // Vendor 1, type 12, code 515, major revision 2 and minor revision 5.
            EXPECT_EQ(file, QStringLiteral("0001000C02030205.eds"));
            EXPECT_EQ(rack->GetLegalSlots(), (QList<quint32>{1, 2, 3}));
            ++racks;
        }
    }
    // Without these counts the test would pass on a fixture that has no such entries.
    EXPECT_EQ(proxies, 1);
    EXPECT_EQ(racks, 1);
}

} // namespace
