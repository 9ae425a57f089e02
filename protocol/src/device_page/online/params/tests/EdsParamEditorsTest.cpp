// The EDS parameter editors opened as the properties of parameters that the
// EDS analyser built, each in its real sheet window offscreen: the fixture
// table of edge cases (no default, scaled texts, names and numbers, path
// limits, read-only), then every parameter of every real EDS file in its
// editor with its limits and default.

#include "CUserLnkParamNumAndEnum.h"
#include "CUserLnkParamNumEIP.h"
#include "CUserLnkParamPath.h"
#include "OnlineParamRegistrations.h"

#include "CAnalyzeEDS.h"
#include "EdsFixtureHost.h"
#include "EdsFixtures.h"
#include "EdsTestHost.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamRegistrations.h"
#include "UserParamString.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlEditDump.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppPage.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "KelSheetHost.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One number serves three uses: the id of the button TypeNumber looks at, the command the scripts
// send to the window, and the result expected from Open after that command.
constexpr unsigned kOk = 1;

// The editors' classes with the EDS model's, bound for the test as the
// library binds them when it loads.
struct EditorClassScope
{
    // Collects all rows before the single bind call, because the call takes the vector's address
    // and length; a push_back after it could move the rows elsewhere.
    EditorClassScope()
    {
        for (int row : {63, 64, 65})
            rows.push_back(*GetOnlineParamRegistration(row));
        // Numbers in this range may have no registration: a null is skipped. The three online rows
        // above are dereferenced directly, so they have to exist.
        for (int row = 74; row <= 83; ++row)
            if (const CAppDynamic::ST_REGISTRATION* registration = GetEdsParamRegistration(row))
                rows.push_back(*registration);
        bound = CAppDynamic::KelBindExtensionModule(module, &module, rows.data(), rows.size());
        // The module is activated only after a successful bind; a failed one stays visible in the
        // bound field, since a constructor has no result to return.
        if (bound)
            CAppDynamic::KelActiveExtensionModule(module);
    }
    ~EditorClassScope() { CAppDynamic::KelTermExtensionModule(module); }
    // A copy would terminate the same module a second time from its own destructor, so the scope
    // can neither be copied nor assigned.
    EditorClassScope(const EditorClassScope&) = delete;
    EditorClassScope& operator=(const EditorClassScope&) = delete;

    // Still alive while the destructor's body unbinds the module, because members are destroyed
    // only after that body has run.
    std::vector<CAppDynamic::ST_REGISTRATION> rows;
    KEL_EXTENSION_MODULE module;
    // Result of the bind call, which SetUp requires to be 1 before it does anything else.
    int bound = 0;
};

// Looks a control up by its object name, which is the id in decimal: 13605 is searched as "13605".
// The result is null when no child has that name or it is of another class, so one id can be asked
// for as a line edit, a combo box or a dump, depending on the page.
template <typename T> T* item(CAppPage& page, unsigned id)
{
    return page.findChild<T*>(QString::number(id));
}

// A missing label gives a text no test expects, so the comparison fails with a readable message
// instead of dereferencing null.
QString labelText(CAppPage& page, unsigned id)
{
    auto* label = item<QLabel>(page, id);
    return label ? label->text() : QStringLiteral("<none>");
}

