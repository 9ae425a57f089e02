/*
 * These tests drive the link between a page's controls and its parameters, from binding to exit,
 * mostly without opening a sheet. LinkPage builds a page, a group with one child and a link, and
 * its recording link, exchangers and controls write into one shared list, so a test can compare
 * the exact order of calls. The order in which things are added matters: the view comes before its
 * controls, and the group is filled before an exchanger is bound to one of its keys. Other tests
 * cover where the rules come from, the help document, a sheet whose pages are missing, and the Qt
 * host.
 */
#include "KelWidgetsTestSupport.h"

#include "KelSheetHost.h"
#include "KelTestHost.h"

#include "CAppCtrlMessages.h"
#include "CAppCtrlStatic.h"
#include "CAppException.h"
#include "CAppHostInterface.h"
#include "CAppLnkWnd.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleParam.h"
#include "CAppToolsLnk.h"
#include "CAppWidgetsHost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

// Rules the profiles of these tests name.
class KelWidgetsEditRule : public CAppRuleParam
{
    KEL_DECLARE_DYNCREATE(KelWidgetsEditRule)

public:
    // The answer hangs on the key alone: 0 for LOCKED and 1 for anything else, which lets one rule
    // serve both sides of a test.
    int Run(CAppParam* param) override { return param->GetKey() == QStringLiteral("LOCKED") ? 0 : 1; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelWidgetsEditRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelWidgetsEditRule, CAppRuleParam)
KEL_IMPLEMENT_REGISTER(KelWidgetsEditRule, u"Rule Kel Widgets Edit")

class KelWidgetsInitRule : public CAppRuleInitParam
{
    KEL_DECLARE_DYNCREATE(KelWidgetsInitRule)

public:
    // The link creates the rule object itself, so the log is static for the tests to reach it
    // without that object. It outlives each test, and the fixture's SetUp has to clear it.
    static QStringList calls;
    void InitializePage() override { calls << QStringLiteral("initialize ") + GetParam()->GetKey(); }
    void ActivePage() override { calls << QStringLiteral("active ") + GetParam()->GetKey(); }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelWidgetsInitRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelWidgetsInitRule, CAppRuleInitParam)
KEL_IMPLEMENT_REGISTER(KelWidgetsInitRule, u"Rule Kel Widgets Init")
QStringList KelWidgetsInitRule::calls;

// No check is overridden, so the answers are those of the base class. What matters to the tests is
// that the link creates the rule and gives it the parameter.
class KelWidgetsValidRule : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(KelWidgetsValidRule)

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelWidgetsValidRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelWidgetsValidRule, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelWidgetsValidRule, u"Rule Kel Widgets Valid")

namespace {

using kel::test::MakePage;

// A link that writes down every hook it is called in.
class RecordingLink : public CAppLnkWnd
{
public:
    // The log is held by reference and must outlive the link.
    explicit RecordingLink(QStringList& log) : events(log) {}

    // The hook is noted before the base class runs, so the log shows the call even if the base
    // throws.
    int OnUserInit() override
    {
        events << QStringLiteral("init");
        return CAppLnkWnd::OnUserInit();
    }
    void OnUserActive() override
    {
        events << QStringLiteral("active");
        CAppLnkWnd::OnUserActive();
    }
    int OnUserChange(unsigned id) override
    {
        // The note comes before the throw, so the log can tell a change that was refused from one
        // that never reached the hook.
        events << QStringLiteral("change %1").arg(id);
        if (throwInChange)
            KEL_THROW(QStringLiteral("refused"));
        return 1;
    }
    int OnUserExit() override
    {
        events << QStringLiteral("exit");
        return exitAnswer;
    }
    // The base is not called, as no dialog stands behind the link in these tests; the log alone
    // shows the result that would have closed it.
    void EndDialog(int result) override { events << QStringLiteral("end %1").arg(result); }
    void EnableHelp(int enable) override { events << QStringLiteral("help %1").arg(enable); }

