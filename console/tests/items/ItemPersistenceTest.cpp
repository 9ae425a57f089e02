// The channel's item store as the full item implementation writes and reads
// it: a round trip onto freshly declared devices, the records in their
// order with their identifiers, saves that fail, loads that stop, damaged
// item records, and device names in the other channels' stores.

#include "UseTagFixture.h"

#include "CAppLoad.h"
#include "CAppFormat.h"
#include "CAppSave.h"
#include "ConsoleStrings.h"
#include "TestSupport.h"

#include <QFile>

#include <cfloat>

namespace {

using korvo::test::readFileBytes;

// Fixture that fills the inherited item store with known devices and reads the written store back
// record by record. Tests either call FillTwoDevices and save, or write records by hand with
// CAppSave and let LoadItems read them.
class ItemPersistence : public UseTagFixture
{
protected:
    // A fatal failure here keeps the test body from running, so a test starts only after a first
    // load that answered 1.
    void SetUp() override { ASSERT_EQ(items.LoadItems(), 1); }
    // Two devices: number 3 with modules A (32 in, 16 out) and B (8 in),
    // number 5 with module A (16 in); six items.
    void FillTwoDevices()
    {
        pump = Declare(NewDeviceItem("Pump"), 3, {{"A", 32, 16}, {"B", 8, 0}});
        pump->strName = QStringLiteral("PUMP");
        // 350 differs from the 200 that a missing refresh period reads, so a period lost in the
        // store would show after loading.
        pump->nRefreshPeriod = 350;
        pump->nState = 0;
        items.DeclareDevice(pump->hDevice, 3, -1, 0, 7);
        items.DeclareModule("Module", 8, "A", 32, 16);
        insert("BLOCKA-W", SingleItem(kWordInput, 16), "A");
        ST_ITEM_DESC bit = SingleItem(kBitOutput, 5);
        bit.dwReadOnly = 1;
        insert("BLOCKA-BIT", bit, "A");
        insert("BLOCKA-ARRAY", ArrayItem(kByteInputArray, 2, 0), "A");
        ST_ITEM_DESC real = SingleItem(kRealInput, 0);
        // Only the lower limit is flagged and given. The round trip expects this item's upper
        // limit to read FLT_MAX after loading.
        real.Props().dwFlags = kItemFormatSet | kItemDeadbandSet | kItemLowerSet;
        real.Props().dwFormat = kFormatPercent;
        real.Props().fDeadband = 2.5f;
        real.Props().lower.fValue = -12.5f;
        real.Props().dwReal = 1;
        insert("BLOCKA-REAL", real, "A");
        items.DeclareModule("Module", 8, "B", 8, 0);
        insert("BLOCKB-BYTE", SingleItem(kByteInput, 0), "B");
        items.EndDeclaration();
        // Pump keeps its item names through this call: the saved records still read BLOCKA-REAL
        // and BLOCKB-BYTE.
        items.RenameModule("UNUSED", 0);
        valve = Declare(NewDeviceItem("Valve"), 5, {{"A", 16, 0}});
        items.DeclareDevice(valve->hDevice, 5, -1, 1, 7);
        items.DeclareModule("Module", 8, "A", 16, 0);
        insert("BLOCKA-V", SingleItem(kByteInput, 8), "A");
        // Here the new root also replaces the old one inside the item's name: in BLOCKA-V the part
        // BLOCKA gives way to VALVE-, which makes the VALVE--V that the tests look for.
        items.RenameModule("VALVE-", 1);
        items.EndDeclaration();
    }
    void insert(const QString& name, const ST_ITEM_DESC& item, const QString& key)
    {
        // ASSERT_EQ returns from this helper only: a refused item fails the test, but
        // FillTwoDevices goes on with the next one. InsertItem answers 0 for an accepted item.
        ASSERT_EQ(items.InsertItem(name, &item, key), 0) << name.toStdString();
    }
    // One record as CAppLoad hands it out. In a saved store a is the record's own identifier and b
    // that of its owner; both are zero for HEADER.
    struct Record
    {
        QString name;
        uint32_t a;
        uint32_t b;
        QString text; // m_szName
    };
    // Reads board 1's store through CAppLoad, so the records on disk can be checked without
    // LoadItems. A store that does not open gives an empty list, which then fails the caller's
    // comparison.
    std::vector<Record> StoredRecords(int channel = 0)
    {
        std::vector<Record> records;
        CAppLoad load;
        if (!load.Open("ConfTag", 1, channel))
            return records;
        for (bool read = load.ReadFirstRecord(); read; read = load.ReadNextRecord()) {
            // The text starts empty and stays so for a record without m_szName, such as BLOCK.
            Record record{QString(), load.GetA(), load.GetB(), QString()};
            load.GetRecordName(record.name);
            load.GetString("m_szName", record.text);
            records.push_back(record);
        }
        return records;
    }

