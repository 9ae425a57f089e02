// The UX-d local-slave page offscreen, on a local slave of the
// configuration scene: the designation and both assemblies shown and
// stored, the ranges checked in order when the page is left (typed by
// keys), the number taken at once, the diagnostic mode, the assembly
// faults and the messages of missing keys.

#include "CPageSlaveUXd.h"
#include "DevicePageFactories.h"

#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "BaseCommandIds.h"
#include "BaseGlobalEntry.h"

#include "CAppException.h"
#include "CAppPageBuilders.h"
#include "CAppParamGroup.h"
#include "CBaseLnkConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddNumeric;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

// Both texts are compared whole with the message box. The bounds are inclusive: the cases below
// accept 1 and 1444 for a size, 100 and 199 for an instance, and refuse 0, 1445, 99 and 200.
const QString kSizeRange = QStringLiteral("This parameter value must be between 1 and 1444.");
const QString kInstanceRange = QStringLiteral("This parameter value must be between 100 and 199.");

// Replaces the edit's text as a user does: select all, then type.
void typeInto(QLineEdit* edit, const QString& text)
{
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE, which stops them as well.
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // The explicit Delete matters for an empty text: keyClicks then sends no key, and without it
    // the old contents would stay selected in the edit instead of being cleared.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Catches an edit that drops or alters keys, so that a later range check is sure to judge the
    // text the case meant to type.
    ASSERT_EQ(edit->text(), text);
}

// Keeps one intact slave node that each test may damage or change before it calls open(). SetUp
// does not create the page, because some tests must alter the node or the diagnostic mode first.
class SlaveUXdPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in the table before open() asks for the page by its class name.
        InstallSlaveUXdPage();
        SetCurrentCommand(kCommandProperties);
        root = scene.root();
        // A neighbour holds number 2, so the list offers 1, 3 (the slave's
        // own) and 4.
        CAppParamGroup* other = AddGroup(root, QStringLiteral("SLAVE_OTHER"), QStringLiteral("SLAVE_EIP"));
        AddNumeric(other, QStringLiteral("NEXILANE NUMBER"), 2, 1, 4);
        node = AddGroup(root, QStringLiteral("SLAVE_1"), QStringLiteral("SLAVE_EIP"));
        AddNumeric(node, QStringLiteral("NEXILANE NUMBER"), 3, 1, 4);
        AddText(node, QStringLiteral("TOPIC NAME"), QStringLiteral("Press line"));
        AddText(node, QStringLiteral("COMMENT"), QStringLiteral("north hall"));
        AddUnsigned(node, QStringLiteral("EQUIPMENT STATE"), 1);
        // Above 2147483647, the largest signed 32-bit value, so an id passed through a signed
        // integer would no longer show as 3000000000.
        AddUnsigned(node, QStringLiteral("GEN_CONN_ID"), 3000000000u);
        assembly(QStringLiteral("ASSY_1"), 3, 101, 32);
        // Type 3 fills the fields 1003 and 1004, type 2 the fields 1001 and 1002. The size 1444 is
        // the upper limit itself, so the untouched scene can be left without a range message.
        assembly(QStringLiteral("ASSY_2"), 2, 150, 1444);
    }
    void TearDown() override
    {
        // The page goes first, while its node and its factory still exist. The mode and the
        // command are global and would otherwise carry over into the next test.
        page.reset();
        UninstallSlaveUXdPage();
        SetDiagnosticMode(0);
        SetCurrentCommand(0);
    }
    CAppParamGroup* assembly(const QString& key, quint32 type, quint32 instance, quint32 size)
    {
        // Removing the group first lets the loops below call this again to restore an assembly
        // that an earlier case changed or damaged. During SetUp there is nothing to remove yet.
        node->RemoveParam(key);
        CAppParamGroup* group = AddGroup(node, key);
        AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_TYPE"), type);
        AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_INSTANCE"), instance);
        AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_SIZE"), size);
        return group;
    }
    // The page as its sheet shows it: made from the table of page
    // factories, initialised, then activated.
    void open()
    {
        // Tests call open() repeatedly. The new page is created before reset() deletes the former
        // one, so both exist for a moment.
        page.reset(CreateDevicePage(QStringLiteral("CPageSlaveUXd"), node, scene.config()->GetResources()));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->InitOnce(), 1);
        page->show();
        // The focus moves only inside the active window.
        page->activateWindow();
        // Window activation is asynchronous. Without this wait the setFocus and focusWidget checks
        // could run before the window is active and fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // Activation comes last because it reads the node into controls that InitOnce has already
        // prepared.
        page->OnSetActive();
    }
    template <typename T = QLineEdit> T* at(unsigned id) const
    {
        // Controls carry their decimal id as object name. The lookup also filters by class, so
        // asking for the wrong T gives null, and text() below would dereference it.
        return page->findChild<T*>(QString::number(id));
    }
    QString text(unsigned id) const { return at(id)->text(); }
    quint32 value(const QString& path)
    {
        // A start value that no test expects: a read that stores nothing cannot pass for a match.
        quint32 result = 0xDEADBEEF;
        node->GetValue(path, result);
        return result;
    }
    QString textValue(const QString& path)
    {
        // Unlike value(), this starts from an ordinary value, so an empty result does not tell a
        // stored empty text from a read that stored nothing.
        QString result;
        node->GetValue(path, result);
        return result;
    }

    // Members are destroyed in reverse order, so the scene, declared first, outlives the page. The
    // two group pointers refer into the scene and own nothing.
    korvo::test::UserConfigScene scene;
    usereds::test::HostScope host;
    CAppParamGroup* root = nullptr;
    CAppParamGroup* node = nullptr;
    std::unique_ptr<CHelpPage> page;
};

