#pragma once
// Helpers of the EDS parameter tests: a recording host for one test, Param
// entries cut from EDS text by the analyser's own statement reader, and a
// device's "Params" group.

#include "QtTextPrinters.h"
#include "CAnalyzeEDS.h"
#include "CAppLog.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "ProtocolTestDoubles.h"
#include "TestSupport.h"
#include "BaseHostMessages.h"
#include "UserParamFromEds.h"

#include <QProcess>
#include <QStringList>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace usereds::test {

// Runs an outside program (a judge, xmllint) to its end, at most two minutes:
// its exit status with its merged output, or -1 when it did not finish.
inline int RunProgram(const QString& program, const QStringList& arguments, QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

// One record line of a judged dump: the fields joined by 0x1E.
inline std::string JoinRecord(std::initializer_list<std::string> parts)
{
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : "\x1e") + part;
    return line + "\n";
}

// Where the shared-file tests of this run write the records and XML files
// their judges read: a temporary folder of the run's own, removed when the
// run ends, so that two runs at once never write the same files.
inline const std::filesystem::path& RunOutputFolder()
{
    static const korvo::test::ScopedTempDir folder;
    return folder.path();
}

// The judges of the shared-file tests, and the shipped library description
// whose limits they read.
inline std::filesystem::path JudgesFolder()
{
    return korvo::test::sourceDir() / "protocol/src/params/tests/judges";
}
inline std::filesystem::path LibraryDescriptionFile()
{
    return std::filesystem::path(KORVO_BIN_DIR) / "xml/KORVO_Protocol.dll/lib_tcp.xml";
}

// Installs a recording sink as the host's output and message box for the
// object's life.
struct HostScope
{
    HostScope()
    {
        CAppLog::SetPtr(&sink);
        SetOutputInfo(&sink);
    }
    ~HostScope()
    {
        SetOutputInfo(nullptr);
        CAppLog::SetPtr(nullptr);
    }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

    QStringList MessagesAt(int level) const
    {
        QStringList found;
        for (qsizetype index = 0; index < sink.messages.size(); ++index)
            if (sink.levels.at(index) == level)
                found.append(sink.messages.at(index));
        return found;
    }
    void Clear()
    {
        sink.messages.clear();
        sink.levels.clear();
        sink.boxes.clear();
    }

    korvo::test::RecordingSink sink;
};

// Switches the C library to a German locale (decimal comma) for the
// object's life: the installed one, else one that localedef builds into a
// folder of the object's own. Active() is false when neither is possible.
class GermanLocale
{
public:
    GermanLocale()
    {
        const char* former = std::setlocale(LC_ALL, nullptr);
        m_former = former ? former : "C";
        if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
        if (!korvo::test::haveProgram("localedef"))
            return;
        const std::string target = (m_folder / "de_DE.UTF-8").string();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        ::setenv("LOCPATH", m_folder.path().c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_former.c_str());
        ::unsetenv("LOCPATH");
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool Active() const
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        return current && std::string(current).starts_with("de_DE") &&
               *std::localeconv()->decimal_point == ',';
    }

private:
    std::string m_former;
    korvo::test::ScopedTempDir m_folder;
};

// Every statement of the EDS file, as the analyser's reader cuts it. The
// reader pauses after each section header; the loop goes on to the end.
inline std::vector<QStringList> CutFileStatements(const std::string& path)
{
    CAnalyzeEDS analyzer;
    std::vector<QStringList> statements;
    analyzer.ResetRunState();
    if (!analyzer.OpenFile(QString::fromStdString(path)))
        return statements;
    for (int guard = 0; guard < 1000000; ++guard) {
        const int more = analyzer.GetArg();
        if (!analyzer.GetTokens().isEmpty())
            statements.push_back(analyzer.GetTokens());
        else if (!more)
            break;
    }
    analyzer.CloseFile();
    return statements;
}

// Every statement of the EDS text.
inline std::vector<QStringList> CutStatements(const std::string& text)
{
    korvo::test::ScopedTempDir folder;
    korvo::test::writeFileText(folder / "entry.eds", text);
    return CutFileStatements((folder / "entry.eds").string());
}

// The field list of one entry written as it stands in an EDS file
// ("Param1 = 0, "", ...;").
inline QStringList EntryFields(const std::string& entry)
{
    const std::vector<QStringList> statements = CutStatements(entry + "\n");
    return statements.empty() ? QStringList() : statements.front();
}

// A device group named Drive with an EDS file, holding its "Params" group.
struct DeviceParams
{
    DeviceParams()
    {
        auto* file = new CAppParamValue(QStringLiteral("file"));
        file->SetVariant(CAppVariant(QStringLiteral("drive.eds")));
        device.SetAt(QStringLiteral("INF_FILE_NAME"), file);
        params = static_cast<CAppParamGroup*>(device.SetAt(QStringLiteral("Params"), new CAppParamGroup));
    }
    // Builds the parameter of a Param entry's fields, as the analyser does;
    // the result of the build.
    int AddEntry(QStringList fields)
    {
        CAppParam* param = nullptr;
        quint16 descriptor = 0;
        int warning = 0;
        QString message;
        return CreateParamFromEds(fields, params, message, param, descriptor, warning);
    }
    template <typename T> T* At(const QString& key)
    {
        CAppParam* found = nullptr;
        if (!params->GetAt(key, found))
            return nullptr;
        return CAppDynamic::GetPtrClass(T::GetThisClass(), found) ? static_cast<T*>(found) : nullptr;
    }

    CAppParamGroup device{QStringLiteral("Drive")};
    CAppParamGroup* params = nullptr;
};

} // namespace usereds::test
