// The writer of an item store: both files pinned byte for byte, read back by
// the store's reader and by an independent reader, and saves that fail
// without touching the previous pair of files.

#include "ItemStoreTestSupport.h"

#include "CAppLoad.h"
#include "CAppSave.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

class ItemStoreWriter : public testing::Test
{
protected:
    Bytes bin() const { return readFileBytes(m_folder.file("ConfTag1_0.Bin")); }
    Bytes def() const { return readFileBytes(m_folder.file("ConfTag1_0.Def")); }
    // A store of two records: texts "A" and "BC" in one list, then a word.
    void saveSmallStore()
    {
        CAppSave save;
        ASSERT_TRUE(save.Open("ConfTag", 1, 0));
        ASSERT_TRUE(save.PutStringList("L", {"A", "BC"}));
        ASSERT_TRUE(save.WriteRecord("R", 0, 0));
        ASSERT_TRUE(save.PutDWord("V", 7));
        ASSERT_TRUE(save.WriteNextRecord("R", 5));
        ASSERT_TRUE(save.Close());
    }

    StoreFolder m_folder;
};

TEST_F(ItemStoreWriter, WritesBothFilesByteForByte)
{
    saveSmallStore();
    // Names are numbered on first use: the list's key, the record's name,
    // the word's key. The list holds 2 texts in 10 bytes.
    const Bytes expectedBin = {
        0x22, 0, 0, 0, 0,   0, 0,   0, 0, 0, 0, 0, 2, 0, 0, 0,  // L 34, a 0, b 0, "R"
        10,   0, 0, 0, 2,   0, 0,   0, 1, 0, 0, 0,              // n 10, 2 texts, "L"
        'A',  0, 0, 0, 'B', 0, 'C', 0, 0, 0,                    // "A" NUL "BC" NUL
        0x1C, 0, 0, 0, 2,   0, 0,   0, 5, 0, 0, 0, 2, 0, 0, 0,  // L 28, a 2 (counter), b 5, "R"
        4,    0, 0, 0, 1,   0, 0,   0, 3, 0, 0, 0, 7, 0, 0, 0}; // n 4, 1 value, "V", 7
    EXPECT_EQ(bin(), expectedBin);
    Bytes expectedDef;
    AppendName(expectedDef, 1, u"L");
    AppendName(expectedDef, 2, u"R");
    AppendName(expectedDef, 3, u"V");
    EXPECT_EQ(def(), expectedDef);
}

TEST_F(ItemStoreWriter, AnIndependentReaderReadsEveryKindOfElement)
{
    if (!haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; skipping the independent reader";
    CAppSave save;
    ASSERT_TRUE(save.Open("ConfTag", 1, 0));
    ASSERT_TRUE(save.PutString("m_szName", QStringLiteral("PUMP-\u00c9")));
    ASSERT_TRUE(save.PutString("m_szSyntaxe", QString()));
    ASSERT_TRUE(save.PutDWord("m_nEquip", 0x01020304));
    ASSERT_TRUE(save.PutDWordArray("words", {1, 0xFFFFFFFF}));
    ASSERT_TRUE(save.PutStringArray("list", {"A", "", "BC"}));
    ASSERT_TRUE(save.PutData("raw", "\x01\x02\x03", 3));
    ASSERT_TRUE(save.WriteRecord("TOPIC", 9, 0));
    ASSERT_TRUE(save.PutDWord("m_nEquip", 2));
    ASSERT_TRUE(save.WriteNextRecord("BLOCK", 9));
    ASSERT_TRUE(save.Close());

    QProcess reader;
    reader.start("python3",
                 {QString::fromStdString((sourceDir() / "itemstore/tests/ItemStoreReader.py").string()),
                  "--texts", "m_szName,m_szSyntaxe,list",
                  QString::fromStdString(m_folder.file("ConfTag1_0.Def").string()),
                  QString::fromStdString(m_folder.file("ConfTag1_0.Bin").string())});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"TOPIC a=9 b=0", "  m_szName count=1 n=14 PUMP-\u00c9",
                           "  m_szSyntaxe count=1 n=2 ", "  m_nEquip count=1 n=4 04030201",
                           "  words count=2 n=8 01000000ffffffff", "  list count=3 n=12 A||BC",
                           "  raw count=1 n=3 010203", "BLOCK a=2 b=9", "  m_nEquip count=1 n=4 02000000"}));
}

