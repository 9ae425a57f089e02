/*
 * Drives an address entry control made of several one-byte edit parts, mostly through simulated
 * keys, and reads the result back as bytes. The Address helper shows the control on an active
 * window, sends each key to whichever part has the focus, and collects message boxes in a sink.
 * Values go in through SetData or keys and come out through GetData, which reports a bad part in a
 * box, while GetAddress only says which part is bad. The last tests place the control in a dialog
 * and in a list, where Enter and Escape act on the surroundings.
 */
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlMessages.h"
#include "CAppException.h"
#include "CAppMaskAddrCtl.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An address control on a shown, active page.
struct Address
{
    explicit Address(unsigned parts = 4, const QString& format = QStringLiteral(" %3d "),
                     unsigned limit = 255)
    {
        // The control is placed by hand here rather than by Create, so this constructor also calls
        // PreSubclassWindow itself, once parent and geometry are set. From setParent on, the page
        // owns the control.
        page.resize(300, 100);
        control = new CAppMaskAddrCtl(parts, L'.', format, limit);
        control->setParent(&page);
        control->setGeometry(10, 10, 200, 24);
        control->PreSubclassWindow();
        page.show();
        page.activateWindow();
        // Keys go to the application's focus widget, which needs an active window, so the wait
        // comes before setFocus. EXPECT is used because a gtest ASSERT cannot stand in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        control->setFocus();
        QApplication::processEvents();
    }
    int FocusedPart() const
    {
        // Parts are numbered from 1, which leaves 0 free to mean that the focus is in none of
        // them.
        for (unsigned n = 1; n <= control->GetNbParts(); ++n) {
            if (QApplication::focusWidget() == control->GetEditControl(n))
                return static_cast<int>(n);
        }
        return 0;
    }
    // Each key to the part that has the focus at that moment.
    void Type(const char* text)
    {
        // The focus widget is looked up again for every character, since a key that fills a part
        // has already moved the focus before the next one is sent.
        for (const char* c = text; *c; ++c)
            QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*c)));
    }
    QByteArray Read()
    {
        // A refused read gives the text "refused", which cannot be mistaken for an address: it has
        // seven bytes, a four-part address has four.
        QByteArray bytes;
        return control->GetData(bytes) ? bytes : QByteArray("refused");
    }

    // Declared before page, so it outlives the page and the controls on it.
    kel::test::ScriptedSink sink;
    QWidget page;
    CAppMaskAddrCtl* control;
};

TEST(KelMaskAddr, PartsAreCountedAndNamed)
{
    // Ten parts are accepted; 0 and 11 are refused by an exception from the constructor.
    EXPECT_THROW(CAppMaskAddrCtl(0), CAppException);
    EXPECT_THROW(CAppMaskAddrCtl(11), CAppException);
    CAppMaskAddrCtl ten(10);
    // Part n is named 13551 + n: part 1 is 13552 and part 10 is 13561.
    EXPECT_EQ(ten.GetEditControl(10)->objectName(), "13561");
    CAppMaskAddrCtl control;
    // Asking for a part outside 1 to 4, the default count, gives null and does not throw.
    EXPECT_EQ(control.GetEditControl(0), nullptr);
    EXPECT_EQ(control.GetEditControl(5), nullptr);
    EXPECT_EQ(control.GetEditControl(1)->objectName(), "13552");
    // A part takes three characters by default and two with "%02X". That length decides when a
    // part is full and the focus moves on.
    EXPECT_EQ(control.GetNbCharMax(), 3u);
    EXPECT_FALSE(control.IsHexa());
    CAppMaskAddrCtl hexa(6, L':', QStringLiteral("%02X"), 255);
    EXPECT_TRUE(hexa.IsHexa());
    EXPECT_EQ(hexa.GetNbCharMax(), 2u);
    EXPECT_EQ(sizeof(tagMASK_ADDR), 16u);
    // SetData wants one byte for each part, so three bytes for four parts throw.
    EXPECT_THROW(control.SetData(QByteArray(3, '\0')), std::invalid_argument);
}

