// The developer's debug view opened through the resources in its real sheet
// window: its pages for a group and a plain parameter, the rows of the
// fields, the parameter and resources trees, nested views, and the records
// of "Verify.txt" against byte fixtures.

#include "KelWidgetsTestSupport.h"

#include "CAppCtrlList.h"
#include "CAppCtrlTree.h"
#include "CAppDebugLogger.h"
#include "CAppLnkDebug.h"
#include "CAppPage.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "CAppSheetDialog.h"
#include "CAppVariant.h"
#include "CAppVerifyFile.h"
#include "CAppRuleInitParam.h"
#include "KelSheetHost.h"
#include "KelTestHost.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kel::test::ScriptedSheetHost;

// A fixed time makes the date written to "Verify.txt" the same at each run, so the records can be
// compared with stored bytes.
QDateTime fixedClock()
{
    return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 41));
}

// A parameter that reports one field of each kind the list tells apart.
class KelEveryField : public CAppParam
{
public:
    // The base class reports first, so its fields come before the ones added here.
    void Serialize(CAppRecord* record) override
    {
        CAppParam::Serialize(record);
        field(record, "Short", shortValue);
        field(record, "Long", longValue);
        field(record, "Byte", byteValue);
        field(record, "Word", wordValue);
        field(record, "Dword", dwordValue);
        field(record, "Char", charValue);
        field(record, "Wide", wideValue);
        field(record, "Variant", variant);
        field(record, "Words", words);
    }

    // The values sit at edges that a wrong width or sign would change: 65535 and 4294967295 would
    // turn negative if read as signed, and -70000 does not fit in 16 bits.
    qint16 shortValue = -2;
    qint32 longValue = -70000;
    quint8 byteValue = 200;
    quint16 wordValue = 65535;
    quint32 dwordValue = 4294967295u;
    // The list has no text of its own for this type and the next: they show "Unknow variant type"
    // and "Not visible".
    qint8 charValue = 1;
    qint64 wideValue = 1;
    CAppVariant variant{QStringLiteral("text")};
    QList<quint32> words{7, 8};

private:
    // The name is set first, because the record applies it to the value that follows. As a
    // template it lets the type of each field choose the matching _Do.
    template <typename Value> static void field(CAppRecord* record, const char* name, Value& value)
    {
        record->SetName(QString::fromLatin1(name));
        record->_Do(value);
    }
};

// A page rule that counts what it is asked to do.
class KelDebugInitCount : public CAppRuleInitParam
{
    KEL_DECLARE_DYNCREATE(KelDebugInitCount)

public:
    void InitializePage() override { ++calls; }
    void ActivePage() override { ++calls; }
    // Static because the test never holds a rule object; it sets the count to 0 before opening the
    // view.
    static inline int calls = 0;

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelDebugInitCount"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelDebugInitCount, CAppRuleInitParam)
KEL_IMPLEMENT_REGISTER(KelDebugInitCount, u"Rule Kel Debug Init Count")

constexpr CAppDynamic::ST_REGISTRATION kDebugRows[] = {KEL_REGISTRATION_ROW(KelDebugInitCount)};

// The sheet host of a developer who holds the left SHIFT key down.
struct DeveloperHost : ScriptedSheetHost
{
    // Only the left SHIFT key counts as pressed; the host answers no for the others.
    bool IsKeyDown(Key key) override { return key == KEY_LEFT_SHIFT; }
};

// Each test gets the same small tree: PLANT holds the number TIMEOUT and the group LINE, and LINE
// holds the group X. Open shows the developer view of one of them and runs a script on it; what
// the script reads is copied into local variables, since the sheet is gone when Open returns.
class KelDebugView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table has one row, so one class must have been bound; without it the test of the
        // page rules would prove nothing.
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
        // The second argument holds the bits to set, so this adds the developer flag and removes
        // nothing.
        resources.ModifyFlags(0, CAppParam::FLAG_DEVELOPER);
        timeoutProfile = resources.CreateProfile(QStringLiteral("KEL_TIMEOUT"));
        plant.SetKey(QStringLiteral("PLANT"));
        timeout = new CAppParamNumeric(QStringLiteral("Timeout"));
        // The alias has the name of the profile created above and so ties the number to it.
        timeout->SetAlias(QStringLiteral("KEL_TIMEOUT"));
        timeout->SetType(CAppVariant::VT_UI4);
        timeout->SetVariant(CAppVariant(quint32(5)));
        timeout->SetHelp(QStringLiteral("Seconds before the link drops."));
        plant.SetAt(QStringLiteral("TIMEOUT"), timeout);
        line = new CAppParamGroup(QStringLiteral("Line"));
        line->SetAt(QStringLiteral("X"), new CAppParamGroup(QStringLiteral("X axis")));
        plant.SetAt(QStringLiteral("LINE"), line);

