// The value pages opened as the properties of one parameter, each in its
// real sheet window: the numeric page's range test at every change (with
// the sheet's lock), its default and base, the string page, and the two
// choice pages with their Default buttons.

#include "KelPropertiesFixture.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlList.h"
#include "CAppLnkParamValues.h"
#include "CAppPage.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppTools.h"
#include "KelSheetHost.h"
#include "KelTestHost.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// It refuses at the level of a single value, whatever that value is, so a page under this rule
// cannot store what was typed.
class KelRefuseValue : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(KelRefuseValue)

public:
    int IsValueValid(const CAppVariant&) override { return 0; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelRefuseValue"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelRefuseValue, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelRefuseValue, u"Rule Kel Refuse Value")

constexpr CAppDynamic::ST_REGISTRATION kParamValuesRows[] = {KEL_REGISTRATION_ROW(KelRefuseValue)};

// The id is turned into the decimal object name. The result is null when no child has that name or
// when the child is of another class, so a wrong T looks the same as a missing control.
template <typename T> T* control(CAppPage& page, unsigned id)
{
    return page.findChild<T*>(QString::number(id));
}

// One parameter of the kind, with a profile that shows its value page.
class KelValuePages : public kel::test::PropertiesPages<kParamValuesRows>
{
protected:
    // The rule counts for sheets opened after this call, so a test can first store a value freely
    // and then open the same parameter again under refusal.
    void RefuseValues() { SetValidRule(QStringLiteral("Kel Refuse Value")); }
};

TEST_F(KelValuePages, TheNumericRangeIsCheckedAtEveryChangeAndLocksTheSheet)
{
    struct Case
    {
        const char* name;
        unsigned type;
        CAppVariant minimum, maximum;
        QString typed;
        bool locked;
    };
    // The rows sit on both sides of each limit. 9223372036854775808 is 2 to the power 63, one more
    // than a signed 64-bit number can hold, and 4294967295 would read as -1 in signed 32 bits, so
    // comparing either as signed would give the wrong answer. The last row needs the opposite: -11
    // against -10 must be compared as signed.
    const Case cases[] = {
        {"above 100", CAppVariant::VT_UI4, CAppVariant(quint32(0)), CAppVariant(quint32(100)), "101", true},
        {"100", CAppVariant::VT_UI4, CAppVariant(quint32(0)), CAppVariant(quint32(100)), "100", false},
        {"the unsigned 32-bit maximum", CAppVariant::VT_UI4, CAppVariant(quint32(0)),
         CAppVariant(quint32(0xFFFFFFFFu)), "4294967295", false},
        {"past a 64-bit maximum", CAppVariant::VT_UI8, CAppVariant(quint64(0)),
         CAppVariant(quint64(0x8000000000000000ull)), "9223372036854775809", true},
        {"at a 64-bit maximum", CAppVariant::VT_UI8, CAppVariant(quint64(0)),
         CAppVariant(quint64(0x8000000000000000ull)), "9223372036854775808", false},
        {"below a signed 64-bit minimum", CAppVariant::VT_I8, CAppVariant(qint64(-10)),
         CAppVariant(qint64(10)), "-11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppParamNumeric numeric(QStringLiteral("Timeout"));
        numeric.SetType(c.type);
        numeric.SetMinValue(c.minimum);
        numeric.SetMaxValue(c.maximum);
        // The value starts on the minimum, which is in range, so a lock seen later comes from the
        // typed text.
        numeric.SetVariant(c.minimum);
        Show(numeric, "Numeric");
        // The button exists just while the sheet is open, so its state is copied out inside the
        // script and compared afterwards.
        bool okEnabled = true;
        Open(numeric, [&](CAppSheetDialog& window, CAppPage& page) {
            auto* edit = control<CAppCtrlEditNumeric>(page, 13605);
            ASSERT_NE(edit, nullptr);
            // Typing real keys makes the check run at each character. For "101" the edit passes
            // through 1 and 10, both within 0 to 100, and the third key takes it out of range; the
            // state read is the one after the last key.
            edit->clear();
            QTest::keyClicks(edit, c.typed);
            okEnabled = window.GetButton(1)->isEnabled();
        });
        EXPECT_EQ(okEnabled, !c.locked);
    }
}

TEST_F(KelValuePages, TheNumericPageShowsItsLimitsAndWritesValueAndBase)
{
    CAppParamNumeric numeric(QStringLiteral("Timeout"));
    numeric.SetType(CAppVariant::VT_UI4);
    numeric.SetMinValue(CAppVariant(quint32(1)));
    numeric.SetMaxValue(CAppVariant(quint32(200)));
    numeric.SetDefaultValue(CAppVariant(quint32(7)));
    numeric.SetVariant(CAppVariant(quint32(5)));
    Show(numeric, "Numeric");
    unsigned shownBase = 0;
    // Open hands back the sheet's result, and 1 means that it ended with OK.
    EXPECT_EQ(Open(numeric,
                   [&shownBase](CAppSheetDialog& window, CAppPage& page) {
                       EXPECT_EQ(control<QLabel>(page, 13521)->text(), QStringLiteral("200"));
                       EXPECT_EQ(control<QLabel>(page, 13522)->text(), QStringLiteral("1"));
                       QPushButton* defaultButton = control<QPushButton>(page, 13501);
                       EXPECT_EQ(defaultButton->text(), QStringLiteral("7"));
                       EXPECT_TRUE(defaultButton->isEnabled());
                       EXPECT_EQ(page.ToolTipText(13521), QStringLiteral("Maximum authorized value."));
                       // The click moves the default 7 into the edit in place of the stored 5. The
                       // parameter itself is read after the sheet has closed, when OK has written
                       // the edit back.
                       defaultButton->click();
                       auto* edit = control<CAppCtrlEditNumeric>(page, 13605);
                       EXPECT_EQ(edit->GetValue().ToULong(), 7u);
                       edit->SetBase(CAppTools::BASE_HEXADECIMAL);
                       // The base is read back from the edit instead of being assumed, so the
                       // later comparison holds for whatever number the edit reports for
                       // hexadecimal.
                       shownBase = edit->GetBase();
                       window.OnCommand(1);
                   }),
              1u);
    EXPECT_EQ(numeric.GetVariant().ToULong(), 7u);
    EXPECT_EQ(static_cast<unsigned>(numeric.GetBase(&resources)), shownBase)
        << "the stored base follows the edit";

    // No type, limit, default or value is set here, so the Default button has nothing to offer: it
    // must be disabled and without text.
    CAppParamNumeric bare(QStringLiteral("Bare"));
    Show(bare, "Numeric");
    Open(bare, [](CAppSheetDialog&, CAppPage& page) {
        QPushButton* defaultButton = control<QPushButton>(page, 13501);
        EXPECT_FALSE(defaultButton->isEnabled()) << "no default value";
        EXPECT_TRUE(defaultButton->text().isEmpty());
    });
}

TEST_F(KelValuePages, AReadOnlyNumericPageWritesNothing)
{
    CAppParamNumeric numeric(QStringLiteral("Timeout"));
    numeric.SetType(CAppVariant::VT_UI4);
    numeric.SetVariant(CAppVariant(quint32(5)));
    numeric.ModifyFlags(0, 0x2);
    Show(numeric, "Numeric");
    Open(numeric, [](CAppSheetDialog& window, CAppPage& page) {
        auto* edit = control<CAppCtrlEditNumeric>(page, 13605);
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(control<QPushButton>(page, 13501)->isEnabled());
        // A disabled edit still takes a value from code. Putting 9 there makes the page differ
        // from the parameter, so the 5 found afterwards proves that OK copied nothing back.
        edit->SetValue(CAppVariant(quint32(9)));
        window.OnCommand(1);
    });
    EXPECT_EQ(numeric.GetVariant().ToULong(), 5u);
}

TEST_F(KelValuePages, TheStringPageWritesItsTextUnlessTheRuleRefuses)
{
    CAppParamValue text(QStringLiteral("Label"));
    text.SetVariant(CAppVariant(QStringLiteral("pump")));
    Show(text, "String");
    Open(text, [](CAppSheetDialog& window, CAppPage& page) {
        auto* edit = control<CAppCtrlEditString>(page, 13605);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), QStringLiteral("pump"));
        edit->SetValue(QStringLiteral("valve"));
        window.OnCommand(1);
        EXPECT_TRUE(window.IsFinished());
    });
    EXPECT_EQ(text.GetVariant().ToString(), QStringLiteral("valve"));
    RefuseValues();
    Open(text, [](CAppSheetDialog& window, CAppPage& page) {
        // The stored text is "valve" from the first sheet. "other" reaches the edit but not the
        // parameter, because the rule is asked before the value is written.
        control<CAppCtrlEditString>(page, 13605)->SetValue(QStringLiteral("other"));
        window.OnCommand(1);
        EXPECT_FALSE(window.IsFinished()) << "the refused page stays";
    });
    EXPECT_EQ(text.GetVariant().ToString(), QStringLiteral("valve"));
}

