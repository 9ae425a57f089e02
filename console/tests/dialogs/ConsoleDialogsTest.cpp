// The console's dialogs shown offscreen and answered through their buttons,
// never run modally: texts, checks, the element list and the listing.

#include "CAccessDLL.h"
#include "CAppInfo.h"
#include "CAppMaskAddrCtl.h"
#include "CAppStatic.h"
#include "CDlgAbout.h"
#include "CDlgFilterEquipList.h"
#include "CDlgListingOrva.h"
#include "CDlgPreferences.h"
#include "CPageBoard.h"
#include "CPropChanAddCard.h"
#include "ConsoleFixedText.h"
#include "ConsoleStrings.h"
#include "MessageBoxes.h"
#include "ProtocolBindingHost.h"
#include "TestBindingHost.h"
#include "ScriptedMessageHost.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <filesystem>

namespace {

using korvo::test::findControl;

// Controls are found by their number as object name. The ASSERT leaves just this helper: the
// failure is recorded, but the calling test goes on with its next line.
void Click(QWidget* root, unsigned id)
{
    auto* button = findControl<QPushButton>(root, QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

QByteArray Address(const CPageBoard& page)
{
    tagMASK_ADDR value = {};
    page.GetAddressControl()->GetAddress(0, &value);
    return QByteArray(reinterpret_cast<const char*>(value.abyPart), 4);
}

TEST(ConsoleDialogs, AboutShowsTitleManufacturerAndVersion)
{
    ScriptedMessageHost messages;
    CAppInfo info(messages);
    info.m_strTitle = QStringLiteral("Scanner Tool");
    info.m_strManufacturer = QStringLiteral("Maker");
    CDlgAbout about(info, QStringLiteral("V1.2"));
    // show() returns at once, unlike exec(), so the test can press the button itself and read the
    // result afterwards.
    about.show();
    CAppStatic* title = about.GetTitleLabel();
    EXPECT_EQ(title->objectName(), QStringLiteral("5404"));
    EXPECT_EQ(title->text(), QStringLiteral("Scanner Tool"));
    EXPECT_EQ(title->font().pointSize(), 14);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->GetTextColor(), QColor(0, 0, 255));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Scanner Tool"));
    EXPECT_EQ(findControl<QLabel>(&about, "5405")->text(), ConsoleString(320));
    // Two empty texts would also pass the comparison above, so the string must be shown to exist.
    EXPECT_FALSE(ConsoleString(320).isEmpty());
    EXPECT_EQ(findControl<QLabel>(&about, "5406")->text(), QStringLiteral("Maker"));
    EXPECT_EQ(findControl<QLabel>(&about, "5407")->text(), QStringLiteral("V1.2"));
    Click(&about, 1);
    EXPECT_EQ(about.result(), QDialog::Accepted);

    // With no title the label falls back to KORVO, while the window caption uses the title as it
    // is and ends after "About ".
    info.m_strTitle.clear();
    CDlgAbout plain(info, QString());
    EXPECT_EQ(plain.GetTitleLabel()->text(), QStringLiteral("KORVO"));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("About "));
}

TEST(ConsoleDialogs, PreferencesKeepTheLogSizeBetweenOneAndTwoMillion)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        bool box;
    };
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, an allowed size, so it checks that
    // the range test sees the full number. "12a" is refused as well, but without the box.
    const Case cases[] = {
        {"2000000", true, false}, {"1", true, false},          {"0", false, true},
        {"2000001", false, true}, {"4294967297", false, true}, {"12a", false, false},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes({}, QString());
        CDlgPreferences dialog(boxes);
        // Set before show() so that the check box can take it over; the expectation below finds it
        // unchecked.
        dialog.m_bAddDate = 0;
        dialog.show();
        EXPECT_FALSE(findControl<QCheckBox>(&dialog, "5384")->isChecked());
        findControl<QLineEdit>(&dialog, "5383")->setText(QString::fromLatin1(c.typed));
        Click(&dialog, 1);
        // A refused entry leaves the dialog open for correction, and the size stays at 1024, the
        // value it had before.
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.typed;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        const QStringList expected =
            c.box ? QStringList{QStringLiteral("Enter a number between 1 and 2000000.")} : QStringList{};
        EXPECT_EQ(boxes.Shown(), expected) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialog.m_nMaxLogSize, QString::fromLatin1(c.typed).toUInt());
        } else {
            EXPECT_EQ(dialog.m_nMaxLogSize, 1024u);
        }
    }
}

