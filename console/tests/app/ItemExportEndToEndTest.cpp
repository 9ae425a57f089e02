// The items form from end to end: the full item implementation saves the
// channel's store, the console's export loads the real item browser from
// the program folder, and xmllint judges the configTag.xml it wrote, which
// holds the saved devices, modules and items.

#include "ItemExport.h"
#include "UseTagFixture.h"

#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Prepares what both sides of the export need: the registry values the item browser looks up, and
// a configuration.ini that must be in the folder before LoadItems runs. The test then declares
// modules, inserts and saves items, and checks the file that ExportItems leaves behind.
class ItemExportEndToEnd : public UseTagFixture
{
protected:
    void SetUp() override
    {
        // The item browser reads the settings below the versioned system key.
        const QString version = QStringLiteral("2.1");
        m_settings.setValue(korvo::test::SettingsSandbox::systemKey(), "LastInstalledVersion",
                            korvo::registry::RegistryValue::string(version));
        m_settings.setValue(korvo::test::SettingsSandbox::systemKey() + "\\" + version + "\\SYSTEM",
                            "StoredDataDirectory",
                            korvo::registry::RegistryValue::string(m_settings.storedData()));
        korvo::test::writeFileText((Folder() + "/configuration.ini").toStdString(),
                                   "[Configuration]\r\nModule_type=2\r\nProtocol=156\r\n");
        // A failed ASSERT in SetUp keeps the test body from running on items that were not loaded.
        ASSERT_EQ(items.LoadItems(), 1);
    }
    void Insert(const QString& name, const ST_ITEM_DESC& item, const QString& key)
    {
        // ASSERT leaves only this helper: the test fails but carries on with its next statement.
        ASSERT_EQ(items.InsertItem(name, &item, key), 0) << name.toStdString();
    }
};

TEST_F(ItemExportEndToEnd, TheSavedItemsReachConfigTagXml)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    st_topic* pump = Declare(NewDeviceItem("Pump"), 3, {{"A", 32, 16}, {"B", 8, 0}});
    // The name holds an ampersand and quotes so that the export has to escape them; the first
    // expected line below shows the result, R&amp;D &quot;PUMP&quot;.
    pump->strName = QStringLiteral("R&D \"PUMP\"");
    items.DeclareDevice(pump->hDevice, 3, -1, 1, 7);
    items.DeclareModule("Module", 8, "A", 32, 16);
    Insert("BLOCKA-W", SingleItem(kWordInput, 16), "A");
    Insert("BLOCKA-BIT", SingleItem(kBitOutput, 5), "A");
    items.DeclareModule("Module", 8, "B", 8, 0);
    Insert("BLOCKB-BYTE", SingleItem(kByteInput, 0), "B");
    items.EndDeclaration();
    ASSERT_EQ(items.SaveItems(), 1);
    // Checked apart from the return value, as a box would show a complaint that the result 1 does
    // not reveal. The test stops here, since an export of badly saved items would prove nothing.
    ASSERT_TRUE(host.boxes.isEmpty()) << host.boxes.join(u'\n').toStdString();

    const ItemExportResult result = ExportItems(QStringLiteral(KORVO_BIN_DIR));
    EXPECT_EQ(result.file, QStringLiteral(KORVO_BIN_DIR "/libKORVO_ItemBrowser.so"));
    ASSERT_EQ(result.outcome, ItemExportOutcome::Done);

    const QString file = Folder() + QStringLiteral("/configTag.xml");
    QProcess lint;
    // xmllint writes its complaints to the error channel; merged, they appear in the message of a
    // failed check.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    // With --noout it parses the file and reports errors without printing the document.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();

    const std::string xml = korvo::test::readFileText(file.toStdString());
    // The pieces stop before values the test does not fix, such as the text after Tag_name_root.
    // Each is searched from the start of the file, so their order is not checked, but tabs and
    // line ends are.
    for (const char* line :
         {"\t<TOPIC Name = \"R&amp;D &quot;PUMP&quot;\" Card = \"1\" Channel = \"0\" Equipement = \"3\"",
          "\t\t<MODULE Tag_name_root = \"", "IDModule = \"A\" InputSize = \"32\" OutputSize = \"16\">\r\n",
          "IDModule = \"B\" InputSize = \"8\" OutputSize = \"0\">\r\n",
          "\t\t\t<ITEM Name = \"BLOCKA-W\" Syntaxe = \"", "\t\t\t<ITEM Name = \"BLOCKA-BIT\" Syntaxe = \"",
          "\t\t\t<ITEM Name = \"BLOCKB-BYTE\" Syntaxe = \"", "</TOPICSLIST>\r\n"})
        EXPECT_NE(xml.find(line), std::string::npos) << line << "\n" << xml;
}

} // namespace
