// The dialogs that are not pages: the linked dialog's opening through its
// link and its timer, and the progress window of the widgets host (its
// percentage text and bar, Cancel that only records a request, once per
// press until polled, the owner disabled while it shows, and the looping
// clip of its animation), and the host's idle processing.

#include "CAppDialog.h"
#include "CAppDlgProgress.h"
#include "CAppLnkWnd.h"
#include "CAppDlgProgressWindow.h"
#include "CAppWidgetsHost.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives a test a registered host and an active window that can own the progress window. It cannot
// be copied, because the address of its host is registered with CAppHostInterface.
struct ShownOwner
{
    ShownOwner()
    {
        CAppHostInterface::SetPtr(&host);
        owner.resize(300, 200);
        owner.show();
        owner.activateWindow();
        // Activation is up to the window system and takes time. The result is kept so that a test
        // can stop at once when the window never became active.
        active = QTest::qWaitForWindowActive(&owner);
    }
    // The body runs before the members are destroyed, so the interface never points to a dead
    // host.
    ~ShownOwner() { CAppHostInterface::SetPtr(nullptr); }
    ShownOwner(const ShownOwner&) = delete;
    ShownOwner& operator=(const ShownOwner&) = delete;

    CAppWidgetsHost host;
    QWidget owner;
    bool active = false;
};

TEST(KelProgressWindow, ShowsThePercentOfTheRangeAndDisablesItsOwner)
{
    ShownOwner f;
    ASSERT_TRUE(f.active);
    CAppDlgProgress dialog;
    dialog.Run(QStringLiteral("Copying"));
    QWidget* window = f.host.GetProgressWindow(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("13576"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Copying"));
    // The owner is blocked while the window itself stays usable, otherwise Cancel could not be
    // pressed.
    EXPECT_FALSE(f.owner.isEnabled());
    EXPECT_TRUE(window->isEnabled());
    auto* percent = window->findChild<QLabel*>(QStringLiteral("13563"));
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("13562"));
    ASSERT_NE(percent, nullptr);
    ASSERT_NE(bar, nullptr);
    struct Step
    {
        int position;
        const char* text;
    };
    dialog.SetRange(0, 200);
    // In the range 0 to 200, position 1 is 0.5 % and shows 1%, and 199 is 99.5 % and shows 100%:
    // halves are rounded up. Positions outside the range stop at its ends, so 250 gives 100% and
    // -5 gives 0%.
    for (const Step& step : {Step{1, "1%"}, Step{199, "100%"}, Step{250, "100%"}, Step{-5, "0%"}}) {
        SCOPED_TRACE(step.position);
        dialog.SetPos(step.position);
        EXPECT_EQ(percent->text(), QString::fromUtf8(step.text));
        // The bar must agree with the label: the text without its percent sign is the expected bar
        // value.
        EXPECT_EQ(bar->value(), QString::fromUtf8(step.text).chopped(1).toInt());
    }
    dialog.SetStatus(QStringLiteral("file 3"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("13564"))->text(), QStringLiteral("file 3"));

    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("2"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible()) << "Cancel is a request: the window stays";
    // Polling clears the request, so the second poll gives 0.
    EXPECT_EQ(dialog.CheckCancelButton(), 1);
    EXPECT_EQ(dialog.CheckCancelButton(), 0) << "two presses before the poll are reported once";
    dialog.Close();
    EXPECT_EQ(f.host.GetProgressWindow(dialog), nullptr);
    EXPECT_TRUE(f.owner.isEnabled());
}

TEST(KelProgressWindow, AnOwnerAlreadyDisabledStaysDisabled)
{
    ShownOwner f;
    ASSERT_TRUE(f.active);
    f.owner.setEnabled(false);
    {
        // The dialog goes out of scope without Close, so its destructor has to end the display. It
        // must restore the owner's earlier state, here disabled, instead of simply enabling it.
        CAppDlgProgress dialog;
        dialog.Run(QStringLiteral("Copying"));
        dialog.SetPos(5);
    }
    EXPECT_FALSE(f.owner.isEnabled());
}

TEST(KelProgressWindow, TheClipIsALoopingAnimation)
{
    QByteArray clip = CAppDlgProgressWindow::MakeClip();
    // The buffer reads the clip in place, so the byte array has to outlive both the buffer and the
    // movie.
    QBuffer device(&clip);
    QMovie movie(&device, QByteArray("gif"));
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.frameCount(), 8);
    EXPECT_EQ(movie.loopCount(), -1) << "it loops for ever";
    ASSERT_TRUE(movie.jumpToFrame(0));
    // The image is kept before the jump, because currentImage then returns the next frame.
    const QImage first = movie.currentImage();
    ASSERT_TRUE(movie.jumpToFrame(1));
    EXPECT_EQ(first.size(), QSize(32, 32));
    EXPECT_NE(first, movie.currentImage()) << "the frames differ";
}

