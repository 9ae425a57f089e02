/*
 * Drives a dump editor control through its public calls, simulated keys, mouse events and menu
 * commands, then compares its bytes, row texts, caret, selection and menu states with worked
 * values. Display and length tests use a bare control that is never shown, while tests that need
 * focus or a caret build an Editor, which places the control on an active page. Tables of cases
 * cover the bases, cell sizes and byte orders, with a lambda configuring the control before the
 * data goes in. The order matters, because a change of format can pad data already held and mark
 * it as changed. Copy and paste tests also read the application's clipboard, which is shared by
 * the whole process.
 */
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlEditDump.h"
#include "CAppCtrlMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using Dump = CAppCtrlEditDump;

// Takes ints rather than chars, so that values above 127 such as 0xFF can stand in a braced list
// without a narrowing error; the cast keeps the low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// Reads the whole content back through the array form of GetData, so a comparison covers the
// length as well as the values.
QByteArray DataOf(const Dump& dump)
{
    QByteArray bytes;
    dump.GetData(bytes);
    return bytes;
}

// An editor on a shown, active page, so that it has the focus and a caret.
struct Editor
{
    // The steps depend on their order: the control gets its parent and geometry before
    // PreSubclassWindow, and the page is shown and active before setFocus, since a widget in an
    // inactive window gets no focus. Events are processed before data is set. Empty bytes skip
    // SetData, which leaves the control as it was built.
    explicit Editor(QByteArray bytes = QByteArray(), QSize size = QSize(420, 160))
    {
        page.resize(600, 400);
        // The argument 1 gives an editor with an option button, which the menu test uses; the
        // editor built with 0 in the last test has none.
        dump = new Dump(1);
        dump->setParent(&page);
        dump->setObjectName(QStringLiteral("13605"));
        dump->setGeometry(QRect(QPoint(10, 10), size));
        dump->PreSubclassWindow();
        page.show();
        page.activateWindow();
        dump->setFocus();
        QApplication::processEvents();
        if (!bytes.isEmpty())
            dump->SetData(bytes);
    }

    // Keys go to the control itself, while mouse events go to its viewport, as in any Qt scroll
    // area.
    void Type(const char* keys) { QTest::keyClicks(dump, QString::fromLatin1(keys)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(dump, key, modifiers);
    }
    // The centre of a character of the client area, by column and row.
    QPoint CharPoint(int column, int row) const
    {
        // Columns count from the left edge over all panes. With long addresses, columns 0 to 7
        // hold the address and 8 a blank, so column 9 is the first data digit. Aiming at the
        // centre keeps the point off the border between two characters.
        return QPoint(column * dump->GetCharWidth() + dump->GetCharWidth() / 2,
                      row * dump->GetLineHeight() + dump->GetLineHeight() / 2);
    }
    void Click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(dump->viewport(), Qt::LeftButton, modifiers, point);
    }
    // Gives null for an item that is hidden at the moment, which the visibility tests rely on.
    QAction* Item(unsigned id) const { return dump->FindMenuItem(id); }
    // Flattens a menu into comparable strings: a dash for a separator, the text for a submenu and
    // the object name, which holds the command number, for a plain item.
    QStringList ItemIds(QMenu* menu) const
    {
        QStringList ids;
        for (QAction* action : menu->actions())
            ids.append(action->isSeparator() ? QStringLiteral("-")
                                             : (action->menu() ? action->text() : action->objectName()));
        return ids;
    }

    QWidget page;
    // Owned by the page through the parent link, so it is not deleted here.
    Dump* dump;
};

// Display.

struct CellCase
{
    const char* name;
    QByteArray bytes;
    std::function<void(Dump&)> setup;
    // The expected text of the first cell, without the separator that follows it.
    QString cell;
    // Width of a cell with its separator: two hexadecimal digits and one separator make 3.
    int charsPerCell;
};

// Each case configures a fresh control, so no base, format or filler carries over to the next.
TEST(KelEditDump, CellsShowInEveryBaseFormatAndOrder)
{
    const CellCase cases[] = {
        {"8-bit hexadecimal", Bytes({0x41}), [](Dump&) {}, "41", 3},
        {"16-bit Intel", Bytes({0x34, 0x12}), [](Dump& d) { d.SetFormat(1); }, "1234", 5},
        {"16-bit Motorola", Bytes({0x34, 0x12}),
         [](Dump& d) {
             // Motorola order reads the bytes as they lie, 34 12 giving 3412; Intel order takes
             // the last byte as the highest and gives 1234.
             d.SetFormat(1);
             d.SetTypeAffichage(1);
         },
         "3412", 5},
        {"32-bit Intel", Bytes({0x78, 0x56, 0x34, 0x12}), [](Dump& d) { d.SetFormat(2); }, "12345678", 9},
        {"32-bit signed decimal -1", Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         [](Dump& d) {
             // A decimal cell has a sign column and enough digits for the largest value: 1 + 10
             // for 32 bits, and 12 with the separator.
             d.SetBase(2);
             d.SetFormat(2);
         },
         "-0000000001", 12},
        {"32-bit unsigned decimal", Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         [](Dump& d) {
             d.SetBase(2);
             d.SetFormat(2);
             // Unsigned cells keep the sign column as a blank, so the width stays 12 when the sign
             // setting changes.
             d.SetSigne(false);
         },
         " 4294967295", 12},
        {"32-bit signed lowest", Bytes({0x00, 0x00, 0x00, 0x80}),
         [](Dump& d) {
             // The lowest value is a case of its own, because its magnitude 2147483648 does not
             // fit in a signed 32-bit integer and cannot be had by plain negation.
             d.SetBase(2);
             d.SetFormat(2);
         },
         "-2147483648", 12},
        {"16-bit signed Motorola", Bytes({0x80, 0x00}),
         [](Dump& d) {
             // 80 00 in Motorola order is 0x8000, which is -32768 as a signed 16-bit value; sign,
             // five digits and separator make 7.
             d.SetBase(2);
             d.SetFormat(1);
             d.SetTypeAffichage(1);
         },
         "-32768", 7},
        {"8-bit unsigned decimal", Bytes({0x05}),
         [](Dump& d) {
             d.SetBase(2);
             d.SetSigne(false);
         },
         " 005", 5},
        {"8-bit signed decimal", Bytes({0x80}), [](Dump& d) { d.SetBase(2); }, "-128", 5},
        {"8-bit signed positive", Bytes({0x0C}), [](Dump& d) { d.SetBase(2); }, "+012", 5},
        {"8-bit binary", Bytes({0xA5}), [](Dump& d) { d.SetBase(0); }, "10100101", 9},
        {"16-bit binary Intel", Bytes({0x01, 0x80}),
         [](Dump& d) {
             // 01 80 in Intel order is 0x8001, so the first and the last digit are set.
             d.SetBase(0);
             d.SetFormat(1);
         },
         "1000000000000001", 17},
        {"16-bit binary Motorola", Bytes({0x01, 0x80}),
         [](Dump& d) {
             // The same bytes in Motorola order are 0x0180, which sets the two middle bits 8 and
             // 7.
             d.SetBase(0);
             d.SetFormat(1);
             d.SetTypeAffichage(1);
         },
         "0000000110000000", 17},
        {"one by one", Bytes({0x01}), [](Dump& d) { d.SetFormat(3); }, "1 0 0 0 0 0 0 0", 16},
        {"one by one with a filler", Bytes({0x82}),
         [](Dump& d) {
             // This format shows the lowest bit first: 0x82 has bits 1 and 7 set, so the second
             // and the last digit are 1. Eight bits, seven fillers and the separator make 16.
             d.SetFormat(3);
             d.SetSpaceChar('.');
         },
         "0.1.0.0.0.0.0.1", 16},
        {"1 bit", Bytes({0x03}), [](Dump& d) { d.SetFormat(4); }, "1", 2},
        {"hexadecimal prefix", Bytes({171}), [](Dump& d) { d.SetHexaFormat(true); }, "0xAB", 5},
        {"16-bit prefix Motorola", Bytes({0x34, 0x12}),
         [](Dump& d) {
             // The prefix belongs to the cell width: 2 + 4 digits + 1 separator = 7.
             d.SetHexaFormat(true);
             d.SetFormat(1);
             d.SetTypeAffichage(1);
         },
         "0x3412", 7},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dump dump(0);
        c.setup(dump);
        // SetData takes a changeable array and may cut it to the maximum length, so it gets a copy
        // and the table stays constant.
        QByteArray bytes = c.bytes;
        dump.SetData(bytes);
        EXPECT_EQ(dump.GetCharsPerCell(), c.charsPerCell);
        EXPECT_EQ(dump.DataText(0).left(c.charsPerCell - 1), c.cell);
        // A row has its full width even when the data ends early. GetBPR counts cells, not bytes,
        // so the product holds for every format.
        EXPECT_EQ(dump.DataText(0).size(), c.charsPerCell * dump.GetBPR());
    }
}

