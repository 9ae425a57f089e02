/*
 * Feeds the Param entries of the shared EDS files to CreateParamFromEds and compares what it
 * builds with the verdict of a Python judge. For valid files, each entry becomes one line of a
 * dump holding its raw fields, the result code and the type and limits of the parameter built; the
 * judge reads the dump once it is closed. The built parameters are also saved as XML and parsed
 * with xmllint where available. Malformed files need no judge: each of their statements must
 * either be accepted or leave a message.
 */
#include "CAppStreamXML.h"
#include "CAppToolsXML.h"
#include "UserEdsTestSupport.h"
#include "ParseEdsNumber.h"
#include "UserParamNumericEIP.h"
#include "UserParamFromEds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using usereds::test::CutFileStatements;
using usereds::test::DeviceParams;
using usereds::test::HostScope;
using usereds::test::RunProgram;

const std::filesystem::path kOutput = usereds::test::RunOutputFolder();
const std::filesystem::path kJudges = korvo::test::sourceDir() / "protocol/src/params/tests/judges";

// A numeric limit as the judge reads it: "i:" signed, "u:" unsigned, "r:"
// real; empty for none.
std::string LimitText(const CAppVariant& value)
{
    // The prefix keeps values apart that share the same bits: a VT_I2 of -5 gives "i:-5", while a
    // VT_UI2 of 65531 gives "u:65531". Seventeen significant digits are enough to carry a double
    // through text without loss.
    switch (value.GetType()) {
    case CAppVariant::VT_EMPTY:
        return std::string();
    case CAppVariant::VT_R4:
    case CAppVariant::VT_R8:
        return "r:" + QString::number(value.RawReal(), 'g', 17).toStdString();
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_I8:
        return "i:" + std::to_string(value.RawSigned());
    // Every type not named above lands here, not just the unsigned integers.
    default:
        return "u:" + std::to_string(value.RawUnsigned());
    }
}

// One record for the judge: file, fields as cut, what was built.
std::string Record(const std::string& file, const QStringList& fields, int result, CAppParam* param)
{
    // The separator 0x1e divides the line into file, cut fields and outcome, and 0x1f divides the
    // items within a part. The outcome is result, class name, type, minimum, maximum and default.
    std::string record =
        file + "\x1e" + fields.join(QChar(0x1f)).toStdString() + "\x1e" + std::to_string(result);
    const bool numeric = param && CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param);
    record += "\x1f" + (param ? param->GetClassName().toStdString() : std::string("-")) + "\x1f";
    if (numeric) {
        auto* number = static_cast<CUserParamNumericEIP*>(param);
        record += std::to_string(static_cast<quint32>(number->GetType())) + "\x1f" +
                  LimitText(number->GetMinValue()) + "\x1f" + LimitText(number->GetMaxValue()) + "\x1f" +
                  LimitText(number->GetDefaultValue());
    } else {
        // Three separators stand for four empty items, so the outcome has the same number of items
        // as for a numeric parameter and the judge can read it by position.
        record += "\x1f\x1f\x1f";
    }
    return record + "\n";
}

TEST(SharedEdsParams, EveryParamEntryAsTheJudgeDecides)
{
    KORVO_REQUIRE_SHARED_EDS();
    HostScope host;
    std::filesystem::create_directories(kOutput);
    const std::filesystem::path dumpPath = kOutput / "param-records.txt";
    std::ofstream dump(dumpPath, std::ios::binary | std::ios::trunc);
    std::set<quint32> driveTypes;
    int entries = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        DeviceParams device;
        for (const QStringList& statement : CutFileStatements(file.string())) {
            if (statement.first() != QStringLiteral("Param"))
                continue;
            // CreateParamFromEds works on a copy, so the record below shows the fields exactly as
            // they were cut.
            QStringList fields = statement;
            CAppParam* param = nullptr;
            quint16 descriptor = 0;
            int warning = 0;
            QString message;
            const int result = CreateParamFromEds(fields, device.params, message, param, descriptor, warning);
            // Refused entries are recorded too, with "-" as the class when no parameter came back,
            // so the judge also rules on refusals.
            dump << Record(name, statement, result, param);
            ++entries;
            // Index 7 is the data type field. The code is taken from the file's text, not from the
            // parameter built, so the coverage check below is about what drive.eds contains and
            // holds even for entries that were refused.
            if (name == "drive.eds" && statement.size() > 7) {
                int error = 0;
                driveTypes.insert(static_cast<quint32>(ParseEdsNumber(statement.at(7).trimmed(), error, 0)));
            }
        }
        const QString formerPath = CAppToolsXML::GetPath();
        CAppToolsXML::SetPath(QString::fromStdString(kOutput.string()) + u'/');
        EXPECT_EQ(CAppStreamXML::Save(QString::fromStdString(file.stem().string()), device.params), 1);
        CAppToolsXML::SetPath(formerPath);
        if (korvo::test::haveProgram("xmllint")) {
            QString output;
            EXPECT_EQ(
                RunProgram(QStringLiteral("xmllint"),
                           {QStringLiteral("--noout"),
                            QString::fromStdString((kOutput / (file.stem().string() + ".xml")).string())},
                           output),
                0)
                << output.toStdString();
        }
    }
    dump.close();
    // The judge can only object to records it gets, so a low count must fail by itself.
    EXPECT_GT(entries, 1000);
    // The drive's file holds every numeric kind, the REAL, the strings and
    // the byte arrays of the data type table.
    for (quint32 code : {0xC1u, 0xC2u, 0xC3u, 0xC5u, 0xC6u, 0xC7u, 0xC8u, 0xC9u, 0xCAu, 0xCBu, 0xD1u, 0xD2u,
                         0xD3u, 0xD4u, 0xDAu})
        EXPECT_TRUE(driveTypes.count(code)) << "drive.eds lacks data type " << code;
    QString verdict;
    const int status = RunProgram(QStringLiteral("python3"),
                                  {QString::fromStdString((kJudges / "eds_param_judge.py").string()),
                                   QString::fromStdString(dumpPath.string())},
                                  verdict);
    EXPECT_EQ(status, 0) << verdict.toStdString();
}

TEST(SharedEdsParams, BrokenFilesGiveMessagesNotCrashes)
{
    KORVO_REQUIRE_SHARED_EDS();
    HostScope host;
    // Without this, an empty folder would skip the loop and pass.
    ASSERT_FALSE(korvo::test::sharedNegativeEdsFiles().empty());
    for (const auto& file : korvo::test::sharedNegativeEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        DeviceParams device;
        // Every statement is offered as a Param entry, whatever its keyword.
        for (QStringList statement : CutFileStatements(file.string())) {
            // The entry number is replaced by the next free one: with four parameters accepted so
            // far it becomes 5. A clash of numbers therefore cannot hide how the other fields are
            // handled.
            if (statement.size() > 1)
                statement[1] = QString::number(device.params->GetCount() + 1);
            CAppParam* param = nullptr;
            quint16 descriptor = 0;
            int warning = 0;
            QString message;
            const int result =
                CreateParamFromEds(statement, device.params, message, param, descriptor, warning);
            // A refusal is fine as long as it explains itself. The statement is shown joined with
            // bars when neither a result of 1 nor a message came back.
            EXPECT_TRUE(result == 1 || !message.isEmpty()) << statement.join(u'|').toStdString();
        }
    }
}

} // namespace
