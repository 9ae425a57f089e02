// The framework's translation points, built against both frameworks: the
// Japanese build (KEL_TEST_JAPANESE) shows the dictionary's texts where the
// points allow, the English build every text as stored.

#include "KelDictionaryFixture.h"
#include "KelSheetHost.h"
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlList.h"
#include "CAppPage.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"

#if defined(KEL_TEST_JAPANESE)
#include "CDictionary.h"
#endif

#include <QHash>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>

namespace {

#if defined(KEL_TEST_JAPANESE)
constexpr bool kJapanese = true;
#else
constexpr bool kJapanese = false;
#endif

// The text the build shows for a translated text.
QString shown(const char* english, const char* japanese)
{
    // Japanese literals are UTF-8 in the source, so both texts go through fromUtf8. Passing the
    // two together lets one expectation serve both builds.
    return QString::fromUtf8(kJapanese ? japanese : english);
}

std::string translationEntries()
{
    using kel::test::dictionaryEntry;
    return dictionaryEntry("Name", "名前") + dictionaryEntry("Value", "値") +
           dictionaryEntry("Speed", "速度") + dictionaryEntry("Speed of the port", "ポートの速度") +
           dictionaryEntry("Vendor Name", "ベンダー名") + dictionaryEntry("Device Type", "デバイスタイプ") +
           dictionaryEntry("bytes", "バイト") + dictionaryEntry("ms", "ミリ秒") +
           dictionaryEntry("Profile unit", "プロファイルの単位") +
           dictionaryEntry("Profile name", "プロファイルの名前") + dictionaryEntry("Slow", "低速") +
           dictionaryEntry("Fast", "高速") + dictionaryEntry("???", "不明");
}

// Gives each test a dictionary folder, a message sink, a sheet host and resources. The folder is
// declared first, so it is in place before the resources are constructed and is removed after
// them. The map holds plain pointers to profiles made by the resources, and the fixture never
// deletes them.
class KelTranslationPoints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dictionary pointer is checked only after Init, and the file is written after Init
        // too, which is why the Japanese build loads it explicitly below.
        resources.Init();
        folder.Write(kel::test::dictionaryText(translationEntries()));
#if defined(KEL_TEST_JAPANESE)
        ASSERT_NE(CDictionary::m_pDictionary, nullptr);
        CDictionary::m_pDictionary->Load();
#endif
        // Starting with an empty sink lets a test count exactly the messages it causes itself.
        ASSERT_TRUE(sink.messages.isEmpty());
    }
    // The profile of the alias, made on first use.
    CAppParamGroup* Profile(const QString& alias, bool& made)
    {
        // The caller learns whether the profile is new, so that it can fill it just once.
        made = !profiles.contains(alias);
        if (made)
            profiles.insert(alias, resources.CreateProfile(alias));
        return profiles.value(alias);
    }
    // Ties the parameter to a profile by its alias and stores an entry whose name is the text to
    // show. A second call with another key adds to the same profile.
    void ProfileEntry(CAppParam& param, const char* key, const char* name)
    {
        param.SetAlias(QStringLiteral("KEL_TRANSLATED"));
        auto* entry = new CAppParam;
        entry->SetName(QString::fromUtf8(name));
        bool made = false;
        Profile(QStringLiteral("KEL_TRANSLATED"), made)->SetAt(QString::fromUtf8(key), entry);
    }
    // Opens the page on the parameter and gives the script its list.
    void OpenList(CAppParam& param, const char* page, unsigned listId,
                  const std::function<void(CAppCtrlList&)>& script)
    {
        // The alias is derived from the page, so "ConfigList" gives KEL_LISTED_CONFIGLIST and
        // pages do not share a profile.
        const QString alias = QStringLiteral("KEL_LISTED_") + QString::fromUtf8(page).toUpper();
        param.SetAlias(alias);
        bool made = false;
        CAppParamGroup* profile = Profile(alias, made);
        // The link is added only to a new profile. One test opens ConfigList three times and would
        // otherwise add a link each time.
        if (made)
            profile->SetAt(QStringLiteral("SYS_LINK"), new CAppParamGroup(QString::fromUtf8(page)),
                           CAppParamGroup::ADD_AUTO_KEY);
        int seen = 0;
        // The lambda captures locals by reference and is meant only for the OnProperties call
        // below; each OpenList sets a new one.
        host.script = [&](CAppSheetDialog&, CAppSheet& sheet) {
            CAppPage* shownPage = sheet.GetAppPage(0);
            ASSERT_NE(shownPage, nullptr);
            // The list is found by its object name, which is the control number in decimal, such
            // as "13512".
            auto* list = shownPage->findChild<CAppCtrlList*>(QString::number(listId));
            ASSERT_NE(list, nullptr);
            script(*list);
            ++seen;
        };
        resources.OnProperties(&param, nullptr, nullptr, nullptr);
        // A fatal assertion inside the lambda only leaves the lambda. The count then stays 0 and
        // fails here, as it does when no sheet was opened at all.
        EXPECT_EQ(seen, 1);
    }

    kel::test::DictionaryFolder folder;
    kel::test::ScriptedSink sink;
    kel::test::ScriptedSheetHost host;
    CAppResources resources;
    QHash<QString, CAppParamGroup*> profiles;
};