// Writes down the calls a dialog makes to its link, in their order; with refuse set, OnUserInit
// returns 0 and the dialog must not open.
class KelDialogLink : public CAppLnkWnd
{
public:
    int OnUserInit() override
    {
        events.append(QStringLiteral("init"));
        return refuse ? 0 : 1;
    }
    void OnUserActive() override { events.append(QStringLiteral("active")); }
    void OnUserTimer() override { events.append(QStringLiteral("tick")); }
    QStringList events;
    bool refuse = false;
};

// The idle processing delivers what was posted (here a queued call); without
// a host it does nothing.
TEST(KelWidgetsHost, TheIdleProcessingDeliversWhatWasPosted)
{
    CAppWidgetsHost host;
    CAppHostInterface::SetPtr(&host);
    QObject receiver;
    int delivered = 0;
    QMetaObject::invokeMethod(
        &receiver, [&delivered] { ++delivered; }, Qt::QueuedConnection);
    EXPECT_EQ(delivered, 0);
    CAppHostInterface::RunIdle();
    EXPECT_EQ(delivered, 1);
    // The second call is posted with no host registered. RunIdle leaves it waiting, and
    // sendPostedEvents then delivers it, which shows that it was pending and not lost.
    CAppHostInterface::SetPtr(nullptr);
    QMetaObject::invokeMethod(
        &receiver, [&delivered] { ++delivered; }, Qt::QueuedConnection);
    // Without a host nothing runs.
    CAppHostInterface::RunIdle();
    EXPECT_EQ(delivered, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, 2);
}

TEST(KelLinkedDialog, OpensThroughItsLinkAndForwardsItsTimer)
{
    struct Case
    {
        const char* name;
        QString title;
        bool refuse;
        QStringList events;
        bool shown;
    };
    // Without a title the link is not even asked. A link that refuses has seen "init" but never
    // "active".
    const Case cases[] = {
        {"named", QStringLiteral("Adapter"), false, {"init", "active"}, true},
        {"no name", QString(), false, {}, false},
        {"a refusing link", QStringLiteral("Adapter"), true, {"init"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KelDialogLink link;
        link.refuse = c.refuse;
        CAppDialog dialog(link);
        dialog.SetResource(4242, c.title);
        dialog.Open();
        // Compared before the timer starts, so no tick can be in the list yet.
        EXPECT_EQ(link.events, c.events);
        EXPECT_EQ(dialog.isVisible(), c.shown);
        EXPECT_EQ(dialog.IsReadOnly(), 0);
        if (c.shown) {
            EXPECT_EQ(dialog.windowTitle(), c.title);
            dialog.StartTimer(5);
            // How many ticks arrive depends on the machine, so one is enough; the wait ends with
            // it and takes 5 seconds at most.
            EXPECT_TRUE(
                QTest::qWaitFor([&link] { return link.events.contains(QStringLiteral("tick")); }, 5000));
            dialog.StopTimer();
        } else {
            // Both cases that do not open end with the result 2.
            EXPECT_EQ(dialog.result(), 2);
        }
    }
}

} // namespace