TEST_F(SlaveUXdPage, ShowsTheDesignationConnectionAndBothAssemblies)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(page->GetPageClassName(), QStringLiteral("CPageSlaveUXd"));
    EXPECT_EQ(page->GetTitle(), QStringLiteral("General Configuration"));
    EXPECT_EQ(text(CPageSlaveUXd::IDC_NAME), QStringLiteral("Press line"));
    EXPECT_EQ(at<QPlainTextEdit>(CPageSlaveUXd::IDC_COMMENT)->toPlainText(), QStringLiteral("north hall"));
    EXPECT_TRUE(at<QCheckBox>(CPageSlaveUXd::IDC_ACTIVE)->isChecked());
    EXPECT_TRUE(at(CPageSlaveUXd::IDC_CONNECTION)->isVisible()) << "hidden in the template, shown on init";
    EXPECT_EQ(text(CPageSlaveUXd::IDC_CONNECTION), QStringLiteral("3000000000"));
    auto* number = at<QComboBox>(CPageSlaveUXd::IDC_NUMBER);
    QStringList numbers;
    for (int index = 0; index < number->count(); ++index)
        numbers.append(number->itemText(index));
    // The range is 1 to 4 and the neighbour has 2, which leaves three entries, each padded to
    // three digits.
    EXPECT_EQ(numbers, QStringList({"001", "003", "004"}));
    EXPECT_EQ(number->currentText(), QStringLiteral("003"));
    EXPECT_EQ(text(CPageSlaveUXd::IDC_TO_INSTANCE), QStringLiteral("101"));
    EXPECT_EQ(text(CPageSlaveUXd::IDC_TO_SIZE), QStringLiteral("32"));
    EXPECT_EQ(text(CPageSlaveUXd::IDC_OT_INSTANCE), QStringLiteral("150"));
    EXPECT_EQ(text(CPageSlaveUXd::IDC_OT_SIZE), QStringLiteral("1444"));
    EXPECT_EQ(at(CPageSlaveUXd::IDC_NAME)->maxLength(), 50);
    // An intact node must open without a box or a message. MissingKeysAreReportedAndThePageGoesOn
    // shows what a damaged one adds to the same message list.
    EXPECT_TRUE(host.sink.boxes.isEmpty());
    EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << host.MessagesAt(0).join('|').toStdString();
}

