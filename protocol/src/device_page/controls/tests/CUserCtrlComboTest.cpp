// The parameter combo on its own (the names, the value without a name,
// the text typed or picked) and as the in-place editor of the device
// pages' list (Enter applies only another entry, Escape nothing), shown
// offscreen.

#include "CMFCCtrlList.h"
#include "CUserCtrlCombo.h"

#include "UserEdsClassScope.h"
#include "UserEdsTestSupport.h"
#include "UserParamNumAndEnum.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using usereds::test::EntryFields;

// "Level" 0 to 1000 with the names Off (0), Low (10), Lower (20) and High
// (900); scaled by 1/10 and shown with one decimal when asked (raw 1234 is
// "12.3").
std::unique_ptr<CUserParamNumAndEnum> namedLevel(quint32 value, bool scaled = false)
{
    // Builds the parameter in a fixed order: type, optional scaling, limits, names and last the
    // value, so each test starts from a finished parameter that it owns.
    auto param = std::make_unique<CUserParamNumAndEnum>(QStringLiteral("Level"));
    param->SetType(CAppVariant::VT_UI2);
    if (scaled) {
        const std::string entry =
            "Param1 = 0, , \"\", 0x0044, 0xC7, 2, \"Level\", \"\", \"\", 0, 1000, 0, 1, "
            "10, 1, 0, , , , , 1;";
        int error = -1;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does
        // not compile in a function that returns a pointer.
        EXPECT_EQ(param->LoadFromEds(EntryFields(entry), 0xC7, error), 1);
    }
    param->SetMinValue(CAppVariant(quint32(0)));
    param->SetMaxValue(CAppVariant(quint32(1000)));
    param->AddEntry(CAppVariant(quint32(0)), QStringLiteral("Off"));
    param->AddEntry(CAppVariant(quint32(10)), QStringLiteral("Low"));
    param->AddEntry(CAppVariant(quint32(20)), QStringLiteral("Lower"));
    param->AddEntry(CAppVariant(quint32(900)), QStringLiteral("High"));
    param->SetVariant(CAppVariant(value));
    return param;
}

QStringList entries(const QComboBox& combo)
{
    // The texts come in index order, so comparing the result checks the order of the names as well
    // as the names.
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

TEST(ParamCombo, ANamedValueIsSelectedByItsNameAndAnotherValueAddedAsItsNumber)
{
    struct Case
    {
        const char* what;
        quint32 value;
        bool scaled;
        const char* selected;
        int count;
    };
    // The four names are entries from the start. 900 is High, so the count stays 4; 7 and the
    // scaled 1234 match no name, so a fifth entry, "7" or "12.3", is added.
    const Case cases[] = {
        {"a named value", 900, false, "High", 4},
        {"a value without a name", 7, false, "7", 5},
        {"a scaled value without a name", 1234, true, "12.3", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the combo so that it is destroyed after it: the combo works on this very
        // object, as the GetParam check below shows.
        auto param = namedLevel(c.value, c.scaled);
        CUserCtrlCombo combo;
        combo.SetParam(param.get());
        EXPECT_EQ(combo.count(), c.count);
        EXPECT_EQ(entries(combo).mid(0, 4), QStringList({"Off", "Low", "Lower", "High"}));
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.selected));
        EXPECT_EQ(combo.GetText(), QString::fromLatin1(c.selected));
        EXPECT_EQ(combo.GetParam(), param.get());
    }
}