    QStringList& events;
    bool throwInChange = false;
    // A test may set a value other than 0 or 1 here, to see whether OnExit passes it on or reduces
    // it to yes or no.
    int exitAnswer = 1;
};

// An exchanger that writes down its copies; a hook runs inside the copy to
// the control.
class RecordingExchanger : public CAppToolsLnk::RuleExchData
{
public:
    // The optional pointer gone is set to true by the destructor. It must point to a variable that
    // outlives the exchanger.
    RecordingExchanger(QStringList& log, CAppLnkWnd& owner, const char* tag, bool* gone = nullptr)
        : events(log), link(owner), name(QString::fromUtf8(tag)), deleted(gone)
    {
    }
    ~RecordingExchanger() override
    {
        if (deleted)
            *deleted = true;
    }
    int ParamToCtrl() override
    {
        // The activating flag is read at the moment of the copy, so the log shows whether the link
        // had already raised it.
        events << QStringLiteral("p2c %1 activating=%2")
                      .arg(name)
                      .arg(link.IsFlagsEnable(CAppLnkWnd::FLAG_ACTIVATING));
        // The hook runs after the note and inside the copy, which lets a test throw or send a
        // change while the page is being filled.
        if (inCopy)
            inCopy();
        return 1;
    }
    int CtrlToParam() override
    {
        events << QStringLiteral("c2p ") + name;
        if (throwInStore)
            KEL_THROW(QStringLiteral("bad value"));
        return 1;
    }
    // Just the pointer is kept, so that a test can compare it with the parameter that AddRule was
    // expected to find.
    void SetParam(CAppParam* param) override { bound = param; }

    QStringList& events;
    CAppLnkWnd& link;
    QString name;
    bool* deleted;
    CAppParam* bound = nullptr;
    std::function<void()> inCopy;
    bool throwInStore = false;
};

// A control that writes down the registered messages it receives.
class RecordingCtrl : public QLineEdit
{
public:
    explicit RecordingCtrl(QStringList& log) : events(log) {}
    // Each event, recorded or not, still goes on to QLineEdit, so the control behaves as a normal
    // edit.
    bool event(QEvent* event) override
    {
        // IsCtrlMessage fills this with the value sent along with the message. It is written to
        // the log for read-only, where it tells on from off.
        quintptr parameter = 0;
        if (kel::widgets::IsCtrlMessage(event, wmCtrlBeginActivate, parameter))
            events << QStringLiteral("begin ") + objectName();
        else if (kel::widgets::IsCtrlMessage(event, wmCtrlEndActivate, parameter))
            events << QStringLiteral("end ") + objectName();
        else if (kel::widgets::IsCtrlMessage(event, wmReadOnly, parameter))
            events << QStringLiteral("read-only %1 %2").arg(objectName()).arg(parameter);
        return QLineEdit::event(event);
    }
    QStringList& events;
};

// A page with two controls and two exchangers (the second bound to the
// group's child), as a derived link's OnUserCreate makes it.
struct LinkPage
{
    // The child is in the group before AddRule looks for its key, and the view is added before the
    // controls that go into it. The third argument of AddRule picks the target: an empty key binds
    // the group itself, and CHILD binds the child.
    LinkPage()
    {
        // The last two ids are left as plain items, for the tests that describe a parameter or ask
        // for an item that is no registered control.
        page = MakePage({100, 101, CAppLnkWnd::kDescriptionCtrlId, CAppLnkWnd::kNameCtrlId});
        group.SetKey(QStringLiteral("GRP"));
        group.SetName(QStringLiteral("Group name"));
        child = new CAppParam;
        child->SetHelp(QStringLiteral("line one\nline two"));
        child->SetName(QStringLiteral("Child"));
        group.SetAt(QStringLiteral("CHILD"), child);
        link.SetUserParam(&group);
        link._AddView(page.get());
        link._AddCtrl(100, new RecordingCtrl(events));
        link._AddCtrl(101, new RecordingCtrl(events));
        first = new RecordingExchanger(events, link, "a");
        link.AddRule(first, &group, QString());
        second = new RecordingExchanger(events, link, "b");
        link.AddRule(second, &group, QStringLiteral("CHILD"));
    }

