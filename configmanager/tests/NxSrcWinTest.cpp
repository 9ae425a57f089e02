// The parameter access module for UTF-16 callers: every row of the table,
// the errors, configpath.ini reads and writes, the language value.

#include "NxSrcWin.h"

#include "PrivateProfile.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QDir>

#include <array>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::SettingsSandbox;

using Buffer = std::array<char16_t, NxSrcWinValueUnits>;
using ErrorBuffer = std::array<char16_t, NxSrcWinErrorUnits>;

// No length is passed, so the units have to end with a zero.
QString text(const char16_t* units)
{
    return QString::fromUtf16(units);
}

// The outcome of one call with both of its texts, so that a test can check value and error
// together.
struct Read
{
    int result;
    QString value;
    QString error;
};

// The buffers are zeroed first: a text that the call leaves alone reads as empty here, so tests
// that must tell "untouched" from "emptied" fill their own buffers instead.
Read getParam(int id)
{
    Buffer value{};
    ErrorBuffer error{};
    int result = NxSrcWin_GetParam(id, value.data(), error.data());
    return {result, text(value.data()), text(error.data())};
}

// An installation with every SYSTEM value set.
class ConfigManagerNxSrcWin : public testing::Test
{
protected:
    // The values mix strings and DWORDs on purpose of the table test: 70000 does not fit into 16
    // bits, and 0xFFFFFFFF shows how the sign is treated.
    void SetUp() override
    {
        m_settings.setSystemValue("Path", RegistryValue::string("/opt/Korvo/bin"));
        m_settings.setSystemValue("HelpPath", RegistryValue::string("/opt/Korvo/Help/"));
        m_settings.setSystemValue("sLanguage", RegistryValue::string("eng"));
        m_settings.setSystemValue("Service Pack", RegistryValue::dword(2));
        m_settings.setSystemValue("MAJOR VERSION", RegistryValue::dword(70000));
        m_settings.setSystemValue("MINOR VERSION", RegistryValue::string("3"));
        m_settings.setSystemValue("REVISION", RegistryValue::dword(1));
        m_settings.setSystemValue("BUILD NUMBER", RegistryValue::string("b12"));
        m_settings.setSystemValue("VERSION", RegistryValue::string("1.0.0 beta"));
        m_settings.setSystemValue("INCREMENTAL BUILD", RegistryValue::dword(0xFFFFFFFF));
        // IDs 4 and 11 are read from this file, found through the stored data folder; the other
        // rows come from the registry.
        m_settings.writeConfigPathIni("ConfigPath=demo\r\nNoSplashscreen=1\r\n");
        QDir().mkpath(m_settings.configFolder() + "/demo");
    }

    SettingsSandbox m_settings;
};

TEST_F(ConfigManagerNxSrcWin, EveryRowOfTheTableReadsItsValue)
{
    struct Row
    {
        int id;
        QString value;
    };
    // DWORDs are written as signed decimal numbers, so 0xFFFFFFFF becomes "-1". IDs 12 and 13 are
    // left out because they are unsupported, and IDs 0 and 1 because they have tests of their own.
    const Row rows[] = {
        {2, "/opt/Korvo/bin"}, // folders keep their case
        {3, "/opt/Korvo/Help/"},
        {4, m_settings.configFolder() + "/demo"},
        {5, m_settings.storedData()},
        {6, "ENG"}, // other values are upper-cased
        {7, "2"},   // REG_DWORD as decimal text
        {8, "70000"},
        {9, "3"},
        {10, "1"},
        {11, "1"},
        {14, "B12"},
        {15, "1.0.0 BETA"},
        {16, "-1"},
    };
    for (const Row& row : rows) {
        Read read = getParam(row.id);
        EXPECT_EQ(read.result, 1) << row.id << " " << read.error.toStdString();
        EXPECT_EQ(read.value, row.value) << row.id;
        EXPECT_EQ(read.error, "") << row.id;
    }
}

TEST_F(ConfigManagerNxSrcWin, IdZeroLooksForAValueNamedAfterTheSystemKey)
{
    // For ID 0 the name looked up is the system key's own path. No value has that name, so the
    // call fails and the path appears in the message.
    Read read = getParam(0);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.error, "Read param failure: SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27 failed");
}

