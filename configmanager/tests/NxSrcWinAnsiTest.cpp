// The parameter access module for 8-bit callers (the item browser): the
// versioned system key, 8-bit values and limits, the French texts.

#include "NxSrcWin.h"

#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::SettingsSandbox;

using AnsiBuffer = std::array<char, NxSrcWinValueUnits>;
using AnsiErrorBuffer = std::array<char, NxSrcWinErrorUnits>;

// An installation of version 2.1: the values the 8-bit build reads lie below
// SOFTWARE\ORVANTA\KORVO for TZ46KMD27\2.1\SYSTEM.
class ConfigManagerNxSrcWinAnsi : public testing::Test
{
protected:
    // The value LastInstalledVersion at the system key names the subkey in which the other values
    // are looked up: "2.1" leads to 2.1\SYSTEM.
    void SetUp() override
    {
        m_settings.setValue(SettingsSandbox::systemKey(), "LastInstalledVersion",
                            RegistryValue::string("2.1"));
        setVersioned("StoredDataDirectory", RegistryValue::string(m_settings.storedData()));
        setVersioned("Path", RegistryValue::string("/opt/Prüfstand"));
        setVersioned("sLanguage", RegistryValue::string("fra"));
        // The same name is also set outside the versioned key. A read that ignored the version
        // would return /unversioned instead of /opt/Prüfstand.
        m_settings.setSystemValue("Path", RegistryValue::string("/unversioned"));
        m_settings.writeConfigPathIni("ConfigPath=Plant\r\n");
    }
    // The 2.1 in this key has to match the LastInstalledVersion set in SetUp, or the values
    // written here would not be found.
    void setVersioned(const QString& name, const RegistryValue& value)
    {
        m_settings.setValue(SettingsSandbox::systemKey() + "\\2.1\\SYSTEM", name, value);
    }
    // Both buffers start zeroed, so a call that leaves one untouched yields an empty string. The
    // error text is copied out only when the caller passes a string for it.
    std::pair<int, std::string> read(int id, std::string* error = nullptr)
    {
        AnsiBuffer value{};
        AnsiErrorBuffer errorText{};
        int result = NxSrcWin_GetParam(id, value.data(), errorText.data());
        if (error)
            *error = errorText.data();
        return {result, value.data()};
    }

    SettingsSandbox m_settings;
};

TEST_F(ConfigManagerNxSrcWinAnsi, ReadsBelowTheVersionedKeyInTheAnsiCodePage)
{
    // The ü comes back as the single byte FC of Windows-1252. The literal is split so that the
    // following f is not read as part of the hex escape.
    EXPECT_EQ(read(2), std::make_pair(1, std::string("/opt/Pr\xFC"
                                                     "fstand")));
    EXPECT_EQ(read(4), std::make_pair(1, (m_settings.configFolder() + "/Plant").toStdString()));
    // The stored "fra" is returned in capitals, while the folder of ID 2 above keeps its case.
    EXPECT_EQ(read(6), std::make_pair(1, std::string("FRA")));
}

TEST_F(ConfigManagerNxSrcWinAnsi, UpperCasingKeepsCharactersWithoutACapitalInTheCodePage)
{
    // The capital of µ in Unicode is a Greek letter that Windows-1252 lacks, so byte B5 stays,
    // while é goes from E9 to C9 and v to V.
    setVersioned("VERSION", RegistryValue::string("µé v1"));
    // µ has no capital in Windows-1252; é has.
    EXPECT_EQ(read(15), std::make_pair(1, std::string("\xB5\xC9 V1")));
}

TEST_F(ConfigManagerNxSrcWinAnsi, MissingSystemKeyOrVersionValueFails)
{
    std::string error;
    // The new store replaces the one from SetUp, so the system key itself is gone.
    m_settings.writeStore("[SOFTWARE\\Other]\n");
    EXPECT_EQ(read(2, &error).first, 0);
    EXPECT_EQ(error, "Open registry failed");

    // Here the system key exists through its SYSTEM subkey but has no LastInstalledVersion, which
    // gives another message than the missing key.
    m_settings.writeStore("[SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27\\SYSTEM]\n\"Path\"=\"/x\"\n");
    EXPECT_EQ(read(2, &error).first, 0);
    EXPECT_EQ(error, "Read param failure: LastInstalledVersion failed");

    // The version's name is read into 10 bytes.
    m_settings.setValue(SettingsSandbox::systemKey(), "LastInstalledVersion",
                        RegistryValue::string("1234567890"));
    // Ten characters and their terminator need eleven bytes, so the read fails with the same
    // message as for a missing value.
    EXPECT_EQ(read(2, &error).first, 0);
    EXPECT_EQ(error, "Read param failure: LastInstalledVersion failed");
}

TEST_F(ConfigManagerNxSrcWinAnsi, EightBitTextsOf250BytesCannotBeRead)
{
    // With its terminator this text takes 250 bytes and is still read whole; one character more
    // makes the read fail instead of cutting the text.
    setVersioned("VERSION", RegistryValue::string(QString(249, 'a')));
    EXPECT_EQ(read(15).second, std::string(249, 'A'));
    setVersioned("VERSION", RegistryValue::string(QString(250, 'a')));
    EXPECT_EQ(read(15).first, 0);
}

TEST_F(ConfigManagerNxSrcWinAnsi, FrenchTextsOnlyAfterInitLanguageReadsFra)
{
    std::string error;
    // The registry already says "fra", but the language value changes only through
    // NxSrcWin_InitLanguage, so this first message is English.
    read(17, &error);
    EXPECT_EQ(error, "The ID 17 is not supported.");
    EXPECT_EQ(NxSrcWin_Language<char>(), NxSrcWinLanguageEnglish);

    NxSrcWin_InitLanguage<char>();
    EXPECT_EQ(NxSrcWin_Language<char>(), NxSrcWinLanguageFrench);
    read(17, &error);
    EXPECT_EQ(error, "L'identifiant 17 n'est pas support\xE9.");
    AnsiErrorBuffer errorText{};
    // ID 2 is a registry row; the refusal comes in French, with é as byte E9.
    EXPECT_EQ(NxSrcWin_SetParam(2, "/x", errorText.data()), 0);
    EXPECT_EQ(std::string(errorText.data()), "L'\xE9"
                                             "criture dans le registre n'est pas autoris\xE9"
                                             "e.");

    // The UTF-16 build has its own language value and English texts only.
    EXPECT_EQ(NxSrcWin_Language<char16_t>(), NxSrcWinLanguageEnglish);

    // The language value is kept by the module, not by the fixture. Setting ENG and initialising
    // again leaves it English for later tests, including a repeat of this one.
    setVersioned("sLanguage", RegistryValue::string("ENG"));
    NxSrcWin_InitLanguage<char>();
    EXPECT_EQ(NxSrcWin_Language<char>(), NxSrcWinLanguageEnglish);
}

TEST_F(ConfigManagerNxSrcWinAnsi, SetParamWritesConfigpathIni)
{
    AnsiErrorBuffer error{};
    // Only the name after the last backslash is kept. Reading it back joins that name to the
    // sandbox's own configuration folder, and the byte FC survives both ways.
    EXPECT_EQ(NxSrcWin_SetParam(4,
                                "C:\\DATA\\CONFIG\\Pr\xFC"
                                "f",
                                error.data()),
              1)
        << error.data();
    EXPECT_EQ(read(4).second, (m_settings.configFolder() + "/Pr").toStdString() + "\xFC"
                                                                                  "f");
}

} // namespace
