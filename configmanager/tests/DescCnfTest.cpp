// The description file: reads, writes, the UTF-16 conversion, the date texts.

#include "DescCnf.h"

#include "TestSupport.h"
#include "Utf16Files.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;
using korvo::test::utf16FileBytes;
using korvo::test::writeFileBytes;
using Bytes = std::vector<unsigned char>;

// Each test gets a folder of its own in which DescCnf.ini does not exist until the test makes it.
// Both path() and file() name that one file, the first for the DescCnf functions, the second for
// the helpers that compare raw bytes.
class ConfigManagerDescCnf : public testing::Test
{
protected:
    QString path() const { return QString::fromStdString((m_dir / "DescCnf.ini").string()); }
    std::filesystem::path file() const { return m_dir / "DescCnf.ini"; }
    ScopedTempDir m_dir;
};

TEST_F(ConfigManagerDescCnf, AnEightBitFileBecomesUtf16AndReadsTheSame)
{
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the f of "fstand" is one.
    std::string eightBit = "[desccnf]\r\nCreate=05.03.2021\r\nDescription=Pr\xFC"
                           "fstand\r\n";
    writeFileBytes(file(), Bytes(eightBit.begin(), eightBit.end()));
    DescCnf_MakeUnicode(path());
    EXPECT_EQ(readFileBytes(file()),
              utf16FileBytes(u"[desccnf]\r\nCreate=05.03.2021\r\nDescription=Prüfstand\r\n"));
    EXPECT_EQ(DescCnf_Read(path(), "Description"), "Prüfstand");
    // Keys are found whatever their case.
    EXPECT_EQ(DescCnf_Read(path(), "description"), "Prüfstand");
}

TEST_F(ConfigManagerDescCnf, AMissingFileIsCreatedWithTheMarkAndReadsEmpty)
{
    DescCnf_MakeUnicode(path());
    // These two bytes are the UTF-16 little-endian byte order mark; no section is written yet.
    EXPECT_EQ(readFileBytes(file()), (Bytes{0xFF, 0xFE}));
    for (const char* key : {"Create", "Modif", "Description", "Board Number"})
        EXPECT_EQ(DescCnf_Read(path(), key), "") << key;
}

TEST_F(ConfigManagerDescCnf, AnEmptyFileGetsNoMark)
{
    // A file that exists with zero bytes stays as it is, unlike a missing one, which is created
    // with the mark.
    writeFileBytes(file(), {});
    DescCnf_MakeUnicode(path());
    EXPECT_TRUE(readFileBytes(file()).empty());
}

TEST_F(ConfigManagerDescCnf, WritesStayUtf16OnceConverted)
{
    // The mark has to be there before the first write: the writes then keep to UTF-16, and the
    // first of them also adds the section.
    DescCnf_MakeUnicode(path());
    DescCnf_Write(path(), "Description", "Anlage Süd");
    DescCnf_Write(path(), "Board Number", "1");
    EXPECT_EQ(readFileBytes(file()),
              utf16FileBytes(u"[desccnf]\r\nDescription=Anlage Süd\r\nBoard Number=1\r\n"));
}

TEST_F(ConfigManagerDescCnf, ValuesAreReadUpTo1500Characters)
{
    DescCnf_MakeUnicode(path());
    // Of the 1600 characters written, the read returns the first 1500 and drops the last 100.
    DescCnf_Write(path(), "Description", QString(1600, 'd'));
    EXPECT_EQ(DescCnf_Read(path(), "Description"), QString(1500, 'd'));
}

TEST_F(ConfigManagerDescCnf, DatesAreShownAsStoredAndFormattedDayFirst)
{
    // In this build the ten-character text comes back unchanged; the Japanese build's test expects
    // 2021.03.05 for it.
    DescCnf_Write(path(), "Create", "05.03.2021");
    EXPECT_EQ(DescCnf_DateText(path(), "Create"), "05.03.2021");
    EXPECT_EQ(DescCnf_FormatDate(QDate(2026, 12, 14)), "14.12.2026");
    // Day and month are padded to two digits, so 5 March 2021 gives ten characters.
    EXPECT_EQ(DescCnf_FormatDate(QDate(2021, 3, 5)), "05.03.2021");
}

TEST_F(ConfigManagerDescCnf, AMissingFileReadsEmpty)
{
    EXPECT_EQ(DescCnf_Read(path(), "Create"), "");
    EXPECT_EQ(DescCnf_DateText(path(), "Modif"), "");
}

} // namespace