        logger = CAppDebug::GetLogger();
        // The logger is shared by the whole process. Its path is kept here and put back in
        // TearDown, so that later tests do not write into this test's folder.
        formerLogPath = logger->GetPath();
        logger->SetPath(folder() + u'/');
        CAppVerifyFile::Process().SetClock(fixedClock);
        // Whether the date line was written is remembered for the process. Without this, a record
        // of an earlier test would make the first record here start without its date.
        CAppVerifyFile::Process().ForgetDateLine();
    }
    void TearDown() override
    {
        // This runs while the temporary folder still exists, as the members are destroyed only
        // after TearDown.
        logger->SetPath(formerLogPath);
        CAppVerifyFile::Process().SetClock(nullptr);
    }

    QString folder() const { return QString::fromStdString(dir.path().string()); }
    QString verifyPath() const { return folder() + QStringLiteral("/Verify.txt"); }
    // Gives the raw bytes, so encoding and line ends count in a comparison. A missing file gives
    // an empty array, which is why the tests for "nothing written" ask QFile::exists.
    QByteArray verifyBytes() const
    {
        QFile file(verifyPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray fixture(const char* name)
    {
        QFile file(QString::fromStdString(
            (korvo::test::sourceDir() / "framework/tests/widgets/data" / name).string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens the developer view of the parameter as a link's properties
    // request does; the script runs on the first sheet only (nested views
    // are counted by their titles and cancelled).
    unsigned Open(CAppParam& param, const std::function<void(CAppSheetDialog&, CAppSheet&)>& script)
    {
        // Starts the count again for each view, so the first sheet is the one that makes the size
        // 1.
        titles.clear();
        // A nested view opened by the script comes back through this same function. Its title is
        // added as the second one, and the script is not run again, which would otherwise open
        // views without end.
        host.script = [this, &script](CAppSheetDialog& window, CAppSheet& sheet) {
            titles.append(sheet.GetName());
            if (titles.size() == 1)
                script(window, sheet);
        };
        return resources.OnProperties(&param, nullptr, nullptr, nullptr);
    }

    static QStringList TabTitles(CAppSheetDialog& window)
    {
        QStringList shown;
        for (int i = 0; i < window.GetTabs()->count(); ++i)
            shown.append(window.GetTabs()->tabText(i));
        return shown;
    }
    // Controls are named by their id in decimal. The search stays within one page because ids
    // repeat: the parameter tree and the resources tree both use kTreeId. The result is null when
    // the page or a control of that type is missing.
    template <typename Widget> static Widget* Item(CAppSheet& sheet, int page, unsigned controlId)
    {
        CAppPage* window = sheet.GetAppPage(page);
        return window ? window->findChild<Widget*>(QString::number(controlId)) : nullptr;
    }
    static void ShowPage(CAppSheetDialog& window, int page) { window.GetTabs()->setCurrentIndex(page); }
    // Row name to value text of the list.
    static QList<QPair<QString, QString>> Rows(CAppCtrlList& list)
    {
        QList<QPair<QString, QString>> rows;
        for (int row = 0; row < list.GetItemCount(); ++row)
            rows.append(qMakePair(list.GetItemText(row, 0), list.GetItemText(row, 1)));
        return rows;
    }
    // Row names can repeat, as "Param" does for each child; passing the last hit plus one as from
    // walks through them until -1.
    static int RowOf(CAppCtrlList& list, const QString& name, int from = 0)
    {
        for (int row = from; row < list.GetItemCount(); ++row) {
            if (list.GetItemText(row, 0) == name)
                return row;
        }
        return -1;
    }
    // Types into the Verify page's edits (null: left as they are) and leaves
    // the sheet with OK.
    static void NoteAndClose(CAppSheetDialog& window, CAppSheet& sheet, const char* name, const char* help,
                             const char* note)
    {
        // A failed ASSERT in Note returns only from Note, so the click on OK still follows and the
        // sheet is not left open.
        Note(window, sheet, name, help, note);
        QTest::mouseClick(window.GetButton(CAppSheetDialog::ID_OK), Qt::LeftButton);
    }
    static void Note(CAppSheetDialog& window, CAppSheet& sheet, const char* name, const char* help,
                     const char* note)
    {
        // Verify is the last page in both layouts: index 2 for a plain parameter, 3 for a group.
        const int verify = sheet.GetAppPageCount() - 1;
        ShowPage(window, verify);
        if (name) {
            auto* edit = Item<QLineEdit>(sheet, verify, CAppLnkDebug::kNameEditId);
            ASSERT_NE(edit, nullptr);
            // Selecting the old text first makes the typed text replace it; without that it would
            // be added to the old name.
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(name));
        }
        if (help) {
            auto* edit = Item<QPlainTextEdit>(sheet, verify, CAppLnkDebug::kHelpEditId);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            // The help is typed as a user would do it: "a\nb" becomes a, the Return key, then b.
            const QStringList lines = QString::fromUtf8(help).split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClicks(edit, lines.at(i));
            }
        }
        if (note) {
            auto* edit = Item<QPlainTextEdit>(sheet, verify, CAppLnkDebug::kNoteEditId);
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, QString::fromUtf8(note));
        }
    }

    // Declared first, so the classes are bound before the resources are built and released after
    // they are destroyed.
    KelTestClassScope classes{kDebugRows};
    korvo::test::ScopedTempDir dir;
    kel::test::ScriptedSink sink;
    DeveloperHost host;
    CAppResources resources;
    CAppParamGroup plant{QStringLiteral("Plant")};
    // These pointers lead into the trees under resources and plant, where SetUp puts the objects,
    // and are not deleted here.
    CAppParamGroup* timeoutProfile = nullptr;
    CAppParamNumeric* timeout = nullptr;
    CAppParamGroup* line = nullptr;
    CAppDebug::Logger* logger = nullptr;
    QString formerLogPath;
    QStringList titles;
};

TEST_F(KelDebugView, AGroupHasFourPagesAPlainParameterThree)
{
    struct Case
    {
        CAppParam* param;
        const char* title;
        QStringList tabs;
    };
    // The title is the class name and the parameter's name. Only the group has a "Debug Tree"
    // page, since the number has no children to show.
    const Case cases[] = {
        {&plant, "CAppParamGroup : Plant", {"Debug List", "Debug Tree", "Resources", "Verify"}},
        {timeout, "CAppParamNumeric : Timeout", {"Debug List", "Resources", "Verify"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QStringList tabs;
        int readOnly = 0;
        QString pageClass;
        // The script presses no button, so the sheet is cancelled and the request returns 2.
        EXPECT_EQ(Open(*c.param,
                       [&](CAppSheetDialog& window, CAppSheet& sheet) {
                           tabs = TabTitles(window);
                           readOnly = sheet.IsReadOnly();
                           pageClass = sheet.GetPage(0)->GetRuntimeClass()->GetClassName();
                       }),
                  2u);
        EXPECT_EQ(titles, QStringList{QString::fromUtf8(c.title)});
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(readOnly, 1);
        EXPECT_EQ(pageClass, QStringLiteral("CAppLnkDebug"));
    }
    // Without a parameter the debug view can still be opened, and it ends the same way.
    EXPECT_EQ(resources.OnDebug(nullptr, nullptr), 2u);
}

TEST_F(KelDebugView, ThePagesRunNoRuleOfTheParametersProfile)
{
    // The entry under SYS_INIT names the counting rule in the number's own profile, so an ordinary
    // page of this parameter would have a rule to run.
    auto* entry = new CAppParam;
    entry->SetName(QStringLiteral("Kel Debug Init Count"));
    timeoutProfile->SetAt(QStringLiteral("SYS_INIT"), entry);
    KelDebugInitCount::calls = 0;
    QStringList tabs;
    Open(*timeout, [&tabs](CAppSheetDialog& window, CAppSheet&) {
        // Each page is brought to the front, because a rule can be called at activation as well as
        // at creation.
        for (int page = 0; page < window.GetTabs()->count(); ++page)
            ShowPage(window, page);
        tabs = TabTitles(window);
    });
    // Three tabs prove that the script ran; a count of 0 would mean little if the sheet had never
    // opened.
    EXPECT_EQ(tabs.size(), 3);
    EXPECT_EQ(KelDebugInitCount::calls, 0);
}

TEST_F(KelDebugView, TheListShowsTheFixedRowsThenEveryField)
{
    auto* bytes = new CAppParamArray(QStringLiteral("Bytes"));
    bytes->SetData(QByteArray::fromHex("010203"));
    line->SetAt(QStringLiteral("BYTES"), bytes);
    // 0x12 is 18 in decimal and 1 0010 in binary; the Flags row below shows all three forms.
    bytes->ModifyFlags(0, 0x12);
    QList<QPair<QString, QString>> rows;
    QList<int> data;
    Open(*bytes, [&](CAppSheetDialog&, CAppSheet& sheet) {
        auto* list = Item<CAppCtrlList>(sheet, 0, CAppLnkDebug::kListId);
        ASSERT_NE(list, nullptr);
        rows = Rows(*list);
        // Notes for each row whether it carries a parameter; only such a row can open a further
        // view.
        for (int row = 0; row < list->GetItemCount(); ++row)
            data.append(list->GetItemData(row) != 0);
        EXPECT_EQ(list->GetColumnCount(), 4);
        EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Hex"));
        EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("Bin"));
        EXPECT_EQ(list->GetItemText(0, 2), QString());
    });
    // Addresses are shown in capitals and padded to at least 8 digits, so a longer address keeps
    // all of its digits.
    auto hex = [](const void* address) {
        return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 8, 16, QChar(u'0')).toUpper();
    };
    // These rows come first and in this order for each parameter; the fields reported by Serialize
    // follow them. The parent is LINE, because the array was put there.
    const QList<QPair<QString, QString>> expected = {
        {"this", hex(bytes)},
        {"Parent", hex(line)},
        {"BaseClassName", bytes->GetBaseClassName()},
        {"ClassName", "CAppParamArray"},
        {"Count", QString::number(bytes->ObjectCount())},
        {"Sizeof", QString::number(bytes->ObjectSize())},
        {"Key", "BYTES"},
        {"Name", "Bytes"},
        {"Help", ""},
        {"Flags", "1 0010  (18/0x12)"},
        {"Alias", bytes->GetAlias()},
    };
    ASSERT_GE(rows.size(), expected.size());
    EXPECT_EQ(rows.mid(0, expected.size()), expected);
    // An array is shown as its count in brackets and then its elements.
    EXPECT_TRUE(rows.contains(qMakePair(QStringLiteral("Value"), QStringLiteral("(3) 1, 2, 3"))));
    // Only the parent row carries a parameter.
    EXPECT_EQ(data.mid(0, 6), (QList<int>{0, 1, 0, 0, 0, 0}));
}

TEST_F(KelDebugView, EachKindOfFieldHasItsText)
{
    // This parameter stands in no tree, so its Parent row shows the null address as eight zeros.
    KelEveryField fields;
    fields.SetKey(QStringLiteral("ALL"));
    fields.SetName(QStringLiteral("All"));
    QList<QPair<QString, QString>> rows;
    Open(fields, [&rows](CAppSheetDialog&, CAppSheet& sheet) {
        auto* list = Item<CAppCtrlList>(sheet, 0, CAppLnkDebug::kListId);
        ASSERT_NE(list, nullptr);
        rows = Rows(*list);
    });
    struct Case
    {
        const char* field;
        const char* text;
    };
    for (const Case& c : {Case{"Parent", "00000000"}, Case{"Flags", "0 (0/0x0)"}, Case{"Short", "-2"},
                          Case{"Long", "-70000"}, Case{"Byte", "200"}, Case{"Word", "65535"},
                          Case{"Dword", "4294967295"}, Case{"Char", "Unknow variant type"},
                          Case{"Wide", "Not visible"}, Case{"Variant", "text"}, Case{"Words", "(2) 7, 8"}}) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(rows.contains(qMakePair(QString::fromUtf8(c.field), QString::fromUtf8(c.text))));
    }
}

