/*
 * Checks the progress dialog through a scripted host that records each show, update and close as a
 * line of text, and also without a host. Together the tests cover the order of events, the
 * percentage arithmetic and the way a cancel request is reported.
 */
#include "CAppDlgProgress.h"
#include "KelTestHost.h"
#include "KelTestLog.h"

#include <gtest/gtest.h>

namespace {

TEST(KelProgress, TheHostShowsEveryStepUntilTheDialogCloses)
{
    // Declared outside the inner block so that the host outlives the dialog, whose destruction
    // sends the close event.
    KelTestHost host;
    {
        CAppDlgProgress dialog;
        // A position set before Run produces no event, and SetRange later resets it to the lower
        // bound, hence "update 0/10" first.
        dialog.SetPos(5);
        dialog.Run(QStringLiteral("Detecting"));
        dialog.SetRange(0, 10);
        dialog.SetPos(3);
        dialog.SetStatus(QStringLiteral("192.168.1.3"));
        dialog.SetStep(4);
        // Moves from 3 by the step of 4 to 7.
        dialog.StepIt();
        EXPECT_EQ(dialog.GetPos(), 7);
        EXPECT_EQ(dialog.IsCancelled(), 0);
        // Cancelling only sets a flag: the dialog keeps running and the host receives no event.
        dialog.Cancel();
        EXPECT_EQ(dialog.IsCancelled(), 1);
        EXPECT_EQ(dialog.IsRunning(), 1);
    }
    const QStringList expected{QStringLiteral("show Detecting"),
                               QStringLiteral("update 0/10 "),
                               QStringLiteral("update 3/10 "),
                               QStringLiteral("update 3/10 192.168.1.3"),
                               QStringLiteral("update 7/10 192.168.1.3"),
                               QStringLiteral("close Detecting")};
    EXPECT_EQ(host.progressEvents, expected);
}

TEST(KelProgress, WithoutAHostNothingIsShown)
{
    CAppDlgProgress dialog;
    dialog.Run(QStringLiteral("Detecting"));
    dialog.SetPos(1);
    dialog.Close();
    EXPECT_EQ(dialog.IsRunning(), 0);
    // Closing keeps the last position.
    EXPECT_EQ(dialog.GetPos(), 1);
}

TEST(KelProgress, PercentagesAreRoundedAndComputedInSixtyFourBits)
{
    struct Case
    {
        const char* name;
        int lower, upper, position;
        unsigned percent;
        bool logged;
    };
    // Halves round up: 1 of 200 is 0.5 % and gives 1, 199 of 200 is 99.5 % and gives 100. In the
    // wide ranges the offset times 100 exceeds 32 bits, and from -0x40000000 to 0x40000000 even
    // the width, 2^31, does not fit an int.
    const Case cases[] = {
        {"1 of 0..200", 0, 200, 1, 1, false},
        {"199 of 0..200 rounds up", 0, 200, 199, 100, false},
        {"the upper bound", 0, 200, 200, 100, false},
        {"past the range", 0, 200, 250, 100, true},
        {"below the range", 10, 20, 5, 0, false},
        {"an empty range", 10, 10, 10, 0, false},
        {"a reversed range", 20, 10, 15, 0, false},
        {"a range of 2^31 near its end", 0, 0x7FFFFFFF, 0x7FFFFFF0, 100, false},
        {"a range of 2^31 at its middle", -0x40000000, 0x40000000, 0, 50, false},
        {"a range of 2^31 at 1 %", 0, 0x7FFFFFFF, 0x7FFFFFFF / 100, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppDlgProgress dialog;
        dialog.SetRange(c.lower, c.upper);
        EXPECT_EQ(dialog.GetPos(), c.lower) << "a new range starts at its lower bound";
        dialog.SetPos(c.position);
        EXPECT_EQ(dialog.GetPercent(), c.percent);
        if (c.logged) {
            EXPECT_FALSE(kelDeveloperLogLines().filter(QStringLiteral("Progess value error")).isEmpty());
        }
    }
}

TEST(KelProgress, ACancelIsReportedOnce)
{
    KelTestHost host;
    CAppDlgProgress dialog;
    dialog.Run(QStringLiteral("Copying"));
    EXPECT_EQ(dialog.CheckCancelButton(), 0);
    dialog.Cancel();
    dialog.Cancel();
    // Two cancels before the first query count as one, because the query clears the request.
    EXPECT_EQ(dialog.CheckCancelButton(), 1);
    EXPECT_EQ(dialog.CheckCancelButton(), 0);
}

} // namespace
