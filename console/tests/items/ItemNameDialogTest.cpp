// The item name dialogs and the device name dialog, driven by clicks and
// keys over the full item implementation with declared modules.

#include "CDlgTopicName.h"
#include "CItemBitNameDlg.h"
#include "CItemOtherNameDlg.h"
#include "ConsoleStrings.h"
#include "ItemNames.h"
#include "MessageBoxes.h"
#include "UseTagFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace item_name_dialog_test {

// Finds a control by its object name, which is the control's number as text. The search goes
// through nested children and gives null if none of them has both the name and the widget type.
template <typename Widget> Widget* Child(QWidget& dialog, const char* id)
{
    return dialog.findChild<Widget*>(QString::fromLatin1(id));
}

// Takes push buttons and radio buttons alike. The assertion leaves only this helper, not the
// calling test, and a disabled button ignores the click.
void Click(QWidget& dialog, const char* id)
{
    QAbstractButton* button = Child<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    // The button's own click, as the mouse's press and release on it give.
    button->click();
}

// Replaces the name by real key presses, so that what the dialog does to typed text, such as
// turning it into capitals, takes part in the test.
void Type(QWidget& dialog, const QString& text)
{
    QLineEdit* edit = Child<QLineEdit>(dialog, "1006");
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Fixture with one device of two modules. The dialogs are filled for module A, whose root is ROOT,
// while module B serves to hold names that are already taken elsewhere in the device.
class ItemNameDialogs : public UseTagFixture
{
protected:
    ItemNameDialogs()
    {
        device = Declare(NewDeviceItem(), 3, {{QStringLiteral("A"), 16, 32}, {QStringLiteral("B"), 64, 64}});
        device->modules.front()->strRoot = QStringLiteral("ROOT");
        ui.host = &host;
    }
    // Sets the range and the direction before OnInitDialog, which proposes the name from them. The
    // first place and the count are bits for the bit dialog and bytes for the numeric one. The
    // dialog is shown without being run, so staying visible after OK means that it refused.
    template <typename Dialog> void Fill(Dialog& dialog, int first, int count, quint32 direction = 0)
    {
        dialog.m_pDevice = device;
        dialog.m_pModule = device->modules.front().get();
        dialog.m_nFirst = first;
        dialog.m_nCount = count;
        dialog.m_nDirection = direction;
        dialog.m_pItems = &items;
        dialog.OnInitDialog();
        dialog.show();
    }
    QString Edit(QWidget& dialog) { return Child<QLineEdit>(dialog, "1006")->text(); }
    bool Enabled(QWidget& dialog, const char* id) { return Child<QWidget>(dialog, id)->isEnabled(); }
    // An item of the second module's output, taken by its name.
    void Occupy(const QString& name)
    {
        // Placed in the other module and the other direction than the dialogs use, so a clash
        // proves that the check covers the whole device.
        auto item = std::make_unique<st_tag>();
        item->strName = name;
        item->dwDirection = kItemOutput;
        device->modules.back()->items.push_back(std::move(item));
    }

    st_topic* device = nullptr;
    ItemUi ui;
};

// One call replaces only the first star and returns 1, or 0 if there is none.
TEST(ItemNames, StarReplacementAndPatterns)
{
    QString name = QStringLiteral("A-*-*");
    EXPECT_EQ(ReplaceNameStar(name, 12), 1);
    EXPECT_EQ(name, QStringLiteral("A-12-*"));
    QString none = QStringLiteral("ROOT");
    EXPECT_EQ(ReplaceNameStar(none, 1), 0);
    // With the star replaced by 3 the name still has 251 characters. A limit of 240 refuses it and
    // leaves the star in place, which is why the next call can succeed.
    QString far = QString(250, u'A') + u'*';
    EXPECT_EQ(ReplaceNameStar(far, 3, 240), 0);
    EXPECT_EQ(ReplaceNameStar(far, 3), 1);
    EXPECT_EQ(ItemNameAt(QStringLiteral("R"), 1, kItemReal, 4), QStringLiteral("R-QF4"));
    EXPECT_EQ(ArrayItemName(QStringLiteral("R"), 0, kItemDword, 4, 2), QStringLiteral("R-IDW4-2"));
}

// A single bit gets a finished name and no array choice. Several bits get a pattern with a star,
// or in array mode one name made of the first bit and the count.
TEST_F(ItemNameDialogs, BitDialogProposesNamesByModeAndCount)
{
    CItemBitNameDlg one(ui);
    Fill(one, 0, 1);
    EXPECT_EQ(Edit(one), QStringLiteral("ROOT-IX0"));
    EXPECT_FALSE(Enabled(one, "5283"));
    EXPECT_EQ(Child<QLabel>(one, "5285")->text(), QStringLiteral("Item Name (50 char max) :"));

    // Help, by its button and by the help key.
    int helps = 0;
    // Set before the second dialog is built, since the dialog receives its services on
    // construction.
    ui.openHelp = [&helps] { ++helps; };
    CItemBitNameDlg eight(ui);
    Fill(eight, 16, 8, 1);
    Click(eight, "9");
    eight.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&eight));
    QTest::keyClick(eight.GetNameEdit(), Qt::Key_F1);
    EXPECT_EQ(helps, 2);
    EXPECT_EQ(Edit(eight), QStringLiteral("ROOT-QX*"));
    Type(eight, QStringLiteral("mine"));
    EXPECT_EQ(Edit(eight), QStringLiteral("MINE"));
    // Changing the mode replaces the typed name with a new proposal: first bit 16, 8 bits, so
    // ROOT-QX16-8.
    Click(eight, "5283");
    EXPECT_EQ(Edit(eight), QStringLiteral("ROOT-QX16-8"));
    Click(eight, "1007");
    EXPECT_EQ(eight.result(), QDialog::Accepted);
    EXPECT_EQ(eight.m_strName, QStringLiteral("ROOT-QX16-8"));
    EXPECT_EQ(eight.m_nMode, CItemNameDlg::kArray);
}

