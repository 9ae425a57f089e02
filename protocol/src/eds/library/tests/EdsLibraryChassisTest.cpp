// Chassis and modules in the device library: the racks a module fits as
// they enter edslist.xml and are found again by external id, and the full
// analysis of a modular device with its chassis-module group. The EDS
// files are the fixtures of tests/data: two chassis (4 and 8 slots), a
// module for the 4-slot chassis, a module for both, an adapter standing in
// the 4-slot chassis and one on its own.
#include "DeviceLibraryScene.h"

#include "CEdsFileName.h"
#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"

#include "CAnalyzeEDS.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::DeviceLibraryScene;

// Points into the source tree, so the fixtures are read where they are kept and need no
// installing.
QString Fixture(const char* name)
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/eds/library/tests/data/") +
           QString::fromLatin1(name);
}

std::string FixtureText(const char* name)
{
    return korvo::test::readFileText(Fixture(name).toStdString());
}

// The list the six fixtures give, in the order they are inserted.
const char kChassisList[] =
    "<List_EDS XML_Version=\"1.0.0\" Choice=\"3\">\r\n"
    "  <Chassis>\r\n"
    "    <File FileName=\"0001006800100101.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"CH-4"
    " Revision 1.1\" ProdType=\"104\" ProdTypeStr=\"Chassis\" ProdCode=\"16\" MajRev=\"1\" MinRev=\"1\""
    " Revision=\"1.2\" ProdName=\"Chassis 4 Revision 1.1\" ExternalID=\"\" EDS_Type=\"0\"/>\r\n"
    "    <File FileName=\"0001006800110101.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"CH-8"
    " Revision 1.1\" ProdType=\"104\" ProdTypeStr=\"Chassis\" ProdCode=\"17\" MajRev=\"1\" MinRev=\"1\""
    " Revision=\"1.2\" ProdName=\"Chassis 8 Revision 1.1\" ExternalID=\"\" EDS_Type=\"0\"/>\r\n"
    "  </Chassis>\r\n"
    "  <Module>\r\n"
    "    <File FileName=\"0001000700200201.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"IN-16"
    " Revision 2.1\" ProdType=\"7\" ProdTypeStr=\"Discrete I/O\" ProdCode=\"32\" MajRev=\"2\""
    " MinRev=\"1\" Revision=\"1.2\" ProdName=\"Input card Revision 2.1\" ExternalID=\"IN-16\""
    " EDS_Type=\"1\">\r\n"
    "      <Chassis Width=\"1\">\r\n"
    "        <Chassis_Supported EDS_Name=\"0001006800100101.eds\" LegalSlot=\"1 2 3 \"/>\r\n"
    "      </Chassis>\r\n"
    "    </File>\r\n"
    "    <File FileName=\"0001000700210201.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"OUT-8"
    " Revision 2.1\" ProdType=\"7\" ProdTypeStr=\"Discrete I/O\" ProdCode=\"33\" MajRev=\"2\""
    " MinRev=\"1\" Revision=\"1.2\" ProdName=\"Output card Revision 2.1\" ExternalID=\"OUT-8\""
    " EDS_Type=\"1\">\r\n"
    "      <Chassis Width=\"2\">\r\n"
    "        <Chassis_Supported EDS_Name=\"0001006800100101.eds\" LegalSlot=\"0 2 \"/>\r\n"
    "        <Chassis_Supported EDS_Name=\"0001006800110101.eds\" LegalSlot=\"\"/>\r\n"
    "      </Chassis>\r\n"
    "    </File>\r\n"
    "    <File FileName=\"0001000C00300103.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"AD-1"
    " Revision 1.3\" ProdType=\"12\" ProdTypeStr=\"Communications Adapter\" ProdCode=\"48\" MajRev=\"1\""
    " MinRev=\"3\" Revision=\"1.2\" ProdName=\"Chassis adapter Revision 1.3\" ExternalID=\"\""
    " EDS_Type=\"2\">\r\n"
    "      <Chassis Width=\"1\">\r\n"
    "        <Chassis_Supported EDS_Name=\"0001006800100101.eds\" LegalSlot=\"0 \"/>\r\n"
    "      </Chassis>\r\n"
    "    </File>\r\n"
    "    <File FileName=\"0001000C00310103.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"AD-2"
    " Revision 1.3\" ProdType=\"12\" ProdTypeStr=\"Communications Adapter\" ProdCode=\"49\" MajRev=\"1\""
    " MinRev=\"3\" Revision=\"1.2\" ProdName=\"Plain adapter Revision 1.3\" ExternalID=\"\""
    " EDS_Type=\"2\"/>\r\n"
    "  </Module>\r\n"
    "</List_EDS>\r\n";