TEST(KelEditDump, DefaultEditorShowsItsThreePanes)
{
    Dump dump(0);
    EXPECT_EQ(dump.GetBase(), 1);
    EXPECT_EQ(dump.GetFormat(), 0);
    EXPECT_EQ(dump.GetBPR(), 8);
    EXPECT_EQ(dump.GetMaxLength(), 0xFFFF);
    EXPECT_EQ(dump.GetMinLength(), -1);
    int address = 0, data = 0, ascii = 0, longAddress = 0;
    dump.GetOptions(address, data, ascii, longAddress);
    // The four options are address, data, characters and long address, all on by default.
    EXPECT_EQ(QList<int>({address, data, ascii, longAddress}), QList<int>({1, 1, 1, 1}));
    QByteArray bytes = Bytes({0x41, 0x00});
    dump.SetData(bytes);
    EXPECT_EQ(dump.AddressText(0), "00000000");
    // Two cells of three characters, then blanks for the other six cells: 6 * 3 = 18.
    EXPECT_EQ(dump.DataText(0), "41 00 " + QString(18, u' '));
    // A zero byte shows as a dot, while places past the data stay blank, so the two can be told
    // apart.
    EXPECT_EQ(dump.AsciiText(0), "A." + QString(6, u' '));
}

TEST(KelEditDump, RowsEndWithAPlainSpaceAndAddressesCarryTheOffset)
{
    Dump dump(0);
    dump.SetSpaceChar('|');
    dump.SetBPR(2);
    // 33 bytes, so that with eight per row the last byte opens row 4, the row whose address is
    // checked below.
    QByteArray bytes(0x21, '\x7F');
    bytes[0] = 'k';
    dump.SetData(bytes);
    // The filler stands between cells, but the last cell of a row ends with a plain space.
    EXPECT_EQ(dump.DataText(0), "6B|7F ");
    EXPECT_EQ(dump.AsciiText(0), "k.");
    dump.SetBPR(8);
    dump.ShowAddressWidth(0);
    // Row 4 starts at byte 32, so its address is 0xFFF0 + 0x20 = 0x10010. The short form keeps the
    // low four digits, 0010, and the long form shows all eight.
    dump.SetOffsetAdresse(0xFFF0);
    EXPECT_EQ(dump.AddressText(4), "0010");
    dump.ShowAddressWidth(1);
    EXPECT_EQ(dump.AddressText(4), "00010010");
}

TEST(KelEditDump, FormatAndBaseChoicesFollowEachOther)
{
    Dump dump(0);
    QByteArray bytes = Bytes({1, 2, 3});
    dump.SetData(bytes);
    // Three bytes do not fill two 16-bit cells, so a zero is added. This alters the data and
    // therefore counts as a pending change.
    dump.SetFormat(1);
    EXPECT_EQ(DataOf(dump), Bytes({1, 2, 3, 0}));
    EXPECT_TRUE(dump.IsChangePending());

    // Format and base constrain each other: 1-bit cells force the binary base, and choosing
    // decimal afterwards drops them for 8-bit cells, with sign, three digits and separator making
    // 5.
    dump.SetFormat(4);
    EXPECT_EQ(dump.GetBase(), 0);
    dump.SetBase(2);
    EXPECT_EQ(dump.GetFormat(), 0);
    EXPECT_EQ(dump.GetCharsPerCell(), 5);

    dump.SetBase(1);
    // One by one is a binary format too, so it overrides the hexadecimal base just set, and the
    // menu checks must follow.
    dump.SetFormat(3);
    EXPECT_EQ(dump.GetBase(), 0);
    EXPECT_TRUE(dump.FindMenuItem(Dump::ID_BINARY)->isChecked());
    EXPECT_FALSE(dump.FindMenuItem(Dump::ID_HEXA)->isChecked());
}