// A description with board types 0, 2, 3 and 255 defined; 0 and 255 never
// reach the list. Type 3 has a default address, type 2 a bad one.
class ElementSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Define(0, "Zero", "", "1.1.1.1");
        Define(2, "TZ46KMD27", "Scanner module", "256.1.1.1");
        Define(3, "Adapter", "Adapter module", "10.0.0.5");
        Define(254, "Last", "Last type", "");
    }
    // The name field takes two texts, the name at its start and the default address from
    // kBoardNameAddressColumn on, as in the rows built from hardware files.
    void Define(int type, const char* name, const char* description, const char* address)
    {
        st_board_type& board = m_info.BoardTable()[type];
        board.number_of_channel = 1;
        SetFixedText(board.name, QString::fromLatin1(name));
        SetFixedText(board.name, QString::fromLatin1(address), kBoardNameAddressColumn);
        SetFixedText(board.identification, QString::fromLatin1(description));
    }
    // The sheet shown on a page of the given mode and type.
    std::unique_ptr<CPropChanAddCard> Sheet(bool adding, quint8 type, bool diagnostic = false)
    {
        // Each call replaces m_page, so the pointer belongs to the sheet made last. The mode, type
        // and address are set before the sheet is built and shown, which lets it open with the row
        // of that type selected.
        m_page = new CPageBoard(m_info, m_boxes);
        m_page->m_bAdding = adding ? 1 : 0;
        m_page->m_byType = type;
        const quint8 address[4] = {192, 168, 1, 10};
        std::copy(std::begin(address), std::end(address), m_page->m_abyAddress);
        auto sheet = std::make_unique<CPropChanAddCard>(QStringLiteral("Element Properties"), m_page,
                                                        QStringLiteral("Element 1:"), nullptr, diagnostic);
        sheet->show();
        return sheet;
    }
    // Reads the type numbers in the order shown, so the same helper checks both which types are
    // offered and how they are sorted.
    QStringList Types() const
    {
        QStringList types;
        for (int row = 0; row < m_page->GetList()->topLevelItemCount(); ++row)
            types << m_page->GetList()->topLevelItem(row)->data(0, Qt::UserRole).toString();
        return types;
    }
    // Makes the row with this type current, as a user's click would. If no row matches, the
    // selection stays as it was and nothing is reported.
    void SelectType(int type)
    {
        QTreeWidget* list = m_page->GetList();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->data(0, Qt::UserRole).toInt() == type)
                list->setCurrentItem(list->topLevelItem(row));
        }
    }

    ScriptedMessageHost m_messages;
    CAppInfo m_info{m_messages};
    // The answers are used up in order: the first question gets "cancel", the second "ok". The
    // removal test depends on no other box appearing before them.
    ScriptedMessageBoxes m_boxes{{QStringLiteral("cancel"), QStringLiteral("ok")}, QString()};
    CPageBoard* m_page = nullptr;
};

TEST_F(ElementSheet, ButtonsAndListOfTheDefinedTypes)
{
    auto sheet = Sheet(false, 3);
    EXPECT_EQ(findControl<QPushButton>(sheet.get(), "2")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(findControl<QPushButton>(sheet.get(), "9")->text(), QStringLiteral("&Help"));
    // Being hidden says something here because the sheet itself is shown; children of a hidden
    // window count as not visible anyway.
    EXPECT_FALSE(findControl<QPushButton>(sheet.get(), "12321")->isVisible());
    // OK stands where Cancel stood, Cancel where Apply stood.
    EXPECT_LT(findControl<QPushButton>(sheet.get(), "1")->x(),
              findControl<QPushButton>(sheet.get(), "2")->x());
    EXPECT_EQ(sheet->GetTabs()->tabText(0), QStringLiteral("Element 1:"));
    // Type 0 has a row in the table but is not offered. Before a header click the order follows
    // the type numbers.
    EXPECT_EQ(Types(), (QStringList{"2", "3", "254"}));
    QTreeWidget* list = m_page->GetList();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Type"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Description"));
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("Adapter"));
    EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Adapter module"));
    EXPECT_EQ(Address(*m_page), QByteArray("\xC0\xA8\x01\x0A", 4));
    EXPECT_TRUE(list->isEnabled());

    // A header click sorts by that column, flipping the direction.
    emit list->header()->sectionClicked(0);
    EXPECT_EQ(Types(), (QStringList{"2", "254", "3"}));
    emit list->header()->sectionClicked(0);
    EXPECT_EQ(Types(), (QStringList{"3", "254", "2"}));
}