TEST_F(KelTranslationPoints, NamesAreTranslatedOnlyWhenAskedAndNeverTheDevicesOwnTwo)
{
    struct Case
    {
        const char* name;
        int translate;
        const char* japanese;
    };
    // The last column is what the Japanese build shows. Where it equals the name, no translation
    // is expected: because none was asked for, because the name is one of the two exempt ones, or
    // because the dictionary lacks it.
    const Case cases[] = {
        {"Speed", 0, "Speed"},
        {"Speed", 1, "速度"},
        {"Vendor Name", 1, "Vendor Name"},
        {"Device Type", 1, "Device Type"},
        {"Not in the dictionary", 1, "Not in the dictionary"},
    };
    for (const Case& c : cases) {
        CAppParamNumeric param(QString::fromUtf8(c.name));
        EXPECT_EQ(param.GetName(nullptr, c.translate), shown(c.name, c.japanese)) << c.name << c.translate;
        // These resources hold no profile for the parameter, so passing them must not change the
        // answer.
        EXPECT_EQ(param.GetName(&resources, c.translate), shown(c.name, c.japanese)) << c.name << c.translate;
    }
}

TEST_F(KelTranslationPoints, HelpAndTheClassUnitAreTranslated)
{
    CAppParamNumeric param(QStringLiteral("Speed"));
    param.SetHelp(QStringLiteral("Speed of the port"));
    param.SetUnit(QStringLiteral("bytes"));
    EXPECT_EQ(param.GetHelp(), shown("Speed of the port", "ポートの速度"));
    EXPECT_EQ(param.GetUnit(), shown("bytes", "バイト"));
    EXPECT_EQ(param.GetUnit(&resources), shown("bytes", "バイト"));
}

TEST_F(KelTranslationPoints, ANeverTranslatedParameterShowsEveryTextAsStored)
{
    CAppParamEnumSingle choice(QStringLiteral("Speed"));
    choice.SetHelp(QStringLiteral("Speed of the port"));
    choice.SetUnit(QStringLiteral("ms"));
    choice.AddEntry(1, QStringLiteral("Slow"));
    choice.AddEntry(2, QStringLiteral("Fast"));
    choice.SetVariant(CAppVariant(quint32(2)));
    // The flag is set after all the texts are stored and still governs them, so translation
    // happens when a text is read and not when it is set.
    choice.ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
    EXPECT_EQ(choice.GetName(nullptr, 1), QStringLiteral("Speed"));
    EXPECT_EQ(choice.GetHelp(), QStringLiteral("Speed of the port"));
    EXPECT_EQ(choice.GetUnit(), QStringLiteral("ms"));
    EXPECT_EQ(choice.GetFmtValue(), QStringLiteral("Fast"));
    quint32 value = 0;
    QString text;
    choice.GetEntry(0, value, text);
    EXPECT_EQ(text, QStringLiteral("Slow"));
}