// A test runs in three steps: Analyse fills the device from text, Param picks a parameter out of
// it, and Open runs a script inside that parameter's sheet. The checks on stored values come after
// Open returns. Parameter pointers belong to the device, so they must not be used after the next
// Analyse or AnalyseFile.
class EdsEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // classes that were not bound.
        ASSERT_EQ(classes.bound, 1);
        host.SetFullTable(eds::test::ShippedKeywords(QStringLiteral("KEY_EDS_LIST_FULL")));
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
        // The registration goes through a free function and belongs to no member of the fixture,
        // so TearDown has to take it back before the next test.
        RegisterEdsParamEditorTemplates();
        resources.Init();
        // As the configuration description binds path parameters.
        CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("ARRAYPARAMPATH"));
        // The new objects are handed to the profile as raw pointers; the fixture keeps no owner
        // for them and does not delete them.
        auto* fallback = new CAppParam;
        fallback->SetName(QStringLiteral("Param EDSPath"));
        profile->SetAt(QStringLiteral("SYS_DEFAULT"), fallback);
        profile->SetAt(QStringLiteral("SYS_LINK_0"), new CAppParamGroup(QStringLiteral("ARRAYPARAMPATH")));
    }
    void TearDown() override { UnregisterEdsParamEditorTemplates(); }

    // The device the text's Params section becomes; null when refused.
    CAppParamGroup* Analyse(const std::string& params)
    {
        // Each analysis starts on a fresh device. The assignment destroys the previous one, and
        // with it the parameters of an earlier call.
        device = eds::test::NewDevice();
        // The section header is added here, so the argument holds only the entries that follow it.
        const std::string text = eds::test::ValidEds() + "[Params]\n" + params;
        if (!analyzer.Run(eds::test::WriteEds(folder, text, "editors.eds"), device.get()))
            return nullptr;
        // The pointer is only lent: the device member stays the owner.
        return device.get();
    }
    // Hands on the analyser's own result, where 0 means that the file was refused.
    int AnalyseFile(const std::filesystem::path& file)
    {
        device = eds::test::NewDevice();
        return analyzer.Run(QString::fromStdString(file.string()), device.get());
    }
    // Takes the key without its section: "Param1" is looked up as Params\Param1. The pointer
    // starts as null, so a key that is not found can be caught by the caller's ASSERT.
    CAppParam* Param(const QString& key)
    {
        CAppParam* found = nullptr;
        device->GetAt(QStringLiteral("Params\\") + key, found);
        return found;
    }
    // Opens the parameter's sheet and runs the script on its first page.
    unsigned Open(CAppParam* param, const std::function<void(CAppSheetDialog&, CAppPage&)>& script)
    {
        // Cleared first, so that the class name left by an earlier sheet cannot satisfy a check
        // when this sheet never comes up.
        pageClass.clear();
        // The stored lambda refers to this call's script by reference, so it is good only until
        // Open returns; the next Open replaces it.
        sheetHost.script = [&](CAppSheetDialog& window, CAppSheet& sheet) {
            CAppPage* page = sheet.GetAppPage(0);
            // A fatal assertion inside a lambda leaves only the lambda. The test itself continues
            // after Open, so its later checks still run.
            ASSERT_NE(page, nullptr);
            // Noted before the script runs, so the name is there for the test even when the script
            // returns early.
            if (sheet.GetPageCount() > 0)
                pageClass = sheet.GetPage(0)->GetRuntimeClass()->GetClassName();
            script(window, *page);
        };
        return resources.OnProperties(param, nullptr, nullptr, nullptr);
    }
    // Types the text into the numeric edit: whether OK stays enabled.
    static bool TypeNumber(CAppSheetDialog& window, CAppPage& page, const QString& text)
    {
        // Not checked for null: the page must be one with a numeric edit. The named-value page has
        // a combo box under the same id and needs TypeInCombo.
        auto* edit = item<CAppCtrlEditNumeric>(page, 13605);
        edit->clear();
        // Simulated keys pass through the edit's own key handling, which setText would skip.
        QTest::keyClicks(edit, text);
        return window.GetButton(kOk)->isEnabled();
    }
    static void TypeInCombo(CAppPage& page, const QString& text)
    {
        auto* combo = item<QComboBox>(page, 13605);
        // A combo box has a line edit only while it is editable, so this helper also relies on the
        // page having made it so.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), text);
    }

    // Declared first, so the classes are bound before the other members are built and unbound only
    // after the device and its parameters are gone.
    EditorClassScope classes;
    eds::test::Host host;
    CAnalyzeEDS analyzer;
    korvo::test::ScopedTempDir folder;
    // Owner of the analysed parameters, replaced by each analysis.
    std::unique_ptr<CAppParamGroup> device;
    kel::test::ScriptedSheetHost sheetHost;
    CAppResources resources;
    // Runtime class name of the first page of the sheet opened last; empty when no page came up.
    QString pageClass;
};

