// The LocalSlaveList: the assemblies of local slaves and tag targets case
// by case, their renumbering, and the escaping of the tag names.
#include "ConfXmlScene.h"

#include "CWriteXML.h"

#include "CAppParamGroup.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

using Assembly = QList<quint32>; // instance, type, format, size, local slave, connection id, disable

// Returns one row of seven numbers per Assembly element, in document order. The pattern fixes the
// order of the attributes, so an element with one missing or moved gives no row at all, and the
// comparison then fails on a shorter list.
QList<Assembly> AssembliesOf(const QString& document)
{
    static const QRegularExpression pattern(QStringLiteral(
        "<Assembly\\s+wInstance=\"(\\d+)\"\\s+wAssemblyType=\"(\\d+)\"\\s+wRealTimeFormat=\"(\\d+)\"\\s+"
        "wDataSize=\"(\\d+)\"\\s+wLocalSlaveID=\"(\\d+)\"\\s+wLSCnxID=\"(\\d+)\"\\s+byConnectionDisable=\"("
        "\\d+)\""));
    QList<Assembly> found;
    for (auto match = pattern.globalMatch(document); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        Assembly assembly;
        // Capture 0 is the whole match, so the attributes are captures 1 to 7 and land at indexes
        // 0 to 6; the local slave id is therefore assembly[4].
        for (int i = 1; i <= 7; ++i)
            assembly.append(next.captured(i).toUInt());
        found.append(assembly);
    }
    return found;
}

// The module's own two rows carry local slave 0. The writer puts them after the rows of the local
// slaves and before those of the tag targets, and the expected lists below depend on that order.
const Assembly kConfigurationAssembly{1, 1, 65535, 0, 0, 0, 0};
const Assembly kHeartbeatAssembly{240, 35, 3, 0, 0, 0, 0};

// The returned text is the writer's own output, not config.xml read back, so a test can still look
// at it when storing the file failed.
QString Write(ConfXmlScene& scene, int* result = nullptr)
{
    CWriteXML writer;
    writer.SetRoot(scene.root());
    const int written = writer.WriteXML();
    if (result)
        *result = written;
    return writer.Output();
}

quint32 NumberAt(CAppParamGroup* group, const QString& key)
{
    // Starts at a number no test expects, so an id that was never delivered cannot pass for a real
    // one.
    quint32 value = 0xFFFFFFFF;
    group->GetValue(key, value);
    return value;
}

TEST(CWriteXMLSlaves, WithoutSlavesOrTagsTheListHoldsTheModulesTwoAssemblies)
{
    ConfXmlScene scene;
    const QString document = Write(scene);
    EXPECT_EQ(AssembliesOf(document), (QList<Assembly>{kConfigurationAssembly, kHeartbeatAssembly}));
    EXPECT_TRUE(document.contains(
        QStringLiteral("          "
                       "byConnectionDisable=\"0\"/>\r\n</LocalSlaveList>\r\n<DeviceList>\r\n</"
                       "DeviceList>\r\n</EtherNetIP>")));
}