TEST_F(ConfigManagerNxSrcWin, IdOneSucceedsWithoutTouchingTheValue)
{
    Buffer value{};
    // The two marks show which buffer the call touches: the value keeps its x, while the error
    // text is emptied on success.
    value[0] = u'x';
    ErrorBuffer error{};
    error[0] = u'e';
    EXPECT_EQ(NxSrcWin_GetParam(1, value.data(), error.data()), 1);
    EXPECT_EQ(value[0], u'x');
    EXPECT_EQ(error[0], 0);
}

TEST_F(ConfigManagerNxSrcWin, UnsupportedIdsFailWithTheirNumber)
{
    // 17, 20 and -1 lie outside the table, 12 and 13 are gaps inside it; all five get the same
    // message with their own number.
    for (int id : {17, 20, -1, 12, 13}) {
        Read read = getParam(id);
        EXPECT_EQ(read.result, 0) << id;
        EXPECT_EQ(read.error, QString("The ID %1 is not supported.").arg(id));
    }
}

TEST_F(ConfigManagerNxSrcWin, MissingValuesAndKeysLeaveTheBufferAndNameTheValue)
{
    // First only the value is missing, then the whole key. The two cases have different messages,
    // and in both the k shows that a failed read does not write to the value buffer.
    m_settings.removeSystemValue("Path");
    Buffer value{};
    value[0] = u'k';
    ErrorBuffer error{};
    EXPECT_EQ(NxSrcWin_GetParam(2, value.data(), error.data()), 0);
    EXPECT_EQ(text(error.data()), "Read param failure: Path failed");
    EXPECT_EQ(value[0], u'k');

    m_settings.writeStore("[SOFTWARE\\Other]\n");
    EXPECT_EQ(NxSrcWin_GetParam(3, value.data(), error.data()), 0);
    EXPECT_EQ(text(error.data()), "Can not open registry key which contains parameter : HelpPath.");
    EXPECT_EQ(value[0], u'k');
}

TEST_F(ConfigManagerNxSrcWin, RegistryTextsOfMoreThan124CharactersCannotBeRead)
{
    // 124 characters are the longest text that is read; with 125 the call fails and names the
    // value instead of returning a cut text.
    m_settings.setSystemValue("VERSION", RegistryValue::string(QString(124, 'v')));
    EXPECT_EQ(getParam(15).value, QString(124, 'V'));
    m_settings.setSystemValue("VERSION", RegistryValue::string(QString(125, 'v')));
    Read read = getParam(15);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.error, "Read param failure: VERSION failed");
}

TEST_F(ConfigManagerNxSrcWin, ConfigPathUsesTheConfigFolderAsItIsSpeltOnDisk)
{
    // The rename takes the demo folder along, so it is removed under the new path. After these
    // steps the disk holds only config/DEMO while the ini file still says demo, and the result has
    // to follow the disk in both parts of the path. This needs a file system that tells upper from
    // lower case.
    QDir(m_settings.storedData()).rename("Config", "config");
    QDir().mkpath(m_settings.storedData() + "/config/DEMO");
    QDir(m_settings.storedData() + "/config").rmdir("demo");
    EXPECT_EQ(getParam(4).value, m_settings.storedData() + "/config/DEMO");

    // Writes go to the same file; no second folder appears.
    EXPECT_EQ(NxSrcWin_SetParam(11, u"0", static_cast<char16_t*>(nullptr)), 1);
    EXPECT_EQ(korvo::profile::readProfileString(m_settings.storedData() + "/config/configpath.ini", "SYSTEM",
                                                "NoSplashscreen", ""),
              "0");
    // A write that built its path from the fixed spelling "Config" would have made this folder.
    EXPECT_FALSE(QDir(m_settings.storedData() + "/Config").exists());
}

TEST_F(ConfigManagerNxSrcWin, BackslashesInTheStoredDataFolderBecomeSlashes)
{
    // Every separator is turned, the leading one too, so /tmp/x would be stored as \tmp\x. Both
    // the folder itself and the path built on it have to come back with slashes.
    QString windowsStyle = m_settings.storedData();
    windowsStyle.replace('/', '\\');
    m_settings.setSystemValue("StoredDataDirectory", RegistryValue::string(windowsStyle));
    EXPECT_EQ(getParam(5).value, m_settings.storedData());
    EXPECT_EQ(getParam(4).value, m_settings.configFolder() + "/demo");
}