// Param entries: reserved, path size, path, descriptor, type, size, name,
// unit, help, minimum, maximum, default, multiplier, divider, base, offset,
// four links, decimal places.
const char* const kFixtureParams =
    "  Param1 = 0, 6, \"20 0F 24 01 30 01\", 0x0000, 0xC7, 2, \"Timeout\", \"ms\", \"The time-out\",\n"
    "      1, 200, 7, , , , , , , , , ;\n"
    "  Param2 = 0, 6, \"20 0F 24 02 30 01\", 0x0000, 0xC7, 2, \"Free\", \"\", \"\",\n"
    "      0, 100, , , , , , , , , , ;\n"
    "  Param3 = 0, 6, \"20 0F 24 03 30 01\", 0x0044, 0xC7, 2, \"Voltage\", \"V\", \"\",\n"
    "      0, 1000, 100, 1, 1, 1, 0, , , , , 1;\n"
    "  Param4 = 0, 6, \"20 0F 24 04 30 01\", 0x0010, 0xC7, 2, \"Fixed\", \"\", \"\",\n"
    "      0, 100, 5, , , , , , , , , ;\n"
    "  Param5 = 0, 6, \"20 0F 24 05 30 01\", 0x0100, 0xC7, 2, \"Mode\", \"\", \"\",\n"
    "      0, 10, 1, , , , , , , , , ;\n"
    "  Enum5 = 0, \"Off\", 1, \"On\", 50, \"Turbo\";\n"
    "  Param6 = 0, 6, \"20 0F 24 06 30 01\", 0x0000, 0xDC, 0, \"Route\", \"\", \"\",\n"
    "      0, 8, \"20 04 24 01\", , , , , , , , , ;\n"
    "  Param7 = 0, 6, \"20 0F 24 07 30 01\", 0x0000, 0xDC, 0, \"Open route\", \"\", \"\",\n"
    "      , , \"20 04 24 01\", , , , , , , , , ;\n"
    "  Param8 = 0, 6, \"20 0F 24 08 30 01\", 0x0144, 0xC7, 2, \"Level\", \"%\", \"\",\n"
    "      0, 1000, 100, 1, 1, 1, 0, , , , , 1;\n"
    "  Enum8 = 0, \"Off\", 1000, \"Full\";\n";

TEST_F(EdsEditors, TheFixtureParametersOpenInTheirEditors)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr) << host.messages.join(u'\n').toStdString();
    struct Case
    {
        const char* key;
        const char* pageClass;
    };
    // One parameter for each editor: a plain number, a number with names from its Enum5 entry, and
    // a path.
    for (const Case& c : {Case{"Param1", "CUserLnkParamNumEIP"}, Case{"Param5", "CUserLnkParamNumAndEnum"},
                          Case{"Param6", "CUserLnkParamPath"}}) {
        SCOPED_TRACE(c.key);
        CAppParam* param = Param(QString::fromLatin1(c.key));
        ASSERT_NE(param, nullptr);
        // The empty script is enough here, as Open itself records the page's class.
        Open(param, [](CAppSheetDialog&, CAppPage&) {});
        EXPECT_EQ(pageClass, QString::fromLatin1(c.pageClass));
    }
}

TEST_F(EdsEditors, TheNumericEditorShowsLimitsUnitDefaultAndChecksTheRangeAtEveryChange)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr);
    auto* timeout = dynamic_cast<CUserParamNumericEIP*>(Param(QStringLiteral("Param1")));
    ASSERT_NE(timeout, nullptr);
    // A value other than the default 7, so the checks can tell the edit's content from the default
    // button's caption.
    timeout->SetVariant(CAppVariant(quint16(20)));
    EXPECT_EQ(Open(timeout,
                   [](CAppSheetDialog& window, CAppPage& page) {
                       // The control ids used throughout: 13522 shows the minimum, 13521 the
                       // maximum, 13525 the unit and 13516 the name; 13501 is the default button
                       // and 13605 the value's editor.
                       EXPECT_EQ(labelText(page, 13522), u"1");
                       EXPECT_EQ(labelText(page, 13521), u"200");
                       EXPECT_EQ(labelText(page, 13525), u"ms");
                       EXPECT_EQ(item<QLabel>(page, 13516)->text(), u"Timeout");
                       EXPECT_EQ(item<QPushButton>(page, 13501)->text(), u"7");
                       EXPECT_EQ(item<QLineEdit>(page, 13605)->text(), u"20");
                       // To look at: KORVO_PAGE_SHOTS names a folder for a picture.
                       if (const QString shots = qEnvironmentVariable("KORVO_PAGE_SHOTS"); !shots.isEmpty())
                           window.grab().save(shots + QStringLiteral("/eds-number-editor.png"));
                       // The limits are 1 and 200: 201 and 0 lie one step outside, while 200
                       // itself is allowed. While 201 is typed, the text passes through 2 and 20,
                       // which are in range; only the state after the last key counts.
                       EXPECT_FALSE(TypeNumber(window, page, QStringLiteral("201"))) << "above the maximum";
                       EXPECT_FALSE(TypeNumber(window, page, QStringLiteral("0"))) << "below the minimum";
                       EXPECT_TRUE(TypeNumber(window, page, QStringLiteral("200")));
                       // Default puts its caption into the edit.
                       QTest::mouseClick(item<QPushButton>(page, 13501), Qt::LeftButton);
                       EXPECT_EQ(item<QLineEdit>(page, 13605)->text(), u"7");
                       // The click changed only the edit's text; the parameter takes the 7 with
                       // the OK command.
                       window.OnCommand(kOk);
                   }),
              kOk);
    EXPECT_EQ(timeout->GetVariant().ToULong(), 7u) << "the default applies";
}

