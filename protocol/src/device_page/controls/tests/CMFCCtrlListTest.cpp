// The device pages' parameter list on a page shown offscreen: the rows the
// flags and modes show with their images, the help text of the current row,
// the cell editors by class, the checks and stores of typed values (limits,
// scaled limits, named values, the profile's validity rule), the rows
// rebuilt or the page told, the Tab walk out of the list, the keys, the
// read-only mode and the properties walk.

#include "CMFCCtrlList.h"
#include "CUserCtrlCombo.h"

#include "BaseGlobalEntry.h"
#include "UserEdsClassScope.h"
#include "UserEdsTestSupport.h"
#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"
#include "UserParamProx.h"

#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppLnkSheet.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppSheet.h"
#include "KelTestHost.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using usereds::test::EntryFields;

// Flag bits for the second argument of ModifyFlags, whose first argument is 0 throughout these
// tests. They combine with OR: kHidden | kExpert is 0x9.
constexpr quint32 kHidden = 0x1;
constexpr quint32 kReadOnly = 0x2;
constexpr quint32 kDevelopment = 0x4;
constexpr quint32 kExpert = 0x8;
constexpr quint32 kNotEditable = 0x40;
constexpr quint32 kValueHidden = 0x4000;

// Refuses the value 13 (and the bytes of an address ending in 13).
class KelRefuseThirteen : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(KelRefuseThirteen)

