// The menu and toolbar scripts and the console's own resources.

#include "CResourceModule.h"
#include "ResourceScript.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

namespace {

// The good script covers a comment line, a separator, a nested popup and both escapes: \t turns
// into a tab and \" into a quote. The popup's three entries are the item, the separator and the
// inner popup, whose END must not close the outer one.
TEST(ResourceScript, MenusAndTheirFaults)
{
    MenuResource menu;
    QString error;
    ASSERT_TRUE(ParseMenuScript(
        QStringLiteral("# comment\nPOPUP \"&File\"\n  MENUITEM 20201 \"&Save\\tCtrl+S\"\n"
                       "  SEPARATOR\n  POPUP \"E&xport\"\n    MENUITEM 20243 \"Say \\\"x\\\"\"\n"
                       "  END\nEND\n"),
        menu, error))
        << error.toStdString();
    ASSERT_EQ(menu.size(), 1);
    ASSERT_EQ(menu[0].items.size(), 3);
    EXPECT_EQ(menu[0].items[0].text, QStringLiteral("&Save\tCtrl+S"));
    EXPECT_EQ(menu[0].items[0].id, 20201u);
    EXPECT_EQ(menu[0].items[1].kind, MenuResourceItem::Kind::Separator);
    EXPECT_EQ(menu[0].items[2].items[0].text, QStringLiteral("Say \"x\""));

    // Messages are compared word for word. Line numbers count from 1, and a popup left open has
    // none because it is noticed at the end of the text. A command id of 0 is refused, as is
    // 70000, which does not fit in 16 bits. Seven open popups pass, since the eighth is the first
    // to be reported.
    struct Case
    {
        const char* script;
        const char* error;
    } faults[] = {
        {"POPUP \"A\"\n MENUITEM 1 \"x\"\n", "POPUP without END"},
        {"END\n", "line 1: END without POPUP"},
        {"POPUP \"A\"\nEND\nEND\n", "line 3: END without POPUP"},
        {"POPUP \"A\n", "line 1: unterminated text"},
        {"POPUP \"A\"\n MENUITEM 0 \"x\"\nEND\n", "line 2: bad command id"},
        {"POPUP \"A\"\n MENUITEM 70000 \"x\"\nEND\n", "line 2: bad command id"},
        {"POPUP \"A\"\n MENUITEM 5\nEND\n", "line 2: unknown entry"},
        {"BUTTON 5\n", "line 1: unknown entry"},
        {"POPUP \"1\"\nPOPUP \"2\"\nPOPUP \"3\"\nPOPUP \"4\"\nPOPUP \"5\"\nPOPUP \"6\"\nPOPUP \"7\"\nPOPUP "
         "\"8\"\n",
         "line 8: popups nested too deep"},
    };
    for (const Case& c : faults) {
        // Holds one entry before the call, and still has one afterwards: a failed parse must not
        // empty the caller's menu.
        MenuResource kept{MenuResourceItem{}};
        EXPECT_FALSE(ParseMenuScript(QString::fromLatin1(c.script), kept, error)) << c.script;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.script;
        EXPECT_EQ(kept.size(), 1);
    }
}

// A separator takes a place in the button list as id 0, so the list has three entries for two
// buttons. The faults are an empty script, a button before the TOOLBAR line, a width of 0, a
// height of 999, an id that is no number and a menu entry in a toolbar.
TEST(ResourceScript, ToolBarsAndTheirFaults)
{
    ToolBarResource toolbar;
    QString error;
    ASSERT_TRUE(
        ParseToolBarScript(QStringLiteral("TOOLBAR 16 15\nBUTTON 7\nSEPARATOR\nBUTTON 8\n"), toolbar, error));
    EXPECT_EQ(toolbar.imageSize, QSize(16, 15));
    EXPECT_EQ(toolbar.buttons, (QList<unsigned>{7, 0, 8}));
    const char* faults[] = {"",
                            "BUTTON 7\n",
                            "TOOLBAR 0 15\n",
                            "TOOLBAR 16 999\n",
                            "TOOLBAR 16 15\nBUTTON x\n",
                            "TOOLBAR 16 15\nMENUITEM 7 \"a\"\n"};
    for (const char* script : faults)
        EXPECT_FALSE(ParseToolBarScript(QString::fromLatin1(script), toolbar, error)) << script;
}

TEST(CResourceModule, ConsoleResources)
{
    const CResourceModule& console = CResourceModule::Console();
    // Compares addresses: the current module has to be the console object itself, not an equal
    // copy.
    EXPECT_EQ(&CResourceModule::Current(), &console);
    MenuResource frame, channel;
    ASSERT_TRUE(console.LoadMenu(150, frame));
    ASSERT_TRUE(console.LoadMenu(297, channel));
    EXPECT_EQ(frame.size(), 5);
    EXPECT_EQ(channel.size(), 8);
    ToolBarResource main, items;
    ASSERT_TRUE(console.LoadToolBar(167, main));
    ASSERT_TRUE(console.LoadToolBar(186, items));
    EXPECT_EQ(main.buttons, (QList<unsigned>{20202, 0, 20201, 0, 32787, 0, 20220, 20227, 32067, 57664}));
    EXPECT_EQ(items.buttons, (QList<unsigned>{33073, 32087, 32080}));
    // The strip holds one 16 by 15 image per real button. The list has 10 entries, 3 of them
    // separators, which leaves 7 images and a width of 112; the second toolbar has no separator
    // and comes to 48.
    EXPECT_EQ(console.LoadBitmap(167, main.imageSize).size(), QSize(7 * 16, 15));
    EXPECT_EQ(console.LoadBitmap(186, items.imageSize).size(), QSize(3 * 16, 15));
    for (unsigned id : {20003u, 20201u, 57664u, 32788u})
        EXPECT_EQ(console.LoadIcon(QString::number(id)).size(), QSize(16, 16)) << id;
    // A name that leads out of the icon folder gives a null icon, although menu 150 was loaded
    // above.
    EXPECT_TRUE(console.LoadIcon(QStringLiteral("../menu/150")).isNull());
    QString error;
    MenuResource none;
    // The error argument is optional, as the calls above show; when it is given, a failed load
    // must fill it.
    EXPECT_FALSE(console.LoadMenu(151, none, &error));
    EXPECT_FALSE(error.isEmpty());
    // Drops the last folder of the path, here "/html", to get the root under which a library's
    // resources lie. An empty path gives an empty root.
    EXPECT_EQ(CResourceModule::RootOfChainedFolder(QStringLiteral(":/KORVO_Protocol/html")),
              QStringLiteral(":/KORVO_Protocol"));
    EXPECT_TRUE(CResourceModule::RootOfChainedFolder(QString()).isEmpty());
}

// The protocol library's menu and toolbar as the library's folder carries
// them (their images are checked with the icon set).
TEST(CResourceModule, ProtocolLibraryResources)
{
    // Read straight from the source tree, so the test needs no built library, but the source
    // folder must still be in place when it runs.
    QFile menuFile(QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/entry/resources/100"));
    QFile toolbarFile(QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/entry/resources/102"));
    ASSERT_TRUE(menuFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(toolbarFile.open(QIODevice::ReadOnly));
    MenuResource menu;
    ToolBarResource toolbar;
    QString error;
    ASSERT_TRUE(ParseMenuScript(QString::fromUtf8(menuFile.readAll()), menu, error)) << error.toStdString();
    ASSERT_TRUE(ParseToolBarScript(QString::fromUtf8(toolbarFile.readAll()), toolbar, error))
        << error.toStdString();
    ASSERT_EQ(menu.size(), 1);
    QList<unsigned> ids;
    for (const MenuResourceItem& item : menu[0].items)
        ids.append(item.id);
    // Separators appear as id 0 here too, so the comparison fixes the grouping of the commands as
    // well as their order.
    EXPECT_EQ(ids, (QList<unsigned>{20010, 20003, 20026, 20021, 0, 20017, 20018, 20019, 20020, 0, 20005}));
    EXPECT_EQ(toolbar.buttons, (QList<unsigned>{20003, 20005, 20010, 0, 20006, 20016, 0, 20014, 20015, 20009,
                                                0, 20022, 20023}));
}

} // namespace
