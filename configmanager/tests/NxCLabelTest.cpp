// The label control: its start looks, its setters, its flashing and its link.

#include "NxCLabel.h"

#include "ConfigTestTree.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using korvo::test::readTestFile;
using korvo::test::writeTestFile;

TEST(ConfigManagerLabel, StartsInTheDialogColoursAndTakesItsLooks)
{
    NxCLabel label;
    // The start colours come from two different roles of the application palette: the text from
    // WindowText, but the background from Button, so that the label blends into a dialog face.
    EXPECT_EQ(label.palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(label.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(label.font(), QApplication::font());
    // Each setter returns the label, which is what lets the calls be chained.
    label.SetText("Storage :")
        .SetTextColor(Qt::red)
        .SetBkColor(Qt::yellow)
        .SetFontBold(true)
        .SetFontItalic(true)
        .SetFontUnderline(true)
        .SetFontSize(14)
        .SetFontName("Monospace")
        .SetBorder(true);
    EXPECT_EQ(label.text(), "Storage :");
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_TRUE(label.font().italic());
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.font().pointSize(), 14);
    EXPECT_EQ(label.font().family(), "Monospace");
    EXPECT_EQ(label.frameShape(), QFrame::Box);
    // Taking bold away sets the weight back to Normal, and the sunken look goes into the frame's
    // shadow, apart from the box shape checked above.
    label.SetFontBold(false).SetSunken(true);
    EXPECT_EQ(label.font().weight(), QFont::Normal);
    EXPECT_EQ(label.frameShadow(), QFrame::Sunken);
}

TEST(ConfigManagerLabel, FlashingAlternatesTheTextOrTheBackgroundEveryTick)
{
    NxCLabel label;
    label.SetText("Storage :").SetBkColor(Qt::yellow).FlashText(true);
    EXPECT_TRUE(label.FlashTimer().isActive());
    EXPECT_EQ(label.FlashTimer().interval(), 500);
    // OnTimer is called directly, so the test need not wait out the 500 ms interval, and no tick
    // of the real timer comes in between because no events are processed here.
    label.OnTimer();
    EXPECT_EQ(label.text(), "");
    label.OnTimer();
    EXPECT_EQ(label.text(), "Storage :");
    // This third tick leaves the text blank, so that switching the flashing off has something to
    // bring back.
    label.OnTimer();
    label.FlashText(false);
    EXPECT_FALSE(label.FlashTimer().isActive());
    EXPECT_EQ(label.text(), "Storage :");

    label.FlashBackground(true);
    label.OnTimer();
    // Only a difference from yellow is asked for, which leaves the flash colour open; the second
    // tick has to return exactly the colour that was set.
    EXPECT_NE(label.palette().color(QPalette::Window), QColor(Qt::yellow));
    label.OnTimer();
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(label.text(), "Storage :");
}

TEST(ConfigManagerLabel, AClickOnALinkOpensItsText)
{
    korvo::test::ScopedTempDir dir;
    const QString document = QString::fromStdString((dir / "page.html").string());
    const QString opened = QString::fromStdString((dir / "opened.txt").string());
    const QString viewer = QString::fromStdString((dir / "viewer.sh").string());
    writeTestFile(document, "<html/>");
    // The script writes its argument to a .part file and renames it when done, so the wait below
    // can't find a half-written opened.txt. Printing with %s adds no line end, which keeps the
    // result equal to the label's text.
    writeTestFile(viewer, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.toUtf8() + ".part\" && mv \"" +
                              opened.toUtf8() + ".part\" \"" + opened.toUtf8() + "\"\n");
    // The file was written as plain data and needs the execute right before it can be started as a
    // program.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The variable makes the label's link start this script, so it has to be set before the click
    // that opens the link and is taken back only after it.
    qputenv("KORVO_OPEN_PROGRAM", viewer.toUtf8());
    NxCLabel label;
    label.resize(200, 20);
    label.SetText(document);
    QTest::mouseClick(&label, Qt::LeftButton);
    // A text that happens to be a file path does not make the label a link; that takes SetLink.
    EXPECT_FALSE(label.IsLink());
    label.SetLink(true);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&label, Qt::LeftButton);
    qunsetenv("KORVO_OPEN_PROGRAM");
    // The viewer runs on its own: wait for what it wrote, at most 30 s.
    for (int i = 0; i < 300 && !QFileInfo::exists(opened); ++i)
        QTest::qWait(100);
    EXPECT_EQ(readTestFile(opened), document.toUtf8());
}

} // namespace
