// The library list: the library built from edslist.xml when the library
// link is first activated, its save, the entries appended and removed.
#include "DeviceLibraryScene.h"

#include "CUserRuleLoadEds.h"
#include "EdsLibraryTreeRules.h"

#include "CAppCtrlTreeViewNode.h"
#include "CBaseLnkConfig.h"

#include "BaseGlobalEntry.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using korvo::test::DeviceLibraryScene;

// The sample list that most list tests load. Its entries are a rack under Chassis with EDS_Type 0,
// a card under Module with EDS_Type 1 and a nested Chassis, and a pump with neither EDS_Type nor
// Catalog and a MinRev that is not a number. It is not strict XML: &quot stands without its
// semicolon and the & in "A & B" is bare. The load has to take both, giving Rack "7" and A & B.
const char kThreeEntries[] =
    "<List_EDS XML_Version=\"1.0.0\" Choice=\"1\">\r\n"
    "  <Chassis>\r\n"
    "    <File FileName=\"0001000C00640101.eds\" VendCode=\"1\" VendName=\"Maker\" Catalog=\"R-1\" "
    "ProdType=\"12\""
    " ProdTypeStr=\"Rack\" ProdCode=\"100\" MajRev=\"1\" MinRev=\"1\" Revision=\"1.0\" ProdName=\"Rack "
    "&quot7&quot\""
    " ExternalID=\"\" EDS_Type=\"0\"/>\r\n"
    "  </Chassis>\r\n"
    "  <Module>\r\n"
    "    <File FileName=\"0001000700010101.eds\" VendCode=\"1\" VendName=\"A & B\" Catalog=\"C-1\" "
    "ProdType=\"7\""
    " ProdTypeStr=\"Card\" ProdCode=\"1\" MajRev=\"1\" MinRev=\"1\" Revision=\"1.0\" ProdName=\"Card\""
    " ExternalID=\"ID7\" EDS_Type=\"1\">\r\n"
    "      <Chassis Width=\"2\" ConnectionSlot=\"0\">\r\n"
    "        <Chassis_Supported EDS_Name=\"0001000C00640101.eds\" LegalSlot=\"1 2 \"/>\r\n"
    "      </Chassis>\r\n"
    "    </File>\r\n"
    "    <File FileName=\"0001000C00C80301.eds\" VendCode=\"1\" ProdType=\"12\" MajRev=\"3\" MinRev=\"x\""
    " ProdName=\"Pump\"/>\r\n"
    "  </Module>\r\n"
    "</List_EDS>\r\n";

// The lookup's result is not checked, so callers compare the text alone. A backslash in the key
// steps into a nested group, as in DEVICE\VENDNAME.
QString Text(CAppParamGroup* group, const char* key)
{
    QString text;
    group->FindFmtValue(QString::fromLatin1(key), text, nullptr);
    return text;
}

qint32 Number(CAppParamGroup* group, const char* key)
{
    // No expectation uses -99, so a lookup that leaves the value untouched shows up as a mismatch
    // and not as a plausible 0.
    qint32 value = -99;
    group->GetValue<qint32>(QString::fromLatin1(key), value);
    return value;
}