    // The list comes first because the link and the controls refer to it: it is built before them
    // and destroyed after them. The link is declared after the page and the group, so it goes
    // while both still exist.
    QStringList events;
    std::unique_ptr<QWidget> page;
    CAppParamGroup group;
    CAppParam* child = nullptr;
    RecordingLink link{events};
    RecordingExchanger* first = nullptr;
    RecordingExchanger* second = nullptr;
};

TEST(KelLinkFlows, BindingGivesEachExchangerItsParameter)
{
    LinkPage f;
    EXPECT_EQ(f.first->bound, &f.group);
    EXPECT_EQ(f.second->bound, f.child);
    ASSERT_NE(f.link.GetActiveView(), nullptr);
    EXPECT_EQ(f.link.GetActiveView()->GetExchDataCount(), 2u);
    EXPECT_EQ(f.link.GetActiveView()->GetCtrlChildCount(), 2u);
    // The controls took the items' places.
    EXPECT_NE(dynamic_cast<RecordingCtrl*>(f.page->findChild<QWidget*>(QStringLiteral("100"))), nullptr);
    EXPECT_EQ(f.page->findChildren<QLabel*>(QStringLiteral("100")).size(), 0);
    RecordingCtrl* control = nullptr;
    f.link.GetCtrl(100, control);
    EXPECT_NE(control, nullptr);
    CAppCtrlStatic* wrongClass = nullptr;
    // The id exists here but the class does not match, and the next line asks for an id that no
    // item has. Both must throw instead of leaving a null pointer behind.
    EXPECT_THROW(f.link.GetCtrl(100, wrongClass), CAppException);
    EXPECT_THROW(f.link.GetCtrl(999, control), CAppException);
    // An item that is no registered control.
    QLabel* plain = nullptr;
    EXPECT_THROW(f.link.GetCtrl(CAppLnkWnd::kNameCtrlId, plain), CAppException);
}

// In each row arrange changes a fresh page, act makes one call or a short run of them, and its
// answer and the full log are compared with result and events.
struct FlowCase
{
    const char* name;
    std::function<void(LinkPage&)> arrange;
    std::function<int(LinkPage&)> act;
    int result;
    QStringList events;
};

TEST(KelLinkFlows, HooksRunInTheirOrderAndCatchEveryFault)
{
    const FlowCase cases[] = {
        {"activation",
         [](LinkPage&) {},
         [](LinkPage& f) {
             // The controls are told before the first copy and again after the page's own hook.
             // The flag reads 1 during both copies and 0 once OnActive returns, which is the 0
             // this row expects.
             f.link.OnActive();
             return f.link.IsFlagsEnable(CAppLnkWnd::FLAG_ACTIVATING);
         },
         0,
         {"begin 100", "begin 101", "p2c a activating=1", "p2c b activating=1", "active", "end 100",
          "end 101", "help 1"}},
        {"a throw while filling ends the dialog as cancelled",
         [](LinkPage& f) { f.first->inCopy = [] { KEL_THROW(QStringLiteral("broken")); }; },
         [](LinkPage& f) {
             // The throw ends the activation on the spot: b is not copied, the active hook does
             // not run and the controls get no end message. The flag stays at 1, and the dialog is
             // asked to end with 2, the cancel result.
             f.link.OnActive();
             return f.link.IsFlagsEnable(CAppLnkWnd::FLAG_ACTIVATING);
         },
         1,
         {"begin 100", "begin 101", "p2c a activating=1", "end 2"}},
        {"a change while filling is ignored",
         [](LinkPage& f) { f.first->inCopy = [&f] { f.events << QString::number(f.link.OnChange(100)); }; },
         [](LinkPage& f) {
             // The first OnChange runs inside the copy of a: it answers 1, the "1" in the log, and
             // no "change 100" appears because the hook is skipped. After the activation the same
             // call gets through, as "change 101" shows.
             f.link.OnActive();
             return f.link.OnChange(101);
         },
         1,
         {"begin 100", "begin 101", "p2c a activating=1", "1", "p2c b activating=1", "active", "end 100",
          "end 101", "help 1", "change 101"}},
        {"a throwing change answers 0",
         [](LinkPage& f) { f.link.throwInChange = true; },
         [](LinkPage& f) { return f.link.OnChange(100); },
         0,
         {"change 100"}},
        {"exit copies back and asks the page",
         [](LinkPage& f) { f.link.exitAnswer = 7; },
         [](LinkPage& f) { return f.link.OnExit(); },
         1,
         {"c2p a", "c2p b", "exit"}},
        {"a read-only exit copies nothing back",
         [](LinkPage& f) { f.link.ModifyFlags(0, CAppLnkWnd::FLAG_READ_ONLY); },
         [](LinkPage& f) { return f.link.OnExit(); },
         1,
         {"exit"}},
        {"a refused page stays",
         [](LinkPage& f) { f.link.exitAnswer = 0; },
         [](LinkPage& f) { return f.link.OnExit(); },
         0,
         {"c2p a", "c2p b", "exit"}},
        {"a throwing exchanger keeps the page and stops the copy",
         [](LinkPage& f) { f.first->throwInStore = true; },
         [](LinkPage& f) { return f.link.OnExit(); },
         0,
         {"c2p a"}},
        {"read-only to every control",
         [](LinkPage&) {},
         [](LinkPage& f) {
             // The argument travels with the message, so each control logs the 1 after its own
             // name.
             f.link.DisableAllCtrl(1);
             return 0;
         },
         0,
         {"read-only 100 1", "read-only 101 1"}},
        {"init without rules", [](LinkPage&) {}, [](LinkPage& f) { return f.link.OnInit(); }, 1, {"init"}},
    };
    // A new LinkPage for each row keeps flags and notes from leaking into the next one. The whole
    // list is compared, so an extra call fails as surely as a missing one.
    for (const FlowCase& flow : cases) {
        SCOPED_TRACE(flow.name);
        LinkPage f;
        flow.arrange(f);
        EXPECT_EQ(flow.act(f), flow.result);
        EXPECT_EQ(f.events, flow.events);
    }
}

// With no view there are no controls to tell and no exchangers to run, so the page's own hooks are
// all that is left in the log.
TEST(KelLinkFlows, ALinkWithoutViewsStillActivates)
{
    QStringList events;
    RecordingLink link(events);
    link.OnActive();
    EXPECT_EQ(events, QStringList({"active", "help 1"}));
    events.clear();
    EXPECT_EQ(link.OnExit(), 1);
    EXPECT_EQ(events, QStringList({"exit"}));
    EXPECT_EQ(link.OnInit(), 1);
}

TEST(KelLinkFlows, AMissingKeyIsReportedAndTheExchangerIsNotBound)
{
    kel::test::ScriptedSink sink;
    LinkPage f;
    bool deleted = false;
    // AddRule takes over the exchanger even when it cannot bind it: the missing key is reported
    // once, the object is deleted, and the view still counts the two exchangers it had.
    f.link.AddRule(new RecordingExchanger(f.events, f.link, "c", &deleted), &f.group,
                   QStringLiteral("MISSING"));
    ASSERT_EQ(sink.messages.size(), 1);
    // The message names the wanted key, then the group by its key and its name, here MISSING, GRP
    // and Group name.
    EXPECT_EQ(sink.messages[0].toStdString(), "Error: Param MISSING not found in group GRP (Group name).");
    EXPECT_EQ(sink.levels[0], COutputInfoInterface::Error);
    EXPECT_EQ(f.link.GetActiveView()->GetExchDataCount(), 2u);
    EXPECT_TRUE(deleted);
    // A key on a parameter that is no group, and null arguments.
    EXPECT_THROW(f.link.AddRule(new RecordingExchanger(f.events, f.link, "d"), f.child, QStringLiteral("X")),
                 CAppException);
    EXPECT_THROW(f.link.AddRule(nullptr, &f.group, QString()), CAppException);
}

TEST(KelLinkFlows, ASubclassErrorDeletesTheControl)
{
    LinkPage f;
    // A QPointer turns null when its widget is destroyed, which is how the test sees that _AddCtrl
    // deleted the control it could not place.
    QPointer<QWidget> control = new RecordingCtrl(f.events);
    // The exception is caught by hand because its text is checked too. FAIL covers the case where
    // nothing is thrown.
    try {
        f.link._AddCtrl(999, control.data());
        FAIL() << "no subclass error";
    } catch (const CAppException& fault) {
        EXPECT_TRUE(fault.GetMessageW().contains(QStringLiteral("Subclass error")));
    }
    EXPECT_TRUE(control.isNull());
    // The failed control must leave no trace in the view, which still holds the two from LinkPage.
    EXPECT_EQ(f.link.GetActiveView()->GetCtrlChildCount(), 2u);
    EXPECT_THROW(f.link.ShowWindow(999, 0), CAppException);
    EXPECT_THROW(f.link.SetWindowTextW(999, QStringLiteral("x")), CAppException);
    EXPECT_THROW(CAppLnkWnd::SetReadOnly(nullptr, 1), CAppException);
}

TEST(KelLinkFlows, ControlsGoneWithTheirPageAreNotTouched)
{
    // The object lives on the heap so that the test can end it at a chosen moment, after its page
    // is already gone.
    auto f = std::make_unique<LinkPage>();
    // Destroying the page also destroys the controls that are its children. The view keeps their
    // two places, so index 0 answers null and not a dangling pointer, while index 2 lies past the
    // end and throws.
    f->page.reset();
    EXPECT_EQ(f->link.GetActiveView()->GetCtrlChildAt(0), nullptr);
    f->link.DisableAllCtrl(1);
    EXPECT_THROW(f->link.GetActiveView()->GetCtrlChildAt(2), std::invalid_argument);
    f.reset(); // the link deletes only what still exists
}

TEST(KelLinkFlows, ItemsByIdAreShownRenamedAndDescribed)
{
    LinkPage f;
    // After OnInit the description and name items are expected to be CAppCtrlStatic objects.
    // Without it, as the binding test shows, the name item is no registered control.
    ASSERT_EQ(f.link.OnInit(), 1);
    f.link.ShowWindow(101, 0);
    EXPECT_TRUE(f.page->findChild<QWidget*>(QStringLiteral("101"))->isHidden());
    f.link.SetWindowTextW(100, QStringLiteral("typed"));
    EXPECT_EQ(f.page->findChild<QLineEdit*>(QStringLiteral("100"))->text(), "typed");
    f.link.SetDescription(f.child);
    auto* description = dynamic_cast<CAppCtrlStatic*>(
        f.page->findChild<QWidget*>(QString::number(CAppLnkWnd::kDescriptionCtrlId)));
    auto* name =
        dynamic_cast<CAppCtrlStatic*>(f.page->findChild<QWidget*>(QString::number(CAppLnkWnd::kNameCtrlId)));
    ASSERT_NE(description, nullptr);
    ASSERT_NE(name, nullptr);
    // The help was set with a bare line feed, and the control must show it as carriage return and
    // line feed.
    EXPECT_EQ(description->text(), "line one\r\nline two");
    EXPECT_EQ(name->text(), "Child");
    // A null parameter is allowed here and clears both texts, so nothing of the previous parameter
    // stays on the page.
    f.link.SetDescription(nullptr);
    EXPECT_EQ(description->text(), "");
    EXPECT_EQ(name->text(), "");
}

TEST(KelLinkFlows, AControlTakesTheItemsPlaceInLayoutAndTabOrder)
{
    QWidget page;
    // The layout and the three edits belong to the page as their Qt parent, which deletes them.
    auto* layout = new QVBoxLayout(&page);
    auto* before = new QLineEdit(&page);
    auto* item = new QLineEdit(&page);
    item->setObjectName(QStringLiteral("200"));
    item->setText(QStringLiteral("template text"));
    auto* after = new QLineEdit(&page);
    layout->addWidget(before);
    layout->addWidget(item);
    layout->addWidget(after);
    QStringList events;
    CAppLnkWnd link;
    link._AddView(&page);
    auto* control = new RecordingCtrl(events);
    EXPECT_EQ(link._AddCtrl(200, control), control);
    // The replaced item was the second of three, so the new control must stand at index 1. In the
    // focus chain it must come right after the first edit and right before the last one.
    EXPECT_EQ(layout->indexOf(control), 1);
    EXPECT_EQ(before->nextInFocusChain(), control);
    EXPECT_EQ(control->nextInFocusChain(), after);
    // The text and the object name pass from the item to the control. Without the name, a later
    // search by id would not find the control.
    EXPECT_EQ(control->text(), "template text");
    EXPECT_EQ(control->objectName(), "200");
}

// Three profiles each supply one rule: the class profile of CAppParam the edit rule, that of
// CAppParamGroup the validity rule, and the link's own profile the initialising rule.
class KelLinkRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(classes.bound);
        resources.SetKey(QStringLiteral("RESOURCES"));
        CAppParamGroup* classProfile = resources.CreateProfile(QStringLiteral("CAppParam"));
        classProfile->SetAt(QStringLiteral("SYS_EDIT_RULE"), entry("Kel Widgets Edit"));
        CAppParamGroup* groupProfile = resources.CreateProfile(QStringLiteral("CAppParamGroup"));
        groupProfile->SetAt(QStringLiteral("SYS_VALID"), entry("Kel Widgets Valid"));
        linkProfile = resources.CreateProfile(QStringLiteral("LINK PROFILE"));
        linkProfile->SetAt(QStringLiteral("SYS_INIT"), entry("Kel Widgets Init"));
        user.SetKey(QStringLiteral("USER"));
        link.SetResources(&resources);
        link.SetProfile(linkProfile);
        link.SetUserParam(&user);
        // The log is shared by all tests of the program, so notes left by an earlier one would
        // break the exact comparisons.
        KelWidgetsInitRule::calls.clear();
    }

    static CAppParam* entry(const char* name)
    {
        auto* param = new CAppParam;
        param->SetName(QString::fromUtf8(name));
        return param;
    }

    static constexpr CAppDynamic::ST_REGISTRATION rows[] = {KEL_REGISTRATION_ROW(KelWidgetsEditRule),
                                                            KEL_REGISTRATION_ROW(KelWidgetsInitRule),
                                                            KEL_REGISTRATION_ROW(KelWidgetsValidRule)};
    // Being the first object of the fixture, the registration is in place before resources and
    // link are built and is undone after they are destroyed.
    KelTestClassScope classes{rows};
    CAppResources resources;
    CAppParamGroup* linkProfile = nullptr;
    CAppParamGroup user;
    CAppLnkWnd link;
};

