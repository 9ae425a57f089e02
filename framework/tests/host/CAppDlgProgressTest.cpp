#include "CAppDlgProgress.h"
#include "KelTestHost.h"

#include <gtest/gtest.h>

namespace {

TEST(KelProgress, TheHostShowsEveryStepUntilTheDialogCloses)
{
    KelTestHost host;
    {
        CAppDlgProgress dialog;
        dialog.SetPos(5);
        dialog.Run(QStringLiteral("Detecting"));
        dialog.SetRange(0, 10);
        dialog.SetPos(3);
        dialog.SetStatus(QStringLiteral("192.168.1.3"));
        EXPECT_EQ(dialog.IsCancelled(), 0);
        dialog.Cancel();
        EXPECT_EQ(dialog.IsCancelled(), 1);
        EXPECT_EQ(dialog.IsRunning(), 1);
    }
    const QStringList expected{QStringLiteral("show Detecting"), QStringLiteral("update 5/10 "),
                               QStringLiteral("update 3/10 "), QStringLiteral("update 3/10 192.168.1.3"),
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
    EXPECT_EQ(dialog.GetPos(), 1);
}

} // namespace