TEST(KelEditDump, LengthRulesOfDataAndLimits)
{
    Dump dump(0);
    dump.SetMaxLength(4);
    QByteArray bytes = Bytes({1, 2, 3, 4, 5, 6});
    dump.SetData(bytes);
    EXPECT_EQ(bytes.size(), 4) << "the caller's array is cut too";
    EXPECT_EQ(dump.GetDataLength(), 4);
    // A cut made while data is being loaded is not an edit, unlike the cut made by a lower maximum
    // further down.
    EXPECT_FALSE(dump.IsChangePending());

    // The minimum of 6 now lies above the maximum of 4, and the minimum wins: two bytes are filled
    // up with zeros to six.
    dump.SetMinLength(6);
    const unsigned char raw[] = {9, 8};
    dump.SetData(raw, 2);
    EXPECT_EQ(DataOf(dump), Bytes({9, 8, 0, 0, 0, 0}));
    dump.SetData(raw, -5);
    EXPECT_EQ(DataOf(dump), QByteArray(6, '\0')) << "a negative length copies nothing";

    // -1 switches a limit off. The 70000 bytes below exceed the default maximum of 0xFFFF, so they
    // would be cut if that limit still held.
    dump.SetMinLength(static_cast<unsigned>(-1));
    dump.SetMaxLength(static_cast<unsigned>(-1));
    std::vector<unsigned char> big(70000, 0x5A);
    dump.SetData(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(dump.GetDataLength(), 70000) << "maximum -1 is no limit for the raw form too";

    // Lowering the maximum cuts the data already held and marks it as changed.
    dump.SetMaxLength(3);
    EXPECT_EQ(dump.GetDataLength(), 3);
    EXPECT_TRUE(dump.IsChangePending());
    // Raising the minimum pads at once, again past the smaller maximum.
    dump.SetMinLength(5);
    EXPECT_EQ(dump.GetDataLength(), 5);

    unsigned char out[2] = {};
    // The result is the full length of the data, not the number of bytes that fitted into the
    // buffer, so a caller can see that there is more.
    EXPECT_EQ(dump.GetData(out, 2), 5);
    EXPECT_EQ(out[0], 0x5A);

    EXPECT_FALSE(dump.HasReadOnlyStyle());
    // With both limits at 0 nothing can be entered, and the control takes the read-only style.
    dump.SetMinLength(0);
    dump.SetMaxLength(0);
    EXPECT_TRUE(dump.HasReadOnlyStyle());
}

// Scrolling and caret.

TEST(KelEditDump, ScrollingKeepsTheCaretOnItsScreenRow)
{
    Editor e(QByteArray(200, '\0'));
    Dump& d = *e.dump;
    // Eight 16-bit cells make a row of 16 bytes, so each line scrolled moves the first visible
    // byte by 16.
    d.SetFormat(1);
    d.SetBPR(8);
    // Four steps cross the four digits of the first cell and put the caret on cell 1.
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Right);
    ASSERT_EQ(d.GetCaretCell(), 1);
    const QPoint before = d.GetCaretPos();
    d.OnVScroll(Dump::SB_LINEDOWN);
    EXPECT_EQ(d.GetFirstVisibleByte(), 16);
    // The caret keeps its place on the screen, so its cell moves with the text: 1 + 8 = 9.
    EXPECT_EQ(d.GetCaretCell(), 9);
    EXPECT_EQ(d.GetCaretPos(), before);
    EXPECT_EQ(d.verticalScrollBar()->value(), 1);
    EXPECT_EQ(d.AddressText(0), "00000010");

    d.OnVScroll(Dump::SB_LINEUP);
    // The second step up finds the top row already shown and must leave both the view and the
    // caret alone.
    d.OnVScroll(Dump::SB_LINEUP);
    EXPECT_EQ(d.GetFirstVisibleByte(), 0);
    EXPECT_EQ(d.GetCaretCell(), 1);

    // The thumb position is a row number: 5 * 16 = 80.
    d.OnVScroll(Dump::SB_THUMBTRACK, 5);
    EXPECT_EQ(d.GetFirstVisibleByte(), 80);
    const int rows = d.viewport()->height() / d.GetLineHeight();
    d.OnVScroll(Dump::SB_PAGEUP);
    // A page is as many rows as fit whole in the viewport. The lower bound of 0 covers a page
    // larger than the rows above.
    EXPECT_EQ(d.GetFirstVisibleByte(), qMax(0, 80 - 16 * rows));

    // A wheel step is 120 units, so -240 is two steps down, one row each, or 32 bytes.
    QWheelEvent wheel(QPointF(5, 5), d.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    const int top = d.GetFirstVisibleByte();
    QApplication::sendEvent(d.viewport(), &wheel);
    EXPECT_EQ(d.GetFirstVisibleByte(), top + 32);
}

// Without data there is no row to scroll to, so neither a line step nor a thumb position may move
// the view.
TEST(KelEditDump, ScrollingEmptyDataDoesNothing)
{
    Dump dump(0);
    dump.OnVScroll(Dump::SB_LINEDOWN);
    dump.OnVScroll(Dump::SB_THUMBTRACK, 4);
    EXPECT_EQ(dump.GetFirstVisibleByte(), 0);
}

TEST(KelEditDump, CaretSitsOnItsDigitAndShowsWithTheFocus)
{
    Editor e(Bytes({1, 2, 3}));
    Dump& d = *e.dump;
    const int cw = d.GetCharWidth();
    EXPECT_EQ(d.GetPane(), Dump::PANE_DATA);
    // Eight address digits and a blank come before the data, so the first digit is in column 9.
    EXPECT_EQ(d.GetCaretPos(), QPoint(9 * cw, 0));
    EXPECT_TRUE(d.IsCaretShown());
    e.Key(Qt::Key_Right);
    EXPECT_EQ(d.GetCaretDigit(), 1);
    EXPECT_EQ(d.GetCaretPos(), QPoint(10 * cw, 0));
    e.Key(Qt::Key_Right);
    EXPECT_EQ(d.GetCaretCell(), 1);
    // From column 10 the caret jumps to 12, because column 11 holds the separator, where nothing
    // can be typed.
    EXPECT_EQ(d.GetCaretPos(), QPoint(12 * cw, 0));
    d.ShowAddressWidth(0);
    // The short address takes 4 + 1 columns, and cell 1 starts 3 further on: column 8.
    EXPECT_EQ(d.GetCaretPos(), QPoint(8 * cw, 0));
    e.Key(Qt::Key_Tab);
    EXPECT_EQ(d.GetPane(), Dump::PANE_ASCII);
    // The character pane follows the address (5) and eight cells of 3; the caret keeps its cell 1,
    // which adds one character.
    EXPECT_EQ(d.GetCaretPos(), QPoint(5 * cw + 8 * 3 * cw + cw, 0));
    e.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.GetPane(), Dump::PANE_DATA);

    d.clearFocus();
    // The caret shows when the control has the focus and may be edited; losing either hides it.
    EXPECT_FALSE(d.IsCaretShown());
    d.setFocus();
    EXPECT_TRUE(d.IsCaretShown());
    d.MySetReadOnly(true);
    e.Key(Qt::Key_Left);
    EXPECT_FALSE(d.IsCaretShown());
}