TEST_F(KelLinkRules, RulesComeFromTheLinkProfileThenTheClassProfile)
{
    // The link's profile has an entry for the initialising rule but none for validity. The
    // validity rule must therefore come from the class profile of user, which is a CAppParamGroup.
    EXPECT_EQ(link.OnInit(), 1);
    ASSERT_NE(link.GetRuleInit(), nullptr);
    ASSERT_NE(link.GetRuleValid(), nullptr);
    EXPECT_EQ(link.GetRuleInit()->GetLink(), &link);
    EXPECT_EQ(link.GetRuleValid()->GetParam(), &user);
    EXPECT_EQ(KelWidgetsInitRule::calls, QStringList({"initialize USER"}));
    // OnActive adds one note and does not repeat the initialising one: that page step belongs to
    // OnInit.
    link.OnActive();
    EXPECT_EQ(KelWidgetsInitRule::calls, QStringList({"initialize USER", "active USER"}));
    // An entry naming no registered rule keeps the rule there is.
    linkProfile->RemoveParam(QStringLiteral("SYS_INIT"));
    linkProfile->SetAt(QStringLiteral("SYS_INIT"), entry("No Such Rule"));
    // The pointer is taken before InitRules runs again, so the comparison shows that the very same
    // object is kept and not an equal one created anew.
    CAppRuleInitParam* kept = link.GetRuleInit();
    link.InitRules();
    EXPECT_EQ(link.GetRuleInit(), kept);
}