    // Both stay null until FillTwoDevices sets them; the tests that declare their own devices do
    // not use them.
    st_topic* pump = nullptr;
    st_topic* valve = nullptr;
};

TEST_F(ItemPersistence, ItemsComeBackOntoFreshlyDeclaredDevices)
{
    FillTwoDevices();
    ASSERT_EQ(items.SaveItems(), 1);
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_TRUE(QFile::exists(Folder() + "/item configuration.lst"));

    // A second tree, device map and item store take the place of a restarted console. They share
    // only the host and the files on disk with the first, so whatever arrives here came through
    // the store.
    FakeItemTree otherTree;
    CDeviceMap otherDevices;
    CUseTag loaded(host, otherDevices, 1, 0);
    loaded.SetTreeCtrl(&otherTree);
    st_topic* newPump = Declare(otherTree.AddLibraryItem("P"), 3, {{"A", 32, 16}, {"B", 8, 0}}, -1, &loaded);
    // The device is looked up in otherDevices by the key of the tree's first item, so the checks
    // below read the very device that the load fills.
    newPump = otherDevices.Lookup(CUseTag::DeviceKey(otherTree.Children(TVI_ROOT).front()));
    loaded.DeclareDevice(otherTree.AddLibraryItem("V"), 5, -1, 1, 7);
    loaded.DeclareModule("Module", 8, "A", 16, 0);
    loaded.EndDeclaration();
    // Devices and modules have to be declared before this call: loading matches stored records to
    // declared device numbers and module keys and does not create missing ones.
    ASSERT_EQ(loaded.LoadItems(), 1);

    ASSERT_NE(newPump, nullptr);
    EXPECT_EQ(newPump->strName, "PUMP");
    EXPECT_EQ(newPump->nRefreshPeriod, 350);
    for (const auto& original : pump->modules) {
        const st_module* copy = ModuleOf(newPump, original->strKey);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->strRoot, original->strRoot);
        // The loop uses one index for both lists, so it may only run when their sizes agree.
        ASSERT_EQ(copy->items.size(), original->items.size()) << original->strKey.toStdString();
        QStringList before;
        QStringList after;
        for (size_t index = 0; index < copy->items.size(); ++index) {
            // Original and copy go through the same format string, so a difference shows up as
            // readable text. The deadband and the limits are not part of it and are checked below
            // on the real item.
            for (const auto* item : {original->items[index].get(), copy->items[index].get()})
                (item == original->items[index].get() ? before : after)
                    .append(
                        QStringLiteral("%1 kind %2 type %3 count %4 place %5 ro %6 dir %7 flags %8 format %9")
                            .arg(item->strName)
                            .arg(item->desc.dwKind)
                            .arg(item->desc.wType)
                            .arg(item->desc.Count())
                            .arg(item->desc.dwPlace)
                            .arg(item->byReadOnly)
                            .arg(item->dwDirection)
                            .arg(item->desc.Props().dwFlags)
                            .arg(item->desc.Props().dwFormat));
        }
        EXPECT_EQ(after, before);
    }
    const st_module* realModule = ModuleOf(newPump, "A");
    const auto real = std::find_if(realModule->items.begin(), realModule->items.end(),
                                   [](const auto& item) { return item->strName == "BLOCKA-REAL"; });
    ASSERT_NE(real, realModule->items.end());
    EXPECT_EQ(Unpacked((*real)->desc.Props().fDeadband), 2.5f);
    EXPECT_EQ(Unpacked((*real)->desc.Props().lower.fValue), -12.5f);
    EXPECT_EQ(Unpacked((*real)->desc.Props().upper.fValue), FLT_MAX);
    // Valve was added to the tree after the pump, so it is the last child.
    const st_topic* newValve = otherDevices.Lookup(CUseTag::DeviceKey(otherTree.Children(TVI_ROOT).last()));
    EXPECT_EQ(ModuleOf(const_cast<st_topic*>(newValve), "A")->strRoot, "VALVE-");
    EXPECT_EQ(ItemNames(ModuleOf(const_cast<st_topic*>(newValve), "A")), QStringList{"VALVE--V"});
}