TEST_F(KelDebugView, AStringListJoinsItsStrings)
{
    auto* list = new CAppParamListKey(QStringLiteral("Modes"));
    // The inner call runs first: it inserts "Run" and returns its position, and "Stop" goes after
    // that. The order of the joined text depends on it.
    list->InsertAfter(QStringLiteral("Stop"), list->InsertAfter(QStringLiteral("Run"), nullptr));
    plant.SetAt(QStringLiteral("MODES"), list);
    QList<QPair<QString, QString>> rows;
    Open(*list, [&rows](CAppSheetDialog&, CAppSheet& sheet) {
        rows = Rows(*Item<CAppCtrlList>(sheet, 0, CAppLnkDebug::kListId));
    });
    EXPECT_TRUE(rows.contains(qMakePair(QStringLiteral("List"), QStringLiteral("(2) Run, Stop"))));
}

TEST_F(KelDebugView, AChildRowNamesTheChild)
{
    QStringList values;
    Open(plant, [&values](CAppSheetDialog&, CAppSheet& sheet) {
        auto* list = Item<CAppCtrlList>(sheet, 0, CAppLnkDebug::kListId);
        ASSERT_NE(list, nullptr);
        // Walks through all rows named "Param". Only direct children appear: X, which lies inside
        // LINE, is not in the result.
        for (int row = RowOf(*list, QStringLiteral("Param")); row >= 0;
             row = RowOf(*list, QStringLiteral("Param"), row + 1))
            values.append(list->GetItemText(row, 1));
    });
    EXPECT_EQ(values, (QStringList{QStringLiteral("TIMEOUT :Timeout"), QStringLiteral("LINE :Line")}));
}

