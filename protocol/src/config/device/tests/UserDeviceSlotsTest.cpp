// Library modules placed into the slots of a chassis: one module group per
// slot with the module's place, connection slot and identity, the slot list
// following the placement, and a module of its own EDS built with its
// default connection.

#include "UserDeviceScene.h"

#include "CSlotListTable.h"
#include "ISlotListView.h"
#include "UserParamConnection.h"
#include "QrnXml.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace usereds::test;

// The tests parse a small library list element, place it with PlaceModuleInSlots and read back the
// module groups under the chassis and the rows of the slot list. The list is a recording fake in
// most tests, a real table in one, and may be left out. Placing makes one group per slot, and a
// module with an EDS of its own is also built and given a connection. The last test takes that
// apart: it configures the device first, then calls AddChassisModule and
// AddModuleDefaultConnection, because the module's connection depends on the device's.
const std::filesystem::path kSlotsFixtures =
    korvo::test::sourceDir() / "protocol/src/config/device/tests/data/chassis";
// An element that names this file is a module of the device's own EDS; the other file below is
// what makes a placement build something.
const QString kSlotsAdapterFile = QStringLiteral("0001000C00010101.eds");
const QString kSlotsModuleFile = QStringLiteral("00010007000A0101.eds");

// Frees the whole document from its root, so elements found in it are valid only as long as the
// root is held.
struct DocumentFree
{
    void operator()(QRNXML_ELEMENT* root) const { QRNXML_FreeElement(root, ""); }
};
using Document = std::unique_ptr<QRNXML_ELEMENT, DocumentFree>;

// The slot list of a page with eight rows.
struct FakeSlotList : ISlotListView
{
    struct Row
    {
        QString text;
        // Points at a group of the chassis; the list does not own it.
        CAppParamGroup* module = nullptr;
    };
    // A row outside the list has no module and is no error, unlike in SetRow.
    CAppParamGroup* GetRowModule(int row) const override
    {
        return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].module : nullptr;
    }
    void SetRow(int row, const QString& text, CAppParamGroup* module) override
    {
        // A row outside the eight throws and fails the test; a negative one becomes a huge index
        // and throws as well.
        rows.at(size_t(row)) = {text, module};
    }
    // Each call is recorded, so a test sees how often a placement selects as well as which row.
    void SelectRow(int row) override { selected.push_back(row); }
    void FitColumns() override { ++fitted; }

    std::vector<Row> rows = std::vector<Row>(8);
    std::vector<int> selected;
    int fitted = 0;
};

// Gives each test a device of the adapter file with an empty chassis group, and the helpers to
// make list elements and read the placed modules.
class ChassisSlots : public ::testing::Test
{
protected:
    ChassisSlots()
    {
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), kSlotsAdapterFile);
        chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_0"));
    }

    // The library list's element of a module.
    QRNXML_ELEMENT* Element(const std::string& attributes, const std::string& chassisAttributes)
    {
        wchar_t error[200] = L"";
        // The attributes go into the XML as they are, so a caller has to escape them itself, as in
        // "Analog &amp; In".
        const std::string text = "<File " + attributes + "><Chassis " + chassisAttributes + "/></File>";
        // This frees the document of the call before, so an element returned earlier must not be
        // used once Element is called again.
        document.reset(QRNXML_LoadString(text.c_str(), error, 200));
        return QRNXML_FindElement(document.get(), "File");
    }

    // Gives the groups in the order of the tree. The pointers are borrowed: one taken before a
    // placement that removes its group must not be followed afterwards.
    std::vector<CAppParamGroup*> Modules() const
    {
        std::vector<CAppParamGroup*> found;
        ForEachChildGroup(chassis, [&](CAppParamGroup* module) { found.push_back(module); });
        return found;
    }

    static quint32 Number(CAppParamGroup* module, const char* key)
    {
        // A start value that no test expects, so a number that was never read does not pass for 0.
        quint32 value = 0xDEAD;
        module->GetValue(QString::fromLatin1(key), value);
        return value;
    }

    DeviceScene scene;
    Document document;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* chassis = nullptr;
};

