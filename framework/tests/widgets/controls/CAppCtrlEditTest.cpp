/*
 * Drives the numeric and string edit controls with values, typed text and key presses, and checks
 * the text, value and error state that come out. The controls run in three settings: alone,
 * attached to a link that hears errors and may refuse changes, and in place over a cell of an
 * owner list. Table-driven tests give each case a fresh control and use SCOPED_TRACE so that a
 * failure names its case. The in-place tests share one life cycle: create over the list, type,
 * press a key, read what the list received, then flush deferred deletes to see whether the editor
 * closed.
 */
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppLnkWnd.h"
#include "CAppTools.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bases are bit flags, because the mask test below ORs them together for SetValideBase.
constexpr unsigned kBin = CAppTools::BASE_BINARY;
constexpr unsigned kOct = CAppTools::BASE_OCTAL;
constexpr unsigned kDec = CAppTools::BASE_DECIMAL;
constexpr unsigned kHex = CAppTools::BASE_HEXADECIMAL;

// A link that writes down error reports and may refuse changes.
class ErrorLink : public CAppLnkWnd
{
public:
    // A return of 0 refuses the change and 1 accepts it; the control treats a refusal as an error.
    int OnUserChange(unsigned) override { return refuse ? 0 : 1; }
    void OnUserError(unsigned id, int error) override
    {
        // Reports are kept as "id:error", so control 600 with an error reads "600:1" and its
        // return to normal reads "600:0".
        errors.append(QStringLiteral("%1:%2").arg(id).arg(error));
    }
    QStringList errors;
    bool refuse = false;
};

struct ShowCase
{
    const char* name;
    // The integer type matters as much as the number, since it sets the hexadecimal width: a
    // quint16 of 255 is padded to 0x00FF.
    CAppVariant value;
    unsigned base;
    const char* text;
};

