/*
 * Builds the configuration that the chassis and module page tests work on, and drives the pages as
 * a user would. The scene's constructor writes a small EDS library, opens it, creates the resource
 * and root groups and installs the page factories; it sets ready last, so tests check that flag
 * first. AddDevice then hangs a station from the root and lets the load rule expand it into a
 * chassis, and ShowPage opens a page on one of its nodes. The free functions below press the
 * page's controls or turn the chassis tree into text for comparison.
 */
#include "ChassisPageScene.h"

#include "CHelpPage.h"
#include "CPageChassis.h"
#include "DevicePageFactories.h"

#include "CUserRuleLoadEds.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"

#include "TestSupport.h"

namespace chassistest {

namespace {

// The path starts from the source directory fixed at build time, so the tests do not depend on the
// directory they are run from.
std::string FixtureText(const char* folder, const char* name)
{
    return korvo::test::readFileText(std::string(KORVO_SOURCE_DIR) + "/" + folder + "/" + name);
}

const char kLibraryFixtures[] = "protocol/src/eds/library/tests/data";
const char kOwnFixtures[] = "protocol/src/device_page/chassis/tests/data";

// Writes one module's entry for the library list. Width is the number of slots taken and
// connecting the offset of the connecting part within them, so 2 and 1 describe a module whose
// second part connects. A null slot list leaves out the element for that chassis, which is how a
// module is made unsupported there.
std::string ModuleEntry(const QString& file, const char* catalog, const char* name, int width, int connecting,
                        const char* legal4, const char* legal8)
{
    std::string text = "    <File FileName=\"" + file.toStdString() + "\" Catalog=\"" + catalog +
                       "\" ProdName=\"" + name + "\" EDS_Type=\"1\">\r\n      <Chassis Width=\"" +
                       std::to_string(width) + "\" ConnectionSlot=\"" + std::to_string(connecting) +
                       "\">\r\n";
    if (legal4)
        text += "        <Chassis_Supported EDS_Name=\"" + kChassis4.toStdString() + "\" LegalSlot=\"" +
                legal4 + "\"/>\r\n";
    if (legal8)
        text += "        <Chassis_Supported EDS_Name=\"" + kChassis8.toStdString() + "\" LegalSlot=\"" +
                legal8 + "\"/>\r\n";
    return text + "      </Chassis>\r\n    </File>\r\n";
}

// Creates the entry even when the text is empty, so the key exists in the group and can be filled
// later.
void AddValue(CAppParamGroup* group, const QString& key, const QString& text)
{
    auto* value = new CAppParamValue(key);
    value->SetVariant(CAppVariant(text));
    group->SetAt(key, value);
}

} // namespace

// The entries are chosen to cover different placement rules. The input card fits every slot but 0;
// the output card connects only at odd slots, so its pairs are 0-1, 2-3 and so on; the analog card
// fits the eight-slot chassis alone, from 4 upwards; the adapter is limited to 0. Tests depend on
// these numbers and on the four-slot chassis being listed first.
std::string DefaultEdsList()
{
    return "<List_EDS XML_Version=\"1.0.0\" Choice=\"3\">\r\n  <Chassis>\r\n"
           "    <File FileName=\"" +
           kChassis4.toStdString() +
           "\" Catalog=\"CH-4\" ProdName=\"Chassis 4\" EDS_Type=\"0\"/>\r\n"
           "    <File FileName=\"" +
           kChassis8.toStdString() +
           "\" Catalog=\"CH-8\" ProdName=\"Chassis 8\" EDS_Type=\"0\"/>\r\n"
           "  </Chassis>\r\n  <Module>\r\n" +
           ModuleEntry(kInput, "IN-16", "Input card", 1, 0, "1 2 3 ", "1 2 3 4 5 6 7 ") +
           ModuleEntry(kOutput, "OUT-8", "Output card", 2, 1, "1 3 ", "1 3 5 7 ") +
           ModuleEntry(kAnalog, "AI-8", "Analog card", 1, 0, nullptr, "4 5 6 7 ") + "    <File FileName=\"" +
           kAdapter.toStdString() +
           "\" Catalog=\"AD-1\" ProdName=\"Chassis adapter\" EDS_Type=\"2\">\r\n"
           "      <Chassis Width=\"1\">\r\n"
           "        <Chassis_Supported EDS_Name=\"" +
           kChassis4.toStdString() +
           "\" LegalSlot=\"0 \"/>\r\n"
           "        <Chassis_Supported EDS_Name=\"" +
           kChassis8.toStdString() +
           "\" LegalSlot=\"0 \"/>\r\n"
           "      </Chassis>\r\n    </File>\r\n"
           "  </Module>\r\n</List_EDS>\r\n";
}

// Any failure to open the library returns early with ready still unset, leaving no root group and
// no pages installed. An empty argument selects the default list; a test with special needs passes
// its own.
ChassisPageScene::ChassisPageScene(const std::string& edsList)
{
    // All files, the list included, have to be in place before openLibrary is called.
    library.writeLibraryFile(kChassis4, FixtureText(kLibraryFixtures, "chassis-4-slots.eds"));
    library.writeLibraryFile(kChassis8, FixtureText(kLibraryFixtures, "chassis-8-slots.eds"));
    library.writeLibraryFile(kAdapter, FixtureText(kOwnFixtures, "adapter-two-racks.eds"));
    library.writeLibraryFile(kInput, FixtureText(kLibraryFixtures, "module-one-rack.eds"));
    library.writeLibraryFile(kOutput, FixtureText(kLibraryFixtures, "module-two-racks.eds"));
    // The analog card reuses the input card's EDS text under another file name. What sets it
    // apart, its names and legal slots, comes from the list.
    library.writeLibraryFile(kAnalog, FixtureText(kLibraryFixtures, "module-one-rack.eds"));
    library.writeLibraryFile(QStringLiteral("edslist.xml"), edsList.empty() ? DefaultEdsList() : edsList);
    if (!library.openLibrary())
        return;
    // The options are loaded only if none exist yet, and asked for again afterwards, because
    // loading may still leave none.
    if (!GetDisplayOption())
        library.link.library()->LoadDisplayOption();
    // Modules and chassis shown by their product names.
    if (CAppParamGroup* options = GetDisplayOption())
        options->SetValue(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), qint32(0));
    // A minimal resource tree: SYS_CONST holds GRP_CHASSISMODULE, whose EDS file and catalog
    // entries exist but are empty.
    auto* resources = new CAppResources;
    library.link.config()->SetResources(resources);
    auto* constants = new CAppParamGroup(QStringLiteral("Constants"));
    resources->SetAt(QStringLiteral("SYS_CONST"), constants);
    auto* chassis = new CAppParamGroup(QStringLiteral("Chassis"));
    constants->SetAt(QStringLiteral("GRP_CHASSISMODULE"), chassis);
    AddValue(chassis, userkeys::kEdsFile, QString());
    AddValue(chassis, QStringLiteral("INF_CATALOG"), QString());
    // AddDevice takes its parent from the configuration, so the root must be set before the first
    // device is added.
    auto* root = new CAppParamGroup(QStringLiteral("root"));
    root->SetKey(QStringLiteral("SYS_ROOT"));
    library.link.config()->SetRootGroup(root);
    InstallChassisPages();
    ready = true;
}

