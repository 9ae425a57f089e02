#pragma once
// The scene of the link-object tests: a sandboxed installation with a
// configuration folder, the library's classes and the test rules bound as
// the library binds them, the three link objects, fake trees, a recording
// sink that answers message boxes by script and a host that answers
// property sheets by script.

#include "ProtocolTestDoubles.h"
#include "SettingsSandbox.h"

#include "CAppDynamic.h"
#include "CAppHostInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CAppParam;
class CAppParamGroup;
class CAppSheet;
class CBaseLnkConfig;

namespace korvo::test {

// What the test rules did, in order; and how they answer.
struct TestRuleScript
{
    QStringList log;
    int saveAnswer = 1;
    int canEdit = 1;
    int commandAnswer = 1;
    // The command rule throws instead of answering.
    bool commandThrows = false;
    // The device the load/save rule builds from a file (cloned per call).
    CAppParam* deviceTemplate = nullptr;
};
TestRuleScript& ruleScript();

// Sheets answered in order (1 when the script is empty); each sheet's
// parameter is recorded by name.
struct ScriptedSheetHost : CAppHostInterface
{
    ScriptedSheetHost() { CAppHostInterface::SetPtr(this); }
    ~ScriptedSheetHost() { CAppHostInterface::SetPtr(nullptr); }
    ScriptedSheetHost(const ScriptedSheetHost&) = delete;
    ScriptedSheetHost& operator=(const ScriptedSheetHost&) = delete;

    bool IsKeyDown(Key) override { return false; }
    int RunSheet(CAppSheet& sheet) override;
    void OnIdle() override { ++idles; }

    QList<int> answers;
    // The idle processings run.
    int idles = 0;
    QStringList sheets;
    std::function<void(CAppSheet&)> onSheet;
};

class LinkScene
{
public:
    LinkScene();
    ~LinkScene();
    LinkScene(const LinkScene&) = delete;
    LinkScene& operator=(const LinkScene&) = delete;

    // Attaches the tree and loads the description into the link, as the
    // exports do; false when the load raised (the link then shows the
    // error root).
    bool open(CBaseLnkConfig* link, FakeTreeCtrl& tree, int labelMode, const QString& description);
    CBaseLnkConfig* config() const;
    CBaseLnkConfig* library() const;
    CBaseLnkConfig* network() const;
    // The parameter at the path of the link's root.
    CAppParam* at(CBaseLnkConfig* link, const QString& path) const;
    QString configFolder() const { return m_configFolder; }
    static QString fixtureFolder();

    SettingsSandbox sandbox;
    RecordingSink sink;
    ScriptedSheetHost host;
    FakeTreeCtrl configTree;
    FakeTreeCtrl libraryTree;
    FakeTreeCtrl networkTree;
    // The fault of the last open that failed.
    QString lastError;

private:
    KEL_EXTENSION_MODULE m_module;
    QString m_formerXmlPath;
    QString m_formerSchemaPath;
    QString m_configFolder;
};

// The dump of the tree's items whose label the owner gives: their
// parameters' names as the link shows them.
QString namedDump(CBaseLnkConfig* link, FakeTreeCtrl& tree);

} // namespace korvo::test