TEST(EdsLibraryList, BuildsOneProfilePerEntryInFileOrder)
{
    DeviceLibraryScene scene;
    // The list has to be on disk before openLibrary(), because the library is built from it when
    // the link is first activated.
    scene.writeLibraryFile("edslist.xml", kThreeEntries);
    ASSERT_TRUE(scene.openLibrary()) << scene.link.lastError.toStdString();
    const QList<CAppParamGroup*> profiles = scene.profiles();
    ASSERT_EQ(profiles.size(), 3) << scene.link.sink.messages.join(u'\n').toStdString();
    EXPECT_EQ(Text(profiles[0], "INF_FILE_NAME"), "0001000C00640101.eds");
    EXPECT_EQ(profiles[0]->GetName(nullptr, 1), "Rack \"7\"");
    // The ref follows the EDS type: types 0 and 1 give OTHER_EDS, while the pump, read as type 2,
    // gives ETHERNETIP.
    EXPECT_EQ(profiles[0]->GetRef(), "OTHER_EDS");
    EXPECT_EQ(Number(profiles[0], "EDS_TYPE"), 0);
    EXPECT_EQ(Number(profiles[0], "DEVICE\\PRODTYPE"), 12);
    EXPECT_EQ(Text(profiles[0], "INF_CATALOG"), "R-1");
    EXPECT_EQ(profiles[1]->GetRef(), "OTHER_EDS");
    EXPECT_EQ(Text(profiles[1], "DEVICE\\VENDNAME"), "A & B");
    EXPECT_EQ(profiles[2]->GetRef(), "ETHERNETIP") << "an entry without EDS_Type is a device";
    EXPECT_EQ(Number(profiles[2], "EDS_TYPE"), 2);
    EXPECT_EQ(Number(profiles[2], "DEVICE\\MAJREV"), 3);
    for (CAppParamGroup* profile : profiles)
        EXPECT_FALSE(profile->IsFlagsEnable(CAppParam::FLAG_HIDDEN));
    // Choice="1" of the list's root element comes back as the library's filter.
    EXPECT_EQ(scene.link.library()->GetFilter(), 1u);
    EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join(u'\n').toStdString();

    // Both start at -1, so the first call has to write them: the card's nested Chassis gives slot
    // 0 and width 2. They are not reset before the second call. The pump has no nested Chassis,
    // and its width must therefore change from 2 to the default of 1.
    int slot = -1;
    int width = -1;
    CUserRuleLoadEds::GetChassisSlotInfo(CUserRuleLoadEds::FindEdsListEntry("0001000700010101.eds", 0), slot,
                                         width);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(width, 2);
    CUserRuleLoadEds::GetChassisSlotInfo(CUserRuleLoadEds::FindEdsListEntry("0001000C00C80301.eds", 0), slot,
                                         width);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(CUserRuleLoadEds::FindEdsListEntry("0001000c00c80301.eds", 0), nullptr) << "case counts";
    // The second argument chooses the section searched: 0 finds the entries under Module and 1
    // those under Chassis. The rack is therefore not found with 0 but is found with 1.
    EXPECT_EQ(CUserRuleLoadEds::FindEdsListEntry("0001000C00640101.eds", 0), nullptr);
    EXPECT_NE(CUserRuleLoadEds::FindEdsListEntry("0001000C00640101.eds", 1), nullptr);
    // With 1 as the last argument the catalog is preferred, so the card shows C-1 and not its
    // ProdName. The pump has no Catalog attribute and falls back to its ProdName.
    QString name;
    CUserRuleLoadEds::GetEdsEntryDisplayName(
        name, CUserRuleLoadEds::FindEdsListEntry("0001000700010101.eds", 0), 1);
    EXPECT_EQ(name, "C-1");
    CUserRuleLoadEds::GetEdsEntryDisplayName(
        name, CUserRuleLoadEds::FindEdsListEntry("0001000C00C80301.eds", 0), 1);
    EXPECT_EQ(name, "Pump");
}

TEST(EdsLibraryList, ChoiceDefaultsToThreeAndIsSavedBack)
{
    DeviceLibraryScene scene;
    // The root carries neither attribute. The missing Choice reads as 3, and the save below writes
    // the new Choice without adding an XML_Version that was not loaded.
    scene.writeLibraryFile("edslist.xml", "<List_EDS><Chassis/><Module/></List_EDS>");
    ASSERT_TRUE(scene.openLibrary());
    EXPECT_EQ(scene.link.library()->GetFilter(), 3u);
    scene.link.library()->SetFilter(4);
    ASSERT_EQ(scene.link.library()->Save(), 1);
    EXPECT_EQ(scene.readLibraryFile("edslist.xml"), "<List_EDS Choice=\"4\">\r\n"
                                                    "  <Chassis/>\r\n"
                                                    "  <Module/>\r\n"
                                                    "</List_EDS>\r\n");
}