TEST(KelMaskAddr, TypingMovesOnFromPartToPart)
{
    Address a;
    EXPECT_EQ(a.FocusedPart(), 1);
    a.Type("192");
    EXPECT_EQ(a.FocusedPart(), 2) << "a full part moves on by itself";
    a.Type("168");
    // One digit does not fill a part, so it is the '.' that moves the focus from part 3 to part 4.
    a.Type("1.");
    EXPECT_EQ(a.FocusedPart(), 4);
    a.Type(".");
    EXPECT_EQ(a.FocusedPart(), 4) << "'.' in an empty part does nothing";
    a.Type("10");
    EXPECT_EQ(a.Read(), QByteArray::fromHex("C0A8010A"));
    // Home puts the cursor in front of the digits; Left from there crosses into the previous part.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(a.FocusedPart(), 3);
    a.Type("x");
    EXPECT_EQ(a.control->GetEditControl(3)->text(), "1") << "letters are not typed";
    // A letter is dropped silently, unlike a value above the limit, which raises a box.
    EXPECT_TRUE(a.sink.boxes.isEmpty());
}

TEST(KelMaskAddr, BadPartsAreReportedAndFocused)
{
    struct Case
    {
        const char* name;
        QString format;
        unsigned limit;
        QStringList parts;
        // Counts from 1, as nBadPart does.
        int badPart;
        QString box;
    };
    const QString missing = QStringLiteral("A value is missing in the address.");
    // The upper bound in the message is printed with the control's own format, so " %3d " puts
    // extra spaces around 255. A limit of 999 acts as 255, since each part is stored in one byte.
    const Case cases[] = {
        {"256 with the default format",
         QStringLiteral(" %3d "),
         255,
         {"1", "256", "3", "4"},
         2,
         "256 is not a valid entry.  Please specify a value between 0 and  255  for this field."},
        {"256 with %03d",
         QStringLiteral("%03d"),
         255,
         {"256", "1", "1", "1"},
         1,
         "256 is not a valid entry.  Please specify a value between 0 and 255 for this field."},
        {"an empty part", QStringLiteral("%03d"), 255, {"1", "2", "", "4"}, 3, missing},
        {"a limit over 255 still stores bytes",
         QStringLiteral("%d"),
         999,
         {"300", "1", "1", "1"},
         1,
         "300 is not a valid entry.  Please specify a value between 0 and 255 for this field."},
        {"pasted letters",
         QStringLiteral("%d"),
         255,
         {"1", "2", "3", "4x"},
         4,
         "4x is not a valid entry.  Please specify a value between 0 and 255 for this field."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Address a(4, c.format, c.limit);
        // setText puts the values in without the checks made on typed keys, so 256 or 4x can reach
        // the final check.
        for (int i = 0; i < c.parts.size(); ++i)
            a.control->GetEditControl(static_cast<unsigned>(i + 1))->setText(c.parts.at(i));
        tagMASK_ADDR address{};
        // GetAddress fails without a box and fills in nBadPart. GetData below finds the same bad
        // part, but shows exactly one box and leaves the focus on that part.
        EXPECT_EQ(a.control->GetAddress(0, &address), 0);
        EXPECT_EQ(address.nBadPart, c.badPart);
        EXPECT_TRUE(a.sink.boxes.isEmpty());
        EXPECT_EQ(a.Read(), QByteArray("refused"));
        EXPECT_EQ(a.sink.boxes, QStringList({c.box}));
        EXPECT_EQ(a.FocusedPart(), c.badPart);
    }
}

// A page shows the address it was given, "0" in each part of a new one;
// typing over what a part shows replaces it, however the part was entered.
TEST(KelMaskAddr, AnAddressTypedKeyByKeyOverShownPartsIsStoredAsTyped)
{
    // The ways of entry differ in where the text cursor lands, yet each must let the first digit
    // replace the "0" instead of joining it.
    for (const char* entry : {"click before the text", "click after the text", "focus of the control"}) {
        SCOPED_TRACE(entry);
        Address a(4, QStringLiteral("%d"), 255);
        a.control->SetData(QByteArray(4, '\0'));
        CAppMaskAddrEdit* first = a.control->GetEditControl(1);
        ASSERT_EQ(first->text(), "0");
        if (QByteArray(entry).startsWith("click")) {
            // The helper has already focused part 1, so the focus is taken away first; otherwise
            // the click would not enter the part anew.
            first->clearFocus();
            QApplication::processEvents();
            const QRect box = first->rect();
            const QPoint where = QByteArray(entry).contains("before")
                                     ? QPoint(box.left() + 1, box.center().y())
                                     : box.center();
            QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, where);
        }
        ASSERT_EQ(a.FocusedPart(), 1);
        // 192 fills part 1 and moves on, so the first '.' arrives in part 2, which still shows
        // "0". It must not skip that part, or 168 would land in part 3.
        a.Type("192.168.1.20");
        EXPECT_EQ(a.Read(), QByteArray::fromHex("C0A80114"));
        EXPECT_TRUE(a.sink.boxes.isEmpty()) << a.sink.boxes.join(u'|').toStdString();
    }
}