TEST(KelEditNumeric, ValuesShowInTheirBaseWithAllTheirBits)
{
    // Binary is cut into groups of four with a space after each, the last included, and leading
    // zeros are dropped. 1 << 40 is therefore a single 1 followed by ten groups of 0000. All 64
    // bits set give a leading 1 and 21 sevens in octal, because 64 = 21 * 3 + 1.
    const ShowCase cases[] = {
        {"16-bit hexadecimal", CAppVariant(quint16(255)), kHex, "0x00FF"},
        {"16-bit binary", CAppVariant(quint16(255)), kBin, "1111 1111 "},
        {"signed 16-bit hexadecimal", CAppVariant(qint16(-1)), kHex, "0xFFFF"},
        {"8-bit octal", CAppVariant(quint8(8)), kOct, "10"},
        {"signed decimal", CAppVariant(qint32(-1)), kDec, "-1"},
        {"64-bit hexadecimal", CAppVariant(quint64(0xFEDCBA9876543210ull)), kHex, "0xFEDCBA9876543210"},
        {"64-bit binary", CAppVariant(quint64(1) << 40), kBin,
         "1 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "},
        {"64-bit octal", CAppVariant(~quint64(0)), kOct, "1777777777777777777777"},
        {"64-bit decimal", CAppVariant(~quint64(0)), kDec, "18446744073709551615"},
        {"a real in hexadecimal", CAppVariant(1.5), kHex, "###"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAppCtrlEditNumeric edit;
        edit.SetValue(c.value);
        // The base is changed after the value is set, so the control must redraw a value it
        // already holds.
        edit.SetBase(c.base);
        EXPECT_EQ(edit.text().toStdString(), c.text);
        // Even the real, which has no hexadecimal form and shows ###, does not count as an error.
        EXPECT_EQ(edit.IsError(), 0);
    }
}

struct ParseCase
{
    const char* name;
    // Carries the type the text must parse into; its zero is just a start value.
    CAppVariant type;
    unsigned base;
    const char* text;
    int error;
    // The result widened to 64 bits, so signed results are sign-extended.
    quint64 bits;
};

TEST(KelEditNumeric, TypedTextBecomesAValueOfTheTypeOrAnError)
{
    // A hexadecimal text is a bit pattern of the type's width: 0xFFFF in a qint16 is -1, which
    // widens to 64 set bits. One digit too many is an error, not a truncation: 0x1FFFF needs 17
    // bits, and binary 1 0000 0000 is 256, one past a quint8. An empty text is an error too, not
    // zero.
    const ParseCase cases[] = {
        {"16 bits", CAppVariant(quint16(0)), kHex, "0xFFFF", 0, 0xFFFF},
        {"beyond 16 bits", CAppVariant(quint16(0)), kHex, "0x1FFFF", 1, 0},
        {"signed pattern", CAppVariant(qint16(0)), kHex, "0xFFFF", 0, ~quint64(0)},
        {"signed 32-bit pattern", CAppVariant(qint32(0)), kHex, "0xFFFFFFFF", 0, ~quint64(0)},
        {"all 64 bits", CAppVariant(quint64(0)), kHex, "0xFFFFFFFFFFFFFFFF", 0, ~quint64(0)},
        {"beyond 64 bits", CAppVariant(quint64(0)), kHex, "0x1FFFFFFFFFFFFFFFF", 1, 0},
        {"64 bits in binary", CAppVariant(quint64(0)), kBin,
         "1 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000", 0, quint64(1) << 40},
        {"beyond 8 bits in binary", CAppVariant(quint8(0)), kBin, "1 0000 0000", 1, 0},
        {"64 bits in octal", CAppVariant(quint64(0)), kOct, "1777777777777777777777", 0, ~quint64(0)},
        {"letters in decimal", CAppVariant(qint32(0)), kDec, "abc", 1, 0},
        {"beyond 16 bits in decimal", CAppVariant(quint16(0)), kDec, "70000", 1, 0},
        {"64-bit decimal", CAppVariant(quint64(0)), kDec, "18446744073709551615", 0, ~quint64(0)},
        {"empty", CAppVariant(quint16(0)), kHex, "", 1, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAppCtrlEditNumeric edit;
        // The control takes its type from the value it was last given, so this has to come before
        // the text.
        edit.SetValue(c.type);
        edit.SetBase(c.base);
        edit.setText(QString::fromLatin1(c.text));
        const CAppVariant parsed = edit.GetCtrlValue();
        EXPECT_EQ(edit.IsError(), c.error);
        // After a failed parse the returned value is left unchecked; the error flag is the result.
        if (!c.error) {
            EXPECT_EQ(parsed.GetType(), c.type.GetType());
            EXPECT_EQ(parsed.RawUnsigned(), c.bits);
        }
    }
}

TEST(KelEditNumeric, BadTextShowsTheErrorColoursAndTellsTheLink)
{
    auto page = kel::test::MakePage<QLineEdit>({600});
    ErrorLink link;
    link._AddView(page.get());
    auto* edit = new CAppCtrlEditNumeric;
    link._AddCtrl(600, edit);
    edit->SetLink(&link);
    edit->SetValue(CAppVariant(qint32(5)));
    // Setting a good value also reports, with error 0, so the list is cleared before the typing
    // starts.
    EXPECT_EQ(link.errors, QStringList({"600:0"}));
    link.errors.clear();
    // Taken before the error, to prove later that the colour really returns to what it was.
    const QColor normal = edit->palette().color(QPalette::Base);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->IsError(), 1);
    EXPECT_EQ(link.errors.last(), "600:1");
    // The error background is the application palette's highlight colour.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QPalette().color(QPalette::Highlight));
    // The last good value survives while the text is bad, so GetValue still gives 5.
    EXPECT_EQ(edit->GetValue().RawSigned(), 5);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->IsError(), 0);
    EXPECT_EQ(link.errors.last(), "600:0");
    EXPECT_EQ(edit->palette().color(QPalette::Base), normal);
    // A value the link refuses is an error too.
    link.refuse = true;
    // The text is still a valid number here, so the error can come only from the link's refusal.
    QTest::keyClicks(edit, QStringLiteral("7"));
    EXPECT_EQ(edit->IsError(), 1);
    EXPECT_EQ(link.errors.last(), "600:1");
}