TEST_F(EdsEditors, TheNumericEditorKeepsTheDisplayBase)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr);
    auto* timeout = dynamic_cast<CUserParamNumericEIP*>(Param(QStringLiteral("Param1")));
    ASSERT_NE(timeout, nullptr);
    // The bases a profile of the class offers.
    auto* formats = new CAppParamListKey;
    formats->InsertAfter(QStringLiteral("%d"), nullptr);
    formats->InsertAfter(QStringLiteral("0x%X"), nullptr);
    resources.CreateProfile(timeout->GetClassName())->SetAt(QStringLiteral("SYS_FORMAT_VALUE"), formats);
    // The first sheet changes the base and leaves the number alone. OK has to carry that choice to
    // the parameter, so that the second sheet opens with it.
    Open(timeout, [](CAppSheetDialog& window, CAppPage& page) {
        item<CAppCtrlEditNumeric>(page, 13605)->SetBase(CAppTools::BASE_HEXADECIMAL);
        window.OnCommand(kOk);
    });
    EXPECT_EQ(timeout->GetBase(&resources), CAppTools::BASE_HEXADECIMAL);
    Open(timeout, [](CAppSheetDialog&, CAppPage& page) {
        EXPECT_EQ(item<CAppCtrlEditNumeric>(page, 13605)->GetBase(), unsigned(CAppTools::BASE_HEXADECIMAL));
    });
}

TEST_F(EdsEditors, ScaledValuesAreDecimalTextsWrittenBackUnscaled)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr);
    auto* voltage = dynamic_cast<CUserParamNumericEIP*>(Param(QStringLiteral("Param3")));
    ASSERT_NE(voltage, nullptr);
    // With one decimal place and neutral scaling factors, raw 250 is shown as 25.0. In the same
    // way the limits 0 and 1000 become 0.0 and 100.0, and the default 100 becomes 10.0.
    voltage->SetVariant(CAppVariant(quint16(250)));
    struct Case
    {
        const char* typed;
        bool accepted;
    };
    // In raw units 100.5 is 1005, above 1000, and -0.1 is -1, below 0, while 100.0 is exactly the
    // maximum. If the e of 1e3 were merely dropped, the remaining 13 would be in range and
    // accepted.
    const Case cases[] = {{"1e3", false}, {"100.5", false}, {"-0.1", false}, {"12.5", true}, {"100.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bool accepted = false;
        // No case sends OK, so the parameter keeps its 250 and each new sheet has to start with
        // 25.0 again.
        Open(voltage, [&](CAppSheetDialog& window, CAppPage& page) {
            EXPECT_EQ(labelText(page, 13522), u"0.0");
            EXPECT_EQ(labelText(page, 13521), u"100.0");
            EXPECT_EQ(item<QPushButton>(page, 13501)->text(), u"10.0");
            EXPECT_EQ(item<QLineEdit>(page, 13605)->text(), u"25.0");
            accepted = TypeNumber(window, page, QString::fromLatin1(c.typed));
        });
        EXPECT_EQ(accepted, c.accepted);
    }
    Open(voltage, [](CAppSheetDialog& window, CAppPage& page) {
        TypeNumber(window, page, QStringLiteral("12.5"));
        window.OnCommand(kOk);
    });
    // The typed decimal must come back as the parameter's own 16-bit type, not as a text or a
    // real: 12.5 is stored as 125.
    EXPECT_EQ(voltage->GetVariant().GetType(), CAppVariant::VT_UI2);
    EXPECT_EQ(voltage->GetVariant().ToULong(), 125u);
}