TEST_F(KelLinkRules, TheEditRuleDecidesWhatOpens)
{
    // Neither parameter has a profile of its own, so the edit rule is found through the class
    // profile for CAppParam. The rule then tells them apart by key.
    CAppParam open;
    open.SetKey(QStringLiteral("OPEN"));
    CAppParam locked;
    locked.SetKey(QStringLiteral("LOCKED"));
    EXPECT_EQ(link.IsEditable(&open), 1);
    EXPECT_EQ(link.IsEditable(&locked), 0);
    EXPECT_THROW(link.IsEditable(nullptr), CAppException);
    // A refusing rule opens nothing: no sheet, no new activation.
    EXPECT_EQ(link.OnProperties(&locked, nullptr), 2u);
    locked.ModifyFlags(0, 0x40);
    EXPECT_EQ(link.IsProperties(&locked), 0);
}

TEST(KelLinkHelp, TheHelpDocumentOpensWithOneBackslashBeforeItsName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("help")));
    // The file can stay empty, because what is compared is the path handed to the viewer and not
    // what the document holds.
    QFile document(folder.filePath(QStringLiteral("help/EtherNetIP.pdf")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();
    kel::test::RecordingViewer viewer(folder.path());
    const QString helpFolder = folder.filePath(QStringLiteral("help"));
    // The help folder may be given with or without a closing backslash. Both forms must lead to
    // the same path, with a single separator before the document's name.
    for (const QString& path : {helpFolder, helpFolder + u'\\'}) {
        SCOPED_TRACE(path.toStdString());
        // Without this, the path recorded in the first round could satisfy the check of the
        // second.
        viewer.Forget();
        CAppResources resources;
        resources.SetHelpPath(path);
        CAppLnkWnd link;
        link.SetResources(&resources);
        EXPECT_EQ(link.OnClickHelp(), 1);
        EXPECT_EQ(viewer.WaitForPaths(), helpFolder + QStringLiteral("/EtherNetIP.pdf"));
    }
}

TEST(KelLinkHelp, AMissingHelpDocumentIsNamedInAWarningBox)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    kel::test::ScriptedSink sink;
    CAppResources resources;
    resources.SetHelpPath(folder.path());
    CAppLnkWnd link;
    link.SetResources(&resources);
    // The answer is 1 here as well, just as when the document is found, so the box is what tells
    // the user of the failure.
    EXPECT_EQ(link.OnClickHelp(), 1);
    ASSERT_EQ(sink.boxes.size(), 1);
    EXPECT_TRUE(sink.boxes.constFirst().contains(folder.filePath(QStringLiteral("EtherNetIP.pdf"))))
        << sink.boxes.constFirst().toStdString();
    EXPECT_TRUE(sink.boxes.constFirst().endsWith(QStringLiteral("the file does not exist.")));
}