public:
    // Compares the text form, so one rule serves numbers and strings alike: 13 typed in TIMEOUT
    // and in LABEL are both refused.
    int IsValueValid(const CAppVariant& value) override { return value.ToString() != u"13"; }
    // The empty test has to come first, because back() needs at least one byte. C0A8010D ends in
    // 13 and is refused, C0A8010A passes.
    int IsDataValid(const QByteArray& bytes) override { return bytes.isEmpty() || bytes.back() != 13; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelRefuseThirteen"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelRefuseThirteen, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelRefuseThirteen, u"Rule Kel Refuse Thirteen")

// The page that the properties of the walked rows show.
class KelRowPage : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(KelRowPage)

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelRowPage"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelRowPage, CAppLnkSheet)
KEL_IMPLEMENT_REGISTER(KelRowPage, u"Link Kel Row Page")

constexpr CAppDynamic::ST_REGISTRATION kTestRows[] = {KEL_REGISTRATION_ROW(KelRefuseThirteen),
                                                      KEL_REGISTRATION_ROW(KelRowPage)};

// Returns the parameter with its own type, so that a caller can go on with class-specific calls
// such as AddEntry or SetPartNumber.
template <typename Param> Param* add(CAppParamGroup& group, const QString& key, Param* param)
{
    group.SetAt(key, param);
    return param;
}

// An unsigned 32-bit parameter whose limits both belong to the range: with 0 to 100, a typed 100
// is stored and 101 is refused.
CAppParamNumeric* numeric(const QString& name, quint32 value, quint32 minimum, quint32 maximum)
{
    auto* param = new CAppParamNumeric(name);
    param->SetType(CAppVariant::VT_UI4);
    param->SetMinValue(CAppVariant(minimum));
    param->SetMaxValue(CAppVariant(maximum));
    param->SetVariant(CAppVariant(value));
    return param;
}

// A parameter of an EDS entry "Speed" (rpm, 0 to 65535), scaled by 1/10
// and shown with one decimal when scaled (raw 1234 is "12.3").
CUserParamNumericEIP* speed(bool scaled, quint32 raw)
{
    // Only the second word differs between the two forms. The scaling numbers stand in both texts,
    // yet without 0x0044 they have no effect: raw 1500 then shows as "1500".
    const std::string entry = std::string("Param1 = 0, , \"\", ") + (scaled ? "0x0044" : "0x0000") +
                              ", 0xC7, 2, \"Speed\", \"rpm\", \"\", 0, 65535, 0, 1, 10, 1, 0, , , , , 1;";
    auto* param = new CUserParamNumericEIP(QStringLiteral("Speed"));
    param->SetType(CAppVariant::VT_UI2);
    int error = -1;
    // A non-fatal check, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a pointer.
    EXPECT_EQ(param->LoadFromEds(EntryFields(entry), 0xC7, error), 1);
    param->SetUnit(QStringLiteral("rpm"));
    // Takes the raw value, which is a hundred times the scaled one: 1234 stands for 12.34 and
    // shows as "12.3", and the maximum 65535 stands for 655.35 and shows as "655.4".
    param->SetVariant(CAppVariant(raw));
    return param;
}

// Mixes names and plain numbers over the range 0 to 10: 5 shows as "Medium", while 7 has no name
// and shows as "7".
CUserParamNumAndEnum* level(quint32 value)
{
    auto* param = new CUserParamNumAndEnum(QStringLiteral("Level"));
    param->SetType(CAppVariant::VT_UI2);
    param->SetMinValue(CAppVariant(quint32(0)));
    param->SetMaxValue(CAppVariant(quint32(10)));
    param->AddEntry(CAppVariant(quint32(1)), QStringLiteral("Low"));
    param->AddEntry(CAppVariant(quint32(5)), QStringLiteral("Medium"));
    // A name may stand for a value outside the range.
    param->AddEntry(CAppVariant(quint32(99)), QStringLiteral("Maximum"));
    param->SetVariant(CAppVariant(value));
    return param;
}

class DeviceList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Parameters and controls of the tests depend on these registrations. A fatal failure in
        // SetUp makes gtest skip the test body, so a missing registration is reported here and not
        // as a puzzling failure later.
        ASSERT_EQ(classes.bound, 1);
        ASSERT_EQ(testClasses.bound, 1);
        resources.Init();
        page.resize(560, 330);
        list = new CMFCCtrlList;
        list->setParent(&page);
        list->setGeometry(10, 10, 460, 220);
        help = new QLabel(&page);
        // Nothing hands the label to the list. The control id as object name, under the parent
        // they share, is the only link between the two that is set up here.
        help->setObjectName(QString::number(CMFCCtrlList::kHelpTextId));
        help->setGeometry(10, 240, 460, 40);
        // Created after the list, so it follows the list in Qt's tab order. The Tab test expects
        // the focus here once the walk has left the list.
        after = new QLineEdit(&page);
        after->setObjectName(QStringLiteral("after"));
        after->setGeometry(10, 290, 100, 24);
        list->PreSubclassWindow();
        list->SetStandardColumns(1);
        page.show();
        page.activateWindow();
        // QApplication::focusWidget() answers only for an active window, and the key and Tab tests
        // depend on the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    void TearDown() override
    {
        // The two modes are set through free functions and outlive the fixture. gtest runs
        // TearDown after a failed assertion too, so the next test starts in the plain mode in
        // either case.
        SetExpertMode(0);
        SetDevMode(0);
    }

    // The parameters of the device in rows, in the order given.
    void Show(const QStringList& keys, int notify = 0)
    {
        QList<CAppParam*> params;
        for (const QString& key : keys) {
            CAppParam* found = nullptr;
            device.GetAt<CAppParam>(key, found);
            params.append(found);
        }
        // A test may call Show several times, with other modes or other keys, so the former rows
        // go before the new parameters are bound.
        list->RemoveAll();
        // With notify 0 a stored edit rebuilds the rows. With 1 the list emits ParamChanged
        // instead and leaves the row texts to the page.
        list->BindArray(CMFCCtrlList::AfterFill(), params, &resources, notify);
        list->BuildRows();
    }
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < list->GetCount(); ++row)
            shown.append(list->GetItemText(row, 0));
        return shown;
    }
    int image(int row) const
    {
        // The item serves as request and answer: mask names the wanted field, iItem the row, and
        // GetItem fills in iImage.
        CListCtrlStyled::LVITEM item;
        item.mask = CListCtrlStyled::LVIF_IMAGE;
        item.iItem = row;
        list->GetItem(item);
        return item.iImage;
    }
    // Closes an open editor without its value and lets it go.
    void DropEditor()
    {
        // Taking the focus away ends the edit. The editor is then deleted through a deferred
        // delete event, which is sent by hand because no event loop runs between the steps of a
        // test.
        list->setFocus();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList boxes() const { return host.sink.boxes; }

    // Members are destroyed in reverse order, and the tests need that: the page goes first and
    // deletes the list as its child, then the device group and the resources the list was bound
    // to, and the class scopes last. Keep the page below what the list uses.
    usereds::test::ClassScope classes;
    KelTestClassScope testClasses{kTestRows};
    usereds::test::HostScope host;
    CAppResources resources;
    CAppParamGroup device{QStringLiteral("Device")};
    QWidget page;
    CMFCCtrlList* list = nullptr;
    QLabel* help = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(DeviceList, FlagsAndModesDecideTheRowsShown)
{
    struct Case
    {
        const char* key;
        quint32 flags;
        bool plain;
        bool expert;
        bool developer;
    };
    // The last three columns say whether the row shows in the plain, expert and developer mode.
    // The modes do not include each other: the developer mode leaves out the expert row.
    // HIDDEN_EXPERT shows that the hidden flag wins even in expert mode.
    const Case cases[] = {
        {"PLAIN", 0, true, true, true},
        {"EXPERT", kExpert, false, true, false},
        {"DEVELOPER", kDevelopment, false, false, true},
        {"HIDDEN", kHidden, false, false, false},
        {"HIDDEN_EXPERT", kHidden | kExpert, false, false, false},
    };
    QStringList keys;
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The key serves as the name too, so the texts of column 0 can be compared directly with
        // the expected keys.
        add(device, key, numeric(key, 1, 0, 9))->ModifyFlags(0, c.flags);
        keys.append(key);
    }
    // Mode 0 has both switches off, 1 turns on expert alone and 2 developer alone.
    for (int mode = 0; mode < 3; ++mode) {
        SetExpertMode(mode == 1);
        SetDevMode(mode == 2);
        Show(keys);
        QStringList expected;
        for (const Case& c : cases) {
            if ((mode == 0 && c.plain) || (mode == 1 && c.expert) || (mode == 2 && c.developer))
                expected.append(QString::fromLatin1(c.key));
        }
        EXPECT_EQ(names(), expected) << "mode " << mode;
    }
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Value"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Unit"));
}