TEST_F(ConfigManagerNxSrcWin, ConfigPathMustNameOneFolder)
{
    // An empty value, a missing one, the parent folder and names containing either separator are
    // all refused. They share the message of an unreadable value, so a caller can't tell them
    // apart by the text.
    for (const char* line : {"ConfigPath=\r\n", "NoSplashscreen=0\r\n", "ConfigPath=..\r\n",
                             "ConfigPath=..\\..\\etc\r\n", "ConfigPath=a/b\r\n"}) {
        m_settings.writeConfigPathIni(line);
        Read read = getParam(4);
        EXPECT_EQ(read.result, 0) << line;
        EXPECT_EQ(read.error, "Read param failure: ConfigPath failed") << line;
    }
}

TEST_F(ConfigManagerNxSrcWin, IniValuesNeedTheStoredDataFolder)
{
    // The ini file is located through StoredDataDirectory, so the message names that registry
    // value and not NoSplashscreen, which was asked for.
    m_settings.removeSystemValue("StoredDataDirectory");
    Read read = getParam(11);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.error, "Read param failure: StoredDataDirectory failed");
}

TEST_F(ConfigManagerNxSrcWin, ConfigPathReadsFromAUtf16File)
{
    korvo::profile::makeProfileUnicode(m_settings.configPathIni());
    // This check makes sure that the read below really meets a UTF-16 file.
    EXPECT_EQ(korvo::profile::profileEncoding(m_settings.configPathIni()),
              korvo::profile::ProfileEncoding::Utf16LittleEndian);
    EXPECT_EQ(getParam(4).value, m_settings.configFolder() + "/demo");
}

TEST_F(ConfigManagerNxSrcWin, GetParamIntConvertsTheLeadingDigits)
{
    int result = -5;
    // The cast gives the null pointer the UTF-16 type, as the module also has an 8-bit form. A
    // null error buffer is accepted and simply gets no text.
    EXPECT_EQ(NxSrcWin_GetParamInt(8, &result, static_cast<char16_t*>(nullptr)), 1);
    EXPECT_EQ(result, 70000);
    // Leading blanks are skipped and the conversion stops at the first character that is no digit,
    // so "  12rc" gives 12.
    m_settings.setSystemValue("MINOR VERSION", RegistryValue::string("  12rc"));
    EXPECT_EQ(NxSrcWin_GetParamInt(9, &result, static_cast<char16_t*>(nullptr)), 1);
    EXPECT_EQ(result, 12);
    EXPECT_EQ(NxSrcWin_GetParamInt(11, &result, static_cast<char16_t*>(nullptr)), 1);
    EXPECT_EQ(result, 1);

    // The -5 shows that a failed call leaves the caller's number alone.
    result = -5;
    ErrorBuffer error{};
    EXPECT_EQ(NxSrcWin_GetParamInt(17, &result, error.data()), 0);
    EXPECT_EQ(result, -5);
    EXPECT_EQ(text(error.data()), "The ID 17 is not supported.");
}

TEST_F(ConfigManagerNxSrcWin, GetParamIntOfTheLanguageIsZeroOnlyForFrench)
{
    // ID 6 is not converted by its digits: the whole text is compared with FRA in any case. FRANCE
    // therefore gives 4, not 0, and an empty value still succeeds with 4.
    const std::pair<const char*, int> cases[] = {{"fra", 0}, {"FRA", 0}, {"ENG", 4}, {"", 4}, {"FRANCE", 4}};
    for (const auto& [language, expected] : cases) {
        m_settings.setSystemValue("sLanguage", RegistryValue::string(language));
        int result = -1;
        EXPECT_EQ(NxSrcWin_GetParamInt(6, &result, static_cast<char16_t*>(nullptr)), 1) << language;
        EXPECT_EQ(result, expected) << language;
    }
}