TEST_F(SlaveUXdPage, TheConnectionEditIsHiddenInTheTemplate)
{
    // Built straight from the template, with neither InitOnce nor activation, so what is seen here
    // cannot come from the page's own start-up code.
    CPageSlaveUXd bare;
    ASSERT_TRUE(kel::widgets::BuildPage(CPageSlaveUXd::kDialogId, &bare));
    // The page must be shown first: a child of a hidden window reports itself as not visible, and
    // the check below would then pass for any template.
    bare.show();
    auto* connection = bare.findChild<QLineEdit*>(QString::number(CPageSlaveUXd::IDC_CONNECTION));
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->isVisible());
    EXPECT_TRUE(connection->isReadOnly());
    for (unsigned id : {1001u, 1002u, 1003u, 1004u, 11018u})
        EXPECT_NE(bare.findChild<QLineEdit*>(QString::number(id)), nullptr) << id;
}

TEST_F(SlaveUXdPage, ANodeWithoutConnectionIdShowsAnEmptyConnectionNumber)
{
    // A missing id must give an empty text, not a zero, and the edit must still become visible.
    node->RemoveParam(QStringLiteral("GEN_CONN_ID"));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(at(CPageSlaveUXd::IDC_CONNECTION)->isVisible());
    EXPECT_EQ(text(CPageSlaveUXd::IDC_CONNECTION), QString());
}

TEST_F(SlaveUXdPage, AWaitingNameReplacesTheTopicNameAndIsRemoved)
{
    // The test never leaves the page, so opening alone has to move the waiting name into TOPIC
    // NAME. A name typed by the user is stored only on leaving.
    AddText(node, QStringLiteral("TOPIC_NAME_TEMP"), QStringLiteral("Renamed slave"));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(text(CPageSlaveUXd::IDC_NAME), QStringLiteral("Renamed slave"));
    EXPECT_EQ(textValue(QStringLiteral("TOPIC NAME")), QStringLiteral("Renamed slave"));
    CAppParam* waiting = nullptr;
    EXPECT_EQ(node->GetAt<CAppParam>(QStringLiteral("TOPIC_NAME_TEMP"), waiting), 0);
}

// One arrangement of the two assembly types with the four field texts it must produce. An empty
// text marks a field that neither assembly fills.
struct AssemblyLayout
{
    const char* name;
    quint32 firstType;
    quint32 secondType;
    // Texts of 1003, 1004, 1001, 1002 after activation.
    QStringList fields;
};

TEST_F(SlaveUXdPage, EachAssemblyFillsTheFieldsOfItsType)
{
    // ASSY_1 is 101/32, ASSY_2 is 150/1444.
    const AssemblyLayout cases[] = {
        {"T->O first", 3, 2, {"101", "32", "150", "1444"}},
        {"O->T first", 2, 3, {"150", "1444", "101", "32"}},
        {"both T->O: the second overwrites", 3, 3, {"150", "1444", "", ""}},
        {"both O->T: the second overwrites", 2, 2, {"", "", "150", "1444"}},
    };
    // With type 3 twice, ASSY_1 puts 101 and 32 into 1003 and 1004, then ASSY_2 replaces them with
    // 150 and 1444. This fixes the reading order, and 1001 and 1002 stay empty.
    for (const AssemblyLayout& c : cases) {
        SCOPED_TRACE(c.name);
        assembly(QStringLiteral("ASSY_1"), c.firstType, 101, 32);
        assembly(QStringLiteral("ASSY_2"), c.secondType, 150, 1444);
        // Each case needs a new page, because a control that no assembly fills keeps its text and
        // would show the values of the case before.
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(QStringList({text(1003), text(1004), text(1001), text(1002)}), c.fields);
    }
}

// One text typed into one field of an otherwise valid page, so that a refusal can come only from
// that field.
struct RangeCase
{
    unsigned id;
    const char* typed;
    // The box's text; empty when the value is accepted.
    QString box;
};