// Runs the insertion path on an opened library. One analyzer and one inserter serve all the
// insertions of a test, so whatever state they keep carries over from file to file.
class ChassisLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on
        // an open library and a ready analyzer.
        ASSERT_TRUE(scene.openLibrary()) << scene.link.lastError.toStdString();
        // Options that are already there are kept; they are loaded only when no group has been
        // set.
        if (!GetDisplayOption())
            scene.link.library()->LoadDisplayOption();
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
    }

    int Insert(const char* name)
    {
        // Takes the fixture from its source path, not from the library folder; the tests expect 1
        // for a file that was added.
        return g_pLoadEdsRule->AddEdsToLibrary(inserter, analyzer, Fixture(name));
    }

    // Declared first, so the folders and the analysis host are in place before the analyzer and
    // the inserter are built, and outlast them.
    DeviceLibraryScene scene;
    CAnalyzeEDS analyzer;
    CEdsInserter inserter;
};

TEST_F(ChassisLibrary, RackEntriesBecomeTheChassisTheModuleFits)
{
    // The expected list carries this number as its Choice attribute.
    scene.link.library()->SetFilter(3);
    // The chassis go in before the modules, whose Chassis_Supported entries refer to them by file
    // name. The order also fixes the order of the File elements in the list, so changing it breaks
    // the comparison at the end.
    for (const char* name : {"chassis-4-slots.eds", "chassis-8-slots.eds", "module-one-rack.eds",
                             "module-two-racks.eds", "modular-adapter.eds", "plain-adapter.eds"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Insert(name), 1) << scene.link.sink.messages.join(u'\n').toStdString();
    }
    EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join(u'\n').toStdString();
    ASSERT_EQ(scene.link.library()->Save(), 1);
    // Compared byte for byte, line ends included. File names are the identity in hexadecimal:
    // vendor 1, type 7, code 32, revision 2.1 give 0001 0007 0020 02 01, hence
    // 0001000700200201.eds.
    EXPECT_EQ(scene.readLibraryFile("edslist.xml"), kChassisList);
}

// The chassis looked up first, as the network detection does, then the
// module by the external id it reports.
struct ModuleLookup
{
    // Product code of the chassis: 0x10 is the 4-slot one, listed as 16, and 0x11 the 8-slot one,
    // listed as 17.
    quint16 chassisCode;
    const char* externalId;
    bool found;
    // Empty when the lookup fails, whereas the product name then holds a text naming the id that
    // was looked for.
    const char* fileName;
    const char* productName;
};