TEST_F(ElementSheet, AddingTakesTheTypesDefaultAddressWhenItIsValid)
{
    // Adding starts at type 0, which has no row, with the address 192.168.1.10. Choosing type 3
    // replaces it with that type's default, 10.0.0.5.
    auto sheet = Sheet(true, 0);
    SelectType(3);
    EXPECT_EQ(Address(*m_page), QByteArray("\x0A\x00\x00\x05", 4));
    SelectType(2); // 256.1.1.1: the address stays
    EXPECT_EQ(Address(*m_page), QByteArray("\x0A\x00\x00\x05", 4));
    Click(sheet.get(), 1);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(m_page->m_byType, 2);
    EXPECT_EQ(m_page->m_bCreatedOrRemoved, 1u);
    // The page's own bytes now hold the address taken from type 3, although type 2 was the one
    // confirmed.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m_page->m_abyAddress), 4),
              QByteArray("\x0A\x00\x00\x05", 4));
}

TEST_F(ElementSheet, OkWithoutSelectionStaysOpenAndDiagnosticModeLocks)
{
    auto sheet = Sheet(false, 3, true);
    EXPECT_FALSE(m_page->GetList()->isEnabled());
    EXPECT_FALSE(m_page->GetAddressControl()->isEnabled());
    // The list is disabled for the user, but code can still clear its selection. OK then has no
    // type to take, so the sheet stays open and reports nothing.
    m_page->GetList()->clearSelection();
    Click(sheet.get(), 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(m_page->m_bCreatedOrRemoved, 0u);
}

TEST_F(ElementSheet, EditingReportsATypeChangeAndAsksBeforeRemoving)
{
    {
        // The inner block destroys the first sheet before the second call to Sheet points m_page
        // at a new page.
        auto sheet = Sheet(false, 3);
        SelectType(2);
        Click(sheet.get(), 1);
        EXPECT_EQ(m_page->m_bTypeChanged, 1u);
        EXPECT_EQ(m_page->m_bCreatedOrRemoved, 0u);
        // Changing from one type to another asks no question, which leaves both scripted answers
        // for the removal below.
        EXPECT_TRUE(m_boxes.Shown().isEmpty());
    }
    // The type "none": a row whose data is -1 counts as type 0.
    auto sheet = Sheet(false, 3);
    // Passing the list as parent adds the row to it and makes the list its owner, so the test does
    // not delete it.
    auto* none = new QTreeWidgetItem(m_page->GetList(), {QStringLiteral("None")});
    none->setData(0, Qt::UserRole, -1);
    m_page->GetList()->setCurrentItem(none);
    Click(sheet.get(), 1); // Cancel
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(m_page->m_bCreatedOrRemoved, 0u);
    Click(sheet.get(), 1); // OK
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(m_page->m_bCreatedOrRemoved, 1u);
    EXPECT_EQ(m_page->m_byType, 0);
    // The same question came twice, once for each press of OK: the refused removal kept the sheet
    // open and the confirmed one closed it.
    EXPECT_EQ(m_boxes.Shown(), QStringList(2, ConsoleString(33001)));
}

// Reads the calls the test library has noted in an environment variable. An unset variable gives a
// null pointer, from which a std::string must not be built, so it becomes an empty text.
std::string Journal()
{
    const char* text = std::getenv("KORVO_TEST_JOURNAL");
    return text ? text : "";
}

TEST(ConsoleDialogs, SortDialogSetsTheLibrarysFilterOnlyOnAChange)
{
    TestBindingHost host;
    CAccessDLL binding(host, QStringLiteral("KorvoTestProtocol.dll"));
    ASSERT_EQ(binding.Init(false), 1);
    for (int choice : {0, 1}) {
        // Clears the journal for each round; otherwise a call noted earlier could pass for one
        // made by this dialog.
        unsetenv("KORVO_TEST_JOURNAL");
        CDlgFilterEquipList dialog(&binding);
        dialog.show();
        QTreeWidget* list = dialog.GetList();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Choose the type of sort"));
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Devices"));
        EXPECT_EQ(list->topLevelItem(1)->text(0), QString(49, u'v'));
        EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 7);
        EXPECT_TRUE(list->topLevelItem(0)->isSelected());
        // Row 0 is already selected when the dialog opens, so choosing it is no change and OK must
        // not call the library. Row 1 is a change.
        list->setCurrentItem(list->topLevelItem(choice));
        Click(&dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.IsChanged(), choice == 1);
        EXPECT_EQ(Journal().find("EquipListSetFilter") != std::string::npos, choice == 1);
        if (choice == 1) {
            // The value passed is 1, while the row's own data is 7.
            EXPECT_NE(Journal().find("full:EquipListSetFilter=1;"), std::string::npos);
        }
    }

    // Without a binding the dialog still opens and closes: the list is empty, OnInitDialog returns
    // false and OK reports no change.
    CDlgFilterEquipList unbound(nullptr);
    unbound.show();
    EXPECT_FALSE(unbound.OnInitDialog());
    EXPECT_EQ(unbound.GetList()->topLevelItemCount(), 0);
    Click(&unbound, 1);
    EXPECT_FALSE(unbound.IsChanged());
    // The environment belongs to the whole process, so the journal is removed for the tests that
    // follow.
    unsetenv("KORVO_TEST_JOURNAL");
}