TEST_F(SlaveUXdPage, LeavingChecksEachFieldsRange)
{
    // An empty text and "abc" agree with ReadNumber giving 0, which lies below both ranges.
    // Negative texts must be refused too, and not be taken as large unsigned values or by their
    // digits alone.
    const RangeCase cases[] = {
        {1002, "0", kSizeRange},
        {1002, "1445", kSizeRange},
        {1002, "", kSizeRange},
        {1002, "1", {}},
        {1002, "4294967297", kSizeRange}, // 2^32 + 1 must not wrap to 1
        {1004, "1445", kSizeRange},
        {1004, "-12", kSizeRange},
        {1004, "1444", {}},
        {1003, "99", kInstanceRange},
        {1003, "200", kInstanceRange},
        {1003, "abc", kInstanceRange},
        {1003, "4294967396", kInstanceRange}, // 2^32 + 100 must not wrap to 100
        {1003, "100", {}},
        {1003, "150abc", {}}, // the leading digits count
        {1001, "200", kInstanceRange},
        {1001, "-150", kInstanceRange},
        {1001, "199", {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
        // Boxes accumulate in the sink and are compared as a whole list, so those of the previous
        // case have to go.
        host.Clear();
        // An accepted case writes to the node: after "1" in 1002, ASSY_2 holds size 1. Rebuilding
        // both groups gives the next case the values that its final checks expect.
        assembly(QStringLiteral("ASSY_1"), 3, 101, 32);
        assembly(QStringLiteral("ASSY_2"), 2, 150, 1444);
        ASSERT_NO_FATAL_FAILURE(open());
        QLineEdit* edit = at(c.id);
        ASSERT_NO_FATAL_FAILURE(typeInto(edit, QString::fromLatin1(c.typed)));
        // Moves the focus away from the tested field. Only then does finding it there afterwards
        // prove that the refusal brought it back.
        at(CPageSlaveUXd::IDC_NAME)->setFocus();
        // The page answers 1 when it may be left and 0 when it must stay.
        const int left = page->OnKillActive();
        if (c.box.isEmpty()) {
            EXPECT_EQ(left, 1);
            EXPECT_TRUE(host.sink.boxes.isEmpty()) << host.sink.boxes.join('|').toStdString();
            continue;
        }
        EXPECT_EQ(left, 0);
        EXPECT_EQ(host.sink.boxes, QStringList{c.box});
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // The whole text is selected, so the user's next key replaces the refused value.
        EXPECT_EQ(edit->selectedText(), edit->text());
        // Nothing of the assemblies was stored.
        EXPECT_EQ(value(QStringLiteral("ASSY_1\\LINK_IO_ASSY_SIZE")), 32u);
        EXPECT_EQ(value(QStringLiteral("ASSY_2\\LINK_IO_ASSY_SIZE")), 1444u);
        EXPECT_EQ(value(QStringLiteral("ASSY_1\\LINK_IO_ASSY_INSTANCE")), 101u);
        EXPECT_EQ(value(QStringLiteral("ASSY_2\\LINK_IO_ASSY_INSTANCE")), 150u);
    }
}

TEST_F(SlaveUXdPage, TheSizesAreCheckedBeforeTheInstancesOutToTargetFirst)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // 5000 exceeds both ranges, so all four fields are wrong at once and the order of the boxes
    // reveals the order of the checks.
    for (unsigned id : {1001u, 1002u, 1003u, 1004u})
        ASSERT_NO_FATAL_FAILURE(typeInto(at(id), QStringLiteral("5000")));
    // One attempt to leave: the field that must receive the focus, the message expected, and a
    // valid text for that field, which lets the next attempt reach the next fault.
    struct Step
    {
        unsigned focus;
        QString box;
        const char* fix;
    };
    const Step steps[] = {{1002, kSizeRange, "10"},
                          {1004, kSizeRange, "20"},
                          {1003, kInstanceRange, "110"},
                          {1001, kInstanceRange, "120"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.focus);
        host.Clear();
        EXPECT_EQ(page->OnKillActive(), 0);
        // Exactly one box for each attempt: the check stops at the first wrong field instead of
        // reporting them all.
        EXPECT_EQ(host.sink.boxes, QStringList{step.box});
        EXPECT_EQ(QApplication::focusWidget(), at(step.focus));
        ASSERT_NO_FATAL_FAILURE(typeInto(at(step.focus), QString::fromLatin1(step.fix)));
    }
    host.Clear();
    EXPECT_EQ(page->OnKillActive(), 1);
    EXPECT_TRUE(host.sink.boxes.isEmpty());
    // ASSY_1 is T->O (1003/1004), ASSY_2 O->T (1001/1002).
    EXPECT_EQ(value(QStringLiteral("ASSY_1\\LINK_IO_ASSY_SIZE")), 20u);
    EXPECT_EQ(value(QStringLiteral("ASSY_1\\LINK_IO_ASSY_INSTANCE")), 110u);
    EXPECT_EQ(value(QStringLiteral("ASSY_2\\LINK_IO_ASSY_SIZE")), 10u);
    EXPECT_EQ(value(QStringLiteral("ASSY_2\\LINK_IO_ASSY_INSTANCE")), 120u);
}

TEST_F(SlaveUXdPage, TheDesignationIsStoredOnLeaving)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(typeInto(at(CPageSlaveUXd::IDC_NAME), QStringLiteral("Packing")));
    auto* comment = at<QPlainTextEdit>(CPageSlaveUXd::IDC_COMMENT);
    comment->setFocus();
    QTest::keyClick(comment, Qt::Key_A, Qt::ControlModifier);
    // QPlainTextEdit has no maximum length of its own, so the limit is the page's work. The first
    // key replaces the selected text, and of the 90 typed characters 80 remain.
    QTest::keyClicks(comment, QString(90, QLatin1Char('c')));
    EXPECT_EQ(comment->toPlainText().size(), 80) << "the comment stops at 80 characters";
    QTest::mouseClick(at<QCheckBox>(CPageSlaveUXd::IDC_ACTIVE), Qt::LeftButton);
    EXPECT_FALSE(at<QCheckBox>(CPageSlaveUXd::IDC_ACTIVE)->isChecked());

    // Nothing is stored before the page is left.
    EXPECT_EQ(textValue(QStringLiteral("TOPIC NAME")), QStringLiteral("Press line"));
    EXPECT_EQ(textValue(QStringLiteral("COMMENT")), QStringLiteral("north hall"));
    EXPECT_EQ(value(QStringLiteral("EQUIPMENT STATE")), 1u);

    EXPECT_EQ(page->OnKillActive(), 1);
    EXPECT_EQ(textValue(QStringLiteral("TOPIC NAME")), QStringLiteral("Packing"));
    EXPECT_EQ(textValue(QStringLiteral("COMMENT")), QString(80, QLatin1Char('c')));
    EXPECT_EQ(value(QStringLiteral("EQUIPMENT STATE")), 0u);
    // The assemblies as shown are stored back unchanged.
    EXPECT_EQ(value(QStringLiteral("ASSY_1\\LINK_IO_ASSY_SIZE")), 32u);
    EXPECT_EQ(value(QStringLiteral("ASSY_2\\LINK_IO_ASSY_INSTANCE")), 150u);
}