TEST(KelEditDump, CaretMovesByDigitCellAndRow)
{
    Editor e(QByteArray(40, '\0'));
    Dump& d = *e.dump;
    // 40 bytes make five full rows of eight, so the last byte is 39 and the append position, 40,
    // would open a new row.
    e.Key(Qt::Key_Down);
    EXPECT_EQ(d.GetCaretCell(), 8);
    e.Key(Qt::Key_End);
    EXPECT_EQ(d.GetCaretCell(), 15);
    e.Key(Qt::Key_Home);
    EXPECT_EQ(d.GetCaretCell(), 8);
    e.Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(d.GetCaretCell(), 39);
    e.Key(Qt::Key_Down);
    EXPECT_EQ(d.GetCaretCell(), 40) << "past the data: the append position";
    EXPECT_EQ(d.GetCaretDigit(), 0);
    e.Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(d.GetCaretCell(), 0);
    EXPECT_EQ(d.GetFirstVisibleByte(), 0);
    // Moving left from the first digit stays there, without wrapping round.
    e.Key(Qt::Key_Left);
    EXPECT_EQ(d.GetCaretCell(), 0);
    EXPECT_EQ(d.GetCaretDigit(), 0);
    e.Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(d.GetPane(), Dump::PANE_ASCII);
    // A byte is one character in this pane, so one step goes to the next cell instead of the next
    // digit.
    e.Key(Qt::Key_Right);
    EXPECT_EQ(d.GetCaretCell(), 1);
    e.Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(d.GetPane(), Dump::PANE_DATA);

    d.SetFormat(3);
    e.Key(Qt::Key_Right);
    EXPECT_EQ(d.GetCaretDigit(), 2) << "bits lie two characters apart";
    d.SetFormat(4);
    // A 1-bit cell has a single digit, so one step reaches the next cell. The caret stood on cell
    // 1 before the format changes, so ending on 1 shows that it had gone back to cell 0.
    e.Key(Qt::Key_Right);
    EXPECT_EQ(d.GetCaretCell(), 1);
    EXPECT_EQ(d.GetCaretDigit(), 0);
}

// Typing.

struct TypeCase
{
    const char* name;
    QByteArray bytes;
    std::function<void(Dump&)> setup;
    // Runs after setup and data, with the caret on the first digit of the first cell.
    std::function<void(Editor&)> keys;
    QByteArray expected;
    // The caret position is part of each case, because it tells an accepted key, which moves on,
    // from a refused one.
    int caretCell;
    int caretDigit;
};

TEST(KelEditDump, TypedDigitsWriteTheirCellInEveryBaseAndOrder)
{
    auto none = [](Dump&) {};
    auto type = [](const char* text) { return [text](Editor& e) { e.Type(text); }; };
    // Moves the caret by steps, then types. In most formats a step is one digit, but bits shown
    // one by one lie two apart, so a single step reaches digit 2, the second bit, and a 1 there
    // gives 0x02.
    auto right = [](int count, const char* text) {
        return [count, text](Editor& e) {
            for (int i = 0; i < count; ++i)
                e.Key(Qt::Key_Right);
            e.Type(text);
        };
    };
    // Builds the decimal setups. A digit is accepted when the whole resulting number fits the
    // cell: 9 typed over 255 would give 955, and 2 over +000 would give 200, past 127. Both are
    // refused instead of being stored with their high bits lost.
    auto decimal = [](bool isSigned, int format) {
        return [isSigned, format](Dump& d) {
            d.SetBase(2);
            d.SetFormat(format);
            d.SetSigne(isSigned);
        };
    };
    // The first hexadecimal digit in Intel order belongs to the last byte: F over 1234 gives F234,
    // stored as 34 F2. A digit typed into empty data first adds a zero cell, so A gives A0. The
    // unsigned cases start on the blank sign column and skip to digit 1, even when the digit is
    // then refused. The lowest 32-bit value is typed over 1 rather than 0, because a minus on zero
    // would leave nothing to carry the sign.
    const TypeCase cases[] = {
        {"hexadecimal into empty data", QByteArray(), none, type("A"), Bytes({0xA0}), 0, 1},
        {"two hexadecimal digits", QByteArray(), none, type("a5"), Bytes({0xA5}), 1, 0},
        {"a letter outside the base", Bytes({0x11}), none, type("g"), Bytes({0x11}), 0, 0},
        {"16-bit Intel first digit", Bytes({0x34, 0x12}), [](Dump& d) { d.SetFormat(1); }, type("F"),
         Bytes({0x34, 0xF2}), 0, 1},
        {"16-bit Intel last digit", Bytes({0x34, 0x12}), [](Dump& d) { d.SetFormat(1); }, right(3, "F"),
         Bytes({0x3F, 0x12}), 1, 0},
        {"16-bit Motorola first digit", Bytes({0x34, 0x12}),
         [](Dump& d) {
             // In Motorola order the first digit lies in the first byte: 3412 becomes F412, stored
             // as F4 12.
             d.SetFormat(1);
             d.SetTypeAffichage(1);
         },
         type("F"), Bytes({0xF4, 0x12}), 0, 1},
        {"32-bit Motorola third digit", Bytes({0, 0, 0, 0}),
         [](Dump& d) {
             // Digits 0 and 1 belong to the first byte, so the third digit is the high half of the
             // second: 00 70 00 00.
             d.SetFormat(2);
             d.SetTypeAffichage(1);
         },
         right(2, "7"), Bytes({0, 0x70, 0, 0}), 0, 3},
        {"prefix skips to the first digit", Bytes({0x00}), [](Dump& d) { d.SetHexaFormat(true); }, type("C"),
         Bytes({0xC0}), 0, 3},
        {"unsigned decimal skips the sign", Bytes({0x05}), decimal(false, 0), type("1"), Bytes({105}), 0, 2},
        {"minus negates the digits", Bytes({12}), decimal(true, 0), type("-"), Bytes({0xF4}), 0, 1},
        {"minus elsewhere is refused", Bytes({12}), decimal(true, 0), right(1, "-"), Bytes({12}), 0, 1},
        {"a digit over the sign is refused", Bytes({12}), decimal(true, 0), type("5"), Bytes({12}), 0, 0},
        {"16-bit Motorola decimal", Bytes({0, 0}),
         [](Dump& d) {
             // Five steps pass the sign column and four digits to reach the units. 00007 is stored
             // high byte first, and the caret goes on to the next cell.
             d.SetBase(2);
             d.SetFormat(1);
             d.SetSigne(false);
             d.SetTypeAffichage(1);
         },
         right(5, "7"), Bytes({0x00, 0x07}), 1, 0},
        {"955 is refused, not stored as 187", Bytes({0xFF}), decimal(false, 0), type("9"), Bytes({0xFF}), 0,
         1},
        {"signed 8-bit range", Bytes({0x7F}), decimal(true, 0), type("+"), Bytes({0x7F}), 0, 1},
        {"signed 8-bit refused past 127", Bytes({0x00}), decimal(true, 0), right(1, "2"), Bytes({0x00}), 0,
         1},
        {"unsigned 32-bit above the signed range", Bytes({0, 0, 0, 0}), decimal(false, 2), type("4000000000"),
         Bytes({0x00, 0x28, 0x6B, 0xEE}), 1, 0},
        {"unsigned 32-bit past its range", Bytes({0, 0, 0, 0}), decimal(false, 2), type("5"),
         Bytes({0, 0, 0, 0}), 0, 1},
        {"signed 32-bit lowest", Bytes({1, 0, 0, 0}), decimal(true, 2), type("-2147483648"),
         Bytes({0, 0, 0, 0x80}), 1, 0},
        {"8-bit binary", Bytes({0x00}), [](Dump& d) { d.SetBase(0); }, type("1"), Bytes({0x80}), 0, 1},
        {"16-bit binary Intel", Bytes({0, 0}),
         [](Dump& d) {
             // The first digit shown is bit 15, which Intel order keeps in the second byte as
             // 0x80.
             d.SetBase(0);
             d.SetFormat(1);
         },
         type("1"), Bytes({0x00, 0x80}), 0, 1},
        {"16-bit binary Motorola", Bytes({0, 0}),
         [](Dump& d) {
             // Nine steps reach bit 15 - 9 = 6, so the value is 0x0040, stored as 00 40.
             d.SetBase(0);
             d.SetFormat(1);
             d.SetTypeAffichage(1);
         },
         right(9, "1"), Bytes({0x00, 0x40}), 0, 10},
        {"binary refuses a 2", Bytes({0x00}), [](Dump& d) { d.SetBase(0); }, type("2"), Bytes({0x00}), 0, 0},
        {"one by one", Bytes({0x00}), [](Dump& d) { d.SetFormat(3); }, right(1, "1"), Bytes({0x02}), 0, 4},
        {"1 bit", Bytes({0x00, 0x00}), [](Dump& d) { d.SetFormat(4); }, type("1"), Bytes({0x01, 0x00}), 1, 0},
        {"character pane", Bytes({0x00}), [](Dump&) {},
         [](Editor& e) {
             // The first character overwrites the one byte present and the second is typed at the
             // append position, so the data grows to two bytes.
             e.Key(Qt::Key_Tab);
             e.Type("Hi");
         },
         Bytes({'H', 'i'}), 2, 0},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, so that caret, format and undo state start afresh.
        Editor e;
        c.setup(*e.dump);
        QByteArray bytes = c.bytes;
        e.dump->SetData(bytes);
        c.keys(e);
        // Compared as hexadecimal text, so a failure prints readable bytes.
        EXPECT_EQ(DataOf(*e.dump).toHex(), c.expected.toHex());
        EXPECT_EQ(e.dump->GetCaretCell(), c.caretCell);
        EXPECT_EQ(e.dump->GetCaretDigit(), c.caretDigit);
    }
}

