// The file-exists dialog, shown without a modal loop: its controls by their
// ids, and the two answers and the cancel it gives.
#include "CFileExistDlg.h"

#include "QtTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using korvo::test::findControl;

// Each row gets a dialog of its own, so a tick or an answer from one row cannot carry over to the
// next. show() returns at once, unlike a modal run, so the test clicks the button itself and then
// reads the result and the two members.
TEST(FileExistDialog, ShowsTheNameAndGivesItsAnswers)
{
    struct Case
    {
        const char* button; // null: closed without an answer
        bool ticked;
        int result;
        int choice;
        int dontAsk;
    };
    // The tick counts only together with an answer: the last row ticks the box and closes, and
    // m_bDontAskAgain still ends at 0.
    const Case cases[] = {
        {"6", false, QDialog::Accepted, 0, 0},
        {"7", true, QDialog::Accepted, 1, 1},
        {"6", true, QDialog::Accepted, 0, 1},
        {nullptr, true, QDialog::Rejected, 0, 0},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.button ? check.button : "closed");
        CFileExistDlg dialog;
        dialog.SetFileName(QStringLiteral("dev.eds"));
        dialog.show();
        EXPECT_EQ(dialog.objectName(), "11216");
        EXPECT_EQ(dialog.windowTitle(), "File Already Exist");
        auto* name = findControl<QLabel>(&dialog, QStringLiteral("11220"));
        auto* dontAsk = findControl<QCheckBox>(&dialog, QStringLiteral("11219"));
        // ASSERT leaves the test here, because the lines below dereference both pointers.
        ASSERT_NE(name, nullptr);
        ASSERT_NE(dontAsk, nullptr);
        EXPECT_EQ(name->text(), "dev.eds");
        dontAsk->setChecked(check.ticked);
        if (check.button)
            findControl<QPushButton>(&dialog, QString::fromUtf8(check.button))->click();
        else
            dialog.reject();
        EXPECT_EQ(dialog.result(), check.result);
        EXPECT_EQ(dialog.m_nChoice, check.choice);
        EXPECT_EQ(dialog.m_bDontAskAgain, check.dontAsk);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