// A module two slots wide whose connections are in its second slot, placed
// at slot 3 (of the device's own EDS, so nothing is built).
TEST_F(ChassisSlots, WidthTwoWithConnectionSlotOnePlacedAtThree)
{
    FakeSlotList list;
    QRNXML_ELEMENT* element = Element("FileName=\"" + kSlotsAdapterFile.toStdString() +
                                          "\" Catalog=\"AI-4\" ProdName=\"Analog &amp; In\"",
                                      "Width=\"2\" ConnectionSlot=\"1\"");
    // Slot 3 and width 2 take the slots 3 and 4; with connection slot 1 the connections belong to
    // 3 + 1 = 4.
    PlaceModuleInSlots(element, 3, 2, chassis, &list);
    const std::vector<CAppParamGroup*> modules = Modules();
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0]->GetKey(), QStringLiteral("GRP_MODULE_0_0"));
    EXPECT_EQ(modules[1]->GetKey(), QStringLiteral("GRP_MODULE_1_1"));
    for (int place = 0; place < 2; ++place) {
        SCOPED_TRACE(place);
        CAppParamGroup* module = modules[size_t(place)];
        // The name arrives with its entity decoded, and both groups have it, not just the one with
        // the connections.
        EXPECT_EQ(module->GetName(), QStringLiteral("Analog & In"));
        QString text;
        module->GetValue(QStringLiteral("INF_CATALOG"), text);
        EXPECT_EQ(text, QStringLiteral("AI-4"));
        module->GetValue(QStringLiteral("INF_FILE_NAME"), text);
        EXPECT_EQ(text, kSlotsAdapterFile);
        EXPECT_EQ(Number(module, "INDEX_SLOT"), quint32(3 + place));
        EXPECT_EQ(Number(module, "MULTIPLE_SLOT"), quint32(place));
        EXPECT_EQ(Number(module, "CONNECTING_SLOT"), 1u);
        // The chassis's counter right after the first slot's group.
        EXPECT_EQ(Number(module, "IDENTIFY_MODULE"), 1u);
        auto* multiple = ParamAt<CAppParamNumeric>(module, QStringLiteral("MULTIPLE_SLOT"));
        ASSERT_NE(multiple, nullptr);
        // The upper limit of the place is the width of the module, 2, though the places themselves
        // are 0 and 1.
        EXPECT_EQ(multiple->GetMaxValue().RawUnsigned(), 2u);
        EXPECT_EQ(ParamAt<CAppParamGroup>(module, QStringLiteral("CONFIGURED_CONN")), nullptr);
    }
    // Slot 3 is place 0 and not the connecting place 1, so its row says that it is taken; the name
    // is shown in row 4.
    EXPECT_EQ(list.rows[3].text, QStringLiteral("Slot taken by the module Analog & In"));
    EXPECT_EQ(list.rows[4].text, QStringLiteral("Analog & In"));
    EXPECT_EQ(list.rows[3].module, modules[0]);
    EXPECT_EQ(list.rows[4].module, modules[1]);
    // The row selected is the one with the connections, not the first slot of the module.
    EXPECT_EQ(list.selected, std::vector<int>{4});
    // The columns are fitted once for the placement, not once for each row.
    EXPECT_EQ(list.fitted, 1);

    // A second placement over slot 4 removes the module group it held; the
    // group of slot 3 stays.
    PlaceModuleInSlots(
        Element("FileName=\"" + kSlotsAdapterFile.toStdString() + "\" ProdName=\"Counter\"", ""), 4, 1,
        chassis, &list);
    const std::vector<CAppParamGroup*> after = Modules();
    ASSERT_EQ(after.size(), 2u);
    // The same group as before, not one made again, even though the other half of its module is
    // gone.
    EXPECT_EQ(after[0], modules[0]);
    EXPECT_EQ(after[1]->GetName(), QStringLiteral("Counter"));
    // The first placement made two groups, so the next number is 3; removing the group of slot 4
    // does not give its number back.
    EXPECT_EQ(Number(after[1], "IDENTIFY_MODULE"), 3u);
    EXPECT_EQ(list.rows[4].text, QStringLiteral("Counter"));
    // An element without a connection slot uses place 0, so the second placement selects 4 + 0 = 4
    // again.
    EXPECT_EQ(list.selected, (std::vector<int>{4, 4}));
}