TEST(KelEditNumeric, TheBaseButtonCyclesAndTheMaskKeepsItsBases)
{
    auto page = kel::test::MakePage<QLineEdit>({601});
    CAppLnkWnd link;
    link._AddView(page.get());
    auto* edit = new CAppCtrlEditNumeric(1, 255);
    link._AddCtrl(601, edit);
    edit->SetValue(CAppVariant(quint16(10)));
    CAppCtrlEditNumeric::CFormatButton* button = edit->GetFormatButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), page.get());
    // The button is a square as high as the edit and touches its right edge. QRect::right() is the
    // last column inside the rectangle, hence the + 1.
    EXPECT_EQ(button->geometry(),
              QRect(edit->geometry().right() + 1, edit->y(), edit->height(), edit->height()));
    QStringList labels{button->text()};
    QStringList texts{edit->text()};
    // Five bases, so the fifth click comes back to decimal.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(button, Qt::LeftButton);
        labels << button->text();
        texts << edit->text();
    }
    EXPECT_EQ(labels, QStringList({"d", "h", "o", "b", "E", "d"}));
    // The number stays 10 throughout and just its text changes; the E format also shows this
    // integer as plain 10.
    EXPECT_EQ(texts, QStringList({"10", "0x000A", "12", "1010 ", "10", "10"}));
    edit->SetValideBase(kDec | kHex);
    EXPECT_EQ(button->GetCount(), 2);
    EXPECT_TRUE(button->isEnabled());
    // An empty mask is ignored, so the two bases from the call before stay in place.
    edit->SetValideBase(0);
    EXPECT_EQ(button->GetCount(), 2);
    // With a single base there is nothing to cycle through, and the button is disabled.
    edit->SetValideBase(kDec);
    EXPECT_EQ(button->GetCount(), 1);
    EXPECT_FALSE(button->isEnabled());
    edit->SetValideBase(kBin | kOct | kHex | kDec | CAppTools::BASE_FLOAT);
    QStringList order;
    for (int i = 0; i < button->GetCount(); ++i) {
        order << button->GetLabel();
        button->Next();
    }
    // A rebuilt button follows an order of its own, neither that of the flags in the call nor that
    // of the first cycle: binary now comes before octal.
    EXPECT_EQ(order, QStringList({"d", "h", "b", "o", "E"}));
}

// An in-place numeric editor over a cell of the owner list.
QPointer<CAppCtrlEditNumeric> numericInPlace(kel::test::OwnerList& list, const QString& cellText)
{
    auto* edit = new CAppCtrlEditNumeric(1, 255);
    edit->SetValue(CAppVariant(quint16(16)));
    // The value and the cell text are both in place before the editor is created over the cell.
    edit->SetInPlaceDefaultText(cellText);
    edit->CreateInPlace(&list, QRect(10, 10, 60, 20), 2001);
    return edit;
}

// Every case starts from a quint16 of 16 shown as "16". Unchanged text and text that does not
// parse both close without telling the list, but the second also raises a message box.
TEST(KelEditNumeric, InPlaceEndsOfEdit)
{
    kel::test::ScriptedSink sink;
    struct Case
    {
        const char* name;
        const char* typed; // null: the text is left as it is
        int key;
        // The list's answer to the text it is handed; false must leave the editor open.
        bool accept;
        QStringList ended;
        bool closed;
    };
    const Case cases[] = {
        {"Escape restores the cell and stores nothing", "99", Qt::Key_Escape, true, {}, true},
        {"Enter on unchanged text ends without the list", nullptr, Qt::Key_Return, true, {}, true},
        {"Enter hands a changed value to the list", "17", Qt::Key_Return, true, {"17"}, true},
        {"a refused value keeps the editor open", "18", Qt::Key_Return, false, {"18"}, false},
        {"Enter on text that does not parse closes without a change", "zz", Qt::Key_Return, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink outlives the loop, so boxes of an earlier case would otherwise show up in this
        // one.
        sink.boxes.clear();
        kel::test::OwnerList list;
        list.show();
        list.accept = c.accept;
        QPointer<CAppCtrlEditNumeric> edit = numericInPlace(list, QStringLiteral("16"));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), "16");
        if (c.typed) {
            // Selecting first makes the typed text replace the 16 instead of adding to it.
            edit->selectAll();
            QTest::keyClicks(edit.data(), QString::fromLatin1(c.typed));
        }
        QTest::keyClick(edit.data(), static_cast<Qt::Key>(c.key));
        // The editor may still exist here because its deletion is deferred, which lets the
        // restored text be read.
        if (edit && c.key == Qt::Key_Escape) {
            EXPECT_EQ(edit->text(), "16");
        }
        EXPECT_EQ(list.ended, c.ended);
        QApplication::processEvents();
        // processEvents alone does not run deferred deletes at this loop level, so they are sent
        // explicitly before the QPointer is tested for null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(edit.isNull(), c.closed);
        if (edit) {
            // After a refusal the whole text is selected, so the next key replaces it.
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
        const bool unparsable = c.typed && QString::fromLatin1(c.typed) == "zz";
        EXPECT_EQ(sink.boxes, unparsable
                                  ? QStringList({"Enter a numeric value to change the parameter's value."})
                                  : QStringList());
    }
}