TEST_F(ConfigManagerNxSrcWin, InitLanguageFollowsIdSixAndKeepsItsValueWhenUnreadable)
{
    m_settings.setSystemValue("sLanguage", RegistryValue::string("Fra"));
    NxSrcWin_InitLanguage();
    EXPECT_EQ(NxSrcWin_Language(), NxSrcWinLanguageFrench);
    // With the value gone the second call can't read ID 6 and leaves the language French. The last
    // step sets English, which also resets this module-wide value for the tests that follow.
    m_settings.removeSystemValue("sLanguage");
    NxSrcWin_InitLanguage();
    EXPECT_EQ(NxSrcWin_Language(), NxSrcWinLanguageFrench);
    m_settings.setSystemValue("sLanguage", RegistryValue::string("ENG"));
    NxSrcWin_InitLanguage();
    EXPECT_EQ(NxSrcWin_Language(), NxSrcWinLanguageEnglish);
}

TEST_F(ConfigManagerNxSrcWin, SetParamStoresOnlyTheConfigurationFoldersName)
{
    ErrorBuffer error{};
    // What follows the last backslash or slash is stored, in its own case; a text without any
    // separator is stored whole.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"C:\\DATA\\CONFIG\\PLANT2", "PLANT2"},
        {u"/srv/korvo/Config/plant3", "plant3"},
        {u"bare", "bare"},
    };
    for (const auto& [value, stored] : cases) {
        EXPECT_EQ(NxSrcWin_SetParam(4, value, error.data()), 1) << stored;
        EXPECT_EQ(korvo::profile::readProfileString(m_settings.configPathIni(), "SYSTEM", "ConfigPath", ""),
                  stored);
    }
    QDir().mkpath(m_settings.configFolder() + "/bare");
    // The folder part given when writing is lost: the name is joined to the sandbox's
    // configuration folder.
    EXPECT_EQ(getParam(4).value, m_settings.configFolder() + "/bare");
}

TEST_F(ConfigManagerNxSrcWin, SetParamWritesTheSplashSwitch)
{
    EXPECT_EQ(NxSrcWin_SetParam(11, u"0", static_cast<char16_t*>(nullptr)), 1);
    EXPECT_EQ(korvo::profile::readProfileString(m_settings.configPathIni(), "SYSTEM", "NoSplashscreen", ""),
              "0");
    // Writing one value keeps the others of the section.
    EXPECT_EQ(korvo::profile::readProfileString(m_settings.configPathIni(), "SYSTEM", "ConfigPath", ""),
              "demo");
}

TEST_F(ConfigManagerNxSrcWin, SetParamCreatesConfigpathIniWhenMissing)
{
    // With the file gone, the call has to create it and its SYSTEM section before it can store the
    // name.
    QDir(m_settings.configFolder()).remove("configpath.ini");
    QDir(m_settings.storedData()).rmdir("Config");
    EXPECT_EQ(NxSrcWin_SetParam(4, u"/x/config/config01", static_cast<char16_t*>(nullptr)), 1);
    EXPECT_EQ(korvo::profile::readProfileString(m_settings.configPathIni(), "SYSTEM", "ConfigPath", ""),
              "config01");
}

TEST_F(ConfigManagerNxSrcWin, SetParamRefusesRegistryRowsAndNamelessFolders)
{
    // The file is removed first, so that a write by either refused call would show up as a new
    // file.
    QDir(m_settings.configFolder()).remove("configpath.ini");
    ErrorBuffer error{};
    EXPECT_EQ(NxSrcWin_SetParam(2, u"/elsewhere", error.data()), 0);
    EXPECT_EQ(text(error.data()), "Writing in registry is not allowed.");
    EXPECT_FALSE(QFile::exists(m_settings.configPathIni()));
    EXPECT_EQ(getParam(2).value, "/opt/Korvo/bin");

    // Nothing follows the last backslash, so there is no name to store; the call gives up before
    // it creates the file.
    EXPECT_EQ(NxSrcWin_SetParam(4, u"C:\\DATA\\CONFIG\\", error.data()), 0);
    EXPECT_EQ(text(error.data()), "Impossible to write ConfigPath in ini file.");
    EXPECT_FALSE(QFile::exists(m_settings.configPathIni()));
}

