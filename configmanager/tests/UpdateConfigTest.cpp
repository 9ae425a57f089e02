// The export that stamps a save into the active configuration's description.

#include "ConfigManagerExports.h"
#include "DescCnf.h"

#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using korvo::test::SettingsSandbox;

// The active configuration "demo", its description made on 1 February 2020.
QString activeDemoConfiguration(SettingsSandbox& settings)
{
    settings.writeConfigPathIni("ConfigPath=demo\r\n");
    QString folder = settings.configFolder() + "/demo";
    QDir().mkpath(folder);
    DescCnf_MakeUnicode(folder + "/DescCnf.ini");
    DescCnf_Write(folder + "/DescCnf.ini", "Create", "01.02.2020");
    // Both dates lie in the past, so a stamp with today's date can be told from them.
    DescCnf_Write(folder + "/DescCnf.ini", "Modif", "01.02.2020");
    return folder;
}

TEST(ConfigManagerUpdateConfig, StampsTodayAsModifAndKeepsTheOtherKeys)
{
    SettingsSandbox settings;
    const QString folder = activeDemoConfiguration(settings);

    // 1 is the answer for a stamp that was written; the two tests below expect 0 where none was.
    EXPECT_EQ(UpdateConfigDLL(), 1);
    EXPECT_EQ(DescCnf_Read(folder + "/DescCnf.ini", "Modif"), DescCnf_FormatDate(QDate::currentDate()));
    EXPECT_EQ(DescCnf_Read(folder + "/DescCnf.ini", "Create"), "01.02.2020");
}

TEST(ConfigManagerUpdateConfig, WithoutAnActiveConfigurationNothingIsWritten)
{
    SettingsSandbox settings;
    // The file exists but names no ConfigPath, so no configuration is active.
    settings.writeConfigPathIni("NoSplashscreen=1\r\n");
    EXPECT_EQ(UpdateConfigDLL(), 0);
    // An empty folder name could lead a write to the Config folder or to the stored data folder
    // itself, so both are searched.
    EXPECT_TRUE(QDir(settings.configFolder()).entryList({"DescCnf.ini"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(settings.storedData() + "/DescCnf.ini"));
}

TEST(ConfigManagerUpdateConfig, AStampThatCannotBeWrittenIsReported)
{
    SettingsSandbox settings;
    const QString folder = activeDemoConfiguration(settings);
    // The owner may read but not write, so the stamp fails while the last check can still read the
    // old date.
    QFile::setPermissions(folder + "/DescCnf.ini", QFileDevice::ReadOwner);

    EXPECT_EQ(UpdateConfigDLL(), 0);
    EXPECT_EQ(DescCnf_Read(folder + "/DescCnf.ini", "Modif"), "01.02.2020");
}

} // namespace