TEST(KelEditDump, NoDigitIsWrittenPastTheData)
{
    // 16- and 32-bit cells over data whose length is no multiple of the
    // cell, where the maximum forbade the padding.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        Editor e;
        Dump& d = *e.dump;
        // The maximum must be set before the format, or the change of format would pad the data
        // and the incomplete cell under test would not exist.
        d.SetMaxLength(3);
        QByteArray bytes = Bytes({1, 2, 3});
        d.SetData(bytes);
        d.SetFormat(format);
        ASSERT_EQ(d.GetDataLength(), 3);
        // Goes to the last cell, of which some bytes are missing. In Intel order its first digit
        // lies in the highest byte, which is one of these.
        e.Key(Qt::Key_End, Qt::ControlModifier);
        e.Type("F");
        EXPECT_EQ(DataOf(d), Bytes({1, 2, 3})) << "refused: no room for the missing byte";
        // One more byte completes the cell, whether of 16 or 32 bits, so the same key is now
        // accepted.
        d.SetMaxLength(4);
        e.Type("F");
        EXPECT_EQ(d.GetDataLength(), 4) << "the cell gets its missing byte";
        EXPECT_NE(DataOf(d), Bytes({1, 2, 3, 0}));
    }
    // Typing at the append position when the maximum is reached.
    Editor full(Bytes({0x11, 0x22}));
    // The data already fills this maximum, so the append position can be reached but has no room.
    full.dump->SetMaxLength(2);
    full.Key(Qt::Key_End, Qt::ControlModifier);
    // Two steps cross the two digits of the last byte.
    full.Key(Qt::Key_Right);
    full.Key(Qt::Key_Right);
    ASSERT_EQ(full.dump->GetCaretCell(), 2);
    full.Type("F");
    EXPECT_EQ(DataOf(*full.dump), Bytes({0x11, 0x22}));
    full.Key(Qt::Key_Tab);
    full.Type("z");
    EXPECT_EQ(DataOf(*full.dump), Bytes({0x11, 'z'})) << "the character pane writes the last byte";
}

// Insertion, deletion, limits.

TEST(KelEditDump, InsertDeleteAndBackspaceKeepTheLimits)
{
    Editor e(Bytes({1, 2, 3, 4}));
    Dump& d = *e.dump;
    d.SetMaxLength(4);
    // Refused, because the data is already at its maximum.
    e.Key(Qt::Key_Insert);
    EXPECT_EQ(d.GetDataLength(), 4);
    d.SetMaxLength(static_cast<unsigned>(-1));
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Right);
    // The new zero byte goes in before the caret's cell 1, and the caret stays on it, so Delete
    // takes the same byte away again.
    e.Key(Qt::Key_Insert);
    EXPECT_EQ(DataOf(d), Bytes({1, 0, 2, 3, 4}));
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(DataOf(d), Bytes({1, 2, 3, 4}));

    // The data is as long as the minimum, so neither key may shorten it.
    d.SetMinLength(4);
    e.Key(Qt::Key_Delete);
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ(DataOf(d), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(d.GetCaretCell(), 0) << "Backspace moves even when it may not delete";
    d.SetMinLength(static_cast<unsigned>(-1));
    // Four digit steps make two cells, so Backspace removes byte 1, the value 2, and leaves the
    // caret on cell 1.
    for (int i = 0; i < 4; ++i)
        e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ(DataOf(d), Bytes({1, 3, 4}));
    EXPECT_EQ(d.GetCaretCell(), 1);

    // Two cells selected by Shift+Right: Insert adds as many at the caret.
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    // The width holds the first selected cell and the height the one after the last. Three steps
    // take the caret from cell 1 to the second digit of cell 2, and the caret's own cell is
    // included.
    EXPECT_EQ(d.GetSel(), QSize(1, 3));
    EXPECT_EQ(d.GetCaretCell(), 2);
    e.Key(Qt::Key_Insert);
    EXPECT_EQ(DataOf(d), Bytes({1, 3, 0, 0, 4}));
}

TEST(KelEditDump, ReadOnlyRefusesEveryChangeButCopy)
{
    Editor e(Bytes({0x10, 0x20}));
    Dump& d = *e.dump;
    // The read-only state is set through the control message here, while other tests use the
    // direct call.
    EXPECT_EQ(kel::widgets::SendCtrlMessage(&d, wmReadOnly, 1), 0);
    EXPECT_TRUE(d.IsReadOnly());
    e.Type("FF");
    e.Key(Qt::Key_Delete);
    e.Key(Qt::Key_Insert);
    // With a selection in place, the refused cut can be put down to the read-only state and not to
    // having nothing to cut.
    d.SetSel(0, 2);
    e.Key(Qt::Key_X, Qt::ControlModifier);
    d.OnEditPaste();
    EXPECT_EQ(DataOf(d), Bytes({0x10, 0x20}));
    e.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(d.GetClip(), Bytes({0x10, 0x20}));
    kel::widgets::SendCtrlMessage(&d, wmReadOnly, 0);
    EXPECT_FALSE(d.IsReadOnly());
}

