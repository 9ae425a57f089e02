// The small controls: list sorting, the splash window and its filter, the
// coloured label.

#include "CAppStatic.h"
#include "CSortClass.h"
#include "CSplashWnd.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

// Column 0 holds the row's starting number and its user data is ten times that, so "gamma" in row
// 2 carries "2" and 20; after a sort the pair shows whether the data moved with the text. The
// caller owns the list.
QTreeWidget* ListOf(const QStringList& texts)
{
    auto* list = new QTreeWidget;
    list->setColumnCount(2);
    for (int row = 0; row < texts.size(); ++row) {
        auto* item = new QTreeWidgetItem(list, QStringList{QString::number(row), texts.at(row)});
        item->setData(0, Qt::UserRole, row * 10);
    }
    return list;
}

QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(column));
    return texts;
}

TEST(CSortClass, SortsByTheColumnCaseIgnoredKeepingItemData)
{
    std::unique_ptr<QTreeWidget> list(ListOf({"beta", "Alpha", "gamma", "alpha2"}));
    CSortClass(list.get(), 1).Sort(1);
    EXPECT_EQ(Column(list.get(), 1), (QStringList{"Alpha", "alpha2", "beta", "gamma"}));
    // Column 0 still names the starting row, so "Alpha", now first but created in row 1, must
    // carry 10. Texts swapped without their user data would fail here.
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), item->text(0).toInt() * 10);
    }
    // Only the low byte of the flag counts.
    CSortClass(list.get(), 1).Sort(0x100);
    // 0x100 is nonzero as a whole but its low byte is 0, so it sorts descending.
    EXPECT_EQ(Column(list.get(), 1), (QStringList{"gamma", "beta", "alpha2", "Alpha"}));

    // SortListColumn first turns the caller's flag and then sorts by the new value: 1 becomes 0
    // and "gamma" leads.
    int ascending = 1;
    SortListColumn(ascending, list.get(), 1);
    EXPECT_EQ(ascending, 0);
    EXPECT_EQ(Column(list.get(), 1).first(), QStringLiteral("gamma"));
    // 5 becomes 1, where a logical negation would give 0.
    ascending = 5;
    SortListColumn(ascending, list.get(), 1);
    EXPECT_EQ(ascending, 1);
    EXPECT_EQ(Column(list.get(), 1).first(), QStringLiteral("Alpha"));

    std::unique_ptr<QTreeWidget> empty(ListOf({}));
    CSortClass(empty.get(), 1).Sort(1);
    EXPECT_EQ(empty->topLevelItemCount(), 0);
}

// The splash window and its enabled switch are static and would outlive a test, so TearDown resets
// both. Only "programs" gets a bitmap; "stored" exists but stays empty, which makes the search
// move on to the second folder.
class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir / "stored");
        std::filesystem::create_directories(m_dir / "programs");
        QImage bitmap(40, 30, QImage::Format_RGB32);
        bitmap.fill(Qt::blue);
        ASSERT_TRUE(bitmap.save(Folder("programs") + QStringLiteral("/KORVO_SplashScreen.bmp"), "BMP"));
    }
    void TearDown() override
    {
        CSplashWnd::HideSplashScreen();
        CSplashWnd::EnableSplashScreen(false);
    }
    QString Folder(const char* name) const { return QString::fromStdString((m_dir / name).string()); }

    korvo::test::ScopedTempDir m_dir;
};

TEST_F(SplashTest, ShowsOnlyWhenEnabledAndABitmapIsFound)
{
    // The bitmap can be found here, so the switch alone keeps the window away.
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(Folder("stored"), Folder("programs"));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    // Enabled, but "stored" is empty and "nowhere" is never created.
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(Folder("stored"), Folder("nowhere"));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    // The program folder's bitmap when the stored data have none.
    CSplashWnd::ShowSplashScreen(Folder("stored"), Folder("programs"));
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // The window takes the size of the bitmap painted in SetUp.
    EXPECT_EQ(CSplashWnd::Current()->size(), QSize(40, 30));
    EXPECT_TRUE(CSplashWnd::Current()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(CSplashWnd::Current()->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(SplashTest, PressesCloseItAndAreConsumed)
{
    CSplashWnd::EnableSplashScreen(true);
    QWidget target;
    target.show();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // With no splash window the same key press is left for its widget.
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&key));

    const QPointF origin(1, 1);
    QMouseEvent click(QEvent::MouseButtonPress, origin, origin, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, origin, origin, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Each press closes the window, so each round shows a new one. The mouse move before it must
    // neither close the window nor be consumed.
    for (QEvent* press : std::initializer_list<QEvent*>{&key, &click}) {
        CSplashWnd::ShowSplashScreen(Folder("stored"), Folder("programs"));
        ASSERT_NE(CSplashWnd::Current(), nullptr);
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&move));
        EXPECT_NE(CSplashWnd::Current(), nullptr);
        // The application's filter takes the press before the widget.
        EXPECT_TRUE(QApplication::instance()->notify(&target, press));
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        // Events still pending from the closed window run before the next round opens another.
        korvo::test::processEvents();
    }
}

TEST(CAppStatic, ColoursAndFont)
{
    CAppStatic label;
    label.SetTextColor(Qt::blue);
    label.SetBold(true);
    // The size is set after the weight, and the checks below expect the weight to survive it.
    label.SetFontSize(14);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_EQ(label.font().pointSize(), 14);
    label.SetBold(false);
    EXPECT_EQ(label.font().weight(), QFont::Normal);
}

} // namespace
