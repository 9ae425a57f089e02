// The output list view driven as a user would: its columns by the sink's
// options, sorting by column clicks, copy to the clipboard, clear, its
// context menu and the Escape key.

#include "CConfigEdit.h"
#include "COutputInfo.h"

#include "OutputTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using korvo::test::FakeOutputHost;

// Drives the output list view over a live sink and checks what it shows, sorts, copies and clears.
// A message is added to the sink, which takes the time from the fake host, and a view built on
// that sink has the new row as soon as the call returns. The fixture owns host and sink, while
// each test makes its own view, so a view is gone before the sink it listens to. The classes
// derived from the fixture run the same steps over tables of column options and of clicks. The
// event text is the last column, so its index depends on the options.
class ConfigEditTest : public testing::Test
{
protected:
    ConfigEditTest() { sink.SetHost(&host); }
    // Takes the host away from the sink while both members still exist.
    ~ConfigEditTest() override { sink.SetHost(nullptr); }

    // Three lines whose dates, levels and texts sort in different orders.
    void AddThreeLines()
    {
        // The time is set before each message, because a line keeps the time at which it was
        // added. The order of arrival, bravo, Alpha, charlie, follows neither the dates nor the
        // texts, so sorting by either is visible.
        host.now = QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0));
        sink.AddMessage(QStringLiteral("bravo"), 1);
        host.now = QDateTime(QDate(2026, 12, 17), QTime(9, 0, 0));
        sink.AddMessage(QStringLiteral("Alpha"), 2);
        host.now = QDateTime(QDate(2026, 12, 17), QTime(11, 0, 0));
        sink.AddMessage(QStringLiteral("charlie"), 0);
    }

    QStringList Events(const CConfigEdit& view) const
    {
        // Rows are read from top to bottom through the line each one stands for, so the list
        // reflects the order on display.
        QStringList events;
        for (int row = 0; row < view.GetRowCount(); ++row)
            events << view.GetRowLine(row)->m_strText;
        return events;
    }

    FakeOutputHost host;
    COutputInfo sink;
};

struct ColumnCase
{
    const char* name;
    qint32 addDate;
    qint32 addLevel;
    QStringList titles;
    QList<int> widths;
    QList<CConfigEdit::ColumnKind> kinds;
};

// GoogleTest prints a parameter through this function; without it a failure would show the bytes
// of the struct.
void PrintTo(const ColumnCase& test, std::ostream* out)
{
    *out << test.name;
}

class ConfigEditColumns : public ConfigEditTest, public testing::WithParamInterface<ColumnCase>
{
};

