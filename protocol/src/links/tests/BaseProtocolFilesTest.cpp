// The protocol description that names the links' descriptions, and the
// extended parameter file written at every save.
#include "LinkTestSupport.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"
#include "BaseProtocolFiles.h"

#include "CAppParamGroup.h"
#include "CAppStreamBin.h"
#include "CAppToolsXML.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::LinkScene;
using korvo::test::ruleScript;

std::string filesText(const QString& value)
{
    return value.toStdString();
}

// The keys of every parameter below the group, depth first.
void collectKeys(CAppParamGroup* group, const QString& prefix, QStringList& keys)
{
    // GetNextPtr moves the position on, and the loop ends when it becomes null. A key is appended
    // before its children are visited, so DEVICE_1 comes ahead of DEVICE_1\LEVEL_1.
    for (CAppKeyPosition position = group->GetStartPosition(); position;) {
        CAppParam* child = group->GetNextPtr(position);
        keys.append(prefix + child->GetKey());
        if (CAppParamGroup* inner = child->GetGroup())
            collectKeys(inner, prefix + child->GetKey() + u'\\', keys);
    }
}

TEST(ProtocolFiles, TheProtocolSectionNamesEachLinksDescription)
{
    LinkScene scene;
    struct Case
    {
        quint32 protocol;
        const char* library;
        const char* config;
        const char* network;
        const char* rootKey;
    };
    // The rows share one scene and depend on their order. Protocol 7 expects lnk_net and LIB_ROOT
    // because protocol 4 has just set them; run after protocol 3 it would find UnKnown and
    // SYS_ROOT.
    const Case cases[] = {
        {3, "lnk_lib", "lnk_cfg", "UnKnown", "SYS_ROOT"},
        {4, "lnk_lib", "lnk_cfg", "lnk_net", "LIB_ROOT"},
        // No section: the links keep what they had.
        {7, "lnk_lib", "lnk_cfg", "lnk_net", "LIB_ROOT"},
    };
    for (const Case& check : cases) {
        // LoadProtocolXml takes no argument and picks the section by the number set here, so the
        // number must come first.
        SetProtocolNumber(check.protocol);
        LoadProtocolXml();
        EXPECT_EQ(filesText(scene.library()->GetDescriptionName()), check.library) << check.protocol;
        EXPECT_EQ(filesText(scene.config()->GetDescriptionName()), check.config) << check.protocol;
        EXPECT_EQ(filesText(scene.network()->GetDescriptionName()), check.network) << check.protocol;
        EXPECT_EQ(filesText(GetLibraryRootKey()), check.rootKey) << check.protocol;
    }
    // A protocol without a section is no error: the load for 7 adds no message, and the
    // description is still there afterwards.
    EXPECT_TRUE(scene.sink.messages.isEmpty());
    ASSERT_NE(GetProtocolDescription(), nullptr);
}