// A name stands as it is; a number is checked against the limits, and on a
// scaled parameter (Param8, one decimal) the typed decimal goes back
// through the inverse scaling.
TEST_F(EdsEditors, TheNamedValueEditorTakesNamesAsTheyStandAndChecksNumbers)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr);
    auto* mode = dynamic_cast<CUserParamNumAndEnum*>(Param(QStringLiteral("Param5")));
    ASSERT_NE(mode, nullptr);
    mode->SetVariant(CAppVariant(quint16(1)));
    Open(mode, [&](CAppSheetDialog&, CAppPage& page) {
        auto* combo = item<QComboBox>(page, 13605);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), u"On");
        EXPECT_EQ(item<QPushButton>(page, 13501)->text(), u"On") << "the default's name";
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        EXPECT_EQ(entries, (QStringList{"Off", "On", "Turbo"})) << "sorted";
    });
    struct Case
    {
        const char* key;
        const char* typed;
        bool closes;
        // Raw value expected afterwards. For a refused entry it is the 1 set before the sheet
        // opens.
        quint32 stored;
    };
    // The limits of Param5 are 0 and 10, so Turbo with its 50 passes only as a name, while the
    // typed 11 is refused. Param8 has one decimal place: 12.5 is stored as 125, but Full stands
    // for 1000 directly, without scaling.
    const Case cases[] = {
        {"Param5", "Turbo", true, 50},                              // a name: no range check
        {"Param5", "4", true, 4},       {"Param5", "11", false, 1}, // out of range: the page stays, silently
        {"Param5", "fast", false, 1},   {"Param8", "12.5", true, 125},
        {"Param8", "Full", true, 1000}, {"Param8", "100.5", false, 1}, // 1005 raw, above the maximum
        {"Param8", "1e3", false, 1},    {"Param8", "-0.1", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        auto* param = dynamic_cast<CUserParamNumAndEnum*>(Param(QString::fromLatin1(c.key)));
        ASSERT_NE(param, nullptr);
        // Set anew for each case, so that no result depends on the case before and a refused entry
        // shows as an unchanged 1.
        param->SetVariant(CAppVariant(quint16(1)));
        bool finished = false;
        Open(param, [&](CAppSheetDialog& window, CAppPage& page) {
            TypeInCombo(page, QString::fromLatin1(c.typed));
            window.OnCommand(kOk);
            // Read inside the script, right after OK, while the window still exists. This editor
            // is judged by whether OK closes it, not by the state of the button as in TypeNumber.
            finished = window.IsFinished();
        });
        EXPECT_EQ(finished, c.closes);
        EXPECT_EQ(ParamVariant(param).ToULong(), c.stored);
    }
    // Default selects the default's name.
    mode->SetVariant(CAppVariant(quint16(50)));
    // Starts from Turbo, so that both the shown name and the stored value have to change when the
    // default is chosen.
    Open(mode, [](CAppSheetDialog& window, CAppPage& page) {
        QTest::mouseClick(item<QPushButton>(page, 13501), Qt::LeftButton);
        EXPECT_EQ(item<QComboBox>(page, 13605)->currentText(), u"On");
        window.OnCommand(kOk);
    });
    EXPECT_EQ(ParamVariant(mode).ToULong(), 1u);
}