// Runs before the members are destroyed, so the page factories are removed while the library still
// exists.
ChassisPageScene::~ChassisPageScene()
{
    UninstallChassisPages();
}

// Builds the node by hand with the entries the load rule works on, then loads the adapter's EDS
// into it. Returns null when the rule is not installed or refuses the file; the node has been
// added to the root by then and stays there.
CAppParamGroup* ChassisPageScene::AddDevice(const QString& key, const QString& address)
{
    CAppParamGroup* root = library.link.config()->GetRootGroup();
    auto* device = new CAppParamGroup(QStringLiteral("Station"));
    device->SetAlias(userkeys::kDeviceAlias);
    root->SetAt(key, device);
    AddValue(device, userkeys::kEdsFile, kAdapter);
    AddValue(device, userkeys::kComment, QString());
    // The analysis writes the kind of EDS only into a node that has it, as
    // the library's device templates do.
    auto* type = new CAppParamNumeric(QStringLiteral("EDS_TYPE"));
    type->SetType(CAppVariant::VT_I4);
    type->SetVariant(CAppVariant(qint32(2)));
    device->SetAt(QStringLiteral("EDS_TYPE"), type);
    auto* ip = new CAppParamAddress(userkeys::kAddress);
    // Turns the dotted text into one byte per part, in the order written. A part that is not a
    // number becomes 0, as toUInt returns 0 on failure.
    QByteArray bytes;
    for (const QString& part : address.split(u'.'))
        bytes.append(char(part.toUInt()));
    ip->SetData(bytes);
    device->SetAt(userkeys::kAddress, ip);
    if (!g_pLoadEdsRule || !g_pLoadEdsRule->LoadItem(kAdapter, device))
        return nullptr;
    // The name is set again after loading, so the station is called the same whatever name the EDS
    // brought in.
    device->SetName(QStringLiteral("Station"));
    return device;
}