// Clipboard and undo.

TEST(KelEditDump, CopyPutsTheDumpTextOnTheSystemClipboard)
{
    Editor e(Bytes({0x00, 0xFF, 0x7E}));
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(e.dump->GetSel(), QSize(0, 2));
    e.Key(Qt::Key_C, Qt::ControlModifier);
    // Copy fills two places: the control's own clip with the raw bytes, and the system clipboard
    // with their text as displayed, the last separator included.
    EXPECT_EQ(e.dump->GetClip(), Bytes({0x00, 0xFF}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "00 FF ");

    // A selection that ends on the append position takes no byte past the
    // data.
    e.dump->SetSel(1, 9);
    e.dump->OnEditCopy();
    EXPECT_EQ(e.dump->GetClip(), Bytes({0xFF, 0x7E}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "FF 7E ");

    // Selections count cells, not bytes: two 16-bit cells are four bytes. The fourth is the zero
    // added when the format changed.
    e.dump->SetFormat(1);
    e.dump->SetSel(0, 2);
    e.dump->OnEditCopy();
    EXPECT_EQ(e.dump->GetClip(), Bytes({0x00, 0xFF, 0x7E, 0x00}));
}

TEST(KelEditDump, CutPasteAndSelectAll)
{
    Editor e(Bytes({1, 2, 3, 4, 5}));
    Dump& d = *e.dump;
    // The end is exclusive, so 1 to 3 takes the two bytes 2 and 3.
    d.SetSel(1, 3);
    e.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(DataOf(d), Bytes({1, 4, 5}));
    EXPECT_EQ(d.GetClip(), Bytes({2, 3}));
    EXPECT_FALSE(d.IsSelected());

    // Without a selection the clip goes in before the caret's byte, never
    // after the last byte.
    e.Key(Qt::Key_End, Qt::ControlModifier);
    // Two steps go from the last byte to the append position, from which the paste falls back to
    // before the last byte.
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DataOf(d), Bytes({1, 4, 2, 3, 5}));

    // A paste over a selection replaces all of it, its last byte included.
    d.SetSel(3, 5);
    e.Key(Qt::Key_V, Qt::ControlModifier);
    // The selected 3 and 5 give way to the clip 2 and 3.
    EXPECT_EQ(DataOf(d), Bytes({1, 4, 2, 2, 3}));

    e.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.GetSel(), QSize(0, 5));
    EXPECT_FALSE(d.IsCaretShown());
    // Clears the selection, which is everything here, and the caret returns to the start.
    d.OnEditClear();
    EXPECT_EQ(d.GetDataLength(), 0);
    EXPECT_EQ(d.GetCaretCell(), 0);
}

TEST(KelEditDump, AClipThatDoesNotFitIsInsertedCutAndKeptWhole)
{
    Editor e(Bytes({1, 2, 3, 4}));
    Dump& d = *e.dump;
    d.SetSel(0, 2);
    d.OnEditCopy();
    d.SetMaxLength(4);
    // The paste has to be an insertion at byte 0. Pasting over the two copied bytes would give the
    // same four bytes and need no room, so it would prove nothing about the limit.
    e.Key(Qt::Key_Home);
    e.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DataOf(d), Bytes({1, 2, 3, 4})) << "the maximum leaves no room";
    EXPECT_EQ(d.GetClip(), Bytes({1, 2})) << "the clip is kept whole";
    // One byte is free, so just the first byte of the clip goes in, giving 1 1 2 3 4.
    d.SetMaxLength(5);
    e.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DataOf(d), Bytes({1, 1, 2, 3, 4}));
    EXPECT_EQ(d.GetClip(), Bytes({1, 2}));
}

TEST(KelEditDump, UndoRestoresOneStepOnce)
{
    Editor e(Bytes({0x11, 0x22, 0x33, 0x44}));
    Dump& d = *e.dump;
    d.OnEditUndo();
    EXPECT_EQ(DataOf(d), Bytes({0x11, 0x22, 0x33, 0x44})) << "nothing pending";
    // Four bytes fill one 32-bit cell, so this adds no padding and leaves no change of its own to
    // undo.
    d.SetFormat(2);
    // The first digit of an Intel cell is the high half of its last byte: 44 becomes A4.
    e.Type("A");
    EXPECT_EQ(DataOf(d), Bytes({0x11, 0x22, 0x33, 0xA4}));
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DataOf(d), Bytes({0x11, 0x22, 0x33, 0x44}));
    EXPECT_FALSE(d.IsChangePending());
    // A second undo does not bring the change back.
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DataOf(d), Bytes({0x11, 0x22, 0x33, 0x44})) << "undo twice changes nothing";

    // A digit typed at the end and the cell it appends undo together.
    Editor empty;
    empty.Type("7");
    EXPECT_EQ(DataOf(*empty.dump), Bytes({0x70}));
    empty.dump->OnEditUndo();
    EXPECT_EQ(empty.dump->GetDataLength(), 0);
}

// Mouse.

TEST(KelEditDump, ClicksLandOnTheirPaneCellAndDigit)
{
    Editor e(QByteArray(20, '\0'));
    Dump& d = *e.dump;
    // Nine address columns and eight cells of three put the first character in column 33.
    const int asciiColumn = 9 + 8 * 3;
    // Row 1 starts at byte 8.
    e.Click(e.CharPoint(asciiColumn, 1));
    EXPECT_EQ(d.GetPane(), Dump::PANE_ASCII);
    EXPECT_EQ(d.GetCaretCell(), 8);
    // Cell 1 starts at column 9 + 3, and one more column is its second digit.
    e.Click(e.CharPoint(9 + 3 + 1, 0));
    EXPECT_EQ(d.GetPane(), Dump::PANE_DATA);
    EXPECT_EQ(d.GetCaretCell(), 1);
    EXPECT_EQ(d.GetCaretDigit(), 1);
    e.Click(e.CharPoint(2, 2));
    EXPECT_EQ(d.GetPane(), Dump::PANE_ADDRESS);
    EXPECT_EQ(d.GetCaretCell(), 16);
    // In the address pane the caret takes the first cell of the row but stands at the left edge.
    EXPECT_EQ(d.GetCaretPos().x(), 0);
    // Cell 7 of row 2 would be byte 23, past the 20 present, so the caret stops at 20.
    e.Click(e.CharPoint(9 + 3 * 7, 2));
    EXPECT_EQ(d.GetCaretCell(), 20) << "past the data: the append position";
    e.Click(e.CharPoint(9, 6));
    EXPECT_EQ(d.GetCaretCell(), 20) << "far below the data: no hit";
}

