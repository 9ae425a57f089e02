#pragma once
// A test of the pages opened as the properties of one parameter: a profile
// for the parameter's alias names the page, and each sheet runs a script
// in its real window. The test's classes (rules) are bound for its scope.

#include "KelWidgetsTestSupport.h"

#include "CAppPage.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "KelSheetHost.h"
#include "KelTestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace kel::test {

template <const auto& Rows> class PropertiesPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
    }
    // The parameter takes the alias of a profile showing the page.
    void Show(CAppParam& param, const char* page)
    {
        param.SetAlias(QStringLiteral("KEL_PAGE"));
        profile = resources.CreateProfile(QStringLiteral("KEL_PAGE"));
        profile->SetAt(QStringLiteral("SYS_LINK"), new CAppParamGroup(QString::fromUtf8(page)),
                       CAppParamGroup::ADD_AUTO_KEY);
    }
    // The profile's validity rule, by its alias.
    void SetValidRule(const QString& alias)
    {
        auto* entry = new CAppParam;
        entry->SetName(alias);
        profile->SetAt(QStringLiteral("SYS_VALID"), entry);
    }
    unsigned Open(CAppParam& param, const std::function<void(CAppSheetDialog&, CAppPage&)>& script)
    {
        host.script = [&script](CAppSheetDialog& window, CAppSheet& sheet) {
            CAppPage* page = sheet.GetAppPage(0);
            ASSERT_NE(page, nullptr);
            script(window, *page);
        };
        return resources.OnProperties(&param, nullptr, nullptr, nullptr);
    }

    KelTestClassScope classes{Rows};
    ScriptedSink sink;
    ScriptedSheetHost host;
    CAppResources resources;
    CAppParamGroup* profile = nullptr;
};

} // namespace kel::test