TEST_F(KelValuePages, TheSingleChoiceEndsOnADoubleClickAndDefaultWritesAtOnce)
{
    CAppParamEnumSingle choice(QStringLiteral("Mode"));
    // Entries pair a value with a text, while the list works with row indexes: value 10 is row 0,
    // 20 is row 1 and 30 is row 2. The default is given as a value, not as a row.
    choice.AddEntry(10, QStringLiteral("Slow"));
    choice.AddEntry(20, QStringLiteral("Fast"));
    choice.AddEntry(30, QStringLiteral("Off"));
    choice.SetDefaultValue(30);
    choice.SetVariant(CAppVariant(quint32(10)));
    Show(choice, "EnumSingle");
    EXPECT_EQ(Open(choice,
                   [](CAppSheetDialog&, CAppPage& page) {
                       auto* list = control<CAppCtrlList>(page, 13605);
                       ASSERT_NE(list, nullptr);
                       EXPECT_EQ(list->GetCount(), 3);
                       EXPECT_EQ(list->GetCurrentItem(), 0);
                       // visualItemRect answers in coordinates of the viewport, so the mouse
                       // events must be sent to the viewport and not to the list itself.
                       const QRect row = list->visualItemRect(list->topLevelItem(1));
                       QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                       // No command is sent in this script. The double click on row 1 must both
                       // store 20 and end the sheet with 1, as OK would.
                       QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
                   }),
              1u);
    EXPECT_EQ(choice.GetVariant().ToULong(), 20u);
    // The parameter holds 20 from the first sheet, so the 30 read inside the script can only come
    // from the click on Default.
    Open(choice, [&choice](CAppSheetDialog& window, CAppPage& page) {
        control<QPushButton>(page, 13501)->click();
        EXPECT_EQ(choice.GetVariant().ToULong(), 30u) << "Default writes before the sheet ends";
        EXPECT_FALSE(window.IsFinished());
    });
}