// Both profile texts have dictionary entries, yet they are returned unchanged even with
// translation asked for. Only the unit set on the parameter itself is translated.
TEST_F(KelTranslationPoints, TheProfilesNameAndUnitAreShownAsFound)
{
    CAppParamNumeric param(QStringLiteral("Speed"));
    param.SetUnit(QStringLiteral("bytes"));
    ProfileEntry(param, "SYS_NAME_VALUE", "Profile name");
    ProfileEntry(param, "SYS_UNIT_VALUE", "Profile unit");
    EXPECT_EQ(param.GetName(&resources, 1), QStringLiteral("Profile name"));
    EXPECT_EQ(param.GetUnit(&resources), QStringLiteral("Profile unit"));
    EXPECT_EQ(param.GetUnit(), shown("bytes", "バイト")) << "without resources the class's unit";
}

TEST_F(KelTranslationPoints, EntriesAreTranslatedButNotTheTextsOfAnIndexOutOfRange)
{
    CAppParamEnumSingle choice(QStringLiteral("Speed"));
    choice.AddEntry(1, QStringLiteral("Slow"));
    choice.AddEntry(2, QStringLiteral("Fast"));
    choice.SetVariant(CAppVariant(quint32(1)));
    quint32 value = 0;
    QString text;
    // The index counts from 0, so index 1 is the second entry, with value 2, while the current
    // value 1 selects "Slow".
    choice.GetEntry(1, value, text);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(text, shown("Fast", "高速"));
    EXPECT_EQ(choice.GetFmtValue(), shown("Slow", "低速"));

    // A marker put in beforehand shows that an index out of range leaves the caller's text alone
    // and reports one message instead.
    text = QStringLiteral("kept");
    choice.GetEntry(5, value, text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.at(0).contains(
        QStringLiteral("The value corresponding to the entry 5 does not exist in  (Speed).")))
        << sink.messages.at(0).toStdString();

    // With no entries there is nothing to match the value, and the placeholder is returned.
    CAppParamEnumSingle empty(QStringLiteral("Speed"));
    EXPECT_EQ(empty.GetFmtValue(), QStringLiteral("???")) << "the dictionary's entry for ??? is not used";
}

TEST_F(KelTranslationPoints, TheColumnTitlesOfTheConfigurationListsAreTranslated)
{
    CAppParamGroup group(QStringLiteral("Speed"));
    // Both lists sit on the same page and are told apart only by their number.
    for (unsigned id : {13512u, 13528u}) {
        OpenList(group, "ConfigList", id, [](CAppCtrlList& list) {
            EXPECT_EQ(list.headerItem()->text(0), shown("Name", "名前"));
            EXPECT_EQ(list.headerItem()->text(1), shown("Value", "値"));
        });
    }
    group.ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
    OpenList(group, "ConfigList", 13512, [](CAppCtrlList& list) {
        EXPECT_EQ(list.headerItem()->text(0), shown("Name", "名前"))
            << "the flag plays no part in the titles";
    });
}

TEST_F(KelTranslationPoints, TheSingleChoiceListShowsATranslatedTitleAndEntries)
{
    CAppParamEnumSingle choice(QStringLiteral("Speed"));
    choice.AddEntry(1, QStringLiteral("Slow"));
    choice.AddEntry(2, QStringLiteral("Fast"));
    choice.SetVariant(CAppVariant(quint32(1)));
    // Clearing the flag first and then setting it or nothing makes each pass independent of the
    // one before. The title is translated in both passes; only the entry texts follow the flag.
    for (bool never : {false, true}) {
        choice.ModifyFlags(CAppParam::FLAG_NEVER_TRANSLATED,
                           never ? quint32(CAppParam::FLAG_NEVER_TRANSLATED) : 0u);
        OpenList(choice, "EnumSingle", 13605, [never](CAppCtrlList& list) {
            EXPECT_EQ(list.headerItem()->text(0), shown("Name", "名前"));
            ASSERT_EQ(list.GetCount(), 2);
            EXPECT_EQ(list.topLevelItem(1)->text(0), never ? QStringLiteral("Fast") : shown("Fast", "高速"));
        });
    }
}

} // namespace
