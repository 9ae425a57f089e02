/*
 * Runs the Connection entries of the shared EDS files through CUserParamConnection and lets Python
 * judge scripts decide whether the outcome is right. Both tests cut a file into statements, build
 * a device from them, load its Connection statements and append records to a text dump. The
 * resulting groups are also saved as XML, which xmllint reads back where it is installed. The
 * judge starts after the dump is closed, and its exit status settles the test. The first test
 * covers loading and checking a connection, the second the sizes it fills into a displayed
 * connection.
 */
#include "CAppStreamXML.h"
#include "CAppToolsXML.h"
#include "ParseEdsNumber.h"
#include "CAppParamEnumSingle.h"
#include "UserConnectionTestSupport.h"
#include "UserEdsClassScope.h"
#include "UserEdsTestSupport.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamNumericEIP.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace usereds::test;

// Both tests write into this folder and keep apart by name: the dumps have different file names,
// and the XML files end in "-connections" or "-displayed" after the EDS file's stem.
const std::filesystem::path kSharedEdsConnectionsOutput = RunOutputFolder();
const std::filesystem::path kSharedEdsConnectionsJudges = JudgesFolder();
const std::filesystem::path kLibraryDescription = LibraryDescriptionFile();

// The order of this list is itself an expectation, since the names found in the XML must follow
// it. A member missing from the list is filtered out by XmlMembers, so a newly streamed member
// goes unchecked until it is added here at its place in the stream.
const QStringList kMembers{"m_byTriggerAndTransportMask",
                           "m_strTriggerAndTransportMask",
                           "m_byConnectionParameters",
                           "m_strConnectionParameters",
                           "m_byOTRPI",
                           "m_strOTRPI",
                           "m_byOTSize",
                           "m_strOTSize",
                           "m_byOTFormat",
                           "m_strOTFormat",
                           "m_byTORPI",
                           "m_strTORPI",
                           "m_byTOSize",
                           "m_strTOSize",
                           "m_byTOFormat",
                           "m_strTOFormat",
                           "m_byConfig1Size",
                           "m_strConfig1Size",
                           "m_byConfig1Format",
                           "m_strConfig1Format",
                           "m_byConfig2Size",
                           "m_strConfig2Size",
                           "m_byConfig2Format",
                           "m_strConfig2Format",
                           "m_byPath",
                           "m_strPath",
                           "m_bIsValid",
                           "m_byKeing",
                           "m_nRackOptimization",
                           "m_nIOType",
                           "m_dwConnectionID",
                           "m_bAdvanceGeneric"};

// The connection members the XML names for the key, in document order.
QStringList XmlMembers(const std::filesystem::path& file, const QString& key)
{
    // The key ends up inside a single-quoted XPath literal, so it must not contain an apostrophe.
    // The keys used here are a keyword followed by its number, such as Connection1.
    QString output;
    // The exit status is not looked at here. A failed run yields no known names, and the caller's
    // check for required members then reports it.
    RunProgram(QStringLiteral("xmllint"),
               {QStringLiteral("--xpath"), QStringLiteral("//Param[@Key='%1']/*/@Name").arg(key),
                QString::fromStdString(file.string())},
               output);
    QStringList names;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        // Each output line looks like Name="m_byPath". Splitting at the double quotes makes
        // m_byPath the part with index 1.
        const QString name = line.section(u'"', 1, 1);
        if (kMembers.contains(name))
            names.append(name);
    }
    return names;
}