TEST(ChassisList, ModulesAreFoundByExternalIdInTheChassisTheyFit)
{
    DeviceLibraryScene again;
    // The list must be in the folder before opening, since opening is what loads it. The six
    // profiles are its two chassis and four modules.
    again.writeLibraryFile("edslist.xml", kChassisList);
    ASSERT_TRUE(again.openLibrary());
    ASSERT_EQ(again.profiles().size(), 6);
    // IN-16 lists just the 4-slot chassis, so it is missed in 0x11, while OUT-8 lists both. The
    // lower-case row shows that case counts. The empty id must find nothing, although the adapters
    // in the list have an empty ExternalID themselves.
    const ModuleLookup cases[] = {
        {0x10, "IN-16", true, "0001000700200201.eds", "Input card Revision 2.1"},
        {0x10, "OUT-8", true, "0001000700210201.eds", "Output card Revision 2.1"},
        {0x11, "OUT-8", true, "0001000700210201.eds", "Output card Revision 2.1"},
        {0x11, "IN-16", false, "", "Unknow module(ExternalID = IN-16)."},
        {0x10, "in-16", false, "", "Unknow module(ExternalID = in-16)."},
        {0x10, "", false, "", "Unknow module(ExternalID = )."},
    };
    for (const ModuleLookup& c : cases) {
        SCOPED_TRACE(std::string(c.externalId) + " in chassis " + std::to_string(c.chassisCode));
        // Both lists are emptied, as errors() reads them by the same index, and so that a row sees
        // no message of the row before.
        again.link.sink.messages.clear();
        again.link.sink.levels.clear();
        // Vendor 1, type 0x68 (104), the code, then revision 1.1. Code 0x10 thus stands for
        // 0001006800100101.eds, the name the modules' rack entries use.
        CEdsFileName chassis(1, 0x68, c.chassisCode, 1, 1);
        ASSERT_TRUE(chassis.FindInLibrary(CEdsFileName::TYPE_CHASSIS));
        CEdsFileName module;
        module.SetExternalID(c.externalId);
        EXPECT_EQ(module.FindModuleByExternalID(chassis), c.found);
        EXPECT_EQ(module.GetLibraryFileName(), QByteArray(c.fileName));
        EXPECT_EQ(module.GetProductName(), QByteArray(c.productName));
        if (c.found) {
            EXPECT_EQ(module.GetFileName(), QByteArray(c.fileName));
            // Digits 8 to 11 of the name are the product code, so index 11 is its last digit: 0020
            // gives '0' and 0x20, 0021 gives '1' and 0x21.
            EXPECT_EQ(module.GetProductCode(), c.fileName[11] == '0' ? 0x20 : 0x21);
            EXPECT_TRUE(again.errors().isEmpty()) << again.errors().join(u'\n').toStdString();
        } else {
            // A miss must report exactly one error, which repeats the id as given and ends with a
            // line break.
            EXPECT_EQ(again.errors(), QStringList{"No EDS file in base of module with ExternalID= " +
                                                  QString::fromLatin1(c.externalId) + "\n"});
        }
    }
    // The width and the connecting slot of a module come from its Chassis.
    int slot = -1;
    int width = -1;
    // This is the OUT-8 entry, with Width 2 and the slots "0 2 " for its first chassis. Both
    // variables start at -1, so a call that sets nothing cannot pass.
    CUserRuleLoadEds::GetChassisSlotInfo(CUserRuleLoadEds::FindEdsListEntry("0001000700210201.eds", 0), slot,
                                         width);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(slot, 0);
}

// What the full analysis adds for a modular device: the IS_MODULAR marker
// and one chassis-module group numbered by the configuration's automatic
// index, which moves on by one per group made.
class ModularLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.openLibrary()) << scene.link.lastError.toStdString();
        auto* resources = new CAppResources;
        // A bare resource tree with the one constant these tests need,
        // SYS_CONST/GRP_CHASSISMODULE. The groups made by a load carry the same key with an index
        // behind it.
        scene.link.config()->SetResources(resources);
        auto* constants = new CAppParamGroup(QStringLiteral("Constants"));
        resources->SetAt(QStringLiteral("SYS_CONST"), constants);
        auto* chassis = new CAppParamGroup(QStringLiteral("Chassis"));
        constants->SetAt(QStringLiteral("GRP_CHASSISMODULE"), chassis);
        auto* root = new CAppParamGroup(QStringLiteral("root"));
        root->SetKey(QStringLiteral("SYS_ROOT"));
        // Moves the automatic index to 5, so that a key ending in _5 proves the number came from
        // this counter and not from a fixed start or a count of the group's children.
        for (int i = 0; i < 5; ++i)
            root->IncAutoIndex();
        scene.link.config()->SetRootGroup(root);
    }

    // The fixture copied into the library under its identity name.
    void Install(const char* fixture, const QString& name)
    {
        scene.writeLibraryFile(name, FixtureText(fixture));
    }
    unsigned AutoIndex() const { return scene.link.config()->GetRootGroup()->GetAutoIndex(); }

    DeviceLibraryScene scene;
};

QStringList ChassisModuleKeys(CAppParamGroup* group)
{
    QStringList keys;
    CAppKeyPosition position = group->GetStartPosition();
    // The pattern takes in any index, so a second group would show up in the list whatever its
    // number. The loop ends when no further match comes back.
    while (CAppParam* child = group->GetNextPtr(QStringLiteral("GRP_CHASSISMODULE*"), position))
        keys.append(child->GetKey());
    return keys;
}

bool Has(CAppParamGroup* group, const char* path)
{
    CAppParam* found = nullptr;
    // Both the return value and the pointer are checked, so an entry that is reported but null
    // counts as absent.
    return group->GetAt<CAppParam>(QString::fromLatin1(path), found) && found;
}

