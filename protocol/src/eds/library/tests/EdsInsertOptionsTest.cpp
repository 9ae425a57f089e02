// The insertion options in option.ini, the two questions and the wait
// window, driven as widgets.
#include "CDlgWaitEds.h"
#include "EdsInsertDialogs.h"
#include "EdsInsertOptions.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"

#include "PrivateProfile.h"
#include "QtTestSupport.h"
#include "SettingsSandbox.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using korvo::test::findControl;

// Gives every test an option group whose three values start at 5, a number the test files don't
// contain, so an option that was left alone can be told from one that was read.
class InsertOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitFolders();
        QDir().mkpath(GetEdsLibraryPath());
        auto* options = new CAppParamGroup(QStringLiteral("options"));
        for (const char16_t* key : {kStoreInsertKey, kDisplayAskInsertKey, kDisplayNotInsertedKey}) {
            auto* value = new CAppParamNumeric(QString::fromUtf16(key));
            value->SetVariant(CAppVariant(qint32(5)));
            options->SetAt(QString::fromUtf16(key), value);
        }
        // The group becomes global state and is not deleted here. TearDown resets it, while the
        // sandbox, being a member, still exists.
        SetDisplayOption(options);
    }
    void TearDown() override { ResetGlobals(); }

    korvo::test::SettingsSandbox sandbox;
};

TEST_F(InsertOptions, MissingKeysLeaveTheOptionsAndSavingWritesAllThree)
{
    // One key is usable, one holds 9999 and DISPLAY_NOT_INSERTED is absent. After loading, the
    // options are 1, 5 and 5: the 9999 is passed over just like the absent key.
    korvo::test::writeFileText(
        InsertOptionsFile().toStdString(),
        "[Option]\r\nIP_ADDRESS=1.2.3.4\r\nDISPLAY_ASK_INSERT=1\r\nSTORE_INSERT=9999\r\n");
    LoadInsertOptions();
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kDisplayAskInsertKey)), 1);
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kStoreInsertKey)), 5);
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kDisplayNotInsertedKey)), 5);
    SetInsertOption(QString::fromUtf16(kStoreInsertKey), 0);
    SaveInsertOptions();
    // Saving changes STORE_INSERT in its place, appends the absent key at the end and keeps the
    // foreign IP_ADDRESS line.
    EXPECT_EQ(korvo::test::readFileText(InsertOptionsFile().toStdString()),
              "[Option]\r\nIP_ADDRESS=1.2.3.4\r\nDISPLAY_ASK_INSERT=1\r\nSTORE_INSERT=0\r\nDISPLAY_NOT_"
              "INSERTED=5\r\n");
}

TEST_F(InsertOptions, FirstSaveWritesTheKeysInTheirOrder)
{
    SaveInsertOptions();
    // The expected order is the reverse of the one in which SetUp adds the options.
    EXPECT_EQ(korvo::profile::readProfileKeyNames(InsertOptionsFile(), QStringLiteral("Option")),
              QStringList({"DISPLAY_NOT_INSERTED", "DISPLAY_ASK_INSERT", "STORE_INSERT"}));
}

TEST(InsertOptionsWithoutGroup, NothingHappens)
{
    korvo::test::SettingsSandbox sandbox;
    InitFolders();
    // With no option group set, loading and saving must do nothing, not even create the file, and
    // a query returns the default passed in, here 7.
    ResetGlobals();
    LoadInsertOptions();
    SaveInsertOptions();
    EXPECT_FALSE(QFile::exists(InsertOptionsFile()));
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kStoreInsertKey), 7), 7);
}

TEST(InsertQuestions, AddReplaceTakesTheBoxOnlyWithYes)
{
    // Preset and tick differ in each row, so the result shows which of them won. With preset 0 and
    // the box ticked, button 6 gives 1, while button 7 drops the tick and leaves 0.
    const struct
    {
        const char* button;
        int preset;
        bool ticked;
        int result;
        int dontAsk;
    } cases[] = {
        {"6", 0, true, QDialog::Accepted, 1},
        {"6", 1, false, QDialog::Accepted, 0},
        {"7", 0, true, QDialog::Rejected, 0},
        {"7", 1, false, QDialog::Rejected, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.button);
        CDlgAddReplace dialog;
        dialog.m_strText = QStringLiteral("question");
        dialog.m_bDontAsk = row.preset;
        // Carries the members into the widgets, so it has to follow the assignments; the label and
        // box checks below depend on it.
        dialog.UpdateControls();
        dialog.show();
        EXPECT_EQ(dialog.objectName(), "11216");
        EXPECT_EQ(findControl<QLabel>(&dialog, "11220")->text(), "question");
        auto* box = findControl<QCheckBox>(&dialog, "11219");
        EXPECT_EQ(box->text(), "Do Not Ask Again");
        EXPECT_EQ(box->isChecked(), row.preset != 0);
        EXPECT_TRUE(findControl<QPushButton>(&dialog, "6")->isDefault());
        box->setChecked(row.ticked);
        findControl<QPushButton>(&dialog, row.button)->click();
        EXPECT_EQ(dialog.result(), row.result);
        EXPECT_EQ(dialog.m_bDontAsk, row.dontAsk);
    }
}

TEST(InsertQuestions, NoticeTakesTheBoxOnClose)
{
    CDlgFileNotInserted dialog;
    dialog.m_strText = QStringLiteral("notice");
    dialog.UpdateControls();
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "20148");
    EXPECT_EQ(findControl<QLabel>(&dialog, "11143")->text(), "notice");
    EXPECT_EQ(findControl<QCheckBox>(&dialog, "11219")->text(), "Do Not Display this Message Again");
    // Unlike the question, the notice has no answer that discards the tick: closing it with button
    // 1 stores the box.
    findControl<QCheckBox>(&dialog, "11219")->setChecked(true);
    findControl<QPushButton>(&dialog, "1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_bDontShow, 1);
}

TEST(WaitWindow, DisablesItsOwnerAndIgnoresEscape)
{
    QWidget owner;
    owner.show();
    {
        // The inner scope makes the window end before its owner, so that the effect of its
        // destructor can be checked afterwards.
        CDlgWaitEds wait(&owner);
        wait.Create();
        EXPECT_TRUE(wait.isVisible());
        EXPECT_FALSE(owner.isEnabled());
        wait.SetTitle(QStringLiteral("Please wait analyzing EDS files"));
        wait.SetStatus(QStringLiteral("Analyzing  (0) a.eds."));
        EXPECT_EQ(findControl<QLabel>(&wait, "11143")->text(), "Please wait analyzing EDS files");
        EXPECT_EQ(findControl<QLabel>(&wait, "11144")->text(), "Analyzing  (0) a.eds.");
        // A plain QDialog would close on Escape. sendEvent delivers the key at once, so the next
        // check already sees the outcome.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&wait, &escape);
        EXPECT_TRUE(wait.isVisible());
        wait.DestroyWindow();
        EXPECT_FALSE(wait.isVisible());
        EXPECT_TRUE(owner.isEnabled());
        // Opened again and deliberately not destroyed by a call: leaving the scope must enable the
        // owner by itself.
        wait.Create();
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled()) << "the window's end enables its owner";
    // The window has to remember the state it found. Enabling the owner unconditionally at the end
    // would pass the checks above but fail here.
    owner.setEnabled(false);
    CDlgWaitEds second(&owner);
    second.Create();
    second.DestroyWindow();
    EXPECT_FALSE(owner.isEnabled()) << "an owner disabled before stays so";
}

} // namespace