// A type is offered only if the byte count divides evenly by its size. Three bytes leave just the
// byte type, six allow words but no reals, and eight hold two dwords.
TEST_F(ItemNameDialogs, NumericDialogOffersWhatTheBytesHold)
{
    CItemOtherNameDlg three(ui);
    Fill(three, 0, 3);
    EXPECT_TRUE(Enabled(three, "5280"));
    EXPECT_FALSE(Enabled(three, "5279"));
    EXPECT_FALSE(Enabled(three, "5282"));
    EXPECT_FALSE(Enabled(three, "5281"));
    EXPECT_TRUE(Enabled(three, "5283"));

    CItemOtherNameDlg eight(ui);
    Fill(eight, 4, 8);
    // Bytes 4 to 11 make two dwords, hence a star for single items and IDW4-2 for the array, which
    // is first byte 4 and two elements.
    Click(eight, "5282");
    EXPECT_EQ(Edit(eight), QStringLiteral("ROOT-IDW*"));
    Click(eight, "5283");
    EXPECT_EQ(Edit(eight), QStringLiteral("ROOT-IDW4-2"));
    Click(eight, "5284");
    EXPECT_EQ(Edit(eight), QStringLiteral("ROOT-IDW*"));

    CItemOtherNameDlg six(ui);
    Fill(six, 0, 6);
    Click(six, "5281");
    EXPECT_FALSE(Enabled(six, "5281"));
    EXPECT_FALSE(Child<QRadioButton>(six, "5281")->isChecked());
    EXPECT_EQ(six.m_nType, CItemOtherNameDlg::kByte);
    Click(six, "5279");
    EXPECT_TRUE(Child<QRadioButton>(six, "5279")->isChecked());
    EXPECT_TRUE(Enabled(six, "5279"));
    EXPECT_EQ(Edit(six), QStringLiteral("ROOT-IW*"));

    // Array mode then asks for two dwords; with four bytes a dword is only
    // a single item, and the array choice goes.
    CItemOtherNameDlg four(ui);
    Fill(four, 8, 4);
    Click(four, "5282");
    EXPECT_EQ(Edit(four), QStringLiteral("ROOT-IDW8"));
    EXPECT_FALSE(Enabled(four, "5283"));
    Click(four, "1007");
    EXPECT_EQ(four.result(), QDialog::Accepted);
    EXPECT_EQ(four.m_nType, CItemOtherNameDlg::kDword);
}