TEST(KelEditDump, ShiftClickAndDragSelect)
{
    Editor e(QByteArray(20, '\0'));
    Dump& d = *e.dump;
    // The selection runs from the caret on cell 0 to the clicked cell 2 inclusive, so its end is
    // 3.
    e.Click(e.CharPoint(9 + 3 * 2, 0), Qt::ShiftModifier);
    EXPECT_EQ(d.GetSel(), QSize(0, 3));
    e.Click(e.CharPoint(9, 0));
    EXPECT_FALSE(d.IsSelected());

    QTest::mousePress(d.viewport(), Qt::LeftButton, Qt::NoModifier, e.CharPoint(9, 0));
    // The move event is built by hand so that it carries the left button as held, which makes it a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(e.CharPoint(9 + 3 * 4, 1)),
                     d.viewport()->mapToGlobal(QPointF()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.viewport(), &move);
    QTest::mouseRelease(d.viewport(), Qt::LeftButton, Qt::NoModifier, e.CharPoint(9 + 3 * 4, 1));
    // Row 1, cell 4 is byte 8 + 4 = 12, and the exclusive end is 13.
    EXPECT_EQ(d.GetSel(), QSize(0, 13));
    EXPECT_FALSE(d.IsCaretShown());
    d.OnEditCopy();
    EXPECT_EQ(d.GetClip().size(), 13);
}

// Menus.

TEST(KelEditDump, MenusCarryTheirIdsTextsAndChecks)
{
    Editor e;
    Dump& d = *e.dump;
    EXPECT_EQ(e.ItemIds(d.GetMenu()),
              QStringList({"57643", "-", "57635", "57634", "57637", "57632", "-", "57642", "-", "Base",
                           "Format", "32790", "32791", "32792", "32793", "Nb Columns"}));
    EXPECT_EQ(e.ItemIds(d.GetBaseMenu()), QStringList({"32773", "32774", "32775", "-", "32778", "32779"}));
    EXPECT_EQ(e.ItemIds(d.GetFormatMenu()),
              QStringList({"32780", "32781", "32782", "32783", "-", "32776", "32777"}));
    EXPECT_EQ(e.ItemIds(d.GetColumnsMenu()), QStringList({"32785", "32786", "32787", "32788", "32789"}));
    // The texts stand in the order of the command numbers from 32773 to 32783, so the index gives
    // the number.
    const QStringList texts = {"Binary",         "Hexadecimal",      "Decimal", "Intel",   "Motorola",
                               "Signed integer", "Unsigned integer", "8 bits",  "16 bits", "32 bits",
                               "1 bit"};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(e.Item(32773 + i)->text(), texts.at(i));
    EXPECT_EQ(e.Item(32789)->text(), "16");
    EXPECT_EQ(e.Item(32793)->text(), "4/8");
    EXPECT_EQ(e.Item(57643)->text(), "Undo");
    EXPECT_EQ(e.Item(57642)->text(), "Select All");
    for (unsigned id : {32774u, 32780u, 32776u, 32778u, 32788u, 32790u, 32791u, 32792u, 32793u})
        EXPECT_TRUE(e.Item(id)->isChecked()) << id;
    // The sign choices matter for decimal cells and are disabled in other bases, though one of
    // them stays checked.
    EXPECT_FALSE(e.Item(32778)->isEnabled());
    EXPECT_FALSE(e.Item(32779)->isEnabled());

    d.SetBase(2);
    EXPECT_TRUE(e.Item(32775)->isChecked());
    EXPECT_FALSE(e.Item(32774)->isChecked());
    EXPECT_TRUE(e.Item(32778)->isEnabled());
    // Decimal hides the character pane, so its item loses the check.
    EXPECT_FALSE(e.Item(32792)->isChecked());
    d.SetSigne(false);
    EXPECT_TRUE(e.Item(32779)->isChecked());
    EXPECT_FALSE(e.Item(32778)->isChecked());
    d.SetTypeAffichage(1);
    EXPECT_TRUE(e.Item(32777)->isChecked());
    d.SetBPR(2);
    EXPECT_TRUE(e.Item(32786)->isChecked());
    EXPECT_FALSE(e.Item(32788)->isChecked());
}

TEST(KelEditDump, EditItemsAreEnabledByStateBeforeShowing)
{
    Editor e(Bytes({1, 2}));
    Dump& d = *e.dump;
    // Brings the item states up to date without opening the menu, then returns one digit each for
    // undo, cut, copy, paste and clear.
    auto enabled = [&e] {
        e.dump->MenuContexte();
        QString text;
        for (unsigned id : {57643u, 57635u, 57634u, 57637u, 57632u})
            text += e.Item(id)->isEnabled() ? u'1' : u'0';
        return text;
    };
    EXPECT_EQ(enabled(), "00000");
    d.SetSel(0, 1);
    EXPECT_EQ(enabled(), "01101");
    d.OnEditCopy();
    // Typing drops the selection and makes a change to undo, and the copy has filled the clip, so
    // undo and paste are now the enabled ones.
    e.Type("5");
    EXPECT_EQ(enabled(), "10010");
    d.SetSel(0, 1);
    // Read-only leaves copy alone, although there is still a change to undo and a clip to paste.
    d.MySetReadOnly(true);
    EXPECT_EQ(enabled(), "00100");
}

TEST(KelEditDump, BinaryThirtyTwoBitCellsNeverComeWithSixteenColumns)
{
    Editor e(QByteArray(64, '\0'));
    Dump& d = *e.dump;
    d.OnCommand(32789);
    d.OnCommand(32782);
    EXPECT_EQ(d.GetBPR(), 16);
    // Choosing binary while 32-bit cells stand in sixteen columns brings the columns down to
    // eight; base and cell size are kept.
    d.OnCommand(32773);
    EXPECT_EQ(d.GetBPR(), 8);
    EXPECT_FALSE(e.Item(32789)->isEnabled());
    EXPECT_FALSE(e.Item(32789)->isChecked());
    EXPECT_TRUE(e.Item(32788)->isChecked());
    // Each cell has 32 digits and a separator.
    EXPECT_EQ(d.DataText(0).size(), 8 * 33);
    // With 8-bit cells sixteen columns are allowed again. Once they are chosen, the rule works the
    // other way and disables the 32-bit item, until fewer columns are picked.
    d.OnCommand(32780);
    EXPECT_TRUE(e.Item(32789)->isEnabled());
    d.OnCommand(32789);
    EXPECT_EQ(d.GetBPR(), 16);
    EXPECT_FALSE(e.Item(32782)->isEnabled());
    d.OnCommand(32787);
    EXPECT_TRUE(e.Item(32782)->isEnabled());
}

