// The Japanese console on the shipped files, started as a user starts it in
// a fresh user folder: it binds the Japanese protocol library, whose
// configuration-info step fills the dictionary, so that the channel window,
// the device library, the channel node's sheet and a library device's sheet
// show the shipped dictionary's texts. With KORVO_ROAD_SHOTS the steps are
// pictured.

#include "RoadConsole.h"

#include "CAppSheetDialog.h"
#include "CListCtrlStyled.h"
#include "CMainConfigView.h"
#include "CPropChanAddCard.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace korvo::road {
namespace {

constexpr unsigned kJapaneseChannelProperties = 20005;
constexpr unsigned kJapaneseLibraryProperties = 20218;

std::string JapaneseText(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// What a sheet shows: its tabs, and the titles and the names of the rows of
// its lists.
struct SheetSeen
{
    QStringList tabs;
    QStringList titles;
    QStringList cells;
};

// The framework's sheets and the protocol library's own (a dialog with one
// tab widget) alike.
QTabWidget* SheetTabs(QWidget& window)
{
    if (auto* sheet = dynamic_cast<CAppSheetDialog*>(&window))
        return sheet->GetTabs();
    return qobject_cast<QDialog*>(&window) ? window.findChild<QTabWidget*>() : nullptr;
}

SheetSeen ReadSheet(QWidget& sheet)
{
    SheetSeen seen;
    QTabWidget* tabs = SheetTabs(sheet);
    for (int i = 0; tabs && i < tabs->count(); ++i)
        seen.tabs.append(tabs->tabText(i));
    for (const CListCtrlStyled* list : sheet.findChildren<CListCtrlStyled*>()) {
        for (int column = 0; column < list->columnCount(); ++column)
            seen.titles.append(list->headerItem()->text(column));
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            seen.cells.append(list->topLevelItem(row)->text(0));
    }
    return seen;
}

TEST(JapaneseRoad, TheChannelAndALibraryDevicesSheetShowTheDictionarysTexts)
{
    RoadConsole road;
    road.AnswerDialog([](QDialog& dialog) {
        ASSERT_NE(dynamic_cast<CPropChanAddCard*>(&dialog), nullptr);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    ASSERT_TRUE(road.Start());
    ASSERT_TRUE(RoadConsole::WaitUntil([&road] { return road.DialogsRun() > 0; }));

    QTreeWidgetItem* channel = FindTreeItem(road.ConfigurationView(), QStringLiteral("EtherNet/IP"));
    ASSERT_NE(channel, nullptr) << JapaneseText(TreeLines(road.ConfigurationView()));
    DoubleClickItem(road.ConfigurationView(), channel);
    ASSERT_TRUE(RoadConsole::WaitUntil(
        [&road] { return road.ChannelTree() && road.ChannelTree()->topLevelItemCount() > 0; }));
    road.Shot(QStringLiteral("japanese-channel"));
    // The node rules name the nodes by their keys' texts; the port's value
    // is its entry, translated.
    EXPECT_EQ(TreeLines(road.ChannelTree()),
              (QStringList{QStringLiteral("Ethernet: オートネゴシエーション"),
                           QStringLiteral("TCP/IP: Static -   0.  0.  0.  0")}))
        << JapaneseText(TreeLines(road.ChannelTree()));
    ASSERT_GT(road.LibraryTree()->topLevelItemCount(), 0);
    EXPECT_EQ(road.LibraryTree()->topLevelItem(0)->text(0), QStringLiteral("デバイスライブラリ"));
    QTreeWidgetItem* devices = FindTreeItem(road.LibraryTree(), QStringLiteral("EtherNet/IPデバイス"));
    ASSERT_NE(devices, nullptr) << JapaneseText(TreeLines(road.LibraryTree()));
    ASSERT_GT(devices->childCount(), 0);

    // The channel node's sheet, then the first library device's, each
    // looked at and cancelled.
    SheetSeen seen;
    const auto lookAt = [&road, &seen](const QString& shot) {
        road.AnswerModal([](QWidget& window) { return SheetTabs(window) != nullptr; },
                         [&road, &seen, shot](QWidget& window) {
                             seen = ReadSheet(window);
                             road.Shot(shot);
                         });
    };
    lookAt(QStringLiteral("japanese-ethernet-sheet"));
    ClickItem(road.ChannelTree(), road.ChannelTree()->topLevelItem(0));
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kJapaneseChannelProperties));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_EQ(seen.tabs, (QStringList{"一般", "ユーザーデータ"})) << JapaneseText(seen.tabs);
    // The General page's rows, named by the dictionary.
    EXPECT_EQ(seen.cells.mid(0, 2), (QStringList{"タイムアウト", "I/Oコネクションタイムアウト"}))
        << JapaneseText(seen.cells);

    lookAt(QStringLiteral("japanese-device-sheet"));
    ClickItem(road.LibraryTree(), devices->child(0));
    Focus(road.LibraryTree());
    ASSERT_TRUE(road.RunCommand(kJapaneseLibraryProperties));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    // The sheet's list takes its titles from the string table, its rows'
    // names from the dictionary.
    EXPECT_EQ(seen.titles, (QStringList{"Name", "Value", "Unit"}));
    for (const char* name : {"EDSタイプ", "EDSファイル", "カタログ番号"})
        EXPECT_TRUE(seen.cells.contains(QString::fromUtf8(name))) << JapaneseText(seen.cells);
    EXPECT_TRUE(road.UnexpectedErrors().isEmpty()) << JapaneseText(road.UnexpectedErrors());
    EXPECT_TRUE(road.TakeStrayModals().isEmpty());
}

} // namespace
} // namespace korvo::road