TEST(KelEditNumeric, InPlaceKeysGoToTheListAndTheBaseTravelsWithTheValue)
{
    kel::test::OwnerList list;
    list.show();
    QPointer<CAppCtrlEditNumeric> edit = numericInPlace(list, QStringLiteral("16"));
    QTest::keyClick(edit.data(), Qt::Key_Tab);
    EXPECT_EQ(list.tabs, 1);
    // The base button of an in-place editor: the value keeps its number.
    QTest::mouseClick(edit->GetFormatButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "0x0010");
    QTest::keyClick(edit.data(), Qt::Key_Return);
    // The number is still 16, but after the change of base Enter hands over the new text, and the
    // list learns the base with it.
    EXPECT_EQ(list.base, kHex);
    EXPECT_EQ(list.ended, QStringList({"0x0010"}));
    // Typing widens the editor up to the list's edge, never past it.
    QPointer<CAppCtrlEditNumeric> wide = numericInPlace(list, QStringLiteral("16"));
    // Eighty digits are far too many for the 60 pixel cell, so the editor has to grow until the
    // list's edge stops it.
    wide->setText(QString(80, u'1'));
    EXPECT_LE(wide->geometry().right(), list.rect().right());
    EXPECT_GT(wide->width(), 60);
}

TEST(KelEditString, TheLimitRefusesTheNextCharacter)
{
    auto page = kel::test::MakePage<QLineEdit>({700});
    CAppLnkWnd link;
    link._AddView(page.get());
    auto* edit = new CAppCtrlEditString(255);
    link._AddCtrl(700, edit);
    // One short of the limit of 255: the b fits and the c is refused.
    edit->SetValue(QString(254, u'a'));
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, QStringLiteral("bc"));
    EXPECT_EQ(edit->GetValue().size(), 255);
    EXPECT_TRUE(edit->GetValue().endsWith(u'b'));
}

TEST(KelEditString, ALineFeedShowsALineBreak)
{
    CAppCtrlEditString edit;
    edit.SetValue(QStringLiteral("first\nsecond"));
    EXPECT_EQ(edit.document()->blockCount(), 2);
    // A lone line feed goes in, but the value comes back with a carriage return and line feed.
    EXPECT_EQ(edit.GetValue(), "first\r\nsecond");
}

TEST(KelEditString, InPlaceEndsOfEdit)
{
    struct Case
    {
        const char* name;
        const char* typed;
        int key;
        bool accept;
        QStringList ended;
        bool closed;
        // The text expected in the editor after the key, as long as the editor still exists.
        const char* text;
    };
    const Case cases[] = {
        {"Escape restores the text", "new", Qt::Key_Escape, true, {}, true, "cell"},
        {"Enter on unchanged text ends without the list", nullptr, Qt::Key_Return, true, {}, true, "cell"},
        {"Enter hands the text to the list", "new", Qt::Key_Return, true, {"new"}, true, "new"},
        {"a refused text comes back to the start", "new", Qt::Key_Return, false, {"new"}, false, "cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kel::test::OwnerList list;
        list.show();
        list.accept = c.accept;
        QPointer<CAppCtrlEditString> edit = new CAppCtrlEditString(255);
        edit->CreateInPlace(&list, QRect(10, 10, 80, 22), 2001, QStringLiteral("cell"));
        if (c.typed) {
            edit->selectAll();
            QTest::keyClicks(edit.data(), QString::fromLatin1(c.typed));
        }
        QTest::keyClick(edit.data(), static_cast<Qt::Key>(c.key));
        EXPECT_EQ(list.ended, c.ended);
        // Read before the deferred deletes run, so closing editors can be checked as well as the
        // refused one.
        if (edit) {
            EXPECT_EQ(edit->GetValue().toStdString(), c.text);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(edit.isNull(), c.closed);
    }
}

} // namespace