TEST(KelEditDump, DisplayCommandsToggleTheirPanes)
{
    Editor e(Bytes({0x41}));
    Dump& d = *e.dump;
    d.OnCommand(32790);
    EXPECT_EQ(d.IsShownAddress(), 0);
    EXPECT_FALSE(e.Item(32790)->isChecked());
    EXPECT_EQ(d.GetCaretPos().x(), 0) << "the data pane starts at the left";
    d.OnCommand(32793);
    EXPECT_EQ(d.IsShownAddressWidth(), 0);
    d.SetBase(2);
    EXPECT_FALSE(e.Item(32792)->isChecked()) << "decimal shows no characters";
    // The command does more than show the pane: characters need hexadecimal 8-bit cells, so it
    // changes the base here and the cell size further down.
    d.OnCommand(32792);
    EXPECT_EQ(d.IsShownAscii(), 1);
    EXPECT_EQ(d.GetBase(), 1) << "characters bring the hexadecimal base";
    EXPECT_TRUE(e.Item(32792)->isChecked());
    d.OnCommand(32781);
    EXPECT_EQ(d.IsShownAscii(), 0) << "16-bit cells hide the characters";
    d.OnCommand(32792);
    EXPECT_EQ(d.GetFormat(), 0);
    EXPECT_EQ(d.IsShownAscii(), 1);
}

TEST(KelEditDump, ItemsHiddenAndShownAgainTakeTheirPlaces)
{
    Editor e;
    Dump& d = *e.dump;
    d.SetMenuVisible(32774, false);
    EXPECT_EQ(e.Item(32774), nullptr);
    // Hiding twice must not lose what is needed to put the item back, and showing twice must not
    // add it twice.
    d.SetMenuVisible(32774, false);
    d.SetMenuVisible(32774, true);
    ASSERT_NE(e.Item(32774), nullptr);
    EXPECT_EQ(d.GetBaseMenu()->actions().indexOf(e.Item(32774)), 1);
    EXPECT_EQ(e.Item(32774)->text(), "Hexadecimal");
    d.SetMenuVisible(32774, true);
    EXPECT_EQ(e.ItemIds(d.GetBaseMenu()), QStringList({"32773", "32774", "32775", "-", "32778", "32779"}));

    d.SetMenuVisible(57634, false);
    d.SetMenuVisible(57634, true);
    EXPECT_EQ(e.Item(57634)->text(), "Copy");
    EXPECT_EQ(d.GetMenu()->actions().last(), e.Item(57634)) << "a negative place appends";
    // This item is not in the menus at first, so showing it creates it at the end of the main
    // menu.
    d.SetMenuVisible(32784, true);
    EXPECT_EQ(d.GetMenu()->actions().last()->objectName(), "32784");
    EXPECT_EQ(e.Item(32784)->text(), "One by one");
    d.OnCommand(32784);
    EXPECT_TRUE(e.Item(32784)->isChecked());
    EXPECT_EQ(d.GetFormat(), 3);
}

TEST(KelEditDump, ExclusiveModeKeepsOnlyTheOneBitItems)
{
    Editor e;
    Dump& d = *e.dump;
    d.SetFormat(4);
    // What exclusive mode removes depends on the format at the time: with 1-bit cells the other
    // bases and sizes go, with other cells the 1-bit item goes. Separators stay.
    d.SetExclusiveMode(true);
    EXPECT_EQ(e.ItemIds(d.GetBaseMenu()), QStringList({"32773", "-"}));
    EXPECT_EQ(e.ItemIds(d.GetFormatMenu()), QStringList({"32783", "-"}));
    d.SetFormat(0);
    d.SetExclusiveMode(true);
    EXPECT_EQ(e.Item(32783), nullptr);
    EXPECT_NE(e.Item(32774), nullptr);
    // Leaving the mode puts the items back in their first order, not at the end.
    d.SetExclusiveMode(false);
    EXPECT_NE(e.Item(32783), nullptr);
    EXPECT_EQ(e.ItemIds(d.GetFormatMenu()),
              QStringList({"32780", "32781", "32782", "32783", "-", "32776", "32777"}));
}

TEST(KelEditDump, RemovingItemGroups)
{
    Editor first;
    // The submenus leave the main menu, but the format menu can still be reached through its
    // getter and has lost its byte order items.
    first.dump->RemoveAllItems();
    EXPECT_EQ(first.ItemIds(first.dump->GetMenu()),
              QStringList({"57643", "-", "57635", "57634", "57637", "57632", "-", "57642", "32790", "32791",
                           "32792", "32793"}));
    EXPECT_EQ(first.ItemIds(first.dump->GetFormatMenu()),
              QStringList({"32780", "32781", "32782", "32783", "-"}));
    Editor second;
    // The separators around the edit items go with them, so the menu does not open with a stray
    // line.
    second.dump->RemoveClipboardItems();
    EXPECT_EQ(second.ItemIds(second.dump->GetMenu()),
              QStringList({"Base", "Format", "32790", "32791", "32792", "32793", "Nb Columns"}));
}

TEST(KelEditDump, MenuOpensAtTheMouseTheKeyAndTheOptionButton)
{
    Editor e(Bytes({1}));
    Dump& d = *e.dump;
    QMenu* menu = d.GetMenu();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 20),
                            d.viewport()->mapToGlobal(QPoint(40, 20)));
    // The menu opens without blocking, so the checks can run while it is visible.
    QApplication::sendEvent(d.viewport(), &click);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), d.viewport()->mapToGlobal(QPoint(40, 20)));
    // Hidden between the ways of opening, so that each visibility check proves its own.
    menu->hide();

    e.Key(Qt::Key_Menu);
    EXPECT_TRUE(menu->isVisible());
    // The key has no mouse position to go by, so the menu opens at a fixed point near the top left
    // corner of the viewport.
    EXPECT_EQ(menu->pos(), d.viewport()->mapToGlobal(QPoint(5, 5)));
    menu->hide();

    Dump::COptionButton* button = d.GetOptionButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "1");
    EXPECT_EQ(button->text(), "...");
    EXPECT_EQ(button->size(), QSize(18, 18));
    // The button is a sibling of the editor, not its child, as it stands outside the editor's
    // rectangle.
    EXPECT_EQ(button->parentWidget(), &e.page);
    // QRect::right() is the last column inside the rectangle, so one more is the first column
    // beside the editor.
    EXPECT_EQ(button->pos(), QPoint(d.geometry().right() + 1, d.geometry().top()));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, 18)));

    // A chosen item runs its command.
    menu->hide();
    e.Item(32781)->trigger();
    EXPECT_EQ(d.GetFormat(), 1);
    // The 16-bit format pads the single byte to a whole cell.
    EXPECT_EQ(d.GetDataLength(), 2);
}

TEST(KelEditDump, EditorWithoutOptionButton)
{
    // Declared before the editor and so destroyed after it; a parent that went first would delete
    // a child that lives on the stack.
    QWidget page;
    Dump dump(0);
    dump.Create(&page, QRect(0, 0, 200, 100), 13606);
    EXPECT_EQ(dump.GetOptionButton(), nullptr);
    EXPECT_EQ(dump.GetCtrlId(), 13606u);
    // The menu is placed by the option button, so without one the call opens nothing.
    dump.PopupMenu();
    EXPECT_FALSE(dump.GetMenu()->isVisible());
}

} // namespace