TEST_F(ItemStoreWriter, WhatIsWrittenReadsBackAlsoAcrossTheReadBuffer)
{
    // A record longer than the read buffer, between two small ones.
    const QByteArray large(40000, '\x5A');
    CAppSave save;
    ASSERT_TRUE(save.Open("ConfTag", 1, 0));
    for (uint32_t record = 0; record < 3; ++record) {
        ASSERT_TRUE(save.PutDWord("index", record));
        if (record == 1) {
            ASSERT_TRUE(save.PutData("large", large.constData(), uint32_t(large.size())));
        }
        ASSERT_TRUE(save.WriteNextRecord("R", record));
    }
    ASSERT_TRUE(save.Close());

    CAppLoad load;
    ASSERT_TRUE(load.Open("ConfTag", 1, 0));
    for (uint32_t record = 0; record < 3; ++record) {
        ASSERT_TRUE(record == 0 ? load.ReadFirstRecord() : load.ReadNextRecord()) << record;
        uint32_t index = 99;
        EXPECT_TRUE(load.GetDWord("index", index));
        EXPECT_EQ(index, record);
        EXPECT_EQ(load.GetA(), record + 2);
        EXPECT_EQ(load.GetB(), record);
        const auto* element = load.FindElement("large");
        ASSERT_EQ(element != nullptr, record == 1);
        if (element) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(element->pData), qsizetype(element->dwLength)),
                      large);
        }
    }
    EXPECT_FALSE(load.ReadNextRecord());
    EXPECT_TRUE(load.IsEndOfFile());
}

TEST_F(ItemStoreWriter, ARecordWithNothingPutFailsAndLeavesThePreviousStore)
{
    saveSmallStore();
    const Bytes oldBin = bin();
    const Bytes oldDef = def();

    CAppSave save;
    ASSERT_TRUE(save.Open("ConfTag", 1, 0));
    EXPECT_FALSE(save.WriteRecord("HEADER", 0, 0));
    EXPECT_FALSE(save.IsOk());
    EXPECT_FALSE(save.PutDWord("V", 1)) << "nothing is put once the store is not ok";
    EXPECT_FALSE(save.Close());
    EXPECT_EQ(bin(), oldBin);
    EXPECT_EQ(def(), oldDef);
}

TEST_F(ItemStoreWriter, EmptyListsWriteNoElementAndLongNamesAreRefused)
{
    CAppSave save;
    ASSERT_TRUE(save.Open("ConfTag", 1, 0));
    EXPECT_TRUE(save.PutDWordArray("words", {}));
    EXPECT_TRUE(save.PutStringList("texts", {}));
    EXPECT_FALSE(save.WriteRecord("R", 0, 0)) << "no element was put";

    ASSERT_TRUE(save.Open("ConfTag", 1, 0));
    EXPECT_TRUE(save.PutDWord(QString(49, 'K'), 1)) << "49 characters and the NUL fill the field";
    EXPECT_FALSE(save.PutDWord(QString(50, 'K'), 1));
    EXPECT_FALSE(save.IsOk());
}

TEST_F(ItemStoreWriter, AFailedSaveLeavesThePreviousPairWhole)
{
    saveSmallStore();
    const Bytes oldBin = bin();
    const Bytes oldDef = def();
    const auto writeOther = [](CAppSave& save) {
        return save.PutDWord("OTHER", 1) && save.WriteRecord("X", 0, 0);
    };

    // The dictionary's name is taken by a folder: the record file stays.
    {
        std::filesystem::remove(m_folder.file("ConfTag1_0.Def"));
        std::filesystem::create_directory(m_folder.file("ConfTag1_0.Def"));
        CAppSave save;
        ASSERT_TRUE(save.Open("ConfTag", 1, 0));
        ASSERT_TRUE(writeOther(save));
        EXPECT_FALSE(save.Close());
        EXPECT_EQ(bin(), oldBin);
        std::filesystem::remove(m_folder.file("ConfTag1_0.Def"));
        writeFileBytes(m_folder.file("ConfTag1_0.Def"), oldDef);
    }
    // The record file cannot be put in place after the dictionary was: the
    // previous dictionary is put back.
    {
        CAppSave save;
        ASSERT_TRUE(save.Open("ConfTag", 1, 0));
        ASSERT_TRUE(writeOther(save));
        std::filesystem::remove(m_folder.file("ConfTag1_0.Bin"));
        std::filesystem::create_directory(m_folder.file("ConfTag1_0.Bin"));
        EXPECT_FALSE(save.Close());
        EXPECT_EQ(def(), oldDef);
    }
    // No folder to write into.
    {
        std::filesystem::remove_all(m_folder.path());
        CAppSave save;
        EXPECT_FALSE(save.Open("ConfTag", 1, 0));
        EXPECT_FALSE(save.Close());
        EXPECT_FALSE(std::filesystem::exists(m_folder.path()));
    }
}

} // namespace