TEST_F(DeviceList, TheEdsClassesShowTheirFixedImagesAndAHiddenValueShowsHashes)
{
    // PROX_EX and SPEED carry the expert flag. Without this mode only three of the five rows would
    // show, and the row numbers below would be off.
    SetExpertMode(1);
    add(device, QStringLiteral("PROX"), new CUserParamProx(QStringLiteral("Prox")));
    add(device, QStringLiteral("PROX_RO"), new CUserParamProx(QStringLiteral("Prox RO")))
        ->ModifyFlags(0, kReadOnly);
    add(device, QStringLiteral("PROX_EX"), new CUserParamProx(QStringLiteral("Prox EX")))
        ->ModifyFlags(0, kExpert);
    add(device, QStringLiteral("SPEED"), speed(false, 1500))->ModifyFlags(0, kReadOnly | kExpert);
    add(device, QStringLiteral("SECRET"), numeric(QStringLiteral("Secret"), 7, 0, 9))
        ->ModifyFlags(0, kValueHidden);
    Show({"PROX", "PROX_RO", "PROX_EX", "SPEED", "SECRET"});
    ASSERT_EQ(list->GetCount(), 5);
    // The three prox rows differ only in their flags, so the images 41, 53 and 17 come from those.
    // SPEED is of another class and has both flags, yet shows the same 53 as the read-only prox
    // row.
    EXPECT_EQ(image(0), 41);
    EXPECT_EQ(image(1), 53);
    EXPECT_EQ(image(2), 17);
    EXPECT_EQ(image(3), 53) << "read-only goes before expert";
    EXPECT_EQ(list->GetItemText(3, 1), QStringLiteral("1500"));
    EXPECT_EQ(list->GetItemText(3, 2), QStringLiteral("rpm"));
    EXPECT_EQ(list->GetItemText(4, 1), QStringLiteral("###"));
    // Row and index in the bound array agree here because all five parameters are shown. A row
    // number outside the list gives null.
    EXPECT_EQ(list->GetParam(4), list->GetBoundParams().at(4));
    EXPECT_EQ(list->GetParam(-1), nullptr);
}