TEST(KelMaskAddr, APartAboveTheLimitIsRefusedWithTheControlsMessage)
{
    Address a(4, QStringLiteral("%d"), 255);
    // 25 leaves room for a third digit. The 6 would make 256, so that key is refused and the text
    // stays 25.
    a.Type("25");
    a.Type("6");
    EXPECT_EQ(
        a.sink.boxes,
        QStringList{"256 is not a valid entry.  Please specify a value between 0 and 255 for this field."});
    EXPECT_EQ(a.control->GetEditControl(1)->text(), "25");
    EXPECT_EQ(a.FocusedPart(), 1) << "the part keeps the focus";
    // The part is selected again: the next digits replace it.
    a.Type("10.1.1.1");
    EXPECT_EQ(a.Read(), QByteArray::fromHex("0A010101"));
}

TEST(KelMaskAddr, TabMovesToTheNextPartAndFromTheLastOutOfTheControl)
{
    Address a(4, QStringLiteral("%d"), 255);
    auto* before = new QLineEdit(&a.page);
    auto* after = new QLineEdit(&a.page);
    // Both fields were created after the control, so the tab order is set by hand: before, then
    // the control with its parts, then after.
    QWidget::setTabOrder(before, a.control);
    QWidget::setTabOrder(a.control->GetEditControl(4), after);
    before->show();
    after->show();
    a.control->SetData(QByteArray::fromHex("01020304"));
    a.control->GetEditControl(1)->setFocus();
    for (int part = 2; part <= 4; ++part) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(a.FocusedPart(), part);
    }
    // A part entered with Tab is replaced by what is typed.
    a.Type("9");
    EXPECT_EQ(a.control->GetEditControl(4)->text(), "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    a.control->GetEditControl(2)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(a.FocusedPart(), 1);
    // A backward move can arrive as Key_Backtab or as Tab with Shift, and both must work. From
    // part 1 it leaves the control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    // Passing through with Tab changes no value: 01, 02 and 03 are as set, and only the last byte
    // was typed over.
    EXPECT_EQ(a.Read(), QByteArray::fromHex("01020309"));
}

TEST(KelMaskAddr, HexadecimalPartsTakeTwoDigits)
{
    Address a(4, QStringLiteral("%02X"), 255);
    a.Type("a");
    // g is no hexadecimal digit and is dropped, so the part still holds one character and keeps
    // the focus until b fills it.
    a.Type("g");
    EXPECT_EQ(a.control->GetEditControl(1)->text(), "A");
    a.Type("b");
    EXPECT_EQ(a.FocusedPart(), 2);
    // The 1 goes into part 2, the space moves on as '.' does, ff fills part 3 and the 0 lands in
    // part 4, where the 7 then makes it 07.
    a.Type("1 ff0");
    EXPECT_EQ(a.FocusedPart(), 4);
    a.Type("7");
    EXPECT_EQ(a.Read(), QByteArray::fromHex("AB01FF07"));
    a.control->SetData(QByteArray::fromHex("0A0B0C0D"));
    EXPECT_EQ(a.control->GetEditControl(2)->text(), "0B");
}