TEST_F(SlaveUXdPage, TheNumberChosenIsStoredAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto* number = at<QComboBox>(CPageSlaveUXd::IDC_NUMBER);
    number->setFocus();
    // The page is not left in this test, so the stored number can only come from the change of
    // selection.
    QTest::keyClick(number, Qt::Key_Down);
    EXPECT_EQ(number->currentText(), QStringLiteral("004"));
    EXPECT_EQ(value(QStringLiteral("NEXILANE NUMBER")), 4u);
    // The keys step through entries, not numbers: from 004 the first Up reaches 003 and the second
    // 001, since 2 is not offered.
    QTest::keyClick(number, Qt::Key_Up);
    QTest::keyClick(number, Qt::Key_Up);
    EXPECT_EQ(value(QStringLiteral("NEXILANE NUMBER")), 1u);
    EXPECT_EQ(text(CPageSlaveUXd::IDC_CONNECTION), QStringLiteral("3000000000"));
}

TEST_F(SlaveUXdPage, DiagnosticModeLocksTheDesignationAndTheAssemblies)
{
    // Set before open(), so that the mode is already in force when the page is built and
    // activated.
    SetDiagnosticMode(1);
    ASSERT_NO_FATAL_FAILURE(open());
    // There are two kinds of lock. The name, comment and sizes become read-only but stay enabled,
    // so their text can still be selected; the number, check box and instances are disabled
    // outright.
    for (unsigned id : {CPageSlaveUXd::IDC_NAME, CPageSlaveUXd::IDC_TO_SIZE, CPageSlaveUXd::IDC_OT_SIZE}) {
        EXPECT_TRUE(at(id)->isReadOnly()) << id;
        EXPECT_TRUE(at(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(at<QPlainTextEdit>(CPageSlaveUXd::IDC_COMMENT)->isReadOnly());
    for (unsigned id : {CPageSlaveUXd::IDC_NUMBER, CPageSlaveUXd::IDC_ACTIVE, CPageSlaveUXd::IDC_TO_INSTANCE,
                        CPageSlaveUXd::IDC_OT_INSTANCE})
        EXPECT_FALSE(at<QWidget>(id)->isEnabled()) << id;
    // Keys change nothing in the read-only sizes.
    QLineEdit* size = at(CPageSlaveUXd::IDC_OT_SIZE);
    size->setFocus();
    // With the cursor at the end, an accepted key would give 14449. typeInto is of no use here,
    // because its closing check demands that the typed text arrives.
    QTest::keyClick(size, Qt::Key_End);
    QTest::keyClicks(size, QStringLiteral("9"));
    EXPECT_EQ(size->text(), QStringLiteral("1444"));

    // A page opened after the mode is switched off must be editable again, so the lock may not
    // outlast the page it was applied to.
    SetDiagnosticMode(0);
    ASSERT_NO_FATAL_FAILURE(open());
    for (unsigned id : {CPageSlaveUXd::IDC_NUMBER, CPageSlaveUXd::IDC_TO_INSTANCE})
        EXPECT_TRUE(at<QWidget>(id)->isEnabled()) << id;
    EXPECT_FALSE(at(CPageSlaveUXd::IDC_TO_SIZE)->isReadOnly());
}

struct FaultCase
{
    const char* name;
    // Runs on the node after the page has been shown intact, and so changes data that the page has
    // already read once.
    std::function<void(CAppParamGroup* node)> damage;
    // Only a part of the message; the test looks for it with contains().
    QString fault;
};

QString raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CAppException& fault) {
        return fault.GetMessageW();
    }
    // This text contains none of the expected faults, so an action that raises nothing fails the
    // comparison. Exceptions of other types pass through and fail the test by themselves.
    return QStringLiteral("(nothing raised)");
}

TEST_F(SlaveUXdPage, ABrokenAssemblyRaisesAFrameworkFault)
{
    const QString notGroup = QStringLiteral("Error ASSY* is not group");
    const QString noType = QStringLiteral("Error: No LINK_IO_ASSY_TYPE in ASSY*");
    const QString badType = QStringLiteral("Error: LINK_IO_ASSY_TYPE bad value");
    // A missing assembly and one that is no group give the same fault. Types 1 and 4 lie just
    // outside the accepted 2 and 3. The damage hits either assembly, so checking only one of them
    // would not be enough.
    const FaultCase cases[] = {
        {"ASSY_2 missing", [](CAppParamGroup* at) { at->RemoveParam(QStringLiteral("ASSY_2")); }, notGroup},
        {"ASSY_1 a text",
         [](CAppParamGroup* at) {
             at->RemoveParam(QStringLiteral("ASSY_1"));
             AddText(at, QStringLiteral("ASSY_1"), QStringLiteral("x"));
         },
         notGroup},
        {"no type", [](CAppParamGroup* at) { at->RemoveParam(QStringLiteral("ASSY_2\\LINK_IO_ASSY_TYPE")); },
         noType},
        {"type 1",
         [](CAppParamGroup* at) { at->SetValue(QStringLiteral("ASSY_1\\LINK_IO_ASSY_TYPE"), quint32(1)); },
         badType},
        {"type 4",
         [](CAppParamGroup* at) { at->SetValue(QStringLiteral("ASSY_2\\LINK_IO_ASSY_TYPE"), quint32(4)); },
         badType},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown intact, damaged, then activated again and left.
        assembly(QStringLiteral("ASSY_1"), 3, 101, 32);
        assembly(QStringLiteral("ASSY_2"), 2, 150, 1444);
        ASSERT_NO_FATAL_FAILURE(open());
        c.damage(node);
        EXPECT_TRUE(raisedBy([this] { page->OnSetActive(); }).contains(c.fault));
        // Leaving must raise the fault by itself, even after activation has raised it. The fields
        // still hold valid numbers from the intact opening, so no range message gets in first.
        EXPECT_TRUE(raisedBy([this] { page->OnKillActive(); }).contains(c.fault));
    }
}

TEST_F(SlaveUXdPage, MissingKeysAreReportedAndThePageGoesOn)
{
    node->RemoveParam(QStringLiteral("ASSY_1\\LINK_IO_ASSY_SIZE"));
    node->RemoveParam(QStringLiteral("ASSY_2\\LINK_IO_ASSY_INSTANCE"));
    ASSERT_NO_FATAL_FAILURE(open());
    // Only the missing size is reported here. The missing instance leaves its field empty without
    // adding to this list.
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{QStringLiteral("ERROR: LINK_IO_ASSY_SIZE key not found in group ASSY_1. \n")});
    EXPECT_EQ(text(CPageSlaveUXd::IDC_TO_SIZE), QString()) << "the control keeps its text";
    EXPECT_EQ(text(CPageSlaveUXd::IDC_OT_INSTANCE), QString());
    EXPECT_EQ(text(CPageSlaveUXd::IDC_TO_INSTANCE), QStringLiteral("101"));

    // Both empty fields need valid numbers first; otherwise the range check would refuse to let
    // the page go before anything is stored.
    ASSERT_NO_FATAL_FAILURE(typeInto(at(CPageSlaveUXd::IDC_TO_SIZE), QStringLiteral("64")));
    ASSERT_NO_FATAL_FAILURE(typeInto(at(CPageSlaveUXd::IDC_OT_INSTANCE), QStringLiteral("120")));
    host.Clear();
    EXPECT_EQ(page->OnKillActive(), 1);
    // Both missing keys are reported on leaving, ASSY_1 before ASSY_2, and neither keeps the page
    // open.
    EXPECT_EQ(
        host.MessagesAt(0),
        QStringList({QStringLiteral("ERROR: FindSetValue returns error for LINK_IO_ASSY_SIZE key not found "
                                    "in group ASSY_1. \n"),
                     QStringLiteral("ERROR: FindSetValue returns error for LINK_IO_ASSY_INSTANCE key not "
                                    "found in group ASSY_2. \n")}));
    // What could be stored was stored.
    EXPECT_EQ(value(QStringLiteral("ASSY_1\\LINK_IO_ASSY_INSTANCE")), 101u);
    EXPECT_EQ(value(QStringLiteral("ASSY_2\\LINK_IO_ASSY_SIZE")), 1444u);
}

struct NumberCase
{
    const char* text;
    // No value means that the number does not fit into 32 unsigned bits, which is different from a
    // text without digits: that one reads as 0.
    std::optional<quint32> value;
};

TEST(SlaveUXdNumbers, AFieldReadsItsLeadingDigitsWithin32Bits)
{
    // 4294967295 is 2^32 - 1 and still fits; one more does not. The row of nines is too long even
    // for 64 bits, while the long row of zeros shows that the value decides, not the count of
    // digits. A leading blank or plus sign is skipped.
    const NumberCase cases[] = {
        {"", 0u},
        {"abc", 0u},
        {"150", 150u},
        {"150abc", 150u},
        {" 42", 42u},
        {"+7", 7u},
        {"-0", 0u},
        {"-1", std::nullopt},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"4294967396", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"00000000000000000000000123", 123u},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(CPageSlaveUXd::ReadNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