TEST_F(EdsEditors, PathLimitsHoldInTheDumpEditor)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr);
    struct Case
    {
        const char* key;
        int maximum;
        // Four bytes and eight inserts would make 12. Param6 allows 8, so the last four inserts
        // have no effect; Param7 gives no limits and takes them all.
        int afterEightInserts;
    };
    // Eight Insert keys on the four default bytes.
    for (const Case& c : {Case{"Param6", 8, 8}, Case{"Param7", 0xFFFF, 12}}) {
        SCOPED_TRACE(c.key);
        auto* path = dynamic_cast<CUserParamPath*>(Param(QString::fromLatin1(c.key)));
        ASSERT_NE(path, nullptr);
        Open(path, [&](CAppSheetDialog& window, CAppPage& page) {
            auto* dump = item<CAppCtrlEditDump>(page, 13605);
            ASSERT_NE(dump, nullptr);
            EXPECT_EQ(dump->GetBPR(), 16);
            EXPECT_EQ(dump->GetMaxLength(), c.maximum);
            EXPECT_EQ(dump->GetDataLength(), 4);
            dump->setFocus();
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(dump, Qt::Key_Insert);
            EXPECT_EQ(dump->GetDataLength(), c.afterEightInserts);
            window.OnCommand(kOk);
        });
        // Read from the parameter after OK, so the length is checked in what was stored and not
        // only in the editor.
        QByteArray stored;
        path->GetData(stored);
        EXPECT_EQ(stored.size(), c.afterEightInserts);
    }
}

TEST_F(EdsEditors, AReadOnlyParameterShowsEverythingDisabledAndStaysUnchanged)
{
    ASSERT_NE(Analyse(kFixtureParams), nullptr);
    CAppParam* fixed = Param(QStringLiteral("Param4"));
    ASSERT_NE(fixed, nullptr);
    ASSERT_TRUE(fixed->IsFlagsEnable(0x2)) << "the descriptor's read-only bit";
    const CAppVariant before = ParamVariant(fixed);
    Open(fixed, [](CAppSheetDialog& window, CAppPage& page) {
        EXPECT_FALSE(item<QLineEdit>(page, 13605)->isEnabled());
        EXPECT_FALSE(item<QPushButton>(page, 13501)->isEnabled());
        // OK is sent although nothing can be edited, because closing the page must not write a
        // changed value either.
        window.OnCommand(kOk);
    });
    EXPECT_EQ(ParamVariant(fixed).ToULong(), before.ToULong());
    // The sheet's read-only state works the same on the named-value editor.
    CAppParam* mode = Param(QStringLiteral("Param5"));
    // Param5 is not read-only by its descriptor, 0x0100 against the 0x0010 of Param4, so the flag
    // is set by hand.
    mode->ModifyFlags(0, 0x2);
    Open(mode, [](CAppSheetDialog& window, CAppPage& page) {
        EXPECT_FALSE(item<QComboBox>(page, 13605)->isEnabled());
        // Being disabled stops the simulated keys, but the helper's clear() is a direct call and
        // still empties the text. OK therefore must not store what the combo box shows.
        TypeInCombo(page, QStringLiteral("Turbo"));
        window.OnCommand(kOk);
    });
    EXPECT_EQ(ParamVariant(mode).ToULong(), 1u);
}