// OK checks the text against the mode: several single items need a star, while one item or an
// array must not have one. Every name a pattern yields has to be free.
TEST_F(ItemNameDialogs, OkRefusesStarsPatternsAndUsedNames)
{
    Occupy(QStringLiteral("ROOT-IX5"));
    struct Case
    {
        int first;
        int count;
        const char* mode; // the radio clicked
        const char* text;
        unsigned message; // 0: accepted
    };
    // With ROOT-IX5 taken, the range 4 and 5 fails on its second name, while 6 and 7 pass with the
    // same pattern.
    for (const Case& row : {Case{0, 4, "5284", "ROOT-IX", 33663}, Case{0, 4, "5283", "ROOT-*", 33661},
                            Case{0, 1, "5284", "ROOT-*", 33661}, Case{5, 1, "5284", "ROOT-IX5", 33662},
                            Case{4, 2, "5284", "ROOT-IX*", 33662}, Case{6, 2, "5284", "ROOT-IX*", 0}}) {
        host.boxes.clear();
        CItemBitNameDlg dialog(ui);
        Fill(dialog, row.first, row.count);
        Click(dialog, row.mode);
        Type(dialog, QString::fromLatin1(row.text));
        Click(dialog, "1007");
        if (row.message == 0) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.text;
            EXPECT_TRUE(host.boxes.isEmpty()) << row.text;
            continue;
        }
        EXPECT_TRUE(dialog.isVisible()) << row.text;
        EXPECT_EQ(host.boxes, QStringList{ConsoleString(row.message)}) << row.text;
        EXPECT_EQ(Edit(dialog), QString::fromLatin1(row.text));
    }
    // A name too long for one of the items the pattern makes.
    host.boxes.clear();
    CItemOtherNameDlg dialog(ui);
    // Twenty bytes are numbered 0 to 19. With 49 letters in front, 0 to 9 give 50 characters and
    // still fit, but 10 and up give 51, so the refusal depends on checking beyond the first name.
    Fill(dialog, 0, 20);
    Type(dialog, QString(49, u'A') + u'*');
    Click(dialog, "1007");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes.front().contains(QStringLiteral("50"))) << host.boxes.front().toStdString();
    // Bad characters are the item rules' refusal.
    host.boxes.clear();
    Type(dialog, QStringLiteral("ROOT-I#*"));
    Click(dialog, "1007");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(host.boxes.size(), 1);
}

// Two sets of message boxes are in play: the dialog reports a name used by another device through
// its own, while the item rules report an empty name through the host.
TEST_F(ItemNameDialogs, DeviceNameDialogChecksRulesAndOtherDevices)
{
    st_topic* other = Declare(NewDeviceItem(QStringLiteral("Other")), 4, {});
    other->strName = QStringLiteral("PUMP");
    ScriptedMessageBoxes boxes({}, QString());
    CDlgTopicName dialog(QStringLiteral("DEVICE-A"), device->nEquip, &items, boxes);
    dialog.show();
    auto* edit = Child<QLineEdit>(dialog, "5297");
    EXPECT_EQ(edit->maxLength(), 50);
    // Typed in small letters to show that the field capitalises before the comparison with the
    // other device's PUMP.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("pump"));
    EXPECT_EQ(edit->text(), QStringLiteral("PUMP"));
    Click(dialog, "1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.Shown(), QStringList{ConsoleString(2010)});
    edit->setText(QString());
    Click(dialog, "1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(host.boxes.size(), 1); // the rules' own message
    edit->setText(QStringLiteral("PUMP.2"));
    Click(dialog, "1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("PUMP.2"));
}

} // namespace item_name_dialog_test