TEST_F(ModularLoad, AModularDeviceGetsAChassisModuleGroupPerLoad)
{
    const QString modular = QStringLiteral("0001000C00300103.eds");
    Install("modular-adapter.eds", modular);
    // Without a group passed in, LoadItem makes a new one, which the caller owns; hence the
    // unique_ptr.
    std::unique_ptr<CAppParamGroup> first(g_pLoadEdsRule->LoadItem(modular, nullptr));
    ASSERT_NE(first, nullptr) << scene.errors().join(u'\n').toStdString();
    EXPECT_TRUE(Has(first.get(), "IS_MODULAR"));
    EXPECT_EQ(ChassisModuleKeys(first.get()), QStringList{"GRP_CHASSISMODULE_5"});
    EXPECT_EQ(AutoIndex(), 6u);
    // The same file again: the index is not tied to the file but used up per load, so the keys end
    // in _5 and _6 and the counter then stands at 7.
    std::unique_ptr<CAppParamGroup> second(g_pLoadEdsRule->LoadItem(modular, nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ChassisModuleKeys(second.get()), QStringList{"GRP_CHASSISMODULE_6"})
        << "two loads, two indexes";
    EXPECT_EQ(AutoIndex(), 7u);
    QString name;
    second->FindFmtValue(QStringLiteral("INF_FILE_NAME"), name, nullptr);
    EXPECT_EQ(name, modular);
    EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join(u'\n').toStdString();
}

// Only an EtherNet/IP device (type 2) with both a width and a first rack is
// modular; a group that has a chassis module already gets no second one.
TEST_F(ModularLoad, OtherDevicesGetNeitherMarkerNorGroup)
{
    const std::string plain = FixtureText("plain-adapter.eds");
    // Each row lacks one condition or more: the first has neither width nor rack, the second gets
    // a width by an appended section, and the third has both but is of type 1 in the list.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"a device without a modular section", plain},
        {"a device with a width and no rack", plain + "[Modular]\r\n  Width = 1;\r\n"},
        {"a module (type 1) with a width and a rack", FixtureText("module-one-rack.eds")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row overwrites the same file. The module's text loads under the adapter's name
        // too, although its own identity is type 7, code 32.
        const QString name = QStringLiteral("0001000C00310103.eds");
        scene.writeLibraryFile(name, c.text);
        std::unique_ptr<CAppParamGroup> group(g_pLoadEdsRule->LoadItem(name, nullptr));
        ASSERT_NE(group, nullptr) << scene.errors().join(u'\n').toStdString();
        EXPECT_FALSE(Has(group.get(), "IS_MODULAR"));
        EXPECT_TRUE(ChassisModuleKeys(group.get()).isEmpty());
        // The index must not move either: a number used up without a group would shift the keys of
        // later loads.
        EXPECT_EQ(AutoIndex(), 5u);
    }
}

TEST_F(ModularLoad, AGroupWithAChassisModuleKeepsItsOwn)
{
    const QString modular = QStringLiteral("0001000C00300103.eds");
    Install("modular-adapter.eds", modular);
    CAppParam* device = nullptr;
    ASSERT_TRUE(scene.libraryRoot()->GetAt<CAppParam>(QStringLiteral("ETHERNETIP_EDS"), device));
    // The library's own device entry is cloned, so that loading into the copy leaves the tree
    // alone. The group belongs to the copy and must not be deleted separately.
    std::unique_ptr<CAppParam> copy(CloneParam(device));
    CAppParamGroup* group = copy->GetGroup();
    ASSERT_NE(group, nullptr);
    group->SetAt(QStringLiteral("GRP_CHASSISMODULE_1"), new CAppParamGroup(QStringLiteral("Chassis")));
    // With a group passed in, LoadItem fills it and returns the same pointer, so the result is not
    // wrapped in a unique_ptr here; that would delete the group twice.
    EXPECT_EQ(g_pLoadEdsRule->LoadItem(modular, group), group) << "the caller's group comes back";
    // The marker is set even so; just the making of a group is skipped. The key stays _1 and the
    // index stays at 5.
    EXPECT_TRUE(Has(group, "IS_MODULAR"));
    EXPECT_EQ(ChassisModuleKeys(group), QStringList{"GRP_CHASSISMODULE_1"});
    EXPECT_EQ(AutoIndex(), 5u);
}

} // namespace