TEST(SharedEdsConnections, EveryConnectionEntryAsTheJudgeDecides)
{
    KORVO_REQUIRE_SHARED_EDS();
    HostScope host;
    LinkScope library{0, ShippedLimitRoot(kLibraryDescription)};
    std::filesystem::create_directories(kSharedEdsConnectionsOutput);
    const std::filesystem::path dumpPath = kSharedEdsConnectionsOutput / "connection-records.txt";
    // Binary mode writes the separators and line ends unchanged on every platform, and truncation
    // drops the records of an earlier run.
    std::ofstream dump(dumpPath, std::ios::binary | std::ios::trunc);
    int connections = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        DeviceParams device;
        CAppParamGroup* group = AddGroup(&device.device, QStringLiteral("ConnectionManager"));
        // The statements are cut once and walked twice. All Param entries go into the device
        // first, so a connection is checked against the full set of parameters wherever the file
        // places them.
        const std::vector<QStringList> statements = CutFileStatements(file.string());
        for (const QStringList& statement : statements) {
            if (statement.first() != QStringLiteral("Param"))
                continue;
            device.AddEntry(statement);
        }
        ForEachChildOf(device.params, [&](CAppParam* param) {
            // The cast yields null for a parameter of another class, which is then recorded with
            // type code 0.
            auto* numeric = CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param);
            const quint32 code = numeric ? static_cast<CUserParamNumericEIP*>(numeric)->GetEdsType() : 0;
            dump << JoinRecord({"P", name, param->GetKey().toStdString(), param->GetClassName().toStdString(),
                                std::to_string(code)});
        });
        QString firstKey;
        for (const QStringList& statement : statements) {
            // Seventeen fields mean the indices 0 to 16 exist, which covers the fields 0, 1 and 15
            // used below. Shorter entries are neither recorded nor counted.
            if (statement.first() != QStringLiteral("Connection") || statement.size() < 17)
                continue;
            const QString key = statement.at(0) + statement.at(1);
            auto* connection = new CUserParamConnection(statement.value(15));
            group->SetAt(key, connection);
            QString error;
            const int loaded = connection->LoadFromEds(statement, error);
            int ioType = 0;
            // Only a loaded connection is checked. For the others the record carries empty texts
            // instead of numbers, so the judge can tell "not loaded" from a check that answered 0.
            const int offered = loaded ? connection->CheckConnection(ioType, nullptr, &device.device) : 0;
            // The unit separator 0x1f keeps the cut fields apart inside one field of the record,
            // even where a quoted text contains commas.
            dump << JoinRecord({"C", name, key.toStdString(), statement.join(QChar(0x1f)).toStdString(),
                                std::to_string(loaded), loaded ? std::to_string(offered) : std::string(),
                                loaded ? std::to_string(ioType) : std::string()});
            ++connections;
            if (firstKey.isEmpty())
                firstKey = key;
        }
        const QString stem = QString::fromStdString(file.stem().string()) + QStringLiteral("-connections");
        // The XML path is a global setting, so it is put back right after saving. Saving is tested
        // with EXPECT, not ASSERT, so that a failure still reaches the line that restores it.
        const QString formerPath = CAppToolsXML::GetPath();
        // The slash is needed because the folder and the file stem are given separately, and the
        // folder's text does not end in one.
        CAppToolsXML::SetPath(QString::fromStdString(kSharedEdsConnectionsOutput.string()) + u'/');
        EXPECT_EQ(CAppStreamXML::Save(stem, group), 1);
        CAppToolsXML::SetPath(formerPath);
        if (!firstKey.isEmpty() && korvo::test::haveProgram("xmllint")) {
            // Every member the XML holds stands in the stored order (empty
            // texts are left out of the XML).
            const QStringList names =
                XmlMembers(kSharedEdsConnectionsOutput / (stem.toStdString() + ".xml"), firstKey);
            // Picking the found names in the order of kMembers gives the sequence they should have
            // had. If the XML held m_strPath before m_byPath, this list would hold them the other
            // way round and the comparison would fail; a repeated name fails as well.
            QStringList inOrder;
            for (const QString& member : kMembers)
                if (names.contains(member))
                    inOrder.append(member);
            EXPECT_EQ(names, inOrder);
            // The order check alone would pass on an empty list, so these members must be present
            // whatever the connection holds.
            for (const char* member : {"m_bIsValid", "m_byKeing", "m_nRackOptimization", "m_nIOType",
                                       "m_dwConnectionID", "m_bAdvanceGeneric", "m_byPath"})
                EXPECT_TRUE(names.contains(QString::fromLatin1(member))) << member;
        }
    }
    // Closing flushes the stream. The judge is a separate process that opens the file by its path
    // and would otherwise miss the buffered records.
    dump.close();
    // A judge given hardly any records has nothing to object to, so a minimum count guards against
    // a pass that tested nothing.
    EXPECT_GT(connections, 200);
    QString verdict;
    const int status = RunProgram(
        QStringLiteral("python3"),
        {QString::fromStdString((kSharedEdsConnectionsJudges / "eds_connection_judge.py").string()),
         QString::fromStdString(kLibraryDescription.string()), QString::fromStdString(dumpPath.string())},
        verdict);
    EXPECT_EQ(status, 0) << verdict.toStdString();
}