TEST_F(ChassisSlots, ListAttributesAreCut)
{
    const std::string longName(600, 'n');
    // 20 characters and 40 more make 60, of which the first 50 are kept: the whole real name and
    // 30 times f.
    const std::string longFile = kSlotsAdapterFile.toStdString() + std::string(40, 'f');
    // No slot list is given here; the groups are made without one.
    PlaceModuleInSlots(Element("FileName=\"" + longFile + "\" Catalog=\"" + std::string(600, 'c') +
                                   "\" ProdName=\"" + longName + "\"",
                               ""),
                       0, 1, chassis, nullptr);
    const std::vector<CAppParamGroup*> modules = Modules();
    ASSERT_EQ(modules.size(), 1u);
    QString text;
    modules[0]->GetValue(QStringLiteral("INF_FILE_NAME"), text);
    EXPECT_EQ(text, QString::fromStdString(longFile.substr(0, 50)));
    modules[0]->GetValue(QStringLiteral("INF_CATALOG"), text);
    EXPECT_EQ(text.size(), 500);
    EXPECT_EQ(modules[0]->GetName().size(), 500);
    // The element has no ConnectionSlot attribute, which counts as 0.
    EXPECT_EQ(Number(modules[0], "CONNECTING_SLOT"), 0u);
}

TEST_F(ChassisSlots, WithoutTheModuleTemplateNothingIsPlaced)
{
    // Module groups are made from this template, so without it there is nothing to put into a
    // slot.
    GetEquipListLink()->GetResources()->RemoveParam(QStringLiteral("SYS_CONST\\GRP_MODULE"));
    FakeSlotList list;
    PlaceModuleInSlots(Element("FileName=\"m.eds\" ProdName=\"M\"", ""), 0, 2, chassis, &list);
    EXPECT_TRUE(Modules().empty());
    // The row is left alone too, so the list never shows a module that the chassis does not have.
    EXPECT_EQ(list.rows[0].module, nullptr);
    // Null is the answer when the group cannot be made, so a caller has to check it before giving
    // the module a connection.
    EXPECT_EQ(AddChassisModule(QStringLiteral("M"), QStringLiteral("m.eds"), 0, chassis), nullptr);
}

// The page's table keeps the module of a row and shows its text.
TEST_F(ChassisSlots, TheTableOfThePage)
{
    QTableWidget table(6, 2);
    // The list works on the table given, which is declared first and so outlives it.
    CSlotListTable list(&table);
    // Connection slot 0 at slot 1 turns the texts round: the first row, 1, has the name and row 2
    // says that it is taken.
    PlaceModuleInSlots(Element("FileName=\"" + kSlotsAdapterFile.toStdString() + "\" ProdName=\"Valve\"",
                               "Width=\"2\" ConnectionSlot=\"0\""),
                       1, 2, chassis, &list);
    const std::vector<CAppParamGroup*> modules = Modules();
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(list.GetRowModule(1), modules[0]);
    EXPECT_EQ(list.GetRowModule(2), modules[1]);
    // Row 0 exists without a module and row 9 is past the six rows; both give null.
    EXPECT_EQ(list.GetRowModule(0), nullptr);
    EXPECT_EQ(list.GetRowModule(9), nullptr);
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("Valve"));
    EXPECT_EQ(table.item(2, 1)->text(), QStringLiteral("Slot taken by the module Valve"));
    EXPECT_EQ(table.currentRow(), 1);
    // Writing past the last row is ignored and does not make the table grow.
    list.SetRow(7, QStringLiteral("past the end"), modules[0]);
    EXPECT_EQ(table.rowCount(), 6);
}

// A module of an EDS of its own is built when it is placed and gets its
// default connection: the device's rack optimization when the device can
// run it, else the module's Exclusive Owner connection.
TEST_F(ChassisSlots, AModuleOfItsOwnEdsGetsItsDefaultConnection)
{
    // The file must be in the library before the placement, since the module is built during it.
    scene.WriteLibraryFile(kSlotsModuleFile, korvo::test::readFileText(kSlotsFixtures / "module-eo.eds"));
    FakeSlotList list;
    PlaceModuleInSlots(Element("FileName=\"" + kSlotsModuleFile.toStdString() + "\" ProdName=\"Analog In\"",
                               "Width=\"2\" ConnectionSlot=\"0\""),
                       0, 2, chassis, &list);
    const std::vector<CAppParamGroup*> modules = Modules();
    ASSERT_EQ(modules.size(), 2u);
    CUserParamConnection* configured = FindConfiguredConnection(FirstDisplayedConnection(modules[0]));
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(configured->GetKey(), QStringLiteral("Connection2_0"));
    // Type 4 is the Exclusive Owner fallback; a module that joins the rack connection has type 63,
    // as the next test shows.
    EXPECT_EQ(GetConnType(FirstDisplayedConnection(modules[0])), 4);
    // Only the first slot's group is built.
    EXPECT_EQ(ParamAt<CAppParamGroup>(modules[1], QStringLiteral("CONFIGURED_CONN")), nullptr);
    // The device itself was given nothing.
    EXPECT_EQ(FirstDisplayedConnection(device), nullptr);
}

