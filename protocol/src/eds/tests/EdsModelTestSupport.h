#pragma once
// Helpers of the analyser's tests of the full analysis: the EDS model's
// classes known to the class registry (copies are made by class name), an
// analysis of one fixture text, and lookups in the analysed profile.

#include "EdsFixtures.h"
#include "EdsTestHost.h"

#include "UserParamRegistrations.h"

#include "CAppDynamic.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace eds::test {

// The EDS model's classes registered for the object's life, as the library
// registers them when it loads.
class ModelClassScope
{
public:
    ModelClassScope()
    {
        for (int row = 74; row <= 83; ++row)
            if (const CAppDynamic::ST_REGISTRATION* registration = GetEdsParamRegistration(row))
                m_rows.push_back(*registration);
        if (CAppDynamic::KelBindExtensionModule(m_module, &m_module, m_rows.data(), m_rows.size()))
            CAppDynamic::KelActiveExtensionModule(m_module);
    }
    ~ModelClassScope() { CAppDynamic::KelTermExtensionModule(m_module); }
    ModelClassScope(const ModelClassScope&) = delete;
    ModelClassScope& operator=(const ModelClassScope&) = delete;

private:
    std::vector<CAppDynamic::ST_REGISTRATION> m_rows;
    KEL_EXTENSION_MODULE m_module;
};

// The parameter at the path of the group as a T, or null (missing or of
// another class).
template <typename T> T* ParamAt(CAppParamGroup* group, const QString& path)
{
    CAppParam* found = nullptr;
    if (!group || !group->GetAt(path, found))
        return nullptr;
    return CAppDynamic::GetPtrClass(T::GetThisClass(), found) ? static_cast<T*>(found) : nullptr;
}

// Whether the parameter's class is exactly the named one.
inline bool HasClass(CAppParam* param, const char* className)
{
    return param && qstrcmp(param->GetRuntimeClass()->m_lpszClassName, className) == 0;
}

// An analyser in full mode over a keyword table of the test's choice, and
// the profile of its last run.
class FullAnalysis
{
public:
    explicit FullAnalysis(const std::vector<KeywordRow>& table = ModelKeywords())
    {
        host.SetFullTable(table);
        initialised = analyzer.Init(CAnalyzeEDS::MODE_FULL);
    }

    // Analyses a complete EtherNet/IP EDS followed by the sections given.
    int Analyse(const std::string& sections, const std::string& name = "fixture.eds")
    {
        return AnalyseText(ValidEds() + sections, name);
    }
    int AnalyseText(const std::string& text, const std::string& name = "fixture.eds")
    {
        host.ClearMessages();
        device = NewDevice();
        return analyzer.Run(WriteEds(folder, text, name), device.get());
    }
    template <typename T> T* At(const QString& path) { return ParamAt<T>(device.get(), path); }
    // The messages of the level that hold the text.
    QStringList MessagesWith(int level, const QString& text) const
    {
        return host.MessagesAt(level).filter(text);
    }

    Host host;
    ModelClassScope classes;
    korvo::test::ScopedTempDir folder;
    CAnalyzeEDS analyzer;
    int initialised = 0;
    std::unique_ptr<CAppParamGroup> device;
};

// The entries of an enumeration as "value=text".
inline QStringList EntriesOf(CAppParamEnumSingle* enumeration)
{
    QStringList entries;
    if (!enumeration)
        return entries;
    for (unsigned index = 0; index < enumeration->GetCount(); ++index) {
        quint32 value = 0;
        QString text;
        enumeration->GetEntry(index, value, text);
        entries.append(QStringLiteral("%1=%2").arg(value).arg(text));
    }
    return entries;
}

} // namespace eds::test

// Texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}
