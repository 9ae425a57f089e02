// The item browser's 8-bit reader: 54-byte dictionary records, 8-bit texts,
// its two forms of file names and its folder from parameter id 4 or 2.

#include "ItemStoreTestSupport.h"

#include "CAppLoad.h"

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;
using korvo::registry::RegistryValue;

// Writes one small store in 8-bit form and reads it back through CAppLoad8, once from the
// configuration folder and once from the program folder. The fixture builds the dictionary first,
// then a record whose elements refer to it by number; a shared helper checks each value, so
// fixture and helper must change together. A last test gives the reader a dictionary of the wrong
// record size and then no files at all.
Bytes AnsiTexts(const std::vector<std::string>& texts)
{
    Bytes bytes;
    for (const std::string& text : texts) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    return bytes;
}

// A store in 8-bit form: "TOPIC" with a name, a word and a list.
void WriteAnsiStore(const std::filesystem::path& def, const std::filesystem::path& bin)
{
    // With a name field of 50 bytes each record takes 4 + 50 = 54 bytes, so these five names make
    // 270.
    Bytes dictionary;
    AppendName(dictionary, 1, u"TOPIC", 50, true);
    AppendName(dictionary, 2, u"m_szName", 50, true);
    AppendName(dictionary, 3, u"m_nEquip", 50, true);
    AppendName(dictionary, 4, u"list", 50, true);
    AppendName(dictionary, 5, u"empty", 50, true);
    writeFileBytes(def, dictionary);
    Bytes elements;
    // The literal is split after \xDC because a hex escape takes every hex digit that follows, and
    // F is one.
    AppendElement(elements, 1, 2,
                  AnsiTexts({"PR\xDC"
                             "F"}));
    AppendElement(elements, 1, 3, Word(12));
    AppendElement(elements, 2, 4, AnsiTexts({"A", "BC"}));
    // Count 0 and no data: the key is present in the record but holds no value.
    AppendElement(elements, 0, 5, {});
    Bytes records;
    AppendRecord(records, 4, 0, 1, elements);
    writeFileBytes(bin, records);
}

class ItemStoreAnsiReader : public testing::Test
{
protected:
    void SetUp() override
    {
        // The 8-bit settings lie below the versioned system key.
        SettingsSandbox& settings = m_folder.settings();
        // This value names the subkey used in the next line, so both must carry the same version.
        settings.setValue(SettingsSandbox::systemKey(), "LastInstalledVersion", RegistryValue::string("2.1"));
        const QString versioned = SettingsSandbox::systemKey() + "\\2.1\\SYSTEM";
        settings.setValue(versioned, "StoredDataDirectory", RegistryValue::string(settings.storedData()));
        settings.setValue(versioned, "Path", RegistryValue::string(settings.root() + "/Programs"));
        std::filesystem::create_directories(settings.root().toStdString() + "/Programs");
    }
    void expectTopic(CAppLoad8& load)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; both tests
        // therefore call it last.
        ASSERT_TRUE(load.Open());
        ASSERT_TRUE(load.ReadFirstRecord());
        QByteArray record;
        load.GetRecordName(record);
        EXPECT_EQ(record, "TOPIC");
        QByteArray name;
        EXPECT_TRUE(load.GetString("m_szName", name));
        EXPECT_EQ(name, QByteArray("PR\xDC"
                                   "F"));
        uint32_t equip = 0;
        EXPECT_TRUE(load.GetDWord("m_nEquip", equip));
        EXPECT_EQ(equip, 12u);
        QList<QByteArray> list;
        EXPECT_TRUE(load.GetStringList("list", list));
        EXPECT_EQ(list, (QList<QByteArray>{"A", "BC"}));
        // The getter succeeds for an element of count 0 without writing to its target.
        QByteArray kept = "kept";
        EXPECT_TRUE(load.GetString("empty", kept));
        EXPECT_EQ(kept, "kept") << "no value leaves the target as it was";
        EXPECT_FALSE(load.ReadNextRecord());
        EXPECT_TRUE(load.IsEndOfFile());
    }

    StoreFolder m_folder;
};

TEST_F(ItemStoreAnsiReader, ReadsAChannelStoreOfTheConfigurationFolder)
{
    WriteAnsiStore(m_folder.file("ConfTag1_0.Def"), m_folder.file("ConfTag1_0.Bin"));
    CAppLoad8 load;
    load.SetFileNames("ConfTag", 1, 0);
    expectTopic(load);
}

TEST_F(ItemStoreAnsiReader, ReadsAStoreByItsBaseNameFromTheProgramFolder)
{
    const std::filesystem::path programs = m_folder.settings().root().toStdString() + "/Programs";
    WriteAnsiStore(programs / "Items.Def", programs / "Items.Bin");
    // Parameter id 2 selects the program folder, and the form of SetFileNames with one argument
    // adds no board or channel to the name.
    CAppLoad8 load(2);
    load.SetFileNames("Items");
    expectTopic(load);
}

TEST_F(ItemStoreAnsiReader, RefusesADictionaryOfUtf16RecordsAndAMissingOne)
{
    // One UTF-16 record is 4 + 100 = 104 bytes, which leaves a remainder of 50 when divided by 54.
    Bytes wide;
    AppendName(wide, 1, u"TOPIC");
    writeFileBytes(m_folder.file("ConfTag1_0.Def"), wide);
    writeFileBytes(m_folder.file("ConfTag1_0.Bin"), {});
    CAppLoad8 load;
    load.SetFileNames("ConfTag", 1, 0);
    EXPECT_FALSE(load.Open()) << "104 bytes are no multiple of 54";
    // No files were written for board 2, so the same reader fails to open again and then has no
    // first record.
    load.SetFileNames("ConfTag", 2, 0);
    EXPECT_FALSE(load.Open());
    EXPECT_FALSE(load.ReadFirstRecord());
}

} // namespace