TEST(ParamCombo, SelectTextTakesTheFirstNameThatBeginsWithTheText)
{
    auto param = namedLevel(0);
    CUserCtrlCombo combo;
    combo.SetParam(param.get());
    // "lo" begins both Low and Lower whatever the case of the letters, and the earlier entry wins.
    // GetText still gives the text as it was passed, not the name selected.
    combo.SelectText(QStringLiteral("lo"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Low"));
    EXPECT_EQ(combo.GetText(), QStringLiteral("lo"));
    // One letter more rules out Low, so the search goes on to Lower.
    combo.SelectText(QStringLiteral("Lowe"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Lower"));
    // A value that begins no name becomes an entry of its own.
    combo.SetValue(CAppVariant(quint32(33)));
    EXPECT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.currentText(), QStringLiteral("33"));
    // A value holding text is matched by its beginning just as SelectText does it, so "Hi" selects
    // High and adds nothing.
    combo.SetValue(CAppVariant(QStringLiteral("Hi")));
    EXPECT_EQ(combo.currentText(), QStringLiteral("High"));
    EXPECT_EQ(combo.GetText(), QStringLiteral("Hi"));
    EXPECT_EQ(VariantToCString(CAppVariant(quint32(42))), QStringLiteral("42"));
}

TEST(ParamCombo, TheTypedTextIsTheTextAndAPickedEntryReplacesIt)
{
    auto param = namedLevel(10);
    QWidget page;
    // The page deletes the combo as its child, and being declared after the parameter it does so
    // while the parameter still exists.
    auto* combo = new CUserCtrlCombo;
    combo->setParent(&page);
    combo->SetParam(param.get());
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // With the old text selected, the typed digits replace "Low" instead of being added to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("345"));
    EXPECT_EQ(combo->GetText(), QStringLiteral("345"));
    EXPECT_EQ(combo->GetSelectedEntry(), -1) << "the typed text names no entry";
    // Emitting the signal stands in for a user's pick. The signal alone does not move a QComboBox,
    // so the index of 3 checked below comes from the combo's own handling of it.
    emit combo->activated(3);
    EXPECT_EQ(combo->GetText(), QStringLiteral("High"));
    EXPECT_EQ(combo->GetCurrentIndex(), 3);
}

// The combo over the value cell of a list of one named parameter.
class ParamComboInPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The assertions here guard the pointers the tests use: after a fatal failure in SetUp the
        // test body is not run.
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
        // The fixture gives the parameter up here and its own pointer is null from now on; the
        // tests read the value through stored, fetched back by its key.
        device.SetAt(QStringLiteral("LEVEL"), param.release());
        CAppParam* found = nullptr;
        device.GetAt<CAppParam>(QStringLiteral("LEVEL"), found);
        stored = static_cast<CUserParamNumAndEnum*>(found);
        page.resize(420, 260);
        list = new CMFCCtrlList;
        list->setParent(&page);
        list->setGeometry(10, 10, 380, 200);
        list->PreSubclassWindow();
        list->SetStandardColumns(1);
        list->BindArray(CMFCCtrlList::AfterFill(), {stored}, &resources, 1);
        list->BuildRows();
        QObject::connect(list, &CMFCCtrlList::ParamChanged, [this] { ++changes; });
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        // Opens the editor on the value cell, row 0 and column 1. Every test therefore starts with
        // an edit in progress on the value 10.
        ASSERT_EQ(list->EditSubItem(0, 1), 1);
        combo = dynamic_cast<CUserCtrlCombo*>(list->GetInPlaceEditor());
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->IsEditInPlace());
    }
    void press(int key)
    {
        QTest::keyClick(combo->lineEdit(), static_cast<Qt::Key>(key));
        // An object released with deleteLater goes only when its deferred event is delivered. No
        // event loop runs between the steps of a test, so the event is sent here; otherwise the
        // isNull checks could still see the combo.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed in reverse order, so the page takes the list and its editor with it
    // before the group and the resources they use are gone.
    usereds::test::ClassScope classes;
    usereds::test::HostScope host;
    CAppResources resources;
    CAppParamGroup device{QStringLiteral("Device")};
    std::unique_ptr<CUserParamNumAndEnum> param = namedLevel(10);
    CUserParamNumAndEnum* stored = nullptr;
    QWidget page;
    CMFCCtrlList* list = nullptr;
    // Turns null by itself when the combo is destroyed, which is how the tests see that the editor
    // has closed.
    QPointer<CUserCtrlCombo> combo;
    int changes = 0;
};

TEST_F(ParamComboInPlace, EnterOnTheStartingEntryAppliesNothing)
{
    // The raw value 10 opens the editor on Low, and Enter without another choice must not count as
    // a change.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Low"));
    press(Qt::Key_Return);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(combo.isNull()) << "the combo goes after the edit";
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
    EXPECT_EQ(stored->GetVariant().ToULong(), 10u);
}

TEST_F(ParamComboInPlace, EnterOnAnotherEntryAppliesIt)
{
    // Setting the index from code does not emit activated, so the signal follows by hand to make
    // it a user's pick.
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    press(Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored->GetVariant().ToULong(), 900u);
    EXPECT_TRUE(combo.isNull());
}

TEST_F(ParamComboInPlace, ATypedNumberIsAppliedAsTheValue)
{
    combo->lineEdit()->selectAll();
    // 77 begins no name and lies within 0 to 1000, so the number itself becomes the value.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("77"));
    press(Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored->GetVariant().ToULong(), 77u);
}

TEST_F(ParamComboInPlace, EscapeAppliesNothingEvenAfterAnotherChoice)
{
    // The same choice as in the Enter test above, so the key alone decides between 900 and the old
    // 10.
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    press(Qt::Key_Escape);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored->GetVariant().ToULong(), 10u);
    EXPECT_TRUE(combo.isNull());
}

} // namespace