CAppParamGroup* ChassisPageScene::Chassis(CAppParamGroup* device)
{
    return FirstChassisGroup(device);
}

// Returns null for a class name that yields no page. Otherwise the caller owns the page, which has
// been initialised, shown and activated in that order. It must really be shown, because isVisible
// in the tests is false for every child of a hidden page.
std::unique_ptr<CHelpPage> ChassisPageScene::ShowPage(const QString& className, CAppParamGroup* node,
                                                      int mode)
{
    std::unique_ptr<CHelpPage> page(
        CreateDevicePage(className, node, GetUserConfigLink()->GetResources(), mode));
    if (!page)
        return nullptr;
    // A fixed size gives the controls the same room in each test, whatever the default would be.
    page->resize(620, 420);
    page->InitOnce();
    page->show();
    page->OnSetActive();
    return page;
}

} // namespace chassistest

#include "CAppParamNumeric.h"

#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace chassistest {

// Writes the chassis as one line, a text per slot up to the highest one used. Slots without an
// entry become "-" and several entries in one slot are joined by "+", so gaps and doubles show up
// in a comparison: entries A in 0, B and C in 2 give "A,-,B+C". A chassis without entries gives an
// empty text.
QString SlotNames(CAppParamGroup* chassis)
{
    QMap<int, QStringList> names;
    int last = -1;
    ForEachChildGroup(chassis, [&](CAppParamGroup* entry) {
        // Starting at 0 means that an entry whose slot index cannot be read is counted in slot 0.
        quint32 slot = 0;
        entry->GetValue(userkeys::kSlotIndex, slot);
        names[int(slot)].append(entry->GetName());
        last = std::max(last, int(slot));
    });
    QStringList texts;
    for (int slot = 0; slot <= last; ++slot)
        texts.append(names.contains(slot) ? names[slot].join(u'+') : QStringLiteral("-"));
    return texts.join(u',');
}

// Returns the first entry with this slot index in tree order, or null when there is none. The walk
// goes on after a match, so the check of found keeps a later duplicate from replacing it.
CAppParamGroup* EntryAt(CAppParamGroup* chassis, int slot)
{
    CAppParamGroup* found = nullptr;
    ForEachChildGroup(chassis, [&](CAppParamGroup* entry) {
        quint32 index = 0;
        entry->GetValue(userkeys::kSlotIndex, index);
        if (!found && int(index) == slot)
            found = entry;
    });
    return found;
}

QTableWidget* ConfiguredList(CHelpPage* page)
{
    return page->findChild<QTableWidget*>(QStringLiteral("11133"));
}

QTreeWidget* AvailableList(CHelpPage* page)
{
    return page->findChild<QTreeWidget*>(QStringLiteral("11132"));
}

// Joins the second column of the configured list. A row without an item adds an empty text instead
// of being skipped, so positions in the result still equal row numbers.
QString RowTexts(CPageChassis* page)
{
    QTableWidget* table = ConfiguredList(page);
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, 1) ? table->item(row, 1)->text() : QString());
    return texts.join(u',');
}

// Selects a module by its name in the first column and a row of the configured list, after
// dropping earlier selections so they cannot leak into the next action. A name that is not listed
// leaves no module selected, and a negative row leaves no slot selected.
void Choose(CPageChassis* page, const QString& module, int row)
{
    QTreeWidget* available = AvailableList(page);
    available->clearSelection();
    for (int index = 0; index < available->topLevelItemCount(); ++index)
        if (available->topLevelItem(index)->text(0) == module) {
            available->setCurrentItem(available->topLevelItem(index));
            available->topLevelItem(index)->setSelected(true);
        }
    QTableWidget* table = ConfiguredList(page);
    table->clearSelection();
    if (row >= 0)
        table->selectRow(row);
}

// Clicks the page's own button, so the page's checks apply. A disabled button ignores the click,
// and nothing is reported here; callers check the chassis afterwards.
void AddByButton(CPageChassis* page, const QString& module, int row)
{
    Choose(page, module, row);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("11139")), Qt::LeftButton);
}

// Picks by position in the combo. As with the slot combo, activated is emitted by hand because
// setting the index from code does not trigger it.
void ChooseChassis(CPageChassis* page, int index)
{
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("11134"));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace chassistest