TEST_F(ItemPersistence, RecordsFollowTheirDevicesWithIdentifiersOfTheirOwners)
{
    FillTwoDevices();
    ASSERT_EQ(items.SaveItems(), 1);
    const std::vector<Record> records = StoredRecords();
    QStringList order;
    // A record with a name of its own becomes, for example, "TOPIC PUMP"; HEADER and BLOCK stand
    // alone because their text is empty.
    for (const Record& record : records)
        order.append(record.name + (record.text.isEmpty() ? QString() : u' ' + record.text));
    // Input items by first bit (the array at 0, the word at bit 16, the real
    // at 0 before the array: same first bit, later in the module's list),
    // then the output bit.
    EXPECT_EQ(order, (QStringList{"HEADER", "TOPIC PUMP", "BLOCK", "TAG BLOCKA-REAL", "TAG BLOCKA-ARRAY",
                                  "TAG BLOCKA-W", "TAG BLOCKA-BIT", "BLOCK", "TAG BLOCKB-BYTE",
                                  "TOPIC DEVICE-A", "BLOCK", "TAG VALVE--V"}));
    // The walk relies on owners coming before what they own: device and module hold the
    // identifiers of the latest TOPIC and BLOCK, against which the records that follow are
    // checked.
    QSet<uint32_t> identifiers;
    uint32_t device = 0;
    uint32_t module = 0;
    for (const Record& record : records) {
        // HEADER carries zero in both numbers and has to be passed over before the checks for
        // nonzero, unique identifiers.
        if (record.name == "HEADER") {
            EXPECT_EQ(record.a, 0u);
            EXPECT_EQ(record.b, 0u);
            continue;
        }
        EXPECT_NE(record.a, 0u);
        EXPECT_FALSE(identifiers.contains(record.a)) << "identifiers are unique";
        identifiers.insert(record.a);
        if (record.name == "TOPIC") {
            EXPECT_EQ(record.b, 0u);
            device = record.a;
        } else if (record.name == "BLOCK") {
            EXPECT_EQ(record.b, device);
            module = record.a;
        } else {
            EXPECT_EQ(record.b, module);
        }
    }
    // The dictionary holds each name once.
    const std::vector<unsigned char> dictionary = readFileBytes(StoreFile(".Def").toStdString());
    // Each dictionary entry takes 104 bytes: four bytes, then up to 50 two-byte characters. A
    // whole number of entries also keeps the loop below inside the buffer.
    ASSERT_EQ(dictionary.size() % 104, 0u);
    QStringList names;
    for (size_t at = 0; at < dictionary.size(); at += 104) {
        QString name;
        // A name ends at the first zero character or at the end of its entry. The low byte comes
        // first: 0x54 followed by 0x00 gives 'T'.
        for (size_t unit = at + 4; unit < at + 104 && (dictionary[unit] || dictionary[unit + 1]); unit += 2)
            name += QChar(char16_t(dictionary[unit] | dictionary[unit + 1] << 8));
        names.append(name);
    }
    // A set drops duplicates, so the sizes agree only if no name was entered twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // Record names and field names share the one dictionary. Further names are allowed; only these
    // must be present.
    for (const char* key :
         {"HEADER", "TOPIC", "BLOCK", "TAG", "m_szVersion", "m_dwServicePack", "m_bIsIOFile", "m_szName",
          "m_nEquip", "m_bActif", "m_nRefreshPeriod", "m_szTagNameRoot", "m_szIDModule", "m_nInputSize",
          "m_nOutputSize", "m_szSyntaxe", "m_dwOffset", "m_byIsReadOnly", "m_stItemDesc"})
        EXPECT_TRUE(names.contains(key)) << key;
}

