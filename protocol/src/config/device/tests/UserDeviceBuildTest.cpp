// A node built from its EDS through the device library: the analysis and
// its failures, the proxied entries completed from their proxy entries,
// the rack connection of a module behind a rack-optimization adapter, and
// the saved parameter values.

#include "UserDeviceTestSupport.h"

#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamProx.h"
#include "UserDeviceModel.h"

#include "CAppResources.h"
#include "CAppStreamXML.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::NodeAt;

// Builds nodes from fixture EDS files through a temporary device library and checks the finished
// tree. Proxied entries are followed first: connections, assemblies and parameters each take some
// fields from their proxy entry and keep others. Then modules are built with an adapter as the
// other node, which is what decides whether they get a rack connection. The last fixture repeats
// that with the module templates as installed. The tests share the file names below, and each
// fixture links the files before a node can be built from them.
const QString kProxyFile = QStringLiteral("00010002001E0101.eds");
const QString kAdapterFile = QStringLiteral("0001000C00550101.eds");
const QString kModuleFile = QStringLiteral("0001000700630101.eds");
const QString kInputOnlyModuleFile = QStringLiteral("0001000700640101.eds");
const QString kUnlistedModuleFile = QStringLiteral("0001000700990101.eds");
const QString kRackOptFailed = QStringLiteral("Error during testing or adding rack optimization.");

class DeviceBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened) << scene.Errors().join('\n').toStdString();
        for (const char* name :
             {"00010002001E0101.eds", "0001000C00550101.eds", "0001000700630101.eds", "0001000700640101.eds"})
            ASSERT_TRUE(scene.LinkFixture(name)) << name;
        // The unlisted module is the content of 0001000700630101.eds under another file name. Its
        // connections are the same as those of the listed module, so only the name can make the
        // difference in the rack tests.
        ASSERT_TRUE(
            scene.LinkLibraryFile(kUnlistedModuleFile, usereds::test::DeviceFixture("0001000700630101.eds")));
        scene.ClearOutput();
    }

    // A node of the file, built with itself as the other node.
    std::unique_ptr<CAppParamGroup> Built(const QString& fileName, int withParams = 1)
    {
        // Passing the node as its own other node means there is no separate adapter to look at. A
        // failed build gives null, so callers check the pointer before anything else.
        auto node = scene.NewNode(QStringLiteral("My device"), fileName);
        if (node && !BuildNodeFromEds(node.get(), node.get(), withParams))
            node.reset();
        return node;
    }

    // The expected help text is read from the library's resources, so the test does not repeat its
    // wording.
    QString RackOptHelp()
    {
        QString help;
        static_cast<CAppParamGroup*>(scene.library.link.library()->GetResources())
            ->GetValue(devicekeys::kRackOptHelp, help);
        return help;
    }

    usereds::test::DeviceModelScene scene;
};

TEST_F(DeviceBuild, NodeKeepsItsNameAndRecordsItsDefaultsAsSaved)
{
    auto node = Built(kProxyFile);
    ASSERT_NE(node, nullptr) << scene.Errors().join('\n').toStdString();
    EXPECT_EQ(node->GetName(), QStringLiteral("My device"));
    EXPECT_NE(NodeAt<CAppParam>(node.get(), devicekeys::kVendorName), nullptr);
    auto* speed = NodeAt<CUserParamNumericEIP>(node.get(), QStringLiteral("Params\\Param1"));
    auto* saved = NodeAt<CUserParamNumericEIP>(node.get(), QStringLiteral("ParamsSaved\\Param1"));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(saved, nullptr);
    // The saved value must be an object of its own. If both paths led to the same parameter, an
    // edit would change the saved value at once and could not be dropped.
    EXPECT_NE(speed, saved);
    EXPECT_EQ(saved->GetVariant().ToULong(), 100u);
    EXPECT_TRUE(scene.Boxes().isEmpty()) << scene.Boxes().join('\n').toStdString();
}

