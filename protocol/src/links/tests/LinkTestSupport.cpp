/*
 * Builds and tears down the environment in which the link objects run under test. The LinkScene
 * constructor redirects the paths, binds the library's rules together with logging test rules, and
 * creates three link objects; open() then loads a description into one of them. The test rules
 * keep no state of their own: they log to, and take their answers from, the one script object
 * behind ruleScript(), which the scene resets at both ends. Since that script is shared by the
 * whole process, scenes must follow one another and not overlap.
 */
#include "LinkTestSupport.h"

#include "KeyGroupingRule.h"

#include "BaseCommandIds.h"
#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "BaseNetwork.h"

#include "CAppException.h"
#include "CAppLnkSheet.h"
#include "CAppLog.h"
#include "CAppParamGroup.h"
#include "CAppSheet.h"
#include "CAppToolsXML.h"

#include <QDir>

#include <vector>

namespace korvo::test {

TestRuleScript& ruleScript()
{
    // Created at the first call and kept for the life of the process, so entries and answers
    // outlast a test unless a scene resets them.
    static TestRuleScript script;
    return script;
}

} // namespace korvo::test

using korvo::test::ruleScript;

namespace {

class TestLoadSave : public CBaseRuleLoadSave
{
    KEL_DECLARE_DYNCREATE(TestLoadSave)

public:
    void Load() override { ruleScript().log.append(QStringLiteral("Load")); }
    void Refresh() override { ruleScript().log.append(QStringLiteral("Refresh")); }
    int Save() override
    {
        ruleScript().log.append(QStringLiteral("Save"));
        return ruleScript().saveAnswer;
    }
    CAppParam* LoadDevice(const QString& file, int) override
    {
        ruleScript().log.append(QStringLiteral("LoadDevice ") + file);
        // The caller gets a copy, so the template can serve several loads and stays with the
        // script.
        return CloneParam(ruleScript().deviceTemplate);
    }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

class TestSortExpand : public CBaseRuleSortExpandTree
{
    KEL_DECLARE_DYNCREATE(TestSortExpand)

public:
    void Run() override { ruleScript().log.append(QStringLiteral("SortExpand")); }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

class TestNodeRule : public CBaseRuleNodeManagement
{
    KEL_DECLARE_DYNCREATE(TestNodeRule)

public:
    void RefreshNode(CAppParam* device) override
    {
        ruleScript().log.append(QStringLiteral("RefreshNode ") + (device ? device->GetKey() : QString()));
    }
    void OnEditDone(HTREEITEM parent) override
    {
        // A handle is an address that can change from run to run, so the log tells just whether
        // there was a parent.
        ruleScript().log.append(parent ? QStringLiteral("EditDone item") : QStringLiteral("EditDone"));
    }
    void OnSheetClosed(CAppParam* device, unsigned result) override
    {
        ruleScript().log.append(
            QStringLiteral("SheetClosed %1 %2").arg(device ? device->GetKey() : QString()).arg(result));
    }
    int CanEdit(CAppParam*) override { return ruleScript().canEdit; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

class TestCommand : public CBaseRuleCommand
{
    KEL_DECLARE_DYNCREATE(TestCommand)

public:
    int OnCommand(CBaseLnkConfig*) override
    {
        // The entry is written before a scripted throw, so a failing command is in the log too.
        ruleScript().log.append(
            QStringLiteral("Command %1 %2").arg(IsCommandExecute()).arg(GetCurrentCommand()));
        if (ruleScript().commandThrows)
            throw CAppException(QStringLiteral("test"), __LINE__, QStringLiteral("rule failed"));
        return ruleScript().commandAnswer;
    }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

// A property page that shows nothing, so that sheets of the test profiles
// reach the host.
class TestPage : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(TestPage)

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

KEL_IMPLEMENT_DYNCREATE(TestPage, CAppLnkSheet)
KEL_IMPLEMENT_DYNCREATE(TestLoadSave, CBaseRuleLoadSave)
KEL_IMPLEMENT_DYNCREATE(TestSortExpand, CBaseRuleSortExpandTree)
KEL_IMPLEMENT_DYNCREATE(TestNodeRule, CBaseRuleNodeManagement)
KEL_IMPLEMENT_DYNCREATE(TestCommand, CBaseRuleCommand)

KEL_IMPLEMENT_REGISTER(TestPage, u"Link Test Page")
KEL_IMPLEMENT_REGISTER(TestLoadSave, u"Rule Test Load Save")
KEL_IMPLEMENT_REGISTER(TestSortExpand, u"Rule Test Sort Expand")
KEL_IMPLEMENT_REGISTER(TestNodeRule, u"Rule Test Node")
KEL_IMPLEMENT_REGISTER(TestCommand, u"Rule Test Command")

} // namespace

namespace korvo::test {

int ScriptedSheetHost::RunSheet(CAppSheet& sheet)
{
    sheets.append(sheet.GetName());
    // The callback runs before the answer is taken, so it can still queue the answer for this very
    // sheet.
    if (onSheet)
        onSheet(sheet);
    return answers.isEmpty() ? 1 : answers.takeFirst();
}

QString LinkScene::fixtureFolder()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/links/tests/data/xml/");
}

LinkScene::LinkScene()
    : m_formerXmlPath(CAppToolsXML::GetPath()), m_formerSchemaPath(CAppToolsXML::GetSchemaPath())
{
    // The ini file and the folder it names are put in place before InitFolders, and GetConfigPath
    // is asked after it.
    sandbox.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
    QDir().mkpath(sandbox.configFolder() + QStringLiteral("/CONFIG01"));
    InitFolders();
    m_configFolder = GetConfigPath();
    CAppToolsXML::SetPath(fixtureFolder());
    // The description schema as the build installs it beside the programs.
    CAppToolsXML::SetSchemaPath(QStringLiteral(KORVO_BIN_DIR));
    std::vector<CAppDynamic::ST_REGISTRATION> rows;
    // Rows are numbered from 1, and a null answer marks the end of the table.
    for (int row = 1; GetBaseRuleRegistration(row); ++row)
        rows.push_back(*GetBaseRuleRegistration(row));
    rows.push_back(KEL_REGISTRATION_ROW(CBaseLnkConfig));
    rows.push_back(GetUploadRuleRegistration());
    rows.push_back(KEL_REGISTRATION_ROW(TestPage));
    rows.push_back(KEL_REGISTRATION_ROW(TestLoadSave));
    rows.push_back(KEL_REGISTRATION_ROW(TestSortExpand));
    rows.push_back(KEL_REGISTRATION_ROW(TestNodeRule));
    rows.push_back(KEL_REGISTRATION_ROW(TestCommand));
    rows.push_back(KEL_REGISTRATION_ROW(KeyGroupingRule));
    if (CAppDynamic::KelBindExtensionModule(m_module, &m_module, rows.data(), rows.size()))
        CAppDynamic::KelActiveExtensionModule(m_module);
    // The links are created after the classes are bound, as CBaseLnkConfig itself is one of the
    // rows. The destructor goes the opposite way, links before module.
    CreateLinkObject(0);
    CreateLinkObject(1);
    CreateLinkObject(2);
    ResetGlobals();
    CAppLog::SetPtr(&sink);
    SetOutputInfo(&sink);
    ruleScript() = TestRuleScript();
}

LinkScene::~LinkScene()
{
    DestroyLinkObject(2);
    DestroyLinkObject(1);
    DestroyLinkObject(0);
    ResetGlobals();
    // Tests hand their template over to the script, so it is deleted here, before the reset that
    // would lose the pointer.
    delete ruleScript().deviceTemplate;
    ruleScript() = TestRuleScript();
    // The sink is a member that dies with the scene, so both pointers to it are cleared first.
    SetOutputInfo(nullptr);
    CAppLog::SetPtr(nullptr);
    CAppDynamic::KelTermExtensionModule(m_module);
    CAppToolsXML::SetPath(m_formerXmlPath);
    CAppToolsXML::SetSchemaPath(m_formerSchemaPath);
}

bool LinkScene::open(CBaseLnkConfig* link, FakeTreeCtrl& tree, int labelMode, const QString& description)
{
    if (link != config())
        link->ModifyFlags(0, 1);
    link->SetDescriptionName(description);
    link->OnUserCreate();
    link->GetTreeViewNode().Attach(&tree, labelMode, QStringLiteral("SYS_ROOT"));
    // Faults of the two load steps are caught; one from the creation or the attaching above would
    // pass on to the test.
    try {
        link->OnUserInit();
        link->OnUserActive();
        return true;
    } catch (const CAppException& error) {
        lastError = error.GetMessageW();
    } catch (...) {
        lastError = QStringLiteral("(not a framework fault)");
    }
    // Reached after a caught fault, as success has already returned. The tree is attached by then,
    // so the error root has a place to appear.
    link->SetErrorRoot();
    return false;
}

CBaseLnkConfig* LinkScene::config() const
{
    return GetUserConfigLink();
}

CBaseLnkConfig* LinkScene::library() const
{
    return GetEquipListLink();
}

CBaseLnkConfig* LinkScene::network() const
{
    return GetNetConfigLink();
}

CAppParam* LinkScene::at(CBaseLnkConfig* link, const QString& path) const
{
    CAppParam* param = nullptr;
    if (link->GetRootGroup())
        link->GetRootGroup()->GetAt<CAppParam>(path, param);
    return param;
}

namespace {

void dumpItems(CBaseLnkConfig* link, FakeTreeCtrl& tree, HTREEITEM item, int depth, QString& text)
{
    for (; item; item = tree.GetNextSiblingItem(item)) {
        const FakeTreeCtrl::Item* data = tree.Get(item);
        // Items inserted with a callback text are labelled by their owner, so the link is asked
        // for the text.
        const QString label = data->data.textCallback ? link->GetItemText(item) : data->data.text;
        text += QString(depth * 2, u' ') + label + u'\n';
        dumpItems(link, tree, tree.GetChildItem(item), depth + 1, text);
    }
}

} // namespace

// Starts at the first root, and the sibling loop reaches the other roots. Each level adds two
// blanks: root A with child B gives A, then B indented by two.
QString namedDump(CBaseLnkConfig* link, FakeTreeCtrl& tree)
{
    QString text;
    dumpItems(link, tree, tree.GetRootItem(), 0, text);
    return text;
}

} // namespace korvo::test
