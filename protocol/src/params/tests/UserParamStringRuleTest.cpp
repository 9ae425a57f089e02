// The rule of an EDS string parameter: characters up to code 255, and the
// length within the sizes that the EDS entry gives.
#include "UserEdsTestSupport.h"
#include "UserParamString.h"
#include "UserConnectionRules.h"

#include "CAppFormat.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::EntryFields;
using usereds::test::HostScope;

// The limits text ends the entry and supplies its minimum size, maximum size and default. A failed
// load is reported with a non-fatal expectation, so the parameter is still returned and the
// caller's own checks run as well.
std::unique_ptr<CUserParamString> StringParam(const std::string& limits)
{
    QStringList fields =
        EntryFields("Param5 = 0, , \"\", 0, 0xD0, 0, \"Label\", \"\", \"A help\", " + limits + ";");
    auto param = std::make_unique<CUserParamString>();
    QString message;
    EXPECT_EQ(param->LoadFromEds(fields, message), 1) << message.toStdString();
    return param;
}

int Check(CAppParam* param, const QString& text)
{
    CUserRuleValidParamString rule;
    rule.SetParam(param);
    return rule.IsValueValid(CAppVariant(text));
}

TEST(ParamStringRule, TheLengthStaysWithinTheSizesOfTheEntry)
{
    HostScope host;
    struct Case
    {
        std::string limits;
        int length;
        QString refusal;
    };
    // Both bounds are inclusive: 8 characters pass a maximum of 8 and 4 pass a minimum of 4, while
    // 9 and 3 are refused. A maximum of 0xFFFFFFFF must count as unsigned; read as -1 it would
    // refuse the 300 characters.
    const Case cases[] = {
        {"0, 8, \"AB\"", 9, KelFormat(ProtocolString(11008), 9, 8)},
        {"0, 8, \"AB\"", 8, {}},
        {"4, 10, \"ABCD\"", 3, KelFormat(ProtocolString(11007), 3, 4)},
        {"4, 10, \"ABCD\"", 4, {}},
        {"0, 0xFFFFFFFF, \"AB\"", 300, {}},
    };
    for (const Case& check : cases) {
        // One host serves all the cases, so boxes left by the previous case must go before the
        // whole list is compared.
        host.sink.boxes.clear();
        std::unique_ptr<CUserParamString> param = StringParam(check.limits);
        EXPECT_EQ(Check(param.get(), QString(check.length, QLatin1Char('x'))),
                  check.refusal.isEmpty() ? 1 : 0)
            << check.limits << " " << check.length;
        EXPECT_EQ(host.sink.boxes, check.refusal.isEmpty() ? QStringList{} : QStringList{check.refusal});
    }
    // The table builds its refusals with the same format call, so only this literal pins the
    // wording and the order of the two numbers.
    EXPECT_EQ(KelFormat(ProtocolString(11008), 9, 8),
              QStringLiteral(
                  "Error. The entered value has a size of 9. The maximum size authorized in the EDS is 8."));
}

TEST(ParamStringRule, CodesFrom256AreRefusedEvenWithoutAStringParameter)
{
    HostScope host;
    std::unique_ptr<CUserParamString> param = StringParam("0, 8, \"AB\"");
    EXPECT_EQ(Check(param.get(), QStringLiteral("\u00fc\u00ff")), 1);
    EXPECT_EQ(Check(param.get(), QStringLiteral("\u0100")), 0);
    EXPECT_EQ(host.sink.boxes, QStringList{ProtocolString(11009)});
    // A plain value brings no sizes, so 40 characters pass, but the limit on character codes still
    // holds and U+20AC (8364) is refused.
    CAppParamValue plain(QStringLiteral("plain"));
    EXPECT_EQ(Check(&plain, QString(40, QLatin1Char('x'))), 1);
    EXPECT_EQ(Check(nullptr, QStringLiteral("x")), 1);
    EXPECT_EQ(Check(&plain, QStringLiteral("\u20ac")), 0);
}

} // namespace