// GetEntry answers through its arguments, and this keeps the current state of one entry. The state
// starts at 9, which is neither ticked nor unticked, so a call that left it alone would not pass
// for a real answer.
quint32 numberOf(CAppParamEnumMulti& choice, unsigned index)
{
    quint32 defaultCount = 0;
    quint32 number = 9;
    quint32 value = 0;
    QString text;
    choice.GetEntry(index, defaultCount, number, value, text);
    return number;
}

TEST_F(KelValuePages, TheMultipleChoiceTicksRowsAndDefaultWritesAtOnce)
{
    CAppParamEnumMulti choice(QStringLiteral("Options"));
    // The first number is the default state, the second the current one and the third the value.
    // Alarm is ticked by default but not now, and Trace is the reverse, so each row has a change
    // to show.
    choice.AddEntry(1, 0, 1, QStringLiteral("Alarm"));
    choice.AddEntry(0, 1, 2, QStringLiteral("Trace"));
    Show(choice, "EnumMulti");
    Open(choice, [](CAppSheetDialog& window, CAppPage& page) {
        auto* list = control<CAppCtrlList>(page, 13605);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(control<QPushButton>(page, 13501)->isVisible());
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Value"));
        // Row 1 is Trace, whose current state is 1. The click in the centre of its row turns that
        // to 0, and OK stores it.
        EXPECT_EQ(list->GetValue(1), 1u);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(1)).center());
        EXPECT_EQ(list->GetValue(1), 0u);
        window.OnCommand(1);
    });
    EXPECT_EQ(numberOf(choice, 1), 0u) << "the ticked row was unticked";
    // After the first sheet both states are 0. Default must bring Alarm back to 1 and leave Trace
    // at 0, and no OK is sent, so the write is the button's own.
    Open(choice, [&choice](CAppSheetDialog&, CAppPage& page) {
        control<QPushButton>(page, 13501)->click();
        EXPECT_EQ(numberOf(choice, 0), 1u) << "Default writes the default states at once";
        EXPECT_EQ(numberOf(choice, 1), 0u);
    });
}

} // namespace