TEST_F(KelDebugView, PropertiesOfARowOpenAViewOnItsParameterOnly)
{
    struct Case
    {
        bool ofPlant;
        const char* row;
        const char* nested;
    };
    // "this" and "ClassName" carry no parameter, so the request opens nothing. The first "Param"
    // row of the plant is TIMEOUT, and the "Parent" of TIMEOUT is the plant, so these two open a
    // second view.
    for (const Case& c : {Case{true, "this", nullptr}, Case{true, "ClassName", nullptr},
                          Case{true, "Param", "CAppParamNumeric : Timeout"},
                          Case{false, "Parent", "CAppParamGroup : Plant"}}) {
        SCOPED_TRACE(c.row);
        Open(c.ofPlant ? static_cast<CAppParam&>(plant) : *timeout, [&c](CAppSheetDialog&, CAppSheet& sheet) {
            auto* list = Item<CAppCtrlList>(sheet, 0, CAppLnkDebug::kListId);
            ASSERT_NE(list, nullptr);
            const int row = RowOf(*list, QString::fromUtf8(c.row));
            ASSERT_GE(row, 0);
            list->SetCurrentItem(static_cast<unsigned>(row));
            // The space key on a selected row asks for its properties. The nested view opens and
            // closes inside this call.
            QTest::keyClick(list, Qt::Key_Space);
        });
        ASSERT_EQ(titles.size(), c.nested ? 2 : 1);
        if (c.nested) {
            EXPECT_EQ(titles.at(1), QString::fromUtf8(c.nested));
        }
    }
}