// Each case alters one fresh slave (number 1, connection id 4, stored id 0) before the save. Kinds
// 1 to 3 carry the connection id and their size, while the heartbeat rows 199 and 198 carry 0 for
// both. An inactive slave keeps its rows and only sets the disable column to 1.
TEST(CWriteXMLSlaves, EachLocalSlaveSettingShapesItsAssemblies)
{
    struct Case
    {
        const char* name;
        void (*change)(CAppParamGroup* slave);
        QList<Assembly> expected;
    };
    const Case cases[] = {
        {"as shipped",
         [](CAppParamGroup*) {},
         {{102, 1, 65535, 10, 1, 4, 0},
          {100, 19, 0, 2, 1, 4, 0},
          {101, 2, 2, 4, 1, 4, 0},
          {199, 51, 3, 0, 1, 0, 0},
          {198, 35, 3, 0, 1, 0, 0}}},
        {"no heartbeat",
         [](CAppParamGroup* slave) { SetNumber(slave, QStringLiteral("CONFIGURE_HEARTBEAT"), 0); },
         {{102, 1, 65535, 10, 1, 4, 0}, {100, 19, 0, 2, 1, 4, 0}, {101, 2, 2, 4, 1, 4, 0}}},
        {"heartbeat of instance 0",
         [](CAppParamGroup* slave) { SetNumber(slave, QStringLiteral("ASSY_3\\LINK_IO_ASSY_INSTANCE"), 0); },
         {{102, 1, 65535, 10, 1, 4, 0},
          {100, 19, 0, 2, 1, 4, 0},
          {101, 2, 2, 4, 1, 4, 0},
          {198, 35, 3, 0, 1, 0, 0}}},
        {"inactive",
         [](CAppParamGroup* slave) { SetNumber(slave, QStringLiteral("EQUIPMENT STATE"), 0); },
         {{102, 1, 65535, 10, 1, 4, 1},
          {100, 19, 0, 2, 1, 4, 1},
          {101, 2, 2, 4, 1, 4, 1},
          {199, 51, 3, 0, 1, 0, 1},
          {198, 35, 3, 0, 1, 0, 1}}},
        {"variable sizes",
         [](CAppParamGroup* slave) {
             // A variable size adds 16384 to the assembly type: the input goes from 19 to 16403
             // and the output from 2 to 16386. The configuration row 102 keeps type 1.
             SetNumber(slave, QStringLiteral("INPUT_VARIABLE"), 1);
             SetNumber(slave, QStringLiteral("OUTPUT_VARIABLE"), 1);
             SetNumber(slave, QStringLiteral("CONFIGURE_HEARTBEAT"), 0);
         },
         {{102, 1, 65535, 10, 1, 4, 0}, {100, 16403, 0, 2, 1, 4, 0}, {101, 16386, 2, 4, 1, 4, 0}}},
        {"heartbeat before the input",
         [](CAppParamGroup* slave) {
             // Only ASSY_3, the heartbeat with instance 199, is left, and the input is added
             // behind it as ASSY_9. The input's row is then expected with connection id 0 instead
             // of 4, so the order of the assemblies inside a slave matters.
             for (const char* key : {"ASSY_0", "ASSY_1", "ASSY_2", "ASSY_4"})
                 slave->RemoveParam(QString::fromLatin1(key));
             CAppParamGroup* input = AddGroup(slave, QStringLiteral("ASSY_9"));
             SetNumber(input, QStringLiteral("LINK_IO_ASSY_TYPE"), 2);
             SetNumber(input, QStringLiteral("LINK_IO_ASSY_INSTANCE"), 100);
             SetNumber(input, QStringLiteral("LINK_IO_ASSY_SIZE"), 6);
         },
         {{199, 51, 3, 0, 1, 0, 0}, {100, 19, 0, 6, 1, 0, 0}}},
    };
    for (const Case& check : cases) {
        ConfXmlScene scene;
        // The stored id 0 is replaced during the save, which is why the expected rows show local
        // slave 1.
        check.change(scene.addLocalSlave(QStringLiteral("SLAVE_EIP_1"), 1, 4, 0));
        int result = 0;
        QList<Assembly> expected = check.expected;
        expected << kConfigurationAssembly << kHeartbeatAssembly;
        EXPECT_EQ(AssembliesOf(Write(scene, &result)), expected) << check.name;
        EXPECT_EQ(result, 1) << check.name;
    }
}

// Kind 6 lies outside the kinds 1 to 5 that the scene builds and stops the save without a message.
// A missing size key stops it with the message of WriteLocalSlaveList. Neither opens a message box
// or leaves a config.xml.
TEST(CWriteXMLSlaves, AnUnknownAssemblyKindOrAMissingAssemblyKeyStopsTheSave)
{
    struct Case
    {
        const char* path;
        bool remove;
        QStringList messages;
    };
    const Case cases[] = {
        {"SLAVE_EIP_1\\ASSY_2\\LINK_IO_ASSY_TYPE", false, {}},
        {"SLAVE_EIP_1\\ASSY_2\\LINK_IO_ASSY_SIZE",
         true,
         {QStringLiteral("An unexpected error has occured in the function WriteLocalSlaveList.\n")}},
    };
    for (const Case& check : cases) {
        ConfXmlScene scene;
        scene.addLocalSlave(QStringLiteral("SLAVE_EIP_1"), 1, 4, 0);
        if (check.remove)
            scene.root()->RemoveParam(QString::fromLatin1(check.path));
        else
            SetNumber(scene.root(), QString::fromLatin1(check.path), 6);
        // Starting at -1 shows that the 0 comes from the writer and is not just the initial value.
        int result = -1;
        Write(scene, &result);
        EXPECT_EQ(result, 0) << check.path;
        EXPECT_EQ(scene.links.sink.messages, check.messages) << check.path;
        EXPECT_TRUE(scene.links.sink.boxes.isEmpty()) << check.path;
        EXPECT_FALSE(QFile::exists(scene.file(QStringLiteral("config.xml")))) << check.path;
    }
}

