// The byte pages opened as the properties of one parameter, each in its
// real sheet window: the array's dump and what it writes, the address with
// its default text and button, the mailbox that stores nothing typed, and
// the structure's offsets and "Hex." editing state.

#include "KelPropertiesFixture.h"

#include "CAppCtrlCheck.h"
#include "CAppCtrlEditDump.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlList.h"
#include "CAppLnkParamBytes.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamMail.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Its check answers 0 whatever the bytes are, so a page that asks this rule on OK has to keep its
// window open. It is registered as "Rule Kel Refuse Bytes", while SetValidRule is given the name
// without the "Rule " in front.
class KelRefuseBytes : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(KelRefuseBytes)

public:
    int IsDataValid(const QByteArray&) override { return 0; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelRefuseBytes"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelRefuseBytes, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelRefuseBytes, u"Rule Kel Refuse Bytes")

constexpr CAppDynamic::ST_REGISTRATION kParamBytesRows[] = {KEL_REGISTRATION_ROW(KelRefuseBytes)};

// An address whose parts read in a format of the test's choice.
class KelAddress : public CAppParamAddress
{
public:
    explicit KelAddress(const QString& format) : CAppParamAddress(QStringLiteral("IP address"))
    {
        m_strFormat = format;
        SetSeparator(QStringLiteral("."));
        SetPartNumber(4);
    }
};

// Controls carry their id, written in decimal, as object name, and findChild searches the page's
// children at any depth. The result is null when no child has that name, and also when the control
// with that name is not a T.
template <typename T> T* paramBytesControl(CAppPage& page, unsigned id)
{
    return page.findChild<T*>(QString::number(id));
}

// Lets a test write bytes as plain numbers. The cast keeps the low eight bits, so 192 becomes the
// byte 0xC0; both sides of a comparison go through the same cast, so the sign of char does not
// matter.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

using KelBytePages = kel::test::PropertiesPages<kParamBytesRows>;

// The array starts with three bytes and a maximum of 32. The 40 bytes put into the dump are cut to
// 32, and OK then stores all 32, so the stored length follows the dump and not the initial value.
TEST_F(KelBytePages, TheArrayDumpShowsSixteenPerRowWithoutCharactersAndHoldsTheMaximum)
{
    CAppParamArray array(QStringLiteral("Key"));
    array.SetMaxSize(32);
    array.SetData(bytes({1, 2, 3}));
    Show(array, "Array");
    Open(array, [](CAppSheetDialog& window, CAppPage& page) {
        auto* dump = paramBytesControl<CAppCtrlEditDump>(page, 13605);
        // A failed ASSERT returns from the lambda alone: the rest of the script is skipped, but
        // the test goes on after Open with the checks below.
        ASSERT_NE(dump, nullptr);
        EXPECT_EQ(dump->GetBPR(), 16);
        EXPECT_TRUE(dump->IsShownAddress());
        EXPECT_FALSE(dump->IsShownAscii());
        EXPECT_EQ(page.ToolTipText(13605), QStringLiteral("Click on right mouse button to open the menu."));
        QByteArray tooLong(40, '\x07');
        dump->SetData(tooLong);
        EXPECT_EQ(dump->GetDataLength(), 32) << "no more than the maximum size";
        // Command 1 is the window's OK. It has to be sent inside the script, because the parameter
        // is read back once Open has returned.
        window.OnCommand(1);
    });
    QByteArray stored;
    array.GetData(stored);
    EXPECT_EQ(stored, QByteArray(32, '\x07'));
}

// Runs the same edit, 9, 8 over 1, 2, through three setups. A writable array takes the new bytes,
// a read-only one closes without storing them, and a refused one keeps both its old bytes and its
// open window.
TEST_F(KelBytePages, TheArrayDumpKeepsItsBytesAcrossVisitsAndIsRefusedOrReadOnly)
{
    struct Case
    {
        const char* name;
        bool readOnly;
        bool refused;
        QByteArray expected;
    };
    const Case cases[] = {
        {"written", false, false, bytes({9, 8})},
        {"read-only", true, false, bytes({1, 2})},
        {"refused by the rule", false, true, bytes({1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppParamArray array(QStringLiteral("Key"));
        array.SetMaxSize(2);
        array.SetData(bytes({1, 2}));
        if (c.readOnly)
            array.ModifyFlags(0, 0x2);
        Show(array, "Array");
        if (c.refused)
            SetValidRule(QStringLiteral("Kel Refuse Bytes"));
        Open(array, [&c](CAppSheetDialog& window, CAppPage& page) {
            auto* dump = paramBytesControl<CAppCtrlEditDump>(page, 13605);
            QByteArray typed = bytes({9, 8});
            // The bytes are set by code in the read-only case too. What that case proves is that
            // OK does not write them back, not that typing is blocked.
            dump->SetData(typed);
            window.OnCommand(1);
            // Read-only counts as finished here: the window closes although nothing was stored, so
            // the stored bytes are checked separately below.
            EXPECT_EQ(bool(window.IsFinished()), !c.refused);
        });
        QByteArray stored;
        array.GetData(stored);
        EXPECT_EQ(stored, c.expected);
    }
}

// Follows the default value all the way: formatted as the button's text, loaded into the address
// control by a click, then stored by OK in place of 10.0.0.5.
TEST_F(KelBytePages, TheAddressDefaultReadsInTheParamsFormatAndLoadsTheControl)
{
    KelAddress address(QStringLiteral("%u"));
    address.SetData(bytes({10, 0, 0, 5}));
    address.SetDefaultValue(bytes({192, 168, 0, 1}));
    Show(address, "Address");
    Open(address, [](CAppSheetDialog& window, CAppPage& page) {
        QPushButton* button = paramBytesControl<QPushButton>(page, 13501);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("192.168.0.1"));
        EXPECT_FALSE(button->isHidden());
        EXPECT_EQ(page.ToolTipText(13551), QStringLiteral("TCP/IP address value."));
        auto* addressCtl = paramBytesControl<CAppMaskAddrCtl>(page, 13551);
        ASSERT_NE(addressCtl, nullptr);
        // GetEditControl counts the parts from 1, so this is the first byte: 10 before the click
        // and 192 after it. The text is trimmed so that padding around the number does not matter.
        EXPECT_EQ(addressCtl->GetEditControl(1)->text().trimmed(), QStringLiteral("10"));
        button->click();
        EXPECT_EQ(addressCtl->GetEditControl(1)->text().trimmed(), QStringLiteral("192"));
        window.OnCommand(1);
    });
    QByteArray stored;
    address.GetData(stored);
    // Compares the four address bytes alone, whatever else GetData may return after them.
    EXPECT_EQ(stored.left(4), bytes({192, 168, 0, 1}));
}

// The default may be shorter than the address. Two bytes, 172 and 16, give "172.16" with no
// trailing separator although there are four parts; with no default bytes both the button and its
// label are hidden.
TEST_F(KelBytePages, TheAddressDefaultTextHasOnlyThePartsThereAreOrNoButton)
{
    struct Case
    {
        const char* name;
        QByteArray defaults;
        QString text;
    };
    const Case cases[] = {
        {"two default bytes of four parts", bytes({172, 16}), QStringLiteral("172.16")},
        {"no default bytes", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KelAddress address(QStringLiteral("%u"));
        address.SetDefaultValue(c.defaults);
        Show(address, "Address");
        Open(address, [&c](CAppSheetDialog&, CAppPage& page) {
            QPushButton* button = paramBytesControl<QPushButton>(page, 13501);
            QWidget* label = page.findChild<QWidget*>(QStringLiteral("13518"));
            ASSERT_NE(label, nullptr);
            // isHidden reports whether the widget itself was hidden, so the result does not depend
            // on its parents being visible on screen.
            EXPECT_EQ(button->isHidden(), c.text.isEmpty());
            EXPECT_EQ(label->isHidden(), c.text.isEmpty());
            if (!c.text.isEmpty()) {
                EXPECT_EQ(button->text(), c.text);
            }
        });
    }
}

// An emptied part blocks OK: the window stays open, a message is shown and the parameter keeps its
// four bytes.
TEST_F(KelBytePages, AnAddressWithAnEmptyPartCantBeLeft)
{
    KelAddress address(QStringLiteral("%u"));
    address.SetData(bytes({10, 0, 0, 5}));
    Show(address, "Address");
    Open(address, [](CAppSheetDialog& window, CAppPage& page) {
        paramBytesControl<CAppMaskAddrCtl>(page, 13551)->GetEditControl(3)->clear();
        window.OnCommand(1);
        EXPECT_FALSE(window.IsFinished());
    });
    // Comparing with a list of one text also checks that exactly one message box was raised.
    EXPECT_EQ(sink.boxes, QStringList{QStringLiteral("A value is missing in the address.")});
    QByteArray stored;
    address.GetData(stored);
    EXPECT_EQ(stored.left(4), bytes({10, 0, 0, 5}));
}

// The bytes of the whole mailbox are taken before and after the visit, so a change to any field or
// to the data area would show, not just one to the field set here.
TEST_F(KelBytePages, TheMailboxShowsItsFieldsReadOnlyAndStoresNothing)
{
    CAppParamMail mail;
    mail.SetName(QStringLiteral("Request"));
    ASSERT_TRUE(mail.SetField(0, CAppVariant(quint32(0x31))));
    QByteArray before;
    mail.GetData(before);
    Show(mail, "Mail");
    Open(mail, [](CAppSheetDialog& window, CAppPage& page) {
        for (unsigned field = 0; field < 20; ++field) {
            // The twenty fields have consecutive ids from 13529 to 13548. The tooltips below
            // sample that range: 13529 is field 0, 13541 is field 12 and 13548 is field 19.
            auto* edit = paramBytesControl<CAppCtrlEditNumeric>(page, 13529 + field);
            ASSERT_NE(edit, nullptr) << field;
            EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled()) << field;
        }
        EXPECT_EQ(paramBytesControl<CAppCtrlEditNumeric>(page, 13529)->GetValue().ToULong(), 0x31u);
        EXPECT_EQ(page.ToolTipText(13529), QStringLiteral("codef field of the mailbox."));
        EXPECT_EQ(page.ToolTipText(13541), QStringLiteral("typevar field of the mailbox."));
        EXPECT_EQ(page.ToolTipText(13548), QStringLiteral("filler field of the mailbox."));
        EXPECT_EQ(page.ToolTipText(13605), QStringLiteral("Data area of the mailbox."));
        auto* dump = paramBytesControl<CAppCtrlEditDump>(page, 13605);
        ASSERT_NE(dump, nullptr);
        EXPECT_TRUE(dump->IsReadOnly());
        EXPECT_EQ(dump->GetDataLength(), 1536);
        // Setting the value by code gets past the read-only state of the edit. The bytes can then
        // stay equal only if OK leaves this 7 out of the mailbox.
        paramBytesControl<CAppCtrlEditNumeric>(page, 13529)->SetValue(CAppVariant(quint32(7)));
        window.OnCommand(1);
        EXPECT_TRUE(window.IsFinished());
    });
    QByteArray after;
    mail.GetData(after);
    EXPECT_EQ(after, before);
}

// A structure's fields: numbers of the given bit sizes.
void addFields(CAppParamGroup& group, std::initializer_list<unsigned> bitSizes)
{
    int index = 0;
    for (unsigned bits : bitSizes) {
        auto* field = new CAppParamNumeric(QStringLiteral("F%1").arg(index));
        // Picks the smallest of three unsigned types that holds the bits: 4 and 8 give VT_UI1, 16
        // gives VT_UI2 and 32 gives VT_UI4. The exact width is set separately by SetBitSize.
        field->SetType(bits > 16  ? CAppVariant::VT_UI4
                       : bits > 8 ? CAppVariant::VT_UI2
                                  : CAppVariant::VT_UI1);
        field->SetVariant(CAppVariant(quint32(index + 1)));
        field->SetBitSize(bits);
        // The index advances here, after its last use, so a field's key equals its name and its
        // value is one more than its number: F0 holds 1, F1 holds 2.
        group.SetAt(QStringLiteral("F%1").arg(index++), field);
    }
}

// Returns the first column as displayed, padding included, which is why the expected offsets are
// written with leading spaces, as in "  0".
QStringList offsetColumn(CAppCtrlList* list)
{
    QStringList offsets;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        offsets << list->topLevelItem(row)->text(0);
    return offsets;
}

// An offset is the sum of the preceding bit sizes divided by 8, rounded down. For 16, 8, 8, 32 the
// fields start at bits 0, 16, 24 and 32, hence bytes 0, 2, 3 and 4. In the second case the 8-bit
// field starts at bit 4, still inside byte 0, so both rows show 0.
TEST_F(KelBytePages, TheStructureShowsEachFieldsByteOffset)
{
    struct Case
    {
        const char* name;
        // An initializer_list does not own its numbers. They live as long as the cases because the
        // array is brace-initialised in place; copying a Case to somewhere that outlives the array
        // would leave this list dangling.
        std::initializer_list<unsigned> bits;
        QStringList offsets;
    };
    const Case cases[] = {
        {"16, 8, 8, 32", {16, 8, 8, 32}, {"  0", "  2", "  3", "  4"}},
        {"4 then 8", {4, 8}, {"  0", "  0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppParamGroup group(QStringLiteral("Header"));
        addFields(group, c.bits);
        Show(group, "STRUCT");
        Open(group, [&c](CAppSheetDialog&, CAppPage& page) {
            auto* list = paramBytesControl<CAppCtrlList>(page, 13605);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Offset"));
            EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Name"));
            EXPECT_EQ(offsetColumn(list), c.offsets);
        });
    }
}

// Ticking the box makes the dump editable, and clearing it writes the dump's bytes into the fields
// and refreshes the list. OK works again once the box is cleared.
TEST_F(KelBytePages, TheHexBoxRefusesOkAndClearingItCommitsTheBytes)
{
    CAppParamGroup group(QStringLiteral("Header"));
    addFields(group, {16, 8, 8, 32});
    Show(group, "STRUCT");
    Open(group, [&group](CAppSheetDialog& window, CAppPage& page) {
        auto* check = paramBytesControl<CAppCtrlCheck>(page, 13667);
        auto* dump = paramBytesControl<CAppCtrlEditDump>(page, 13606);
        ASSERT_NE(check, nullptr);
        ASSERT_NE(dump, nullptr);
        EXPECT_TRUE(dump->IsReadOnly()) << "the fields state";
        EXPECT_FALSE(dump->IsShownAddress());
        check->click();
        EXPECT_FALSE(dump->IsReadOnly()) << "the raw bytes state";
        window.OnCommand(1);
        EXPECT_FALSE(window.IsFinished()) << "OK is refused while the box is ticked";
        QByteArray raw;
        dump->GetData(raw);
        ASSERT_GE(raw.size(), 3);
        // F0 takes 16 bits, bytes 0 and 1, so byte 2 is the whole of F1. A field of one byte keeps
        // the test independent of byte order; 0x2A is the 42 expected in the list.
        raw[2] = '\x2A';
        dump->SetData(raw);
        // The second click clears the box and is what commits: the fields are read right after it,
        // before OK is sent.
        check->click();
        EXPECT_TRUE(dump->IsReadOnly());
        CAppParamNumeric* second = nullptr;
        ASSERT_TRUE(group.GetAt(QStringLiteral("F1"), second));
        EXPECT_EQ(second->GetVariant().ToULong(), 0x2Au);
        auto* list = paramBytesControl<CAppCtrlList>(page, 13605);
        EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("42"));
        window.OnCommand(1);
        EXPECT_TRUE(window.IsFinished());
    });
}

} // namespace