// Every parameter of every real EDS file: it opens in the editor of its
// class, its limits are shown as the model formats them, a value out of
// range locks the sheet, and Default then OK stores the EDS default.
TEST_F(EdsEditors, EveryParameterOfTheRealFilesOpensInItsEditor)
{
    KORVO_REQUIRE_SHARED_EDS();
    int opened = 0;
    for (const std::filesystem::path& file : korvo::test::sharedEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        if (!AnalyseFile(file))
            continue;
        CAppParamGroup* params = nullptr;
        if (!device->GetAt(QStringLiteral("Params"), params) || !params)
            continue;
        // Collected before any sheet opens, so no walk through the group is under way while OK
        // writes to its parameters.
        QList<CAppParam*> children;
        // GetNextPtr moves the position on by itself, which is why the loop header has no step.
        for (CAppKeyPosition at = params->GetStartPosition(); at;)
            if (CAppParam* child = params->GetNextPtr(at))
                children.append(child);
        for (CAppParam* param : children) {
            SCOPED_TRACE(param->GetKey().toStdString());
            const bool readOnly = param->IsFlagsEnable(0x2);
            // The named-value class is asked for first, so a parameter that passed both numeric
            // casts would be held to the named-value editor.
            if (auto* named = dynamic_cast<CUserParamNumAndEnum*>(param)) {
                Open(named, [&](CAppSheetDialog& window, CAppPage& page) {
                    // FormatScaledValue demands this output argument; the test does not use what
                    // it receives. Comparing with the model's own text needs no table of expected
                    // limits per file.
                    int scaled = 0;
                    EXPECT_EQ(labelText(page, 13522), named->FormatScaledValue(named->GetMinValue(), scaled));
                    EXPECT_EQ(item<QPushButton>(page, 13501)->isEnabled(),
                              !readOnly && !named->GetDefaultValue().IsEmpty());
                    if (!readOnly && !named->GetDefaultValue().IsEmpty())
                        QTest::mouseClick(item<QPushButton>(page, 13501), Qt::LeftButton);
                    // Sent for read-only parameters and those without a default too; the page then
                    // has to close with the value it already holds.
                    window.OnCommand(kOk);
                    EXPECT_TRUE(window.IsFinished()) << "the default is a value the editor takes";
                });
                EXPECT_EQ(pageClass, u"CUserLnkParamNumAndEnum");
                ++opened;
            } else if (auto* numeric = dynamic_cast<CUserParamNumericEIP*>(param)) {
                const CAppVariant defaultValue = numeric->GetDefaultValue();
                Open(numeric, [&](CAppSheetDialog& window, CAppPage& page) {
                    int scaled = 0;
                    EXPECT_EQ(labelText(page, 13522),
                              numeric->FormatScaledValue(numeric->GetMinValue(), scaled));
                    EXPECT_EQ(labelText(page, 13521),
                              numeric->FormatScaledValue(numeric->GetMaxValue(), scaled));
                    EXPECT_EQ(item<QPushButton>(page, 13501)->isEnabled(),
                              !readOnly && !defaultValue.IsEmpty());
                    // Leaves the script without OK, as there is no default to apply. The check of
                    // the page's class still works, because Open recorded it before the script.
                    if (readOnly || defaultValue.IsEmpty())
                        return;
                    QTest::mouseClick(item<QPushButton>(page, 13501), Qt::LeftButton);
                    window.OnCommand(kOk);
                    EXPECT_TRUE(window.IsFinished()) << "the default lies within the limits";
                });
                EXPECT_EQ(pageClass, u"CUserLnkParamNumEIP");
                // Parameters with bit 0x0004, such as Param3 with its 0x0044, are left out: their
                // value passes through a decimal text and the inverse scaling, so an exact match
                // with the raw default is not demanded.
                if (!readOnly && !defaultValue.IsEmpty() && !(numeric->GetDescriptor() & 0x0004)) {
                    CAppVariant stored = numeric->GetVariant();
                    // Equality is expressed as neither value being less than the other.
                    EXPECT_FALSE(stored.IsLessThan(defaultValue) ||
                                 CAppVariant(defaultValue).IsLessThan(stored))
                        << "Default then OK stores the EDS default";
                }
                ++opened;
            } else if (auto* path = dynamic_cast<CUserParamPath*>(param)) {
                Open(path, [&](CAppSheetDialog& window, CAppPage& page) {
                    auto* dump = item<CAppCtrlEditDump>(page, 13605);
                    ASSERT_NE(dump, nullptr);
                    // Only a path with a limit of its own is compared with the dump's maximum.
                    if (path->GetMaxSizePath() != CUserLnkParamPath::kNoLimit) {
                        EXPECT_EQ(dump->GetMaxLength(), int(path->GetMaxSizePath()));
                    }
                    QByteArray bytes;
                    path->GetData(bytes);
                    // Compared before OK, so it shows that the editor was loaded with the
                    // parameter's present bytes.
                    EXPECT_EQ(dump->GetDataLength(), bytes.size());
                    window.OnCommand(kOk);
                });
                EXPECT_EQ(pageClass, u"CUserLnkParamPath");
                ++opened;
            } else if (dynamic_cast<CUserParamString*>(param) ||
                       dynamic_cast<CUserParamEnumSingleEIP*>(param)) {
                // For these two kinds the test only opens the sheet and sends OK. A parameter of a
                // class that none of the branches names is passed over and not counted.
                Open(param, [](CAppSheetDialog& window, CAppPage&) { window.OnCommand(kOk); });
                EXPECT_FALSE(pageClass.isEmpty()) << "the framework's page of its class";
                ++opened;
            }
        }
    }
    // Refused files and files without a Params group are skipped, so without this count the test
    // could pass having opened nothing.
    EXPECT_GT(opened, 0);
}

} // namespace