TEST(ProtocolFiles, AMissingDescriptionGivesOneMessageAndChangesNothing)
{
    LinkScene scene;
    const QString nothing = scene.sandbox.root() + QStringLiteral("/nothing");
    const QString schemas = QStringLiteral(KORVO_BIN_DIR);
    struct Case
    {
        const char* name;
        QString xmlFolder;
        QString schemaFolder;
        QString reason; // after the message, naming the file tried
    } cases[] = {
        {"no description", nothing + u'/', schemas,
         "Exception >(" + nothing + "/Protocol.xml) The file cannot be opened: No such file or directory"},
        {"no schema", LinkScene::fixtureFolder(), nothing,
         "Exception >The schema file " + nothing +
             "/KORVO_schDescription.xdr cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink is shared by both cases and compared as a whole list, so leftovers of the first
        // case would fail the second.
        scene.sink.messages.clear();
        scene.sink.levels.clear();
        CAppToolsXML::SetPath(c.xmlFolder);
        CAppToolsXML::SetSchemaPath(c.schemaFolder);
        // A successful load for protocol 3 would put lnk_lib here. Finding "previous" afterwards
        // shows that the failed load left the name alone, just as the configuration link keeps its
        // empty one.
        scene.library()->SetDescriptionName(QStringLiteral("previous"));
        SetProtocolNumber(3);
        LoadProtocolXml();
        EXPECT_EQ(scene.sink.messages,
                  QStringList{"FATAL : PROTOCOL.XML file is corrupt or not present\n" + c.reason});
        EXPECT_EQ(scene.sink.levels, QList<int>{0});
        EXPECT_EQ(filesText(scene.library()->GetDescriptionName()), "previous");
        EXPECT_EQ(filesText(scene.config()->GetDescriptionName()), "");
    }
}

// The installer writes the program folder without a closing separator; the
// shipped protocol description is read from the folder the build installs
// it in, and names the shipped descriptions.
TEST(ProtocolFiles, TheShippedDescriptionIsReadFromAProgramFolderWrittenWithoutSeparator)
{
    LinkScene scene;
    // InitFolders reads the program folder from this system value, so the value must be written
    // first. GetXmlPath in turn gives the right folder once InitFolders has run.
    scene.sandbox.setSystemValue(QStringLiteral("Path"),
                                 korvo::registry::RegistryValue::string(QStringLiteral(KORVO_BIN_DIR)));
    InitFolders();
    CAppToolsXML::SetPath(GetXmlPath());
    SetProtocolNumber(156);
    LoadProtocolXml();
    EXPECT_TRUE(scene.sink.messages.isEmpty()) << filesText(scene.sink.messages.join(u'|'));
    // The value was written without a closing separator, and the schema path must come back with
    // one, since file names are appended directly to it.
    EXPECT_EQ(filesText(CAppToolsXML::GetSchemaPath()), KORVO_BIN_DIR "/");
    EXPECT_EQ(filesText(scene.config()->GetDescriptionName()), "cfg_tcp");
    EXPECT_EQ(filesText(scene.library()->GetDescriptionName()), "lib_tcp");
    EXPECT_EQ(filesText(scene.network()->GetDescriptionName()), "net_tcp");
}

TEST(ProtocolFiles, TheExtendedFileNameRunsBoardAndChannelTogether)
{
    // Both numbers are appended as plain decimals, without padding or separator: board 2 and
    // channel 15 give 215, board 1 and channel 0 give 10.
    EXPECT_EQ(filesText(ExtendParamV2Name(2, 15)), "ExtendParamConfV2.215");
    EXPECT_EQ(filesText(ExtendParamV2Name(1, 0)), "ExtendParamConfV2.10");
    LinkScene scene;
    // Board and channel are set once for the whole program, so the three links share the ending
    // 215 and differ in the Conf, Net or Lib part of the name.
    SetBoardNumber(2);
    SetChannelNumber(15);
    EXPECT_EQ(scene.config()->GetExtendParamV2FileName(), scene.configFolder() + "ExtendParamConfV2.215");
    EXPECT_EQ(scene.config()->GetExtendParamFileName(), scene.configFolder() + "ExtendParamConf.215");
    EXPECT_EQ(scene.network()->GetExtendParamFileName(), scene.configFolder() + "ExtendParamNet.215");
    EXPECT_EQ(scene.library()->GetExtendParamFileName(), scene.configFolder() + "ExtendParamLib.215");
}

TEST(ProtocolFiles, SavingWritesExactlyTheFlaggedSubtreesToTheExtendedFile)
{
    LinkScene scene;
    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")))
        << filesText(scene.lastError);
    // The flag is raised by hand so that the 0 read after Save shows that saving cleared it.
    SetModified(1);
    EXPECT_EQ(scene.config()->Save(), 1);
    EXPECT_EQ(IsModified(), 0);
    const QString file = scene.config()->GetExtendParamV2FileName();
    // Load hands over a new group, which the unique_ptr frees at the end of the test.
    std::unique_ptr<CAppParamGroup> reloaded(CAppStreamBin::Load(file));
    ASSERT_TRUE(reloaded) << filesText(file);
    QStringList keys;
    collectKeys(reloaded.get(), QString(), keys);
    // Parents of a nested entry are written along with it, so the path down to DEEP stays
    // complete. DEVICE_3 and CHANNEL, which lnk_cfg also holds, must not appear.
    EXPECT_EQ(keys, (QStringList{"DEVICE_1", "DEVICE_1\\LEVEL_1", "DEVICE_1\\LEVEL_1\\LEVEL_2",
                                 "DEVICE_1\\LEVEL_1\\LEVEL_2\\DEEP", "DEVICE_X", "DEVICE_X\\TOP"}));

    // A refusing load/save rule writes nothing and keeps the modified flag.
    QFile::remove(file);
    // From here the scripted rule refuses. The file of the first save was removed just before, so
    // if it exists at the end, this second save wrote it.
    ruleScript().saveAnswer = 0;
    SetModified(1);
    EXPECT_EQ(scene.config()->Save(), 0);
    EXPECT_EQ(IsModified(), 1);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(ProtocolFiles, AFolderThatCannotBeWrittenRaisesToTheCaller)
{
    LinkScene scene;
    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")));
    // The folder goes after the scene has opened, so the activation itself succeeds and the write
    // is the step that fails. The failure must reach the caller as a CAppException, not as a
    // return value.
    QDir(scene.configFolder()).removeRecursively();
    EXPECT_THROW(SaveBinaryConfiguration(), CAppException);
}

} // namespace