// A missing list is a normal start: no profile, no error. The list saved from it does carry
// XML_Version, unlike one loaded without that attribute.
TEST(EdsLibraryList, WithoutAListTheLibraryIsEmptyAndSavesANewOne)
{
    DeviceLibraryScene scene;
    ASSERT_TRUE(scene.openLibrary());
    EXPECT_TRUE(scene.profiles().isEmpty());
    EXPECT_TRUE(scene.errors().isEmpty()) << scene.errors().join(u'\n').toStdString();
    ASSERT_EQ(scene.link.library()->Save(), 1);
    // The choice is taken from the library's current filter, so this test does not pin its default
    // for a new list.
    EXPECT_EQ(scene.readLibraryFile("edslist.xml"), "<List_EDS XML_Version=\"1.0.0\" Choice=\"" +
                                                        std::to_string(scene.link.library()->GetFilter()) +
                                                        "\">\r\n"
                                                        "  <Chassis/>\r\n"
                                                        "  <Module/>\r\n"
                                                        "</List_EDS>\r\n");
}

TEST(EdsLibraryList, ADamagedListIsReportedAndKept)
{
    DeviceLibraryScene scene;
    // The cut at 300 characters falls one character past the line that closes Chassis. The rack's
    // entry is complete, but List_EDS is never closed. No profile is expected all the same: a list
    // that fails to parse is not used in part.
    const std::string damaged = std::string(kThreeEntries).substr(0, 300);
    scene.writeLibraryFile("edslist.xml", damaged);
    ASSERT_TRUE(scene.openLibrary());
    EXPECT_TRUE(scene.profiles().isEmpty());
    ASSERT_EQ(scene.errors().size(), 1);
    const QString error = scene.errors().first();
    // The one error has to name the list, give the parser's reason and tell where the damaged
    // content was put.
    EXPECT_TRUE(error.contains(scene.libraryFile("edslist.xml"))) << error.toStdString();
    EXPECT_TRUE(error.contains("Unexpected end of XML element")) << error.toStdString();
    EXPECT_TRUE(error.contains("edslist.xml.damaged")) << error.toStdString();
    EXPECT_EQ(scene.readLibraryFile("edslist.xml.damaged"), damaged);
    // Saving writes a fresh list over edslist.xml, so the .damaged copy is then the only place
    // where the old content survives. It must hold the same bytes before and after the save.
    ASSERT_EQ(scene.link.library()->Save(), 1);
    EXPECT_EQ(scene.readLibraryFile("edslist.xml.damaged"), damaged);
    EXPECT_NE(scene.readLibraryFile("edslist.xml"), damaged);
}

TEST(EdsLibraryList, AMissingTemplateLeavesTheListFileAlone)
{
    DeviceLibraryScene scene;
    scene.writeLibraryFile("edslist.xml", kThreeEntries);
    // Two kinds of file are removed together: template.qx is required and stops the load with a
    // box, while the generic EDS only adds a message to the sink.
    QFile::remove(scene.libraryFile("template.qx"));
    QFile::remove(scene.libraryFile("QXAdvance.EDS"));
    ASSERT_TRUE(scene.openLibrary());
    EXPECT_TRUE(scene.profiles().isEmpty());
    ASSERT_FALSE(scene.link.sink.boxes.isEmpty());
    // Save() returns 1 here although it leaves the file as it was. Writing out the empty library
    // would lose the three entries, so a load that was stopped must not reach the disk, and the
    // return value does not tell the two cases apart.
    EXPECT_EQ(scene.link.library()->Save(), 1);
    EXPECT_EQ(scene.readLibraryFile("edslist.xml"), kThreeEntries);
    // A missing generic file is only a warning.
    EXPECT_TRUE(scene.link.sink.messages.contains("The generic EDS " + scene.libraryFile("QXAdvance.EDS") +
                                                  " is not found.\n"));
}