TEST_F(ItemPersistence, AFailedSaveKeepsTheStoreAndSaysSo)
{
    FillTwoDevices();
    ASSERT_EQ(items.SaveItems(), 1);
    const std::vector<unsigned char> bin = readFileBytes(StoreFile(".Bin").toStdString());
    // Without a change, a save that did rewrite the file could produce the same bytes and the
    // comparison below would prove nothing.
    pump->strName = QStringLiteral("CHANGED");
    std::filesystem::remove(StoreFile(".Def").toStdString());
    // A directory under the dictionary's name cannot be opened as a file for writing, so the save
    // fails there while the .Bin file itself is untouched.
    std::filesystem::create_directory(StoreFile(".Def").toStdString());
    EXPECT_EQ(items.SaveItems(), 0);
    EXPECT_EQ(readFileBytes(StoreFile(".Bin").toStdString()), bin);
    ASSERT_EQ(host.boxes.size(), 1);
    // The message names the .Bin file although it is the .Def file that is blocked.
    EXPECT_EQ(host.boxes.front(), KelFormat(ConsoleString(33050), StoreFile(".Bin")));

    std::filesystem::remove_all(Folder().toStdString());
    EXPECT_EQ(items.SaveItems(), 0) << "no folder to write into";
    EXPECT_EQ(host.boxes.size(), 2);
}

TEST_F(ItemPersistence, LoadingStopsAtAnUnknownDeviceAndSkipsAnUnknownModule)
{
    st_topic* device = Declare(NewDeviceItem(), 3, {{"A", 16, 0}});
    // Writes a store from pairs of record name and value. The value is the device number for
    // TOPIC, the module key for BLOCK and the item name for TAG. Fields are put first, and
    // WriteNextRecord then writes them under the record's name.
    const auto writeStore = [](const QList<std::pair<QString, QString>>& records) {
        CAppSave save;
        ASSERT_TRUE(save.Open("ConfTag", 1, 0));
        for (const auto& [name, value] : records) {
            if (name == "TOPIC") {
                save.PutString("m_szName", "STORED");
                save.PutDWord("m_nEquip", value.toUInt());
            } else if (name == "BLOCK") {
                save.PutString("m_szTagNameRoot", "ROOT-");
                save.PutString("m_szIDModule", value);
            } else {
                const auto description = EncodeItemDesc(SingleItem(kByteInput, 0));
                save.PutString("m_szName", value);
                // The description says place 0 and this field says 1. The loaded item ends up at
                // 1, so the place is taken from m_dwOffset.
                save.PutDWord("m_dwOffset", 1);
                save.PutData("m_stItemDesc", description.data(), uint32_t(description.size()));
            }
            // Every record gets the same second argument, so an item finds its module by following
            // it in the store, not by this number.
            ASSERT_TRUE(save.WriteNextRecord(name, 1));
        }
        ASSERT_TRUE(save.Close());
    };
    // Device 9 is not declared, so loading ends at the first record and never reaches device 3,
    // though that one is declared. LoadItems still answers 1.
    writeStore({{"TOPIC", "9"}, {"TOPIC", "3"}, {"BLOCK", "A"}, {"TAG", "X"}});
    CDeviceMap otherDevices;
    {
        CUseTag fresh(host, otherDevices, 1, 0);
        EXPECT_EQ(fresh.LoadItems(), 1);
    }
    EXPECT_EQ(items.LoadItems(), 1);
    EXPECT_EQ(device->strName, "DEVICE-A") << "the first device of the store is not declared";
    EXPECT_TRUE(ModuleOf(device, "A")->items.empty());

    // An unknown module costs only its own items: SKIPPED is dropped, and reading resumes with the
    // next BLOCK, where KEPT finds module A.
    writeStore({{"TOPIC", "3"}, {"BLOCK", "NOPE"}, {"TAG", "SKIPPED"}, {"BLOCK", "A"}, {"TAG", "KEPT"}});
    EXPECT_EQ(items.LoadItems(), 1);
    EXPECT_EQ(device->strName, "STORED");
    EXPECT_EQ(device->nRefreshPeriod, 200) << "a missing refresh period reads 200";
    EXPECT_EQ(ModuleOf(device, "A")->strRoot, "ROOT-");
    EXPECT_EQ(ItemNames(ModuleOf(device, "A")), QStringList{"KEPT"});
    EXPECT_EQ(Unpacked(ModuleOf(device, "A")->items.front()->desc.dwPlace), 1u);
    EXPECT_EQ(ModuleOf(device, "A")->items.front()->dwOrigin, 0u);
}