TEST_F(KelDebugView, TheTreesShowTheParameterAndTheResources)
{
    QStringList top;
    QStringList below;
    QStringList resourceTop;
    QString image;
    QString alias;
    Open(plant, [&](CAppSheetDialog& window, CAppSheet& sheet) {
        ShowPage(window, 1);
        auto* tree = Item<CAppCtrlTree>(sheet, 1, CAppLnkDebug::kTreeId);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        top.append(root->text(0));
        for (int i = 0; i < root->childCount(); ++i)
            below.append(root->child(i)->text(0));
        // The path starts with the key of the root itself and not with its first child.
        QTreeWidgetItem* lineItem = tree->FindNode(QStringLiteral("PLANT\\LINE"));
        ASSERT_NE(lineItem, nullptr);
        ASSERT_EQ(lineItem->childCount(), 1);
        EXPECT_EQ(lineItem->child(0)->text(0), QStringLiteral("X :X axis"));
        // The item holds the parameter's address, from which a view on that item can be opened.
        EXPECT_EQ(CAppCtrlTree::GetItemPtr(lineItem), static_cast<void*>(line));

        ShowPage(window, 2);
        auto* resourcesTree = Item<CAppCtrlTree>(sheet, 2, CAppLnkDebug::kTreeId);
        ASSERT_NE(resourcesTree, nullptr);
        for (int i = 0; i < resourcesTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = resourcesTree->topLevelItem(i);
            resourceTop.append(item->text(0));
            // Picks one known entry from each list; both lists hold more than this test could
            // name.
            for (int j = 0; j < item->childCount(); ++j) {
                const QString text = item->child(j)->text(0);
                if (item->text(0) == QLatin1String("ImageList") && text.startsWith(QLatin1String("INFO_ (")))
                    image = text;
                if (item->text(0) == QLatin1String("AliasList") &&
                    text.startsWith(QLatin1String("LINK DEBUG")))
                    alias = text;
            }
        }
    });
    EXPECT_EQ(top, QStringList{QStringLiteral("PLANT :Plant")});
    EXPECT_EQ(below, (QStringList{QStringLiteral("TIMEOUT :Timeout"), QStringLiteral("LINE :Line")}))
        << "appended in their order";
    // A node shows its key, a space, a colon and its name. The resources have an empty key, so
    // their text starts with the space and sorts before the letters.
    EXPECT_EQ(resourceTop, (QStringList{QStringLiteral(" :Resources"), QStringLiteral("AliasList"),
                                        QStringLiteral("ImageList")}))
        << "sorted";
    // The number in brackets is the image index. It is asked from the resources, because it
    // depends on the images loaded before it.
    EXPECT_EQ(image,
              QStringLiteral("INFO_ (%1)").arg(resources.GetImageIndex(QStringLiteral("Info"), QString())));
    EXPECT_EQ(alias, QStringLiteral("LINK DEBUG (CAPPLNKDEBUG)"));
}