// The module's rack connection is configured when the device runs rack
// optimization or is given it; otherwise the module falls back to its
// Exclusive Owner connection.
TEST_F(ChassisSlots, ModuleDefaultByTheDevicesConfiguredKind)
{
    scene.WriteLibraryFile(kSlotsModuleFile, korvo::test::readFileText(kSlotsFixtures / "module-eo.eds"));
    CAppParamGroup* modules =
        AddGroup(ParamAt<CAppParamGroup>(scene.libraryRoot, QStringLiteral("RACK_OPTIMIZATION")),
                 QStringLiteral("MODULES"));
    // The key is the first 12 characters of the file name, 00010007000A, so the digits after them
    // play no part in it.
    AddText(modules, kSlotsModuleFile.left(12), QStringLiteral("IO"));
    struct Case
    {
        const char* what;
        const char* configuredOnDevice; // "" none
        // The kind the device must have before the module is added; the two types below are what
        // is expected afterwards.
        quint16 kind;
        int moduleType;
        const char* deviceType;
    };
    // In the first two cases the module ends with type 63 and the device with 64, whether the rack
    // connection was there or had to be added. In the third the device keeps its type 4 connection
    // and the module takes its own, also 4.
    const Case cases[] = {
        {"no configured connection: the device gets its rack connection first", "", 0, 63, "64"},
        {"rack optimization configured", "579_Adapter_1734_Connection1", 1, 63, "64"},
        {"another connection configured", "Connection1", 2, 4, "4"},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.what);
        // Each case needs a device without the connections of the case before; device and chassis
        // are set anew because the old node is taken out of the tree.
        scene.configRoot->RemoveParam(QStringLiteral("DEVICE_1"));
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), kSlotsAdapterFile);
        chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_0"));
        CAppParamGroup* manager = AddGroup(device, QStringLiteral("ConnectionManager"));
        // Both entries are loaded from the same fields and differ only in their key, so the key
        // alone makes one of them the rack connection.
        for (const char* key : {"579_Adapter_1734_Connection1", "Connection1"}) {
            auto* entry = new CUserParamConnection(QString::fromLatin1(key));
            manager->SetAt(QString::fromLatin1(key), entry);
            QString error;
            ASSERT_EQ(entry->LoadFromEds(EntryFields(std::string(key) +
                                                     " = 0x04030002, 0x44640405, , 8, , 10000, 16, , , , , , "
                                                     "\"EO\", \"\", \"20 04 24 01 2C 64\";"),
                                         error),
                      1)
                << error.toStdString();
        }
        // CONFIGURED_CONN is made only here, so the first case reaches the module without that
        // group.
        if (*check.configuredOnDevice)
            ConfigureConnection(
                ParamAt<CUserParamConnection>(manager, QString::fromLatin1(check.configuredOnDevice)), device,
                AddGroup(device, QStringLiteral("CONFIGURED_CONN")), nullptr);
        // Checks the starting point, so that a wrong set-up is not mistaken for a wrong choice of
        // the module's connection.
        ASSERT_EQ(GetConfiguredConnectionKind(device), check.kind);
        CAppParamGroup* module = AddChassisModule(QStringLiteral("Analog In"), kSlotsModuleFile, 0, chassis);
        ASSERT_NE(module, nullptr);
        // A separate step after AddChassisModule; in the first case it also changes the device,
        // which goes from no connection to type 64.
        AddModuleDefaultConnection(module, device);
        EXPECT_EQ(GetConnType(FirstDisplayedConnection(module)), check.moduleType);
        EXPECT_EQ(QString::number(GetConnType(FirstDisplayedConnection(device))),
                  QString::fromLatin1(check.deviceType));
        // Both start at 0, so the comparison below fails if neither connection has an id.
        quint32 deviceId = 0;
        quint32 moduleId = 0;
        FirstDisplayedConnection(device)->GetValue(QStringLiteral("GEN_CONN_ID"), deviceId);
        FirstDisplayedConnection(module)->GetValue(QStringLiteral("GEN_CONN_ID"), moduleId);
        EXPECT_NE(deviceId, moduleId);
    }
}

} // namespace
