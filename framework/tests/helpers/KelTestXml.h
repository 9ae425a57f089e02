#pragma once
// Helpers of the XML tests: the fixture folder, the XML and schema folders
// pointed at a folder for one test, the message a call raises, and xmllint
// as the independent judge of files.
#include "CAppException.h"
#include "CAppToolsXML.h"

#include "TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

// The folder of the XML fixtures, ending with a separator.
inline QString kelXmlFixtureFolder()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/framework/tests/data/xml/");
}

inline QString kelFolderText(const std::filesystem::path& folder)
{
    return QString::fromStdString(folder.string()) + u'/';
}

// Points the XML folder and the schema folder somewhere for one test, and
// puts them back afterwards.
class KelXmlFolders
{
public:
    explicit KelXmlFolders(const QString& xmlFolder, const QString& schemaFolder = kelXmlFixtureFolder())
        : m_formerPath(CAppToolsXML::GetPath()), m_formerSchemaPath(CAppToolsXML::GetSchemaPath())
    {
        CAppToolsXML::SetPath(xmlFolder);
        CAppToolsXML::SetSchemaPath(schemaFolder);
    }
    ~KelXmlFolders()
    {
        CAppToolsXML::SetPath(m_formerPath);
        CAppToolsXML::SetSchemaPath(m_formerSchemaPath);
    }
    KelXmlFolders(const KelXmlFolders&) = delete;
    KelXmlFolders& operator=(const KelXmlFolders&) = delete;

private:
    QString m_formerPath;
    QString m_formerSchemaPath;
};

// The message of the CAppException the call raises; "(nothing raised)" when
// it returns.
template <typename Call> std::string kelRaisedMessage(Call call)
{
    try {
        call();
    } catch (const CAppException& error) {
        return error.GetMessageW().toStdString();
    }
    return "(nothing raised)";
}

// What xmllint says of a file: its exit code and its messages.
struct KelXmllintResult
{
    int exitCode = -1;
    QString messages;
};

inline KelXmllintResult kelXmllint(const QString& file, const QStringList& options = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xmllint"),
                  QStringList{QStringLiteral("--noout")} + options + QStringList{file});
    KelXmllintResult result;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.messages = QString::fromUtf8(process.readAll());
    return result;
}

#define KEL_REQUIRE_XMLLINT()                                                                                \
    do {                                                                                                     \
        if (!::korvo::test::haveProgram("xmllint"))                                                          \
            GTEST_SKIP() << "xmllint is not installed (package libxml2-utils); "                             \
                            "skipping the independent check of the XML files";                               \
    } while (0)
