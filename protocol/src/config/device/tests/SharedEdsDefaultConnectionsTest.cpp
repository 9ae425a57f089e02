// Every real EDS file analysed in full by the library's load rule from a
// temporary library (which links the file where it is): the default
// connection its device gets is the one an independent judge picks from the
// file's words and the shipped limits.

#include "UserDeviceScene.h"

#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserConnectionIds.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace usereds::test;

// Links each shared EDS file into one scene, analyses it as a device and writes what came out to a
// text dump, which a Python judge then reads together with the library description. The dump has
// three kinds of record: C for the file's Connection statements, P for the parameters the analysis
// built and D for the default connection the device got. C records are cut straight from the file
// text, so the judge does not depend on the analysis it checks. The judge's exit status decides
// the test.
const std::filesystem::path kSharedEdsDefaultConnectionsOutput = RunOutputFolder();
const std::filesystem::path kJudges = JudgesFolder();
const std::filesystem::path kLibraryDescription = LibraryDescriptionFile();

// The class family the scanner's bit-string test reads, and the EDS type.
std::string ParamRecord(const std::string& name, CAppParam* param)
{
    // A parameter of neither class still gives a record, with family "other" and code 0.
    std::string family = "other";
    quint32 code = 0;
    if (auto* numeric = CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param)) {
        family = "numeric";
        code = static_cast<CUserParamNumericEIP*>(numeric)->GetEdsType();
    } else if (auto* enumeration = CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param)) {
        family = "enumeration";
        code = static_cast<CUserParamEnumSingleEIP*>(enumeration)->GetEdsType();
    }
    return JoinRecord({"P", name, param->GetKey().toStdString(), family, std::to_string(code)});
}

// The names the notices of an unsupported transport type give.
std::string ReportedNames(const QStringList& notices, const QString& prefix)
{
    // Both ends of a notice must match, and the name is what lies between them: "File a.eds. D.
    // Connection X: Transport type not supported.\n" gives "X" for the prefix "File a.eds. D.
    // Connection ".
    const QString suffix = QStringLiteral(": Transport type not supported.\n");
    QStringList names;
    for (const QString& notice : notices)
        if (notice.startsWith(prefix) && notice.endsWith(suffix))
            names.append(notice.mid(prefix.size(), notice.size() - prefix.size() - suffix.size()));
    return names.join(QChar(0x1f)).toStdString();
}

TEST(SharedEdsDefaultConnections, EachDeviceGetsTheConnectionTheJudgePicks)
{
    KORVO_REQUIRE_SHARED_EDS();
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; skipping";
    DeviceScene scene(64, ShippedLimitRoot(kLibraryDescription));
    std::filesystem::create_directories(kSharedEdsDefaultConnectionsOutput);
    const std::filesystem::path dumpPath = kSharedEdsDefaultConnectionsOutput / "default-connections.txt";
    // Truncating drops the records of an earlier run, which the judge would otherwise read as
    // well.
    std::ofstream dump(dumpPath, std::ios::binary | std::ios::trunc);
    int devices = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        scene.LinkLibraryFile(file);
        for (const QStringList& statement : CutFileStatements(file.string()))
            if (statement.first() == QStringLiteral("Connection") && statement.size() > 1)
                dump << JoinRecord({"C", name, statement.join(QChar(0x1f)).toStdString()});
        // The counter makes the device keys unique in the shared scene (DEVICE_0, DEVICE_1) and
        // ends as the number of files seen.
        const QString key = QStringLiteral("DEVICE_%1").arg(devices++);
        CAppParamGroup* device = scene.AddDevice(key, QString::fromStdString(name));
        ASSERT_TRUE(scene.Analyse(QString::fromStdString(name), device));
        ForEachChildOf(ParamAt<CAppParamGroup>(device, QStringLiteral("Params")),
                       [&](CAppParam* param) { dump << ParamRecord(name, param); });
        // Messages of the analysis are cleared here, so the D record reports what adding the
        // default connection said.
        scene.host.Clear();
        CAppParamGroup* display = AddDefaultConnection(device, 0);
        CUserParamConnection* configured = FindConfiguredConnection(display);
        // Either both nodes exist or neither does: a displayed connection without a configured
        // one, or the reverse, fails.
        EXPECT_EQ(display != nullptr, configured != nullptr);
        if (configured) {
            quint32 id = 0;
            display->GetValue(QStringLiteral("GEN_CONN_ID"), id);
            EXPECT_EQ(id, configured->GetConnectionID());
            EXPECT_NE(id, kNoConnectionId);
            EXPECT_EQ(configured->GetParent(),
                      ParamAt<CAppParamGroup>(device, QStringLiteral("CONFIGURED_CONN")));
        }
        const QString prefix =
            QStringLiteral("File %1. %2. Connection ").arg(QString::fromStdString(name), device->GetName());
        // The last underscore part of the key is cut off, so "Connection2_7" is written as
        // "Connection2". A device without a default connection still gets its D record, with an
        // empty key and type 0.
        dump << JoinRecord({"D", name,
                            configured ? configured->GetKey().section(u'_', 0, -2).toStdString() : "",
                            std::to_string(display ? GetConnType(display) : 0),
                            ReportedNames(scene.host.MessagesAt(2), prefix)});
    }
    // Closing flushes the records to disk before the judge opens the file.
    dump.close();
    // Guards against an almost empty folder, with which the judge would have next to nothing to
    // compare.
    EXPECT_GT(devices, 10);
    QString verdict;
    const int status = RunProgram(
        QStringLiteral("python3"),
        {QString::fromStdString((kJudges / "eds_default_connection_judge.py").string()),
         QString::fromStdString(kLibraryDescription.string()), QString::fromStdString(dumpPath.string())},
        verdict);
    EXPECT_EQ(status, 0) << verdict.toStdString();
}

} // namespace