TEST_P(ConfigEditColumns, FollowTheOptions)
{
    const ColumnCase& test = GetParam();
    CConfigEdit view(sink);
    // Added before the options are set, so that a rebuild of the columns has a line to carry over.
    sink.AddMessage(QStringLiteral("kept"), 2);
    view.SetOptions(test.addDate, test.addLevel);
    ASSERT_EQ(view.columnCount(), test.titles.size());
    for (int column = 0; column < view.columnCount(); ++column) {
        EXPECT_EQ(view.headerItem()->text(column), test.titles[column]);
        EXPECT_EQ(view.GetColumnKind(column), test.kinds[column]);
        // Index 2 exists only when all three columns are shown and is then the event column, whose
        // width follows its rows, so the 755 in that table row is not compared. As column 0 or 1,
        // the event column is expected at 755 even with a line in it.
        if (column != 2) {
            EXPECT_EQ(view.columnWidth(column), test.widths[column]);
        }
    }
    // The kept line is shown again in the new columns.
    ASSERT_EQ(view.GetRowCount(), 1);
    EXPECT_EQ(view.topLevelItem(0)->text(view.columnCount() - 1), QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, ConfigEditColumns,
    testing::Values(ColumnCase{"Both",
                               1,
                               1,
                               {"Date / Time", "Level", "Event"},
                               {150, 100, 755},
                               {CConfigEdit::KindDate, CConfigEdit::KindLevel, CConfigEdit::KindEvent}},
                    ColumnCase{"DateOnly",
                               1,
                               0,
                               {"Date / Time", "Event"},
                               {150, 755},
                               {CConfigEdit::KindDate, CConfigEdit::KindEvent}},
                    ColumnCase{"LevelOnly",
                               0,
                               1,
                               {"Level", "Event"},
                               {100, 755},
                               {CConfigEdit::KindLevel, CConfigEdit::KindEvent}},
                    ColumnCase{"Neither", 0, 0, {"Event"}, {755}, {CConfigEdit::KindEvent}}),
    [](const testing::TestParamInfo<ColumnCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ConfigEditTest, EqualOptionsDoNotRebuild)
{
    CConfigEdit view(sink);
    AddThreeLines();
    // The sorted order serves as a marker: a rebuild would put the rows back in the order of
    // arrival.
    view.OnColumnClick(2); // event, descending
    ASSERT_EQ(Events(view), QStringList({"charlie", "bravo", "Alpha"}));
    // Even the first call changes nothing, because a new view already shows both the date and the
    // level.
    view.SetOptions(1, 1);
    view.SetOptions(1, 1);
    EXPECT_EQ(Events(view), QStringList({"charlie", "bravo", "Alpha"}));
    EXPECT_EQ(view.columnCount(), 3);
    // Other options rebuild the columns and refill the rows oldest first.
    view.SetOptions(0, 1);
    EXPECT_EQ(view.columnCount(), 2);
    // This is the order of arrival, not of the time stamps, by which Alpha at 09:00 would come
    // first. The sorting by event is not carried over to the new columns.
    EXPECT_EQ(Events(view), QStringList({"bravo", "Alpha", "charlie"}));
}

struct SortCase
{
    const char* name;
    qint32 addDate;
    qint32 addLevel;
    int column;
    // A code is the kind of column, 0 for date, 1 for level and 2 for event, plus 100 when
    // descending. The kind counts and not the position: with the event column alone, a click on
    // column 0 gives 102.
    int firstCode;
    // Levels sort by their names and not by their numbers. Ascending gives Error, Information,
    // Warning, which is charlie with 0, Alpha with 2 and bravo with 1.
    QStringList firstOrder;
    int secondCode;
    QStringList secondOrder;
};

void PrintTo(const SortCase& test, std::ostream* out)
{
    *out << test.name;
}

class ConfigEditSort : public ConfigEditTest, public testing::WithParamInterface<SortCase>
{
};

TEST_P(ConfigEditSort, ClicksAlternateTheDirection)
{
    const SortCase& test = GetParam();
    CConfigEdit view(sink);
    view.SetOptions(test.addDate, test.addLevel);
    // Wide enough for columns of 150, 100 and 755 pixels, 1005 together, so the section to be
    // clicked lies inside the window.
    view.resize(1200, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    AddThreeLines();
    // A new view counts as sorted by event, ascending. That is why the first click on the event
    // column turns to descending and gives 102.
    EXPECT_EQ(view.GetSortCode(), 2);
    // The first click goes through the header as a user's would and so covers the way from the
    // mouse to the sorting. The second calls the handler directly, so the two cannot be taken for
    // a double click.
    QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {},
                      QPoint(view.header()->sectionViewportPosition(test.column) + 5, 5));
    EXPECT_EQ(view.GetSortCode(), test.firstCode);
    EXPECT_EQ(Events(view), test.firstOrder);
    view.OnColumnClick(test.column);
    EXPECT_EQ(view.GetSortCode(), test.secondCode);
    EXPECT_EQ(Events(view), test.secondOrder);
}

// Dates 10:00 bravo, 09:00 Alpha, 11:00 charlie; levels Warning, Information,
// Error; texts compared without regard to case.
INSTANTIATE_TEST_SUITE_P(Clicks, ConfigEditSort,
                         testing::Values(SortCase{"DateDescendingFirst",
                                                  1,
                                                  1,
                                                  0,
                                                  100,
                                                  {"charlie", "bravo", "Alpha"},
                                                  0,
                                                  {"Alpha", "bravo", "charlie"}},
                                         SortCase{"LevelAscendingFirst",
                                                  1,
                                                  1,
                                                  1,
                                                  1,
                                                  {"charlie", "Alpha", "bravo"},
                                                  101,
                                                  {"bravo", "Alpha", "charlie"}},
                                         SortCase{"EventDescendingFirst",
                                                  1,
                                                  1,
                                                  2,
                                                  102,
                                                  {"charlie", "bravo", "Alpha"},
                                                  2,
                                                  {"Alpha", "bravo", "charlie"}},
                                         SortCase{"OnlyEventColumn",
                                                  0,
                                                  0,
                                                  0,
                                                  102,
                                                  {"charlie", "bravo", "Alpha"},
                                                  2,
                                                  {"Alpha", "bravo", "charlie"}}),
                         [](const testing::TestParamInfo<SortCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(ConfigEditTest, CopyPutsEveryRowOnTheClipboard)
{
    CConfigEdit view(sink);
    // Without the date column the copied text does not depend on the time of the messages.
    view.SetOptions(0, 1);
    sink.AddMessage(QStringLiteral("one"), 0);
    sink.AddMessage(QStringLiteral("two\n"), 1);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    view.OnCopy();
    // The level is padded to 13 characters: Error has 5 and gets 8 spaces, Warning has 7 and gets
    // 6. The line break inside the second message comes out as two spaces, so each message stays
    // on one line, ended by a carriage return and a line feed.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Error        one\r\nWarning      two  \r\n"));
}

TEST_F(ConfigEditTest, CopyWithoutMessagesLeavesTheClipboardEmpty)
{
    CConfigEdit view(sink);
    // Old content is put there first, which shows that copying no rows empties the clipboard
    // instead of leaving it as it was.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    view.OnCopy();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(ConfigEditTest, ClearDropsRowsAndLinesAndResetsTheEventWidth)
{
    CConfigEdit view(sink);
    sink.AddMessage(QStringLiteral("a rather long message that widens the event column well past its width,"
                                   " and then some more text so that it surely does"),
                    2);
    view.OnClear();
    EXPECT_EQ(view.GetRowCount(), 0);
    // The lines are dropped from the sink as well, so a later rebuild of the columns cannot bring
    // the old rows back.
    EXPECT_EQ(sink.GetLineCount(), 0);
    EXPECT_EQ(view.columnWidth(2), 755);
    sink.AddMessage(QStringLiteral("again"), 2);
    EXPECT_EQ(view.GetRowCount(), 1);
}

TEST_F(ConfigEditTest, EventColumnFitsItsWidestRow)
{
    CConfigEdit view(sink);
    view.resize(1200, 300);
    view.show();
    sink.AddMessage(QStringLiteral("short"), 2);
    int shortWidth = view.columnWidth(2);
    sink.AddMessage(QStringLiteral("a much longer message that needs a wider event column than the first"),
                    2);
    int longWidth = view.columnWidth(2);
    EXPECT_GT(longWidth, shortWidth);
    sink.AddMessage(QStringLiteral("short again"), 2);
    // A shorter line does not shrink the column: the widest row so far decides.
    EXPECT_EQ(view.columnWidth(2), longWidth);
    // The same width as the view's own fit to its contents.
    view.resizeColumnToContents(2);
    EXPECT_EQ(view.columnWidth(2), longWidth);
}

TEST_F(ConfigEditTest, ContextMenuHoldsCopyClearAndConfiguration)
{
    CConfigEdit view(sink);
    // The caller owns the menu. It is declared after the view and so is deleted before it.
    std::unique_ptr<QMenu> menu(view.CreateContextMenu());
    EXPECT_EQ(menu->objectName(), QStringLiteral("181"));
    QStringList names;
    QStringList texts;
    for (QAction* action : menu->actions()) {
        names << action->objectName();
        texts << action->text();
    }
    // The order matters, as the actions are triggered by position below: 2 is Configuration and 1
    // is Clear.
    EXPECT_EQ(names, QStringList({"32795", "32796", "32783"}));
    EXPECT_EQ(texts, QStringList({"Copy", "Clear", "Configuration..."}));
    // A spy counts only what is emitted after it was made, so it has to stand before the trigger.
    QSignalSpy configuration(&view, &CConfigEdit::configurationRequested);
    menu->actions().at(2)->trigger();
    EXPECT_EQ(configuration.count(), 1);
    sink.AddMessage(QStringLiteral("x"), 2);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(view.GetRowCount(), 0);
}

// Records the keys that reach it from its child.
class KeyWitness : public QWidget
{
public:
    int escapes = 0;

protected:
    // Qt hands a key event to the parent widget when the child ignores it, so a count here would
    // mean that the view let the key through.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

TEST_F(ConfigEditTest, EscapeIsIgnored)
{
    KeyWitness parent;
    // The parent owns the view and deletes it at the end of the test, while the fixture's sink
    // still exists.
    auto* view = new CConfigEdit(sink, &parent);
    sink.AddMessage(QStringLiteral("x"), 2);
    QTest::keyClick(view, Qt::Key_Escape);
    // Zero shows that the view keeps the key to itself, and the row count below shows that the key
    // does not clear the list.
    EXPECT_EQ(parent.escapes, 0);
    EXPECT_EQ(view->GetRowCount(), 1);
}

} // namespace
