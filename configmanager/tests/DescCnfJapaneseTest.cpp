// The Japanese build of the configuration manager: dates shown year first,
// 8-bit files read in CP932, and its export.

#include "ConfigManagerExports.h"
#include "DescCnf.h"

#include "SettingsSandbox.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using korvo::test::ScopedTempDir;

// Only a text of exactly ten characters is turned round: 05.03.2021 is shown as 2021.03.05, while
// 5.3.21 with six characters, the empty text and 05.03.20211 with eleven come back as stored.
TEST(ConfigManagerJapanese, TenCharacterDatesAreShownYearMonthDay)
{
    ScopedTempDir dir;
    QString path = QString::fromStdString((dir / "DescCnf.ini").string());
    const std::pair<const char*, const char*> cases[] = {
        {"05.03.2021", "2021.03.05"},
        {"5.3.21", "5.3.21"},
        {"", ""},
        {"05.03.20211", "05.03.20211"},
    };
    for (const auto& [stored, shown] : cases) {
        DescCnf_Write(path, "Create", stored);
        EXPECT_EQ(DescCnf_DateText(path, "Create"), shown) << stored;
        EXPECT_EQ(DescCnf_Read(path, "Create"), stored); // never rewritten
    }
}

TEST(ConfigManagerJapanese, MakeUnicodeReadsEightBitFilesInCp932)
{
    // The code page set here stays in force after the test body, so the last line sets
    // Windows-1252 again for the tests that follow in the same process.
    korvo::textcodec::setAnsiCodePage(korvo::textcodec::CodePage::Japanese932);
    ScopedTempDir dir;
    // In CP932 the byte pairs 93 FA and 96 7B are the two characters 日 and 本.
    std::string eightBit = "[desccnf]\r\nDescription=\x93\xFA\x96\x7B\r\n";
    korvo::test::writeFileText(dir / "DescCnf.ini", eightBit);
    QString path = QString::fromStdString((dir / "DescCnf.ini").string());
    DescCnf_MakeUnicode(path);
    EXPECT_EQ(DescCnf_Read(path, "Description"), "日本");
    korvo::textcodec::setAnsiCodePage(korvo::textcodec::CodePage::Windows1252);
}

TEST(ConfigManagerJapanese, UpdateConfigStampsTheModificationDate)
{
    korvo::test::SettingsSandbox settings;
    settings.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
    // The folder starts without a DescCnf.ini from this test, so the Modif date read back has to
    // come from the call.
    QDir().mkpath(settings.configFolder() + "/CONFIG01");
    EXPECT_EQ(UpdateConfigDLL(), 1);
    EXPECT_EQ(DescCnf_Read(settings.configFolder() + "/CONFIG01/DescCnf.ini", "Modif"),
              DescCnf_FormatDate(QDate::currentDate()));
}

} // namespace