// A sheet whose pages this program does not have opens nothing, and the
// user is told which pages are missing.
TEST(KelProperties, ASheetWithoutAnyOfItsPagesSaysWhichAreMissing)
{
    kel::test::ScriptedSink sink;
    int sheets = 0;
    kel::test::ScriptedSheetHost host;
    // The script would run once for each sheet that opens, so a count of 0 shows that none did.
    host.script = [&sheets](CAppSheetDialog&, CAppSheet&) { ++sheets; };
    CAppResources resources;
    resources.Init();
    CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("KEL_NO_PAGE"));
    // Both pages go under the same key, SYS_LINK. ADD_AUTO_KEY lets the second stand beside the
    // first instead of clashing with it.
    for (const char* page : {"Pump Settings", "Pump Limits"})
        profile->SetAt(QStringLiteral("SYS_LINK"), new CAppParamGroup(QString::fromUtf8(page)),
                       CAppParamGroup::ADD_AUTO_KEY);
    CAppParam pump;
    pump.SetAlias(QStringLiteral("KEL_NO_PAGE"));
    pump.SetName(QStringLiteral("Pump"));
    // The answer 2 is also what a parameter refused by its edit rule gives, while a sheet ended
    // with OK answers 1.
    EXPECT_EQ(resources.OnProperties(&pump, nullptr, nullptr, nullptr), 2u);
    EXPECT_EQ(sheets, 0);
    // A single box lists both pages, in the order in which they were added to the profile.
    EXPECT_EQ(sink.boxes,
              QStringList{QStringLiteral("The properties of Pump cannot be shown: its pages (Pump "
                                         "Settings, Pump Limits) are not part of this version.")});
}

TEST(KelWidgetsHost, AnswersKeysAndImagesFromQt)
{
    CAppWidgetsHost host;
    EXPECT_FALSE(host.IsKeyDown(CAppHostInterface::KEY_LEFT_SHIFT));
    CAppSheet* noSheet = nullptr;
    (void)noSheet;
    // The host hands out a plain pointer and keeps no hold on the list here, so the unique_ptr
    // deletes it.
    std::unique_ptr<CAppImageList> images(host.CreateImageList());
    ASSERT_NE(dynamic_cast<CAppWidgetsImageList*>(images.get()), nullptr);
    // The list is still empty, so index 0 is already past its end. It must answer a null icon and
    // not fail.
    EXPECT_TRUE(static_cast<CAppWidgetsImageList*>(images.get())->GetQIcon(0).isNull());
}

} // namespace