TEST_F(DeviceList, TheCurrentRowsHelpGoesToThePageWithWindowsLineBreaks)
{
    // One text has a bare line feed, the other already a carriage return before it. The first must
    // gain one, and the second must not get a second.
    add(device, QStringLiteral("A"), numeric(QStringLiteral("A"), 1, 0, 9))
        ->SetHelp(QStringLiteral("first\nline"));
    add(device, QStringLiteral("B"), numeric(QStringLiteral("B"), 1, 0, 9))
        ->SetHelp(QStringLiteral("second\r\nrow"));
    Show({"A", "B"});
    // Starts on the lower row so that Key_Up has somewhere to go. The help is thus checked after a
    // call and after a key.
    list->SetCurrentItem(1);
    EXPECT_EQ(help->text(), QStringLiteral("second\r\nrow"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->GetCurrentItem(), 0);
    EXPECT_EQ(help->text(), QStringLiteral("first\r\nline"));
}

// A device with a row for each kind of editor and two rows that refuse editing. The order in kKeys
// matters to the tests: Tab goes from TIMEOUT to SPEED, and FIXED and LOCKED have to stay below
// IP, so that the walk from IP finds no further cell to edit.
class DeviceListEditors : public DeviceList
{
protected:
    void SetUp() override
    {
        DeviceList::SetUp();
        add(device, QStringLiteral("TIMEOUT"), numeric(QStringLiteral("Timeout"), 5, 0, 100));
        add(device, QStringLiteral("SPEED"), speed(true, 1234));
        add(device, QStringLiteral("LEVEL"), level(5));
        auto* mode = add(device, QStringLiteral("MODE"), new CAppParamEnumSingle(QStringLiteral("Mode")));
        mode->AddEntry(0, QStringLiteral("Off"));
        mode->AddEntry(1, QStringLiteral("On"));
        mode->SetVariant(CAppVariant(quint32(0)));
        add(device, QStringLiteral("LABEL"), new CAppParamValue(QStringLiteral("Label")))
            ->SetVariant(CAppVariant(QStringLiteral("pump")));
        auto* address = add(device, QStringLiteral("IP"), new CAppParamAddress(QStringLiteral("Address")));
        // The part count matches the four bytes set next: C0A8010A is 192.168.1.10.
        address->SetPartNumber(4);
        address->SetData(QByteArray::fromHex("C0A8010A"));
        add(device, QStringLiteral("FIXED"), numeric(QStringLiteral("Fixed"), 1, 0, 9))
            ->ModifyFlags(0, kReadOnly);
        add(device, QStringLiteral("LOCKED"), numeric(QStringLiteral("Locked"), 1, 0, 9))
            ->ModifyFlags(0, kNotEditable);
        Show(kKeys);
    }
    CAppParam* param(const char* key)
    {
        CAppParam* found = nullptr;
        device.GetAt<CAppParam>(QString::fromLatin1(key), found);
        return found;
    }
    // Asks the list each time instead of keeping a number, so the answer also holds after the rows
    // were rebuilt.
    int row(const char* key) { return list->FindParamRow(param(key)); }
    // The stored value of a numeric row.
    CAppVariant value(const char* key) { return static_cast<CAppParamNumeric*>(param(key))->GetVariant(); }
    // The text handed over by the cell's editor; the editor then goes
    // without a value of its own.
    void typeInto(const char* key, const QString& text)
    {
        EXPECT_EQ(list->EditSubItem(row(key), 1), 1) << key;
        // Fetched before the edit ends, since the list forgets the editor then. The QPointer turns
        // null if the editor is destroyed meanwhile, and the delete below then does nothing.
        QPointer<QWidget> editor = list->GetInPlaceEditor();
        // The answer is 1 for a refused text as well, so it tells nothing about storing. Callers
        // look at the cell, the value or the message boxes.
        EXPECT_EQ(list->EndCurrentEdit(text), 1);
        EXPECT_EQ(list->GetInPlaceEditor(), nullptr) << "the list forgets the editor";
        delete editor.data();
    }

    const QStringList kKeys{"TIMEOUT", "SPEED", "LEVEL", "MODE", "LABEL", "IP", "FIXED", "LOCKED"};
};

TEST_F(DeviceListEditors, EachClassGetsItsEditorAndReadOnlyRowsNone)
{
    struct Case
    {
        const char* key;
        const char* id;
        const char* kind;
    };
    const Case cases[] = {
        {"TIMEOUT", "2001", "numeric"}, {"SPEED", "2001", "numeric"}, {"LEVEL", "2002", "names"},
        {"MODE", "2002", "choice"},     {"LABEL", "2001", "text"},    {"IP", "2003", "address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(list->EditSubItem(row(c.key), 1), 1);
        QWidget* editor = list->GetInPlaceEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->objectName(), QString::fromLatin1(c.id));
        // Qt gives cell rectangles in viewport coordinates, so the editor must be a child of the
        // viewport to lie over its cell.
        EXPECT_EQ(editor->parentWidget(), list->viewport());
        const std::string kind = c.kind;
        if (kind == "numeric") {
            EXPECT_NE(dynamic_cast<CMFCCtrlEditNumeric*>(editor), nullptr);
        } else if (kind == "names") {
            auto* combo = dynamic_cast<CUserCtrlCombo*>(editor);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentText(), QStringLiteral("Medium"));
        } else if (kind == "choice") {
            // MODE and LEVEL share the id 2002, so only the class tells their combos apart. This
            // one must be a plain QComboBox without the named-value handling.
            EXPECT_EQ(dynamic_cast<CUserCtrlCombo*>(editor), nullptr);
            EXPECT_NE(dynamic_cast<QComboBox*>(editor), nullptr);
        } else if (kind == "address") {
            auto* address = dynamic_cast<CMFCMaskAddrCtl*>(editor);
            ASSERT_NE(address, nullptr);
            // Parts count from 1, so part 4 holds the last byte, 0x0A. The text is trimmed to
            // leave padding out of the comparison.
            EXPECT_EQ(address->GetEditControl(4)->text().trimmed(), QStringLiteral("10"));
        } else {
            EXPECT_NE(dynamic_cast<CMFCCtrlEditString*>(editor), nullptr);
        }
        DropEditor();
    }
    for (const char* key : {"FIXED", "LOCKED"}) {
        // Read-only and not-editable are separate flags, and either one is enough to keep the
        // value cell closed.
        EXPECT_EQ(list->EditSubItem(row(key), 1), 0) << key;
        EXPECT_EQ(list->GetInPlaceEditor(), nullptr) << key;
    }
    EXPECT_EQ(list->EditSubItem(row("TIMEOUT"), 0), 0) << "only the value column is edited";
    EXPECT_EQ(list->EditSubItem(row("TIMEOUT"), 2), 0);
}