TEST_F(KelDebugView, PropertiesOfATreeItemOpenAViewOnIt)
{
    Open(plant, [](CAppSheetDialog& window, CAppSheet& sheet) {
        ShowPage(window, 1);
        auto* tree = Item<CAppCtrlTree>(sheet, 1, CAppLnkDebug::kTreeId);
        ASSERT_NE(tree, nullptr);
        // X is two levels below the root, so this also covers an item that is not a direct child.
        tree->setCurrentItem(tree->FindNode(QStringLiteral("PLANT\\LINE\\X")));
        QTest::keyClick(tree, Qt::Key_Space);
    });
    EXPECT_EQ(titles, (QStringList{QStringLiteral("CAppParamGroup : Plant"),
                                   QStringLiteral("CAppParamGroup : X axis")}));
}

// The records of "Verify.txt".

TEST_F(KelDebugView, TwoRecordsHaveOneDateLine)
{
    // The first view changes the name, the second the help and the note. Both records fall on the
    // same day of the fixed clock, so only the first is preceded by the date line.
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        NoteAndClose(window, sheet, "Time out", nullptr, nullptr);
        EXPECT_TRUE(window.IsFinished());
    });
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        NoteAndClose(window, sheet, nullptr, "Seconds before the link drops.\nAt most 100.",
                     "check the unit");
    });
    EXPECT_EQ(verifyBytes(), fixture("verify-two-records.txt"));
    // The typed name goes to the file only; the parameter keeps its own.
    EXPECT_EQ(timeout->GetName(), QStringLiteral("Timeout")) << "the view edits nothing";
}

TEST_F(KelDebugView, ANoteAloneMakesARecordWithoutNewValues)
{
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        NoteAndClose(window, sheet, nullptr, nullptr, "Range checked on site");
    });
    EXPECT_EQ(verifyBytes(), fixture("verify-note-only.txt"));
}

TEST_F(KelDebugView, NothingChangedWritesNothing)
{
    // Unchanged texts on the Verify page (a help text of several lines in
    // either line end too), and a sheet closed on another page.
    for (const char* help :
         {"Seconds before the link drops.", "Seconds.\nAt most 100.", "Seconds.\r\nAt most 100."}) {
        SCOPED_TRACE(help);
        // A text edit gives its lines back with "\n" alone. The help with "\r\n" would look
        // changed if the line ends were compared as they are.
        timeout->SetHelp(QString::fromUtf8(help));
        Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
            NoteAndClose(window, sheet, nullptr, nullptr, nullptr);
            EXPECT_TRUE(window.IsFinished());
        });
    }
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet&) {
        // Page 1 is Resources for this number, so the sheet closes without the Verify page having
        // been shown.
        ShowPage(window, 1);
        QTest::mouseClick(window.GetButton(CAppSheetDialog::ID_OK), Qt::LeftButton);
    });
    EXPECT_FALSE(QFile::exists(verifyPath()));
    // The date line must not count as written either, or the first real record would come without
    // it.
    EXPECT_FALSE(CAppVerifyFile::Process().IsDateWritten());
}