// A displayed size as the judge reads it: "-" for none; for a number its
// value ("x" when it has none), minimum, maximum and flags; for an
// enumeration its entries and its value.
std::string SizeRecord(CAppParamGroup* display, const QString& key)
{
    CAppParam* size = nullptr;
    if (!display->GetAt(key, size) || !size)
        return "-";
    // Other flags are masked out, so only hidden and read-only can make a difference to the judge.
    const QString flags =
        QString::number(size->GetFlags() & (CAppParam::FLAG_HIDDEN | CAppParam::FLAG_READ_ONLY));
    if (auto* numeric = CAppDynamic::GetPtrClass(CAppParamNumeric::GetThisClass(), size)) {
        auto* number = static_cast<CAppParamNumeric*>(numeric);
        const CAppVariant value = number->GetVariant();
        // A size of 32 with limits 0 and 500 and neither flag set gives "n:32:0:500:0"; without a
        // value it gives "n:x:0:500:0".
        return QStringLiteral("n:%1:%2:%3:%4")
            .arg(value.IsEmpty() ? QStringLiteral("x") : QString::number(VariantToUInt32(value)))
            .arg(VariantToUInt32(number->GetMinValue()))
            .arg(VariantToUInt32(number->GetMaxValue()))
            .arg(flags)
            .toStdString();
    }
    // Whatever is not numeric is cast without a further test, so a displayed size must be one of
    // these two classes. Entries 8 and 16 give "e:8 16:" followed by the current value.
    QList<quint32> values;
    static_cast<CAppParamEnumSingle*>(size)->GetData(values);
    QStringList texts;
    for (quint32 entry : values)
        texts.append(QString::number(entry));
    return "e:" + texts.join(u' ').toStdString() + ":" + ParamVariant(size).ToString().toStdString();
}

// The file's parameters and assemblies as the model reads them, in a device
// that holds its configured and displayed connections.
struct SharedDevice
{
    SharedDevice(const std::vector<QStringList>& statements, const std::string& name, std::ofstream& dump)
    {
        device.device.SetKey(QStringLiteral("DEVICE_1"));
        assemblies = AddGroup(&device.device, QStringLiteral("Assembly"));
        configured = AddGroup(&device.device, QStringLiteral("CONFIGURED_CONN"));
        displays = AddGroup(&device.device, QStringLiteral("DISPLAYGRP_CONN"));
        for (const QStringList& statement : statements) {
            const QString& keyword = statement.first();
            if (keyword == QStringLiteral("Param")) {
                device.AddEntry(statement);
            } else if (keyword == QStringLiteral("Assem") && statement.size() > 1) {
                auto* assembly = new CUserParamAssembly;
                // Ownership passes to the group only if it took this very object. A refused
                // assembly is deleted here and leaves no record, so the judge does not count on
                // it.
                if (assemblies->SetAt(statement.at(0) + statement.at(1), assembly) != assembly ||
                    assembly->GetParent() != assemblies) {
                    delete assembly;
                    continue;
                }
                assembly->LoadFromEds(statement);
            } else {
                // Skipping here also skips the record below, so the judge sees Param and Assem
                // statements and nothing else from this constructor.
                continue;
            }
            dump << JoinRecord({keyword == QStringLiteral("Param") ? "P" : "A", name,
                                statement.join(QChar(0x1f)).toStdString()});
        }
    }