// Each required file missing on its own: the fatal box names it, the
// library stays empty, and the list file is left as it was.
TEST(EdsLibraryList, AMissingRequiredFileStopsTheLoad)
{
    for (const char* required : {"template.qx", "rackopt.qx"}) {
        SCOPED_TRACE(required);
        // Each pass has a scene of its own, so the file removed in one pass is present again in
        // the next and only one is missing at a time.
        DeviceLibraryScene scene;
        scene.writeLibraryFile("edslist.xml", kThreeEntries);
        QFile::remove(scene.libraryFile(QString::fromLatin1(required)));
        ASSERT_TRUE(scene.openLibrary());
        EXPECT_TRUE(scene.profiles().isEmpty());
        // The whole list of boxes is compared, so a second box for the same failure would fail the
        // test too.
        EXPECT_EQ(scene.link.sink.boxes, QStringList{"Fatal error. Impossible to open " +
                                                     scene.libraryFile(QString::fromLatin1(required)) +
                                                     ". This file is necessary to use this KORVO."});
        EXPECT_EQ(scene.link.sink.boxStyles, QList<unsigned>{0x10u}) << "an error box";
        EXPECT_EQ(scene.link.library()->Save(), 1);
        EXPECT_EQ(scene.readLibraryFile("edslist.xml"), kThreeEntries);
    }
}

// An analysed-looking profile with the keys the list takes.
std::unique_ptr<CAppParamGroup> Profile(const QString& fileName, const QString& productName, int type)
{
    auto profile = std::make_unique<CAppParamGroup>(productName);
    auto* device = new CAppParamGroup(QStringLiteral("Device"));
    // The vendor and product keys go into this nested group, since the list reads them by paths
    // such as DEVICE\VENDNAME. Groups and parameters made with new are handed over through SetAt
    // and are not deleted here.
    profile->SetAt(QStringLiteral("DEVICE"), device);
    // Takes the target group as an argument because the file name and catalog sit on the profile
    // itself, while the other texts sit in its DEVICE group.
    const auto text = [](CAppParamGroup* group, const char* key, const QString& value) {
        auto* param = new CAppParamValue(QString::fromLatin1(key));
        param->SetVariant(CAppVariant(value));
        group->SetAt(QString::fromLatin1(key), param);
    };
    text(profile.get(), "INF_FILE_NAME", fileName);
    // The quotes are part of the test: they have to be escaped on saving and come back unchanged
    // on reading.
    text(profile.get(), "INF_CATALOG", QStringLiteral("Cat \"9\""));
    text(device, "VENDCODE", QStringLiteral("1"));
    text(device, "VENDNAME", QStringLiteral("Smith & Sons"));
    text(device, "PRODNAME", productName);
    text(device, "PRODCODE", QStringLiteral("200"));
    auto* edsType = new CAppParamNumeric(QStringLiteral("EDS type"));
    edsType->SetVariant(CAppVariant(qint32(type)));
    profile->SetAt(QStringLiteral("EDS_TYPE"), edsType);
    return profile;
}