TEST(KelMaskAddr, ReadOnlyMessageSetsEveryPart)
{
    Address a;
    // One message to the control reaches its parts; the direct call SetReadOnly(0) undoes it for
    // them.
    EXPECT_EQ(kel::widgets::SendCtrlMessage(a.control, wmReadOnly, 1), 1);
    EXPECT_TRUE(a.control->IsReadOnly());
    EXPECT_TRUE(a.control->GetEditControl(4)->isReadOnly());
    a.control->SetReadOnly(0);
    EXPECT_FALSE(a.control->GetEditControl(1)->isReadOnly());
}

TEST(KelMaskAddr, EscapeAndEnterGoToTheSheet)
{
    kel::test::ScriptedSink sink;
    QDialog sheet;
    auto* page = new QWidget(&sheet);
    auto* ok = new QPushButton(QStringLiteral("OK"), &sheet);
    // The OK button is named "1" and Cancel "2"; Enter must end in a click on the first, Escape in
    // a click on the second.
    ok->setObjectName(QStringLiteral("1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &sheet);
    cancel->setObjectName(QStringLiteral("2"));
    int oks = 0, cancels = 0;
    QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
    QObject::connect(cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
    auto* control = new CAppMaskAddrCtl;
    // The page lies between the control and the dialog, so the keys must take effect beyond the
    // direct parent.
    control->Create(page, QRect(0, 0, 200, 24), 1200);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    control->setFocus();
    QTest::keyClick(control->GetEditControl(1), Qt::Key_Return);
    EXPECT_EQ(oks, 1);
    QTest::keyClick(control->GetEditControl(1), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// A list that takes the address bytes of its in-place editor.
class AddressList : public kel::test::OwnerList
{
public:
    // Keeps the latest bytes whether or not the list accepts them, so a test can see what was
    // offered in a refused edit.
    void SetInPlaceData(const QByteArray& bytes) override { data = bytes; }
    QByteArray data;
};

TEST(KelMaskAddr, InPlaceEditHandsItsBytesToTheList)
{
    kel::test::ScriptedSink sink;
    AddressList list;
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // Created on the heap and held by a QPointer, because the control goes away by itself when the
    // edit ends and the pointer then turns null.
    QPointer<CAppMaskAddrCtl> control = new CAppMaskAddrCtl;
    control->SetIsEditInPlace(true);
    control->Create(&list, QRect(0, 0, 200, 20), 2003);
    control->SetData(QByteArray::fromHex("0A000001"));
    // The default bytes are separate from the shown ones: the parts go back to them when the list
    // refuses a value.
    control->SetDefaultData(QByteArray::fromHex("0A000001"));
    control->setFocus();
    EXPECT_EQ(list.selectedRows, QList<int>({3}));

    list.accept = false;
    control->GetEditControl(4)->setText(QStringLiteral("9"));
    QTest::keyClick(control->GetEditControl(4), Qt::Key_Return);
    EXPECT_EQ(list.data, QByteArray::fromHex("0A000009"));
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->IsDestroyWindow()) << "refused: the control stays";
    EXPECT_EQ(control->GetEditControl(4)->text(), "1") << "the default bytes come back";

    list.accept = true;
    control->GetEditControl(1)->setText(QStringLiteral("192"));
    QTest::keyClick(control->GetEditControl(1), Qt::Key_Return);
    // Part 4 went back to 1 after the refusal, so the bytes are C0 00 00 01 and not C0 00 00 09.
    EXPECT_EQ(list.data, QByteArray::fromHex("C0000001"));
    // Both Enter keys count as an ended edit, the refused one too.
    EXPECT_EQ(list.ended.size(), 2);
    EXPECT_TRUE(control->IsDestroyWindow());
    // The control is only marked so far. Its deletion is a posted event, and as no event loop is
    // running here, the test delivers it by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(control.isNull());

    QPointer<CAppMaskAddrCtl> dropped = new CAppMaskAddrCtl;
    dropped->SetIsEditInPlace(true);
    dropped->Create(&list, QRect(0, 0, 200, 20), 2003);
    dropped->SetData(QByteArray::fromHex("01020304"));
    dropped->setFocus();
    // accept is still true, so it is Escape itself that keeps the count at 2. The control is
    // deleted all the same.
    QTest::keyClick(dropped->GetEditControl(1), Qt::Key_Escape);
    EXPECT_EQ(list.ended.size(), 2) << "Escape drops the value";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropped.isNull());
}

} // namespace