    DeviceParams device;
    CAppParamGroup* assemblies = nullptr;
    CAppParamGroup* configured = nullptr;
    CAppParamGroup* displays = nullptr;
};

TEST(SharedEdsConnections, DisplayedSizesAsTheJudgeComputes)
{
    KORVO_REQUIRE_SHARED_EDS();
    HostScope host;
    LinkScope library{0, ShippedLimitRoot(kLibraryDescription)};
    ClassScope classes;
    std::filesystem::create_directories(kSharedEdsConnectionsOutput);
    const std::filesystem::path dumpPath = kSharedEdsConnectionsOutput / "displayed-sizes.txt";
    std::ofstream dump(dumpPath, std::ios::binary | std::ios::trunc);
    int displayed = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const std::vector<QStringList> statements = CutFileStatements(file.string());
        // The whole file goes into the scene before the first connection is filled, so a
        // connection can refer to assemblies and parameters that stand after it in the file.
        SharedDevice scene(statements, name, dump);
        for (const QStringList& statement : statements) {
            if (statement.first() != QStringLiteral("Connection") || statement.size() < 17)
                continue;
            auto* connection = new CUserParamConnection(statement.value(15));
            scene.configured->SetAt(statement.at(0) + statement.at(1), connection);
            QString error;
            if (connection->GetParent() != scene.configured || !connection->LoadFromEds(statement, error))
                continue;
            // The counter runs on across files: if the first file displays three connections, the
            // second starts at DISPLAY_CONN_4. Its final value doubles as the total tested at the
            // end.
            CAppParamGroup* display =
                AddGroup(scene.displays, QStringLiteral("DISPLAY_CONN_%1").arg(++displayed));
            // The template has to be in place first, because FillDisplayConnection works on this
            // group and the sizes are read from it afterwards.
            AddDisplayTemplate(display);
            connection->FillDisplayConnection(display, nullptr, &scene.device.device);
            // The output size comes before the input size, and the judge reads them by position.
            dump << JoinRecord({"C", name, statement.join(QChar(0x1f)).toStdString(),
                                SizeRecord(display, QStringLiteral("GEN_OUTPUT_SIZE")),
                                SizeRecord(display, QStringLiteral("GEN_INPUT_SIZE"))});
        }
        const QString stem = QString::fromStdString(file.stem().string()) + QStringLiteral("-displayed");
        const QString formerPath = CAppToolsXML::GetPath();
        CAppToolsXML::SetPath(QString::fromStdString(kSharedEdsConnectionsOutput.string()) + u'/');
        EXPECT_EQ(CAppStreamXML::Save(stem, scene.displays), 1);
        CAppToolsXML::SetPath(formerPath);
        QString lint;
        // With --noout the program only parses the file, so this tests that the XML is well
        // formed, not what it contains.
        if (korvo::test::haveProgram("xmllint")) {
            EXPECT_EQ(
                RunProgram(QStringLiteral("xmllint"),
                           {QStringLiteral("--noout"),
                            QString::fromStdString(
                                (kSharedEdsConnectionsOutput / (stem.toStdString() + ".xml")).string())},
                           lint),
                0)
                << lint.toStdString();
        }
    }
    dump.close();
    EXPECT_GT(displayed, 200);
    QString verdict;
    const int status =
        RunProgram(QStringLiteral("python3"),
                   {QString::fromStdString((kSharedEdsConnectionsJudges / "eds_display_judge.py").string()),
                    QString::fromStdString(dumpPath.string())},
                   verdict);
    EXPECT_EQ(status, 0) << verdict.toStdString();
}

} // namespace