TEST(EdsLibraryList, EntriesAreWrittenWellFormedAndReadBack)
{
    // Holds the five characters that XML escapes and an é, which is one byte in Windows-1252 but
    // two in UTF-8, so both the escaping and the encoding of the saved file are tried.
    const QString hostile = QStringLiteral("Pump \"A\" & <B> 'C' \u00e9");
    // Declared outside the block so that the saved bytes outlive the first scene. The second scene
    // then starts from nothing but those bytes.
    std::string list;
    {
        DeviceLibraryScene scene;
        ASSERT_TRUE(scene.openLibrary());
        auto* rule = g_pLoadEdsRule;
        ASSERT_NE(rule, nullptr);
        auto module = Profile(QStringLiteral("0001000C00C80301.eds"), hostile, 2);
        // These two values become the nested Chassis element of the entry: WIDTH 4 and
        // CONNECTING_SLOT 0 are written as Width="4" ConnectionSlot="0".
        auto* modular = new CAppParamGroup(QStringLiteral("Modular"));
        module->SetAt(QStringLiteral("MODULAR"), modular);
        auto* widthValue = new CAppParamValue(QStringLiteral("Width"));
        widthValue->SetVariant(CAppVariant(QStringLiteral("4")));
        modular->SetAt(QStringLiteral("WIDTH"), widthValue);
        auto* slotValue = new CAppParamValue(QStringLiteral("Slot"));
        slotValue->SetVariant(CAppVariant(QStringLiteral("0")));
        modular->SetAt(QStringLiteral("CONNECTING_SLOT"), slotValue);
        rule->AddEdsListEntry(module.get());
        auto chassis = Profile(QStringLiteral("0001000C00640101.eds"), QStringLiteral("Rack"), 0);
        rule->AddEdsListEntry(chassis.get());
        // Type 5 is reported as an error, yet the entry is still appended, directly under the root
        // and not in Chassis or Module. That is why the list read back gives two profiles from
        // three calls.
        auto bad = Profile(QStringLiteral("0001000C00650101.eds"), QStringLiteral("Odd"), 5);
        rule->AddEdsListEntry(bad.get());
        EXPECT_EQ(scene.errors(), QStringList({"Bad EDS type 5."}));
        ASSERT_EQ(scene.link.library()->Save(), 1);
        const std::string saved = scene.readLibraryFile("edslist.xml");
        // The é is expected as the single byte E9, which shows that the file is written in
        // Windows-1252.
        EXPECT_NE(saved.find("ProdName=\"Pump &quot;A&quot; &amp; &lt;B&gt; &apos;C&apos; \xE9\""),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find("      <Chassis Width=\"4\" ConnectionSlot=\"0\"/>\r\n"), std::string::npos)
            << saved;
        // An outside check that runs only where both programs are installed. The saved list has no
        // XML declaration, so xmllint would take it for UTF-8 and refuse the byte E9; iconv
        // converts it first. The path is passed as $0 and not pasted into the command, so spaces
        // in it do no harm. The exit code is that of xmllint, the last command of the pipe.
        if (korvo::test::haveProgram("xmllint") && korvo::test::haveProgram("iconv")) {
            QProcess lint;
            lint.start("sh", {"-c", "iconv -f WINDOWS-1252 -t UTF-8 \"$0\" | xmllint --noout -",
                              scene.libraryFile("edslist.xml")});
            ASSERT_TRUE(lint.waitForFinished(10000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        }
        list = saved;
    }
    DeviceLibraryScene again;
    again.writeLibraryFile("edslist.xml", list);
    ASSERT_TRUE(again.openLibrary());
    const QList<CAppParamGroup*> profiles = again.profiles();
    ASSERT_EQ(profiles.size(), 2) << "an entry of a bad type sits below List_EDS, out of the library";
    // The rack was added after the pump but comes first, because the Chassis section stands before
    // Module in the file.
    EXPECT_EQ(profiles[0]->GetName(nullptr, 1), "Rack");
    EXPECT_EQ(profiles[1]->GetName(nullptr, 1), hostile);
    EXPECT_EQ(Text(profiles[1], "DEVICE\\VENDNAME"), "Smith & Sons");
    EXPECT_EQ(Text(profiles[1], "INF_CATALOG"), "Cat \"9\"");
}

TEST(EdsLibraryList, RemovingANodeTakesItsEntryOnly)
{
    DeviceLibraryScene scene;
    scene.writeLibraryFile("edslist.xml", kThreeEntries);
    ASSERT_TRUE(scene.openLibrary());
    const QList<CAppParamGroup*> profiles = scene.profiles();
    ASSERT_EQ(profiles.size(), 3);
    // profiles[1] is the card. The entry after it in Module and the one in Chassis must both still
    // be found.
    g_pLoadEdsRule->RemoveFromEdsList(profiles[1]);
    EXPECT_EQ(CUserRuleLoadEds::FindEdsListEntry("0001000700010101.eds", 0), nullptr);
    EXPECT_NE(CUserRuleLoadEds::FindEdsListEntry("0001000C00C80301.eds", 0), nullptr);
    EXPECT_NE(CUserRuleLoadEds::FindEdsListEntry("0001000C00640101.eds", 1), nullptr);
}

} // namespace

namespace {

TEST(EdsLibraryTree, SortedAndCollapsedUnlessTheFileNameView)
{
    DeviceLibraryScene scene;
    ASSERT_TRUE(scene.openLibrary());
    CUserRuleInsertNode insert;
    CAppParamGroup any(QStringLiteral("any"));
    EXPECT_EQ(insert.Find(&any, 0), &any);

    // Declared before the node attached to it, so it is destroyed after the node.
    korvo::test::FakeTreeCtrl tree;
    CAppCtrlTreeViewNode node;
    node.SetLink(scene.link.library());
    node.Attach(&tree, 0, QStringLiteral("SYS_ROOT"));
    CAppParamGroup library(QStringLiteral("Library"));
    CAppParamGroup vendor(QStringLiteral("Vendor"));
    vendor.SetAlias(QStringLiteral("Vendor Name"));
    CAppParamGroup b(QStringLiteral("b"));
    CAppParamGroup a(QStringLiteral("a"));
    HTREEITEM top = node.InsertItem(&library, TVI_ROOT, QStringLiteral("LIBRARY"));
    HTREEITEM vendorItem = node.InsertItem(&vendor, top, QStringLiteral("VENDOR"));
    // B goes in before A, so the children start out of order below LIBRARY and VENDOR.
    node.InsertItem(&b, vendorItem, QStringLiteral("B"));
    node.InsertItem(&a, vendorItem, QStringLiteral("A"));
    CUserRuleExpandLibrary rule;
    rule.SetTreeNode(&node);
    // The order of the views matters. The sort counter is reset in each pass but the item's
    // expandCode is not, so view 2, which must leave it at 0, runs before view 3, which sets it to
    // TVE_COLLAPSE.
    for (unsigned option : {2u, 3u}) {
        SCOPED_TRACE(option);
        scene.link.library()->SetFilter(option);
        ASSERT_EQ(scene.link.library()->GetFilter(), option);
        tree.sorts = 0;
        // SortExpand() returns the view it acted on, which is the library's current filter.
        EXPECT_EQ(rule.SortExpand(), static_cast<int>(option));
        const unsigned collapsed = tree.Get(vendorItem)->expandCode;
        if (option == 2) {
            EXPECT_EQ(tree.sorts, 0);
            EXPECT_EQ(collapsed, 0u);
        } else {
            EXPECT_GT(tree.sorts, 0) << "every item but LIBRARY has its children sorted";
            EXPECT_EQ(collapsed, TVE_COLLAPSE);
        }
    }
    // The groups are declared after the node and are therefore destroyed before it. The items are
    // taken out here while the groups they were inserted for still exist.
    node.RemoveAll();
}

} // namespace

namespace {

// Sets DISPLAY_CATALOG_PRODUCT for the scope and puts the options back.
class CatalogOption
{
public:
    CatalogOption()
    {
        // Creates the options group only when there is none, and m_made records that so the
        // destructor removes only what was made here.
        if (!GetDisplayOption()) {
            SetDisplayOption(new CAppParamGroup(QStringLiteral("options")));
            m_made = true;
        }
        CAppParamGroup* options = GetDisplayOption();
        // When the option exists, its value is kept in m_old. Otherwise a parameter with 0 is
        // added and m_added is set. Either way the parameter exists afterwards, which set() relies
        // on.
        if (!options->GetValue<qint32>(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), m_old)) {
            auto* param = new CAppParamNumeric(QStringLiteral("catalog"));
            param->SetVariant(CAppVariant(qint32(0)));
            options->SetAt(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), param);
            m_added = true;
        }
    }
    ~CatalogOption()
    {
        // Undoes the constructor in reverse: first the parameter is removed or its old value
        // restored, then the options group is dropped if it was made here. The parameter has to go
        // first, while its group can still be reached.
        CAppParamGroup* options = GetDisplayOption();
        if (m_added)
            options->RemoveParam(QStringLiteral("DISPLAY_CATALOG_PRODUCT"));
        else
            set(m_old);
        if (m_made) {
            // A destructor is noexcept by default, so an exception leaving it would end the whole
            // test program.
            try {
                SetDisplayOption(nullptr);
            } catch (...) { // the options are gone, which is all that is wanted
            }
        }
    }
    // A copy would restore the options a second time when it is destroyed.
    CatalogOption(const CatalogOption&) = delete;
    CatalogOption& operator=(const CatalogOption&) = delete;
    void set(qint32 value)
    {
        GetDisplayOption()->SetValue<qint32>(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), value);
    }