// A viewer that records its arguments, one per line, then "end".
QString RecordingProgram(const korvo::test::ScopedTempDir& dir, const std::string& name)
{
    const std::filesystem::path script = dir / name;
    korvo::test::writeFileText(script,
                               "#!/bin/sh\nrecord=\"$0.record\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" "
                               ">> \"$record\"; done\necho end >> \"$record\"\n");
    // The file must be executable by its owner before it can be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return QString::fromStdString(script.string());
}

// The program runs as a separate process, so its record is polled every 20 ms for up to 5 seconds.
// On a timeout the result is empty, and the caller's comparison fails instead of the test hanging.
QStringList WaitForRecord(const QString& program)
{
    QFile record(program + QStringLiteral(".record"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (record.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
            record.close();
            // "end" is the last line the script writes; without waiting for it, a half-written
            // record could be taken for the whole.
            if (lines.contains(QStringLiteral("end")))
                return lines;
        }
        QThread::msleep(20);
    }
    return {};
}

TEST(ConsoleDialogs, ListingIsOpenedAndPrintedWithItsPathAsOneArgument)
{
    korvo::test::ScopedTempDir dir;
    // The folder name contains a space and a command substitution. A shell given the path unquoted
    // would split it and create a file named x, which the checks at the end look for.
    const std::filesystem::path folder = dir / "a b $(touch x)";
    std::filesystem::create_directories(folder);
    const QString configDir = QString::fromStdString(folder.string());
    const QString viewer = RecordingProgram(dir, "viewer");
    const QString printer = RecordingProgram(dir, "printer");
    // These variables name the programs used for opening and printing, so the recording scripts
    // run instead of a real viewer or printer.
    qputenv("KORVO_OPEN_PROGRAM", viewer.toUtf8());
    qputenv("KORVO_PRINT_PROGRAM", printer.toUtf8());
    ScriptedMessageBoxes boxes({}, QString());
    CDlgListingOrva dialog(configDir, boxes, nullptr);
    dialog.show();

    // The listing does not exist yet, so both buttons must answer with the box.
    Click(&dialog, CDlgListingOrva::kPreviewId);
    Click(&dialog, CDlgListingOrva::kPrintId);
    EXPECT_EQ(boxes.Shown(), QStringList(2, QStringLiteral("The listing file is not found!")));

    const QString listing = configDir + QStringLiteral("/protocol configuration.lst");
    korvo::test::writeFileText((folder / "protocol configuration.lst").string(), "listing");
    Click(&dialog, CDlgListingOrva::kPreviewId);
    EXPECT_EQ(WaitForRecord(viewer), (QStringList{listing, QStringLiteral("end")}));
    Click(&dialog, CDlgListingOrva::kPrintId);
    EXPECT_EQ(WaitForRecord(printer), (QStringList{listing, QStringLiteral("end")}));
    // Still the two boxes from before: opening and printing an existing listing shows none.
    EXPECT_EQ(boxes.Shown().size(), 2);
    // Nothing else ran: no shell expanded the folder's name.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    // Removed so that later tests in the same process do not start scripts from this test's
    // temporary folder.
    qunsetenv("KORVO_OPEN_PROGRAM");
    qunsetenv("KORVO_PRINT_PROGRAM");
}

} // namespace