TEST_F(ConfigManagerNxSrcWin, SetParamOfIdOneAndUnknownIdsLeavesTheErrorBuffer)
{
    // These IDs fail with 0 and without any message, unlike the registry rows, so a caller must
    // not rely on the error text after a failure. ID 1, which succeeds when read, fails here.
    for (int id : {1, 17, 20, -3, 12}) {
        ErrorBuffer error{};
        error[0] = u'!';
        EXPECT_EQ(NxSrcWin_SetParam(id, u"x", error.data()), 0) << id;
        EXPECT_EQ(error[0], u'!') << id;
    }
}

TEST_F(ConfigManagerNxSrcWin, AFailedIniWriteNamesTheValue)
{
    // With only the read right left on the file, the write has to fail.
    QFile::setPermissions(m_settings.configPathIni(), QFileDevice::ReadOwner);
    ErrorBuffer error{};
    EXPECT_EQ(NxSrcWin_WriteIniParam(u"NoSplashscreen", u"1", error.data()), 0);
    EXPECT_EQ(text(error.data()), "Impossible to write NoSplashscreen in ini file.");
}

TEST(ConfigManagerNxSrcWinErrors, ErrorTextsByCodeAreCopiedWhole)
{
    // The name is put in for codes 6 and 7 only; the texts of 0, 8 and 15 ignore it, and code 3
    // stands for a number without a text of its own.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {6, "Read param failure: Path failed"},
        {7, "Can not open registry key which contains parameter : Path."},
        {8, "Open registry failed"},
        {15, "Writing in registry is not allowed."},
        {3, "Error unknown."},
    };
    for (const auto& [code, expected] : cases) {
        // The buffer is filled with marks so that its last unit tells how much was written: a copy
        // that stopped at the terminator would leave a # there. Callers must therefore pass a
        // buffer of the full NxSrcWinErrorUnits.
        ErrorBuffer error;
        error.fill(u'#');
        NxSrcWin_ErrorText(code, u"Path", error.data());
        EXPECT_EQ(text(error.data()), expected) << code;
        EXPECT_EQ(error.back(), 0) << code; // the rest of the composed buffer came along
    }
    // A null buffer is accepted; the call has to return without writing.
    NxSrcWin_ErrorText(6, u"Path", static_cast<char16_t*>(nullptr));
}

TEST(ConfigManagerNxSrcWinErrors, LongTextsAreCutToTheErrorBuffer)
{
    ErrorBuffer error;
    // The name alone is 400 units long. The result fills the buffer up to its last unit, which is
    // kept for the terminator.
    std::u16string longName(400, u'n');
    NxSrcWin_ErrorText(6, longName.c_str(), error.data());
    EXPECT_EQ(text(error.data()).size(), NxSrcWinErrorUnits - 1);
}

TEST(ConfigManagerNxSrcWinErrors, RootKeyIsTheSystemKey)
{
    Buffer key;
    // As with the error texts, the zero in the last unit shows that the whole buffer is written,
    // so the caller's buffer needs all NxSrcWinValueUnits.
    key.fill(u'#');
    NxSrcWin_BuildRootKey(key.data());
    EXPECT_EQ(text(key.data()), "SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27");
    EXPECT_EQ(key.back(), 0);
}

TEST_F(ConfigManagerNxSrcWin, OpenHelpFileAppendsTheNameToTheHelpFolder)
{
    QDir().mkpath(m_settings.root() + "/help");
    QFile pdf(m_settings.root() + "/help/EtherNetIP.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    // The name is appended as it is, so the value has to end with a slash.
    m_settings.setSystemValue("HelpPath", RegistryValue::string(m_settings.root() + "/help/"));
    // The command true exits at once with success, so no viewer appears during the test.
    qputenv("KORVO_OPEN_PROGRAM", "true");
    ErrorBuffer error{};
    EXPECT_EQ(NxSrcWin_OpenHelpFile(u"EtherNetIP.pdf", error.data()), 1);
    // The file is missing, and the call fails although the open program would succeed; 2 is the
    // Windows code for a file that was not found.
    EXPECT_EQ(NxSrcWin_OpenHelpFile(u"Missing.pdf", error.data()), 0);
    EXPECT_EQ(text(error.data()), "Impossible to open Missing.pdf. Error 2.");
    qunsetenv("KORVO_OPEN_PROGRAM");
}

} // namespace