private:
    bool m_made = false;
    bool m_added = false;
    qint32 m_old = 0;
};

// Builds a profile with just the two keys the node text needs. An empty file name or a blank
// catalog is stored as given, so those cases can be tried as well.
std::unique_ptr<CAppParamGroup> Entry(const QString& name, const QString& fileName, const QString& catalog)
{
    auto entry = std::make_unique<CAppParamGroup>(name);
    const auto text = [&entry](const char* key, const QString& value) {
        auto* param = new CAppParamValue(QString::fromLatin1(key));
        param->SetVariant(CAppVariant(value));
        entry->SetAt(QString::fromLatin1(key), param);
    };
    text("INF_FILE_NAME", fileName);
    text("INF_CATALOG", catalog);
    return entry;
}

TEST(EdsLibraryTree, NodeTextByCatalogOptionAndFileNameView)
{
    DeviceLibraryScene scene;
    ASSERT_TRUE(scene.openLibrary());
    // Declared after the scene, so the options are put back before the scene is torn down.
    CatalogOption catalog;
    CUserRuleEDSNodeName rule;
    const auto pump =
        Entry(QStringLiteral("Pump"), QStringLiteral("0001000C00640101.eds"), QStringLiteral(" CAT-7 "));
    const auto blank =
        Entry(QStringLiteral("Valve"), QStringLiteral("0001000C00650101.eds"), QStringLiteral("  "));
    const auto unnamed = Entry(QStringLiteral("Drive"), QString(), QStringLiteral("CAT-9"));
    CAppParamGroup vendor(QStringLiteral("Maker"));
    CAppParamValue value(QStringLiteral("Plain value"));
    // The label is the trimmed catalog when the option is 1 and the catalog is not blank,
    // otherwise the name: " CAT-7 " gives CAT-7, while two spaces give Valve. View 2 puts the file
    // name and three spaces before it, unless the file name is empty, as for the drive. The vendor
    // group and the plain value show their name in either view, and a null parameter gives an
    // empty text.
    const struct
    {
        CAppParam* param;
        unsigned view;
        qint32 catalogOption;
        const char* text;
    } cases[] = {
        {pump.get(), 3, 1, "CAT-7"},
        {pump.get(), 3, 0, "Pump"},
        {blank.get(), 3, 1, "Valve"},
        {pump.get(), 2, 1, "0001000C00640101.eds   CAT-7"},
        {pump.get(), 2, 0, "0001000C00640101.eds   Pump"},
        {blank.get(), 2, 1, "0001000C00650101.eds   Valve"},
        {unnamed.get(), 2, 1, "CAT-9"},
        {&vendor, 2, 1, "Maker"},
        {&vendor, 3, 1, "Maker"},
        {&value, 2, 1, "Plain value"},
        {nullptr, 2, 1, ""},
    };
    // GetValue() receives only the parameter, so the view and the catalog option have to be set
    // globally before each call.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " view " + std::to_string(c.view));
        scene.link.library()->SetFilter(c.view);
        catalog.set(c.catalogOption);
        EXPECT_EQ(rule.GetValue(c.param), QString::fromLatin1(c.text));
    }
}

} // namespace