// The instance is 767 plus the connection id: 5 gives 772 and 0 gives 767. The second tag is
// switched off, so its row ends in 1.
TEST(CWriteXMLSlaves, TagTargetsTakeTheirInstanceFromTheConnectionIdAndAnEscapedName)
{
    ConfXmlScene scene;
    scene.addTagTarget(QStringLiteral("TAG_A"), 1, 5, QStringLiteral("Tank & <Level>"), 8);
    CAppParamGroup* second = scene.addTagTarget(QStringLiteral("TAG_B"), 2, 0, QStringLiteral("Idle"), 0);
    SetNumber(second, QStringLiteral("EQUIPMENT STATE"), 0);
    const QString document = Write(scene);
    EXPECT_EQ(
        AssembliesOf(document),
        (QList<Assembly>{
            kConfigurationAssembly, kHeartbeatAssembly, {772, 2, 2, 8, 1, 5, 0}, {767, 2, 2, 0, 2, 0, 1}}));
    EXPECT_TRUE(document.contains(QStringLiteral("szTagName=\"Tank &amp; &lt;Level&gt;\"/>     <Assembly")));
    EXPECT_TRUE(document.contains(QStringLiteral("szTagName=\"Idle\"/></LocalSlaveList>")));
    // The stored file is checked as well as the output, since a tag name with a raw & or < would
    // make it ill-formed XML.
    EXPECT_EQ(XmlLintVerdict(scene.read(QStringLiteral("config.xml"))), QString());
}

// The slaves are added in the order 3, 1, 2 with stored ids 9, 7 and 2, so neither the tree order
// nor the old ids would give the expected result; only NEXILANE NUMBER does. The tag, number 4,
// continues the count after the slaves.
TEST(CWriteXMLSlaves, SlavesAndTagsAreRenumberedInNumberOrderAndKeepItAfterALaterFailure)
{
    ConfXmlScene scene;
    CAppParamGroup* third = scene.addLocalSlave(QStringLiteral("SLAVE_EIP_3"), 3, 6, 9);
    CAppParamGroup* first = scene.addLocalSlave(QStringLiteral("SLAVE_EIP_1"), 1, 4, 7);
    CAppParamGroup* second = scene.addLocalSlave(QStringLiteral("SLAVE_EIP_2"), 2, 5, 2);
    CAppParamGroup* tag = scene.addTagTarget(QStringLiteral("TAG_1"), 4, 7, QStringLiteral("T"), 2);
    // config.xml cannot be stored: the save fails at its very end.
    QDir().mkpath(scene.file(QStringLiteral("config.xml")));
    int result = -1;
    const QString document = Write(scene, &result);
    EXPECT_EQ(result, 0);
    // The new ids are in the tree although the save returned 0: they are assigned before the file
    // is stored and are not taken back.
    EXPECT_EQ(NumberAt(first, QStringLiteral("LOCAL_SLAVE_ID")), 1u);
    EXPECT_EQ(NumberAt(second, QStringLiteral("LOCAL_SLAVE_ID")), 2u);
    EXPECT_EQ(NumberAt(third, QStringLiteral("LOCAL_SLAVE_ID")), 3u);
    EXPECT_EQ(NumberAt(tag, QStringLiteral("LOCAL_SLAVE_ID")), 4u);
    QList<quint32> slaveIds;
    for (const Assembly& assembly : AssembliesOf(document))
        slaveIds.append(assembly[4]);
    // Five rows for each slave, then the two module rows with 0, then the tag's single row with 4.
    EXPECT_EQ(slaveIds, (QList<quint32>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0, 4}));
    EXPECT_EQ(scene.links.sink.messages,
              QStringList{QStringLiteral("An unexpected error has occured in the function WriteFile.\n")});
}

// The slave is skipped, the save still succeeds, and the renumbering does not create the missing
// key.
TEST(CWriteXMLSlaves, ASlaveWithoutALocalSlaveIdIsPassedOverSilently)
{
    ConfXmlScene scene;
    CAppParamGroup* slave = scene.addLocalSlave(QStringLiteral("SLAVE_EIP_1"), 1, 4, 0);
    slave->RemoveParam(QStringLiteral("LOCAL_SLAVE_ID"));
    int result = 0;
    Write(scene, &result);
    EXPECT_EQ(result, 1);
    CAppParam* id = nullptr;
    EXPECT_FALSE(slave->GetAt<CAppParam>(QStringLiteral("LOCAL_SLAVE_ID"), id));
}

// Were < replaced first, "&<" would become "&&lt;" and then "&amp;&amp;lt;". Text that is already
// escaped is escaped again, as "&amp;" shows, so a text must pass through EscapeXml exactly once.
TEST(CWriteXMLSlaves, EscapeXmlReplacesTheAmpersandFirst)
{
    const std::pair<const char*, const char*> cases[] = {
        {"&<", "&amp;&lt;"}, {"&amp;", "&amp;amp;"}, {"\"'", "&quot;&apos;"},
        {"a>b", "a&gt;b"},   {"plain", "plain"},     {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        // EscapeXml changes its argument in place, so each case works on its own copy.
        QString escaped = QString::fromLatin1(text);
        CWriteXML::EscapeXml(escaped);
        EXPECT_EQ(escaped, QString::fromLatin1(expected)) << text;
    }
}

} // namespace