TEST_F(DeviceBuild, NodesThatCannotBeAnalysedFail)
{
    // Each case lists the exact boxes it expects. A node without an EDS file key fails silently,
    // while a file name that cannot be analysed is reported once.
    struct Case
    {
        const char* name;
        bool withFile;
        QString fileName;
        QStringList boxes;
    };
    const Case cases[] = {
        {"no EDS file key", false, QString(), {}},
        {"a file the library lacks",
         true,
         QStringLiteral("0001000100010101.eds"),
         {QStringLiteral("Error analyzing file 0001000100010101.eds.")}},
        {"a path instead of a name",
         true,
         QStringLiteral("../x.eds"),
         {QStringLiteral("Error analyzing file ../x.eds.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.ClearOutput();
        auto node = scene.NewNode(QStringLiteral("My device"), c.fileName);
        // The key is removed, not just left empty, so the build meets a node that has no such
        // parameter at all.
        if (!c.withFile)
            node->RemoveParam(userkeys::kEdsFile);
        EXPECT_EQ(BuildNodeFromEds(node.get(), node.get(), 1), 0);
        EXPECT_EQ(scene.Boxes(), c.boxes);
        // A failed build must not record saved values, as there are no analysed defaults to take
        // them from.
        EXPECT_EQ(NodeAt<CAppParam>(node.get(), userkeys::kSavedParams), nullptr);
    }
}

TEST_F(DeviceBuild, ProxiedConnectionTakesTheProxysFieldsButModule)
{
    auto node = Built(kProxyFile);
    ASSERT_NE(node, nullptr) << scene.Errors().join('\n').toStdString();
    auto* proxied =
        NodeAt<CUserParamConnection>(node.get(), QStringLiteral("CONNECTIONMANAGER\\ProxiedConnect1"));
    ASSERT_NE(proxied, nullptr);
    using Getter = void (CUserParamConnection::*)(QString&, quint8&) const;
    // One row per field: the getter that reads it, the text expected and whether that text came
    // from the proxy. The member pointer lets a single loop check all the fields.
    struct Field
    {
        const char* name;
        Getter get;
        const char* text;
        bool fromProxy;
    };
    // The rows marked (Module) are those where the proxied entry keeps its own text, here
    // 0x44640405 and 10000. All other rows carry the proxy's text.
    const Field fields[] = {
        {"trigger", &CUserParamConnection::GetTriggerAndTransportMaskText, "0x02010002", true},
        {"parameters (Module)", &CUserParamConnection::GetConnectionParametersText, "0x44640405", false},
        {"O->T RPI", &CUserParamConnection::GetOTRPIText, "20000", true},
        {"O->T size", &CUserParamConnection::GetOTSizeText, "2", true},
        {"O->T format", &CUserParamConnection::GetOTFormatText, "Assem5", true},
        {"T->O RPI (Module)", &CUserParamConnection::GetTORPIText, "10000", false},
        {"T->O size", &CUserParamConnection::GetTOSizeText, "4", true},
        {"T->O format", &CUserParamConnection::GetTOFormatText, "Assem1", true},
        {"path", &CUserParamConnection::GetPath, "20 04 24 02 2C 65", true},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        QString text;
        quint8 kind = 0;
        (proxied->*field.get)(text, kind);
        EXPECT_EQ(text, QString::fromLatin1(field.text));
        // The getter returns two things in one byte: bit 0x80 says the text was taken from the
        // proxy, and the bits under KIND_MASK give the kind of the text. The kind has to fit the
        // final text, whichever entry it came from.
        EXPECT_EQ((kind & 0x80) != 0, field.fromProxy);
        EXPECT_EQ(kind & CUserParamConnection::KIND_MASK, ClassifyFieldKind(text));
    }
    EXPECT_EQ(proxied->GetName(), QStringLiteral("Proxy input"));
    EXPECT_EQ(proxied->GetHelp(), QStringLiteral("Help of the proxy"));
    EXPECT_EQ(proxied->GetIOType(), 2);
    // A proxy named "Module" leaves the name; the help is always the proxy's.
    auto* second =
        NodeAt<CUserParamConnection>(node.get(), QStringLiteral("CONNECTIONMANAGER\\ProxiedConnect2"));
    // The second connection shows that name and help follow different rules: the name stays its
    // own while the help is still replaced.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), QStringLiteral("Kept name"));
    EXPECT_EQ(second->GetHelp(), QStringLiteral("Help two"));
}

TEST_F(DeviceBuild, ProxiedAssemblyTakesThePathSizeDescriptorAndMembersOfItsProxy)
{
    auto node = Built(kProxyFile);
    ASSERT_NE(node, nullptr) << scene.Errors().join('\n').toStdString();
    // The three origins stand in the order path, size, descriptor. 0x80 marks a value taken from
    // the proxy and 0 one the module kept. The members have one origin for the whole list.
    struct Case
    {
        const char* key;
        const char* path;
        const char* size;
        const char* descriptor;
        quint8 origins[3];
        QStringList members;
        quint8 memberOrigin;
    };
    // In the second case the origins {0, 0x80, 0} mean that only the size, "4", comes from the
    // proxy, while path and descriptor are the module's own.
    const Case cases[] = {
        // Without "ModuleMemberList" the members are the proxy's.
        {"ProxiedAssem5", "20 04 24 65", "2", "0x0000", {0x80, 0x80, 0x80}, {QStringLiteral("Param1")}, 0x80},
        // With it the module keeps its own members; "Module" fields stay.
        {"ProxiedAssemExa6", "20 04 24 06", "4", "0x0002", {0, 0x80, 0}, {QStringLiteral("Param1")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto* assembly =
            NodeAt<CUserParamAssembly>(node.get(), QStringLiteral("Assembly\\") + QLatin1String(c.key));
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(assembly->GetPath(), QLatin1String(c.path));
        EXPECT_EQ(assembly->GetSize(), QLatin1String(c.size));
        EXPECT_EQ(assembly->GetDescriptor(), QLatin1String(c.descriptor));
        EXPECT_EQ(assembly->GetPathOrigin(), c.origins[0]);
        EXPECT_EQ(assembly->GetSizeOrigin(), c.origins[1]);
        EXPECT_EQ(assembly->GetDescOrigin(), c.origins[2]);
        EXPECT_EQ(assembly->GetMemberReferences(), c.members);
        // Each member has a kind byte of its own, and its 0x80 bit must agree with the origin
        // expected for the list.
        for (char kind : assembly->GetMemberKinds())
            EXPECT_EQ(static_cast<quint8>(kind) & 0x80, c.memberOrigin);
    }
    // The proxy's own name is not taken.
    EXPECT_EQ(NodeAt<CAppParam>(node.get(), QStringLiteral("Assembly\\ProxiedAssem5"))->GetName(),
              QStringLiteral("Own output"));
}

TEST_F(DeviceBuild, ProxiedAssemblyThatCannotBeMadeStaysAsItWas)
{
    // The entries are put together by hand in a bare group, so the short field lists reach the
    // function without an analysis before it.
    CAppParamGroup assemblies;
    auto* proxied = new CUserParamProx;
    proxied->SetArrayFields({QString(), QString(), QStringLiteral("="), QStringLiteral("Own")});
    assemblies.SetAt(QStringLiteral("ProxiedAssem7"), proxied);
    CUserParamProx proxy;
    proxy.SetArrayFields({QStringLiteral("ProxyAssem"), QStringLiteral("7"), QStringLiteral("="),
                          QStringLiteral("Proxy"), QStringLiteral("20 04")});
    BuildProxiedAssembly(&proxy, proxied, &assemblies);
    // Comparing the pointers shows that the very same entry is still in the group, neither
    // replaced nor removed. The failure is told by a single message box.
    EXPECT_EQ(ParamAt<CUserParamProx>(&assemblies, QStringLiteral("ProxiedAssem7")), proxied);
    EXPECT_EQ(scene.Boxes(), QStringList{QStringLiteral("Memory error.")});
}

TEST_F(DeviceBuild, ProxiedParamsAreMergedWithTheirEnumerationsAndAdders)
{
    auto node = Built(kProxyFile);
    ASSERT_NE(node, nullptr) << scene.Errors().join('\n').toStdString();
    // Param 2: the proxy's name and limits, raised by the size adder (5, 10, 20).
    auto* gain = NodeAt<CUserParamNumericEIP>(node.get(), QStringLiteral("Params\\ProxiedParam2"));
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(IsExactClass(gain, "CUserParamNumericEIP"));
    EXPECT_EQ(gain->GetName(), QStringLiteral("Proxy gain"));
    EXPECT_EQ(gain->GetHelp(), QStringLiteral("Gain of the drive"));
    EXPECT_EQ(gain->GetMinValue().ToULong(), 5u);
    EXPECT_EQ(gain->GetMaxValue().ToULong(), 210u);
    EXPECT_EQ(gain->GetDefaultValue().ToULong(), 70u);
    // The current value starts at the raised default, 70, not at the default before the adder.
    EXPECT_EQ(gain->GetVariant().ToULong(), 70u);
    // Param 3: the proxy's enumeration in place of the number.
    auto* mode = NodeAt<CUserParamEnumSingleEIP>(node.get(), QStringLiteral("Params\\ProxiedParam3"));
    // The cast to the enumeration class is a check in itself: the entry must have changed its
    // class, not only its texts.
    ASSERT_NE(mode, nullptr);
    QStringList texts;
    mode->GetData(texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Off"), QStringLiteral("Slow"), QStringLiteral("Fast")}));
    // The qualified call picks the default of the base enumeration class, whatever the EIP class
    // declares under that name.
    EXPECT_EQ(mode->CAppParamEnumSingle::GetDefaultValue(), 1u);
    EXPECT_EQ(ParamVariant(mode).ToULong(), 1u);
    EXPECT_EQ(mode->GetName(), QStringLiteral("Proxy mode"));
    EXPECT_TRUE(mode->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED));
    // Param 4: an enumeration raised by the default adder names its values.
    auto* range = NodeAt<CUserParamEnumSingleEIP>(node.get(), QStringLiteral("Params\\ProxiedParam4"));
    ASSERT_NE(range, nullptr);
    // GetData fills either values or texts, depending on the type of the list it is given. Here
    // both are read, to show that the texts are just the values 10 and 11 written out.
    QList<quint32> values;
    range->GetData(values);
    range->GetData(texts);
    EXPECT_EQ(values, (QList<quint32>{10, 11}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    // The proxy entries themselves stay as they are.
    EXPECT_NE(NodeAt<CUserParamProx>(node.get(), QStringLiteral("Params\\ProxyParam2")), nullptr);
}

TEST_F(DeviceBuild, ProxiedParamsWaitForTheFlag)
{
    // With the flag at 0 the build still succeeds, but proxied parameters stay unmerged proxy
    // entries. The class of the entry shows which of the two states it is in.
    auto node = Built(kProxyFile, 0);
    ASSERT_NE(node, nullptr) << scene.Errors().join('\n').toStdString();
    auto* proxied = NodeAt<CAppParam>(node.get(), QStringLiteral("Params\\ProxiedParam2"));
    EXPECT_TRUE(IsExactClass(proxied, "CUserParamProx"));
    // Connections and assemblies are resolved either way.
    EXPECT_TRUE(IsExactClass(NodeAt<CAppParam>(node.get(), QStringLiteral("Assembly\\ProxiedAssem5")),
                             "CUserParamAssembly"));
}

TEST_F(DeviceBuild, ProxyEnumerationOfABitStringNamesItsBits)
{
    auto node = Built(kProxyFile);
    ASSERT_NE(node, nullptr);
    auto* params = NodeAt<CAppParamGroup>(node.get(), devicekeys::kParams);
    // The parameter is written as the fields of an EDS statement. Its minimum is 0, its maximum 7
    // and its default 0, and these limits decide which bits get a name below.
    QStringList fields{QStringLiteral("Param"),  QStringLiteral("8"),    QStringLiteral("="),
                       QStringLiteral("0"),      QStringLiteral(""),     QStringLiteral(""),
                       QStringLiteral("0x0000"), QStringLiteral("0xD1"), QStringLiteral("1"),
                       QStringLiteral("Flags"),  QStringLiteral(""),     QStringLiteral(""),
                       QStringLiteral("0"),      QStringLiteral("7"),    QStringLiteral("0")};
    CAppParam* param = nullptr;
    quint16 descriptor = 0;
    int warning = 0;
    QString message;
    ASSERT_EQ(CreateParamFromEds(fields, params, message, param, descriptor, warning), 1)
        << message.toStdString();
    CUserParamProx enumeration;
    // After the "=" come pairs of bit number and name: 0 Run, 2 Fault and 9 Far. The blank field
    // between the first two pairs must not shift the pairing, or "2" would be read as a name.
    enumeration.SetArrayFields({QStringLiteral("ProxyEnum"), QStringLiteral("8"), QStringLiteral("="),
                                QStringLiteral("0"), QStringLiteral("Run"), QStringLiteral(" "),
                                QStringLiteral("2"), QStringLiteral("Fault"), QStringLiteral("9"),
                                QStringLiteral("Far")});
    scene.ClearOutput();
    // The enumeration takes the parameter's place in the group, so the test goes on with the
    // returned pointer and no longer uses the one passed in.
    CAppParam* placed = ApplyProxyEnum(&enumeration, param, params);
    auto* bits = dynamic_cast<CUserParamEnumSingleEIP*>(placed);
    ASSERT_NE(bits, nullptr);
    QStringList texts;
    // The maximum 7 is binary 111, so its highest bit is 2 and the range is 0 to 2. Bit 1 has no
    // name in the enumeration and gets "bit 1" instead. Bit 9 lies outside the range, so it yields
    // no text but one message.
    bits->GetData(texts);
    // The range runs from the lowest bit of the minimum to the highest of the maximum.
    EXPECT_EQ(texts, (QStringList{"Flags-0-Run", "Flags-bit 1", "Flags-2-Fault"}));
    const QStringList outside = scene.library.link.sink.messages.filter(QStringLiteral(
        "EDS 00010002001E0101.eds, Parameter Param8 Flags: the bit 9 Far is outside the bit range 0-2."));
    EXPECT_EQ(outside.size(), 1) << scene.library.link.sink.messages.join('\n').toStdString();
}

TEST_F(DeviceBuild, EnumerationWithoutTheDefaultIsReported)
{
    auto node = Built(kProxyFile);
    ASSERT_NE(node, nullptr);
    auto* params = NodeAt<CAppParamGroup>(node.get(), devicekeys::kParams);
    // Speed has the default 100, as the first test of this fixture shows through its saved value.
    // The enumeration below offers only 0 and 1000, so the default cannot be found in it.
    auto* speed = NodeAt<CAppParam>(params, QStringLiteral("Param1"));
    CUserParamProx enumeration;
    enumeration.SetArrayFields({QStringLiteral("ProxyEnum"), QStringLiteral("1"), QStringLiteral("="),
                                QStringLiteral("0"), QStringLiteral("Stop"), QStringLiteral("1000"),
                                QStringLiteral("Full")});
    scene.ClearOutput();
    auto* placed = dynamic_cast<CUserParamEnumSingleEIP*>(ApplyProxyEnum(&enumeration, speed, params));
    ASSERT_NE(placed, nullptr);
    // The missing default is only reported: the enumeration is still put in place with both its
    // values.
    EXPECT_EQ(placed->GetCount(), 2u);
    EXPECT_EQ(scene.library.link.sink.messages
                  .filter(QStringLiteral(
                      "The parameter Speed has a default value which is not in his enumeration."))
                  .size(),
              1)
        << scene.library.link.sink.messages.join('\n').toStdString();
    // Neither a parameter of another class nor an entry of another class.
    CAppParamGroup other;
    // A parameter of an unsuitable class comes back as the same pointer, so a caller can go on
    // with the result in either case.
    EXPECT_EQ(ApplyProxyEnum(&enumeration, &other, params), &other);
}

TEST_F(DeviceBuild, ModuleBehindARackAdapterGetsItsRackConnection)
{
    auto adapter = Built(kAdapterFile);
    ASSERT_NE(adapter, nullptr) << scene.Errors().join('\n').toStdString();
    // Checked first, because the module cases below rest on this connection: it is what makes the
    // adapter a rack adapter for them.
    ASSERT_NE(NodeAt<CUserParamConnection>(adapter.get(),
                                           QStringLiteral("CONNECTIONMANAGER\\579_Adapter_1734_Connection1")),
              nullptr);
    // This device has no rack adapter connection. It serves as the other node for the case that
    // must not add anything to the module.
    auto plain = Built(kProxyFile);
    ASSERT_NE(plain, nullptr);
    struct Case
    {
        const char* name;
        QString file;
        CAppParamGroup* other;
        // The key of the connection the rack connection is copied from
        // (empty: no rack connection) and its direction.
        QString source;
        int direction;
    };
    // The first, third and fourth cases use the same module content. Against the first, the third
    // changes only the file name and the fourth only the other node, and either change alone is
    // enough to leave out the rack connection.
    const Case cases[] = {
        {"Exclusive Owner first", kModuleFile, adapter.get(), QStringLiteral("Connection2"), 0},
        {"else Input Only", kInputOnlyModuleFile, adapter.get(), QStringLiteral("Connection1"), 1},
        {"a module the list lacks", kUnlistedModuleFile, adapter.get(), QString(), 0},
        {"no rack adapter", kModuleFile, plain.get(), QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.ClearOutput();
        auto module = scene.NewNode(QStringLiteral("Module"), c.file);
        ASSERT_EQ(BuildNodeFromEds(module.get(), c.other, 1), 1) << scene.Errors().join('\n').toStdString();
        // Starting at -1 makes a missing type fail the comparison, as the result of GetValue is
        // not looked at here.
        qint32 type = -1;
        module->GetValue(devicekeys::kEdsType, type);
        EXPECT_EQ(type, devicekeys::kTypeModule);
        auto* connections = NodeAt<CAppParamGroup>(module.get(), devicekeys::kConnections);
        ASSERT_NE(connections, nullptr);
        // The search is by wildcard, so an unexpected second rack connection would show up in the
        // list and fail the comparison.
        const QStringList rack = ChildKeysMatching(connections, QStringLiteral("579_MODULE_CONNECTION1*"));
        // No rack connection is a normal outcome, not an error: the build has already returned 1
        // for these cases.
        if (c.source.isEmpty()) {
            EXPECT_TRUE(rack.isEmpty()) << rack.join(' ').toStdString();
            continue;
        }
        // The new key is the rack prefix followed by the key of the connection it was copied from,
        // so it also tells which source was chosen: Connection2 for the exclusive owner,
        // Connection1 for the input only module.
        ASSERT_EQ(rack, QStringList{devicekeys::kModuleRackConnection + c.source});
        auto* connection = NodeAt<CUserParamConnection>(connections, rack.first());
        EXPECT_EQ(connection->GetIOType(), CUserParamConnection::kRackModuleConnection);
        EXPECT_EQ(connection->GetName(), QStringLiteral("Rack Optimization"));
        EXPECT_EQ(connection->GetHelp(), RackOptHelp());
        // The IO type now says that this is a rack connection, so the direction has a field of its
        // own: 0 for the case with an exclusive owner, 1 for the input only one.
        EXPECT_EQ(connection->GetRackIOType(), c.direction);
        EXPECT_TRUE(scene.Errors().isEmpty()) << scene.Errors().join('\n').toStdString();
    }
}

TEST_F(DeviceBuild, ModuleBehindARackAdapterFailsWithoutTheLibrarysModuleList)
{
    auto adapter = Built(kAdapterFile);
    ASSERT_NE(adapter, nullptr);
    // Removing the list differs from a list that lacks the module: without the list the build
    // fails, while an unlisted module builds without a rack connection. The adapter is built
    // before the removal, so only the module's build is put to the test.
    ASSERT_EQ(scene.library.libraryRoot()->RemoveParam(devicekeys::kRackOptModules), 1);
    scene.ClearOutput();
    auto module = scene.NewNode(QStringLiteral("Module"), kModuleFile);
    EXPECT_EQ(BuildNodeFromEds(module.get(), adapter.get(), 1), 0);
    // The failure is reported exactly once, and the module is left without saved parameters.
    EXPECT_EQ(scene.Errors().filter(kRackOptFailed).size(), 1) << scene.Errors().join('\n').toStdString();
    EXPECT_EQ(NodeAt<CAppParam>(module.get(), userkeys::kSavedParams), nullptr);
    // Behind a device without a rack adapter connection nothing is needed.
    auto plain = Built(kProxyFile);
    // A fresh node is used because the first one has been through a failed build. With the plain
    // device as the other node the missing list does not matter.
    auto other = scene.NewNode(QStringLiteral("Module"), kModuleFile);
    EXPECT_EQ(BuildNodeFromEds(other.get(), plain.get(), 1), 1);
}

// The module templates as the build installs them: the library's, which a
// module added from the library is copied from, and the configuration's,
// which an empty slot is made of. A module of either, behind a rack
// adapter, gets its rack connection.
class ShippedModuleTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened) << scene.Errors().join('\n').toStdString();
        for (const char* name : {"0001000C00550101.eds", "0001000700630101.eds"})
            ASSERT_TRUE(scene.LinkFixture(name)) << name;
        // The resources object has to exist and be initialised before the load, which takes it as
        // an argument.
        configuration = std::make_unique<CAppResources>();
        configuration->Init();
        configurationRoot.reset(
            CAppStreamXML::Load(QStringLiteral("cfg_tcp"), configuration.get(), QStringLiteral("SYS_ROOT")));
        ASSERT_NE(configurationRoot, nullptr);
    }
    // The root goes first, then the resources object it was loaded with.
    void TearDown() override
    {
        configurationRoot.reset();
        configuration.reset();
    }

    // A module of the template: its name, its EDS file and slot 1.
    static std::unique_ptr<CAppParamGroup> ModuleOf(CAppResources* resources, const QString& fileName)
    {
        // Works on a copy, so the shipped template stays unchanged for other users. Gives null if
        // the template is missing or is not a group.
        auto* source = ParamAt<CAppParamGroup>(resources, devicekeys::kModuleTemplate);
        std::unique_ptr<CAppParam> copy(source ? CloneParam(source) : nullptr);
        if (!copy || !copy->GetGroup())
            return nullptr;
        // Ownership passes from the general pointer to the group pointer only after the group
        // check. On the early return above, the copy is still owned and is deleted.
        std::unique_ptr<CAppParamGroup> module(static_cast<CAppParamGroup*>(copy.release()));
        module->SetName(QStringLiteral("Module"));
        // The template is the same for any module, so the file name set here is what decides which
        // EDS file the build analyses.
        module->SetValue(userkeys::kEdsFile, fileName);
        module->SetValue(userkeys::kSlotIndex, quint32(1));
        return module;
    }

    // Unlike the scene of the other fixture, this one is given the folder of the installed library
    // XML, so the templates under test are those the build puts there.
    usereds::test::DeviceModelScene scene{QStringLiteral(KORVO_BIN_DIR "/xml/KORVO_Protocol.dll/")};
    std::unique_ptr<CAppResources> configuration;
    std::unique_ptr<CAppParamGroup> configurationRoot;
};

TEST_F(ShippedModuleTemplates, ModuleBehindARackAdapterGetsItsRackConnection)
{
    auto adapter = scene.NewNode(QStringLiteral("Adapter"), kAdapterFile);
    ASSERT_NE(adapter, nullptr);
    // The adapter is built once and serves as the other node for both templates.
    ASSERT_EQ(BuildNodeFromEds(adapter.get(), adapter.get(), 1), 1)
        << scene.Errors().join('\n').toStdString();
    // Both templates go through the same steps and expectations, so the library's and the
    // configuration's cannot drift apart unnoticed. The name is only there for the trace of a
    // failure.
    const struct
    {
        const char* name;
        CAppResources* resources;
    } templates[] = {{"the library's", scene.library.link.library()->GetResources()},
                     {"the configuration's", configuration.get()}};
    for (const auto& shipped : templates) {
        SCOPED_TRACE(shipped.name);
        auto module = ModuleOf(shipped.resources, kModuleFile);
        ASSERT_NE(module, nullptr);
        scene.ClearOutput();
        ASSERT_EQ(BuildNodeFromEds(module.get(), adapter.get(), 1), 1)
            << scene.Errors().join('\n').toStdString();
        qint32 type = -1;
        // The type comes with the template or the build and must be there at the end. Here its
        // presence is checked as well as its value.
        EXPECT_TRUE(module->GetValue(devicekeys::kEdsType, type));
        EXPECT_EQ(type, devicekeys::kTypeModule);
        auto* connections = NodeAt<CAppParamGroup>(module.get(), devicekeys::kConnections);
        ASSERT_NE(connections, nullptr);
        const QStringList rack = ChildKeysMatching(connections, QStringLiteral("579_MODULE_CONNECTION1*"));
        // The module file is the one with the exclusive owner, so the source is Connection2, as in
        // the first case of the other rack test.
        ASSERT_EQ(rack, QStringList{devicekeys::kModuleRackConnection + QStringLiteral("Connection2")});
        EXPECT_EQ(NodeAt<CUserParamConnection>(connections, rack.first())->GetIOType(),
                  CUserParamConnection::kRackModuleConnection);
        EXPECT_TRUE(scene.Errors().isEmpty()) << scene.Errors().join('\n').toStdString();
    }
}

} // namespace