TEST_F(KelDebugView, LeavingTheVerifyPageWritesItsRecordCancelDoesNot)
{
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        Note(window, sheet, nullptr, nullptr, "Range checked on site");
        // The note has been typed but its page was never left, so Cancel drops it.
        QTest::mouseClick(window.GetButton(CAppSheetDialog::ID_CANCEL), Qt::LeftButton);
        EXPECT_TRUE(window.IsFinished());
    });
    EXPECT_FALSE(QFile::exists(verifyPath()));
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        Note(window, sheet, nullptr, nullptr, "Range checked on site");
        // Leaving the page is enough to write the record. The sheet is cancelled afterwards, and
        // the file must hold this one record and no second copy.
        ShowPage(window, 0);
        EXPECT_EQ(window.GetTabs()->currentIndex(), 0);
    });
    EXPECT_EQ(verifyBytes(), fixture("verify-note-only.txt"));
}

TEST_F(KelDebugView, TypedTextsAreEscapedForTheDescription)
{
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        NoteAndClose(window, sheet, "Pump \"A\" <B> & C", nullptr, nullptr);
    });
    const QByteArray bytes = verifyBytes();
    EXPECT_EQ(bytes, fixture("verify-escaped.txt"));
    // The comparison with the fixture is already done, so skipping here loses only the second
    // opinion of an XML parser.
    if (!korvo::test::haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint not found; the escaped line is checked against its fixture only";
    QString property;
    // The file holds two bytes for each UTF-16 unit, hence half the size.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    for (const QString& lineText : text.split(QStringLiteral("\r\n"))) {
        if (lineText.contains(QLatin1String("<Property")))
            property = lineText;
    }
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--xpath"), QStringLiteral("string(//Property/@Value)"), QStringLiteral("-")});
    ASSERT_TRUE(lint.waitForStarted(5000));
    // The line is only a fragment; the added root element makes it a complete document that the
    // parser accepts.
    lint.write(QByteArray("<r>") + property.toUtf8() + QByteArray("</r>"));
    // xmllint reads its input to the end because of the "-", and without closing the channel it
    // would wait for more.
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(10000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // The parser undoes the escapes, so the value must equal what was typed. Trimming removes the
    // line end that xmllint adds.
    EXPECT_EQ(QString::fromUtf8(lint.readAllStandardOutput()).trimmed(),
              QStringLiteral("Pump \"A\" <B> & C"));
}

TEST_F(KelDebugView, ARecordIsAddedToWhatTheFileHolds)
{
    // The earlier text has the same encoding as the records, and it must still stand in front of
    // the new one.
    const QByteArray earlier = CAppVerifyFile::Utf16Le(QStringLiteral("earlier notes\r\n"));
    {
        QFile file(verifyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    Open(*timeout, [](CAppSheetDialog& window, CAppSheet& sheet) {
        NoteAndClose(window, sheet, nullptr, nullptr, "Range checked on site");
    });
    EXPECT_EQ(verifyBytes(), earlier + fixture("verify-note-only.txt"));
}

TEST_F(KelDebugView, AFileThatCannotBeWrittenKeepsTheSheetOpen)
{
    // The folder of the file is missing.
    logger->SetPath(folder() + QStringLiteral("/missing/"));
    // The start value -1 tells a script that never ran apart from a sheet that stayed open, which
    // gives 0.
    int finished = -1;
    Open(*timeout, [&finished](CAppSheetDialog& window, CAppSheet& sheet) {
        NoteAndClose(window, sheet, nullptr, nullptr, "Range checked on site");
        finished = window.IsFinished();
    });
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().contains(QLatin1String("Verify.txt cannot be written")))
        << sink.messages.first().toStdString();
    // A failed write must not use up the date line: the next record that can be written still has
    // to begin with it.
    EXPECT_FALSE(CAppVerifyFile::Process().IsDateWritten()) << "the date line still comes first";
    // The missing folder is not created on the way.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/missing/Verify.txt")));
}

} // namespace