TEST_F(ItemPersistence, AnItemRecordThatCannotBeAnItemIsLeftOut)
{
    st_topic* device = Declare(NewDeviceItem(), 3, {{"A", 16, 0}});
    CAppSave save;
    ASSERT_TRUE(save.Open("ConfTag", 1, 0));
    save.PutDWord("m_nEquip", 3);
    ASSERT_TRUE(save.WriteNextRecord("TOPIC", 0));
    save.PutString("m_szIDModule", "A");
    ASSERT_TRUE(save.WriteNextRecord("BLOCK", 2));
    // Writes one TAG record. Without an item the description field is missing altogether; cut
    // takes that many bytes off its end.
    const auto tag = [&](const QString& name, std::optional<ST_ITEM_DESC> item, uint32_t place,
                         size_t cut = 0) {
        save.PutString("m_szName", name);
        save.PutDWord("m_dwOffset", place);
        if (item) {
            const auto bytes = EncodeItemDesc(*item);
            save.PutData("m_stItemDesc", bytes.data(), uint32_t(bytes.size() - cut));
        }
        ASSERT_TRUE(save.WriteNextRecord("TAG", 3));
    };
    tag("NO-DESCRIPTION", std::nullopt, 0);
    tag("SHORT-DESCRIPTION", SingleItem(kByteInput, 0), 0, 1);
    // A word takes 16 bits, so from bit 1 it would end at bit 17, one past the 16 input bits of
    // module A.
    tag("PAST-THE-END", SingleItem(kWordInput, 0), 1);
    ST_ITEM_DESC badFormat = SingleItem(kByteInput, 0);
    // The format number is the only thing wrong with this item; the same byte item with a valid
    // format would fit the module.
    badFormat.Props().dwFormat = 99;
    tag("BAD-FORMAT", badFormat, 0);
    // Bit 15 is the last one of the module and still fits. The word after it covers bits 0 to 15
    // and so overlaps it, which is no reason to leave either out.
    tag("BIT", SingleItem(kBitInput, 0), 15);
    tag("WORD", SingleItem(kWordInput, 0), 0);
    ASSERT_TRUE(save.Close());

    // The bad records neither stop the load nor change its answer; the good ones after them are
    // still read.
    EXPECT_EQ(items.LoadItems(), 1);
    EXPECT_EQ(ItemNames(ModuleOf(device, "A")), (QStringList{"BIT", "WORD"}));
}

TEST_F(ItemPersistence, ADeviceNameInAnotherChannelsStoreIsInUse)
{
    // Channel 1 of board 1 keeps a device PUMP; board 3's store is never
    // looked at, as board 2 has no node.
    FakeItemTree otherTree;
    CDeviceMap otherDevices;
    CUseTag other(host, otherDevices, 1, 1);
    other.SetTreeCtrl(&otherTree);
    Declare(otherTree.AddLibraryItem("Other"), 3, {}, -1, &other);
    QString name = QStringLiteral("PUMP");
    ASSERT_EQ(other.SetDeviceName(otherTree.Children(TVI_ROOT).front(), name), 1);
    ASSERT_EQ(other.SaveItems(), 1);
    CDeviceMap boardThreeDevices;
    CUseTag boardThree(host, boardThreeDevices, 3, 0);
    boardThree.DeclareDevice(otherTree.AddLibraryItem("Far"), 4, -1, 1, 7);
    boardThree.EndDeclaration();
    name = QStringLiteral("FAR");
    // Both devices hang in the same tree, and Far was added second, so it is the last child.
    ASSERT_EQ(boardThree.SetDeviceName(otherTree.Children(TVI_ROOT).last(), name), 1);
    ASSERT_EQ(boardThree.SaveItems(), 1);

    host.boards = {{1, {156, 156}}, {3, {156}}};
    EXPECT_EQ(items.IsDeviceNameUsed(3, "PUMP"), 1);
    EXPECT_EQ(items.IsDeviceNameUsed(3, "FAR"), 0);
    // The store with PUMP is still on disk here; the zero protocol alone keeps it from being
    // searched.
    host.boards = {{1, {156, 0}}};
    EXPECT_EQ(items.IsDeviceNameUsed(3, "PUMP"), 0) << "a channel without a protocol has no store";
    // Board 2 closes the gap in the numbering, so the search now reaches board 3. That nothing was
    // saved for board 2 does not end it.
    host.boards = {{1, {156, 156}}, {2, {156}}, {3, {156}}};
    EXPECT_EQ(items.IsDeviceNameUsed(3, "FAR"), 1);

    // This channel's own store does not count.
    CDeviceMap ownDevices;
    // Same board and channel as the store that holds PUMP, and the host still lists it, so only
    // the exclusion of the own channel explains the 0.
    CUseTag own(host, ownDevices, 1, 1);
    EXPECT_EQ(own.IsDeviceNameUsed(3, "PUMP"), 0);
}

} // namespace