// The scaled limits follow from the factor of 100: 660 would be raw 66000 and 655.4 raw 65540,
// both above 65535, while 655.35 is exactly 65535. The box quotes the rounded limit, so the text
// "655.4" is refused although the message names it as the end of the range.
TEST_F(DeviceListEditors, TypedValuesAreCheckedAgainstTheirLimitsBeforeTheyAreStored)
{
    struct Case
    {
        const char* what;
        const char* key;
        const char* text;
        int stored;
        const char* box;
        const char* shown;
    };
    // The cases run in order on the same device, and each starts from what the one before left.
    // LEVEL still shows "Maximum" after the refused 11 because the case above stored 99, and MODE
    // keeps "On" after "Maybe". A moved case needs a new shown text. A null box means that no
    // message may appear.
    const Case cases[] = {
        {"above the maximum", "TIMEOUT", "101", 0, "The value must be included in the [0,100] interval", "5"},
        {"no number", "TIMEOUT", "abc", 0, "The value must be included in the [0,100] interval", "5"},
        {"the maximum", "TIMEOUT", "100", 1, nullptr, "100"},
        {"scaled, above the scaled maximum", "SPEED", "660", 0,
         "The value must be included in the [0.0,655.4] interval", "12.3"},
        {"scaled, not decimal", "SPEED", "1e2", 0, "The value must be included in the [0.0,655.4] interval",
         "12.3"},
        // The shown maximum is rounded up: its raw value would not fit.
        {"scaled, the rounded maximum", "SPEED", "655.4", 0,
         "The value must be included in the [0.0,655.4] interval", "12.3"},
        {"scaled, the true maximum", "SPEED", "655.35", 1, nullptr, "655.4"},
        {"scaled, within", "SPEED", "12.5", 1, nullptr, "12.5"},
        {"a name outside the range", "LEVEL", "Maximum", 1, nullptr, "Maximum"},
        {"a number outside the range", "LEVEL", "11", 0, "The value must be included in the [0,10] interval",
         "Maximum"},
        {"a number without a name", "LEVEL", "7", 1, nullptr, "7"},
        {"an entry of the choice", "MODE", "On", 1, nullptr, "On"},
        {"no entry of the choice", "MODE", "Maybe", 0, nullptr, "On"},
        {"a text", "LABEL", "valve", 1, nullptr, "valve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the recorded boxes, so that each case sees only its own message.
        host.Clear();
        typeInto(c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(boxes(), c.box ? QStringList{QString::fromLatin1(c.box)} : QStringList());
        if (c.box) {
            // value(0) gives 0 on an empty list instead of failing on the index, so a missing box
            // ends as a plain mismatch.
            EXPECT_EQ(host.sink.boxStyles.value(0), 0x30u) << "an exclamation box";
        }
        EXPECT_EQ(list->GetItemText(row(c.key), 1), QString::fromLatin1(c.shown));
    }
    // The last stored texts were "12.5" and "7": the first is multiplied by 100, the second is
    // kept as typed.
    EXPECT_EQ(value("SPEED").ToULong(), 1250u) << "the raw value of 12.5";
    EXPECT_EQ(value("LEVEL").ToULong(), 7u);
}

TEST_F(DeviceListEditors, TheProfilesValidityRuleRefusesWithoutAMessage)
{
    // Names link the parts: the parameter's alias names the profile, and the entry under SYS_VALID
    // bears the name the rule class is registered with. A change to one of these strings has to be
    // made at both ends.
    CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("KEL_CHECKED"));
    auto* rule = new CAppParam;
    rule->SetName(QStringLiteral("Rule Kel Refuse Thirteen"));
    profile->SetAt(QStringLiteral("SYS_VALID"), rule);
    for (const char* key : {"TIMEOUT", "LABEL", "IP"})
        param(key)->SetAlias(QStringLiteral("KEL_CHECKED"));
    host.Clear();
    // 13 lies within the 0 to 100 of TIMEOUT, so the limits let it pass and only the rule can
    // refuse it.
    typeInto("TIMEOUT", QStringLiteral("13"));
    typeInto("LABEL", QStringLiteral("13"));
    EXPECT_EQ(list->GetItemText(row("TIMEOUT"), 1), QStringLiteral("5"));
    EXPECT_EQ(list->GetItemText(row("LABEL"), 1), QStringLiteral("pump"));
    // A neighbouring value goes through, which shows that the profile does not simply block the
    // row.
    typeInto("TIMEOUT", QStringLiteral("14"));
    EXPECT_EQ(list->GetItemText(row("TIMEOUT"), 1), QStringLiteral("14"));
    EXPECT_TRUE(boxes().isEmpty());

    // The address control hands its bytes before its end of edit.
    ASSERT_EQ(list->EditSubItem(row("IP"), 1), 1);
    auto* address = dynamic_cast<CMFCMaskAddrCtl*>(list->GetInPlaceEditor());
    ASSERT_NE(address, nullptr);
    // With 13 in part 4 the control holds C0A8010D, whose last byte the rule refuses, so the
    // parameter must still have C0A8010A afterwards.
    address->GetEditControl(4)->setText(QStringLiteral("13"));
    address->EndCurrentEdit();
    QByteArray bytes;
    static_cast<CAppParamAddress*>(param("IP"))->GetData(bytes);
    EXPECT_EQ(bytes.toHex(), QByteArray("c0a8010a"));
    DropEditor();
}

TEST_F(DeviceListEditors, EnterInTheEditorStoresRebuildsAndSelectsTheRowAgain)
{
    // Noted before the edit, to compare with the selection after the rebuild.
    const int timeout = row("TIMEOUT");
    ASSERT_EQ(list->EditSubItem(timeout, 1), 1);
    auto* edit = dynamic_cast<QLineEdit*>(list->GetInPlaceEditor());
    ASSERT_NE(edit, nullptr);
    // The typed digits replace the shown 5 only if it is selected. Otherwise they would be added
    // to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("42"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The Return key ends the edit while the editor is still handling that key, so the editor can
    // only be deleted later. The pending deletion is carried out here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
    EXPECT_EQ(value("TIMEOUT").ToULong(), 42u);
    EXPECT_EQ(list->GetItemText(timeout, 1), QStringLiteral("42"));
    EXPECT_EQ(list->GetCount(), kKeys.size()) << "the rows rebuilt from the bound parameters";
    EXPECT_EQ(list->GetFirstSelected(), timeout);
}

TEST_F(DeviceListEditors, InNotifyModeTheEditTellsThePageOnceAndLeavesTheRows)
{
    // SetUp bound the parameters with notify 0, so they are bound again with 1 before the edit.
    Show(kKeys, 1);
    QList<std::pair<CAppParam*, int>> changed;
    QObject::connect(list, &CMFCCtrlList::ParamChanged, [&changed](CAppParam* param, int row) {
        changed.append({param, row});
    });
    // A row text the page put there stays: the rows are not rebuilt.
    list->SetText(QStringLiteral("marked"), row("LABEL"), 2);
    typeInto("TIMEOUT", QStringLiteral("7"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).first, param("TIMEOUT"));
    EXPECT_EQ(changed.at(0).second, row("TIMEOUT"));
    EXPECT_EQ(list->GetItemText(row("LABEL"), 2), QStringLiteral("marked"));
    EXPECT_EQ(list->GetItemText(row("TIMEOUT"), 1), QStringLiteral("5")) << "the page shows the new value";
    EXPECT_EQ(value("TIMEOUT").ToULong(), 7u);
    // 700 is above the maximum of 100, so nothing is stored and the count stays at the one notice
    // for 7.
    typeInto("TIMEOUT", QStringLiteral("700"));
    EXPECT_EQ(changed.size(), 1) << "a refused value tells nothing";
}

TEST_F(DeviceListEditors, TabWalksTheValueCellsAndLeavesTheListAtItsEnds)
{
    list->EditSubItem(row("TIMEOUT"), 1);
    list->OnEditInPlaceTab();
    EXPECT_EQ(list->GetInPlaceRow(), row("SPEED")) << "the unit and name cells are passed over";
    // Jumps to the last row that can be edited, so that the next Tab has only the two closed rows
    // before it.
    list->EditSubItem(row("IP"), 1);
    ASSERT_NE(list->GetInPlaceEditor(), nullptr);
    // The two read-only rows below open nothing: Tab goes on past the list.
    auto* address = dynamic_cast<CMFCMaskAddrCtl*>(list->GetInPlaceEditor());
    ASSERT_NE(address, nullptr);
    // Pressed in the first of the four parts: Tab leaves the whole address control and does not
    // step to part 2.
    QTest::keyClick(address->GetEditControl(1), Qt::Key_Tab);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
}

TEST_F(DeviceListEditors, F2EditsTheSelectedRowAndSpaceOpensItsProperties)
{
    list->SetCurrentItem(row("LABEL"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NE(list->GetInPlaceEditor(), nullptr);
    EXPECT_EQ(list->GetInPlaceRow(), row("LABEL"));
    DropEditor();
    // Stands in for the running of property sheets and counts them in sheetsRun. Set up only now,
    // as the F2 part opens none.
    KelTestHost sheets;
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(sheets.sheetsRun, 1) << "the text's own value page";
    EXPECT_EQ(list->GetFirstSelected(), row("LABEL"));
    ASSERT_NE(list->GetMenu(), nullptr);
    const QList<QAction*> actions = list->GetMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    // Qt shows the part of an action's text after the tab character as the shortcut, at the right
    // of the menu.
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("&Properties\tSPACE"));
    EXPECT_EQ(actions.at(1)->text(), QStringLiteral("&Edit\tF2"));
    ASSERT_NE(list->GetOptionButton(), nullptr);
    EXPECT_EQ(list->GetOptionButton()->objectName(), QStringLiteral("2000"));
    // Unlike the cell editors, which are children of the viewport, the button is a child of the
    // page.
    EXPECT_EQ(list->GetOptionButton()->parentWidget(), &page);
}

TEST_F(DeviceListEditors, TheReadOnlyModeOpensNoEditorAndNoProperties)
{
    // LABEL opens an editor on F2 in the ordinary mode, so here only this switch can hold it back.
    list->SetReadOnlyMode(1);
    list->SetCurrentItem(row("LABEL"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
    // The click point takes its height from the row and its x from the left edge of the value
    // column, six pixels in. It goes to the viewport, where Qt's item views receive their mouse
    // events.
    const QRect cell = list->visualItemRect(list->topLevelItem(row("LABEL")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(1) + 6, cell.center().y()));
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);
}

TEST_F(DeviceListEditors, PropertiesWalkThroughTheRowsThatHaveThem)
{
    CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("KEL_PAGE"));
    profile->SetAt(QStringLiteral("SYS_LINK"), new CAppParamGroup(QStringLiteral("Link Kel Row Page")),
                   CAppParamGroup::ADD_AUTO_KEY);
    for (const char* key : {"TIMEOUT", "SPEED", "FIXED"})
        param(key)->SetAlias(QStringLiteral("KEL_PAGE"));
    EXPECT_EQ(list->CanOpenProperties(param("TIMEOUT")), 1);
    EXPECT_EQ(list->CanOpenProperties(nullptr), 0);
    EXPECT_EQ(list->CanOpenProperties(param("FIXED")), 0) << "read-only";
    param("LOCKED")->SetAlias(QStringLiteral("KEL_PAGE"));
    EXPECT_EQ(list->CanOpenProperties(param("LOCKED")), 0) << "not editable";
    // Changes the key the parameter itself carries. The group still finds it under "LOCKED", as
    // the next line needs.
    param("LOCKED")->SetKey(QStringLiteral("EXP_CONN_PATH"));
    EXPECT_EQ(list->CanOpenProperties(param("LOCKED")), 1) << "the connection path opens even so";

    Show({"TIMEOUT", "SPEED", "FIXED"});
    KelTestHost sheets;
    QList<int> nextEnabled;
    QList<int> previousEnabled;
    // Answers of the sheets in turn: 501 is Next, 500 Previous and 1 OK. The first walk starts at
    // TIMEOUT and uses both 501, the second starts at SPEED and uses 500 and 1. takeFirst needs a
    // non-empty list, so an additional sheet would have no answer to take.
    QList<int> answers{501, 501, 500, 1};
    sheets.script = [&](CAppSheet& sheet) {
        nextEnabled.append(sheet.IsNextEnabled());
        previousEnabled.append(sheet.IsPreviousEnabled());
        return answers.takeFirst();
    };
    list->SetCurrentItem(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    // Next from the speed row reaches the read-only row, which ends the walk.
    EXPECT_EQ(sheets.sheetsRun, 2);
    // TIMEOUT offers only Next. SPEED offers only Previous, because the row below has no
    // properties; the script answers 501 there all the same, which moves the selection to row 2
    // and opens no sheet.
    EXPECT_EQ(nextEnabled, QList<int>({1, 0}));
    EXPECT_EQ(previousEnabled, QList<int>({0, 1}));
    EXPECT_EQ(list->GetFirstSelected(), 2);
    EXPECT_EQ(answers, QList<int>({500, 1}));

    // The count starts again for the second walk, while the two answers left over are what it will
    // use.
    sheets.sheetsRun = 0;
    list->SetCurrentItem(1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(sheets.sheetsRun, 2) << "Previous, then OK";
    EXPECT_EQ(list->GetFirstSelected(), 0);
}

} // namespace
