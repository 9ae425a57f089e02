// The dictionary of the Japanese framework build: what a load adds, what it
// keeps, and what a file that cannot be read reports.

#include "CDictionary.h"
#include "KelDictionaryFixture.h"
#include "KelTestSink.h"

#include "CAppLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kel::test::dictionaryEntry;
using kel::test::dictionaryText;

// Gives each test its own dictionary and folder, and a sink that collects what a load reports.
// TearDown runs before the members are destroyed, so CAppLog never keeps a pointer to a dead sink.
class KelDictionary : public ::testing::Test
{
protected:
    void SetUp() override { CAppLog::SetPtr(&sink); }
    void TearDown() override { CAppLog::SetPtr(nullptr); }

    kel::test::DictionaryFolder folder;
    KelTestSink sink;
    CDictionary dictionary;
};

TEST_F(KelDictionary, TheLibraryMakesTheProcessDictionaryEmpty)
{
    // This is the process-wide object, made without any help from the fixture. An unknown text
    // comes back as it was given, which shows that the dictionary holds no entry for it.
    ASSERT_NE(CDictionary::m_pDictionary, nullptr);
    EXPECT_EQ(CDictionary::m_pDictionary->GetString(QStringLiteral("Name")), QStringLiteral("Name"));
}

TEST_F(KelDictionary, BeforeALoadEveryTextComesBackUnchanged)
{
    // The empty text and a text that is already Japanese pass through like the others.
    for (const char* text : {"Name", "Value", "", "名前"})
        EXPECT_EQ(dictionary.GetString(QString::fromUtf8(text)), QString::fromUtf8(text));
}

TEST_F(KelDictionary, ALoadAddsTheEntriesWithBothTextsAndKeysCompareExactly)
{
    // Of these five entries two count. The second "Name" comes too late, "Value" lacks its
    // Japanese text and the fourth lacks its English one. The last is accepted although its
    // element is called Other, and its &amp; is read as a plain &.
    folder.Write(dictionaryText(dictionaryEntry("Name", "名前") + dictionaryEntry("Name", "氏名") +
                                "  <Text Text_en=\"Value\"/>\n  <Text Text_jp=\"単位\"/>\n" +
                                "  <Other Text_en=\"Unit &amp; size\" Text_jp=\"単位とサイズ\"/>\n"));
    dictionary.Load();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join(u'\n').toStdString();
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Name")), QStringLiteral("名前")) << "the first entry wins";
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Value")), QStringLiteral("Value"))
        << "no Text_jp adds nothing";
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Unit & size")), QStringLiteral("単位とサイズ"));
    // A difference in case or a trailing space is enough to miss the entry.
    EXPECT_EQ(dictionary.GetString(QStringLiteral("name")), QStringLiteral("name"));
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Name ")), QStringLiteral("Name "));
}

TEST_F(KelDictionary, ASecondLoadAddsNewTextsAndReplacesNone)
{
    folder.Write(dictionaryText(dictionaryEntry("Name", "名前")));
    dictionary.Load();
    // Offers a different translation for a known text beside a new one; only the new one may take
    // effect.
    folder.Write(dictionaryText(dictionaryEntry("Name", "氏名") + dictionaryEntry("Value", "値")));
    dictionary.Load();
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Name")), QStringLiteral("名前"));
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Value")), QStringLiteral("値"));
}

TEST_F(KelDictionary, AMissingOrMalformedFileReportsTheExceptionOnEachLoadAndKeepsTheEntries)
{
    folder.Write(dictionaryText(dictionaryEntry("Name", "名前")));
    dictionary.Load();
    // The first text breaks off after a complete entry for "Value", the second has no markup and
    // the third is empty.
    const std::string broken[] = {
        "<?xml version=\"1.0\"?>\n<Dictionary><Text Text_en=\"Value\" Text_jp=\"値\">", "not XML at all", ""};
    for (const std::string& text : broken) {
        // Clears the previous round, so that the two messages counted below belong to this text
        // alone.
        sink.messages.clear();
        sink.levels.clear();
        folder.Write(text);
        dictionary.Load();
        // The second call shows that a failure is not remembered: the file is tried again and
        // reported again.
        dictionary.Load();
        ASSERT_EQ(sink.messages.size(), 2) << text;
        for (const QString& message : sink.messages)
            EXPECT_TRUE(message.contains(QStringLiteral("CDictionary::Load関数で例外が発生しました。")))
                << message.toStdString();
        // Level 0 shows that both reports came through AddMessage; the sink records debug messages
        // as -1 and message boxes as -2.
        EXPECT_EQ(sink.levels, QList<int>({0, 0}));
        EXPECT_EQ(dictionary.GetString(QStringLiteral("Name")), QStringLiteral("名前"));
        // The complete entry ahead of the break in the first text must not be kept, so a failed
        // load adds nothing.
        EXPECT_EQ(dictionary.GetString(QStringLiteral("Value")), QStringLiteral("Value"));
    }
}

TEST_F(KelDictionary, WithoutAFileEveryLoadReportsTheException)
{
    dictionary.Load();
    dictionary.Load();
    // Stops the test here if a report is missing, since the next line reads the second message.
    ASSERT_EQ(sink.messages.size(), 2);
    EXPECT_TRUE(sink.messages.at(1).contains(QStringLiteral("CDictionary::Load")));
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Name")), QStringLiteral("Name"));
}

// The literal is split after \xDF because a hex escape takes in every hex digit that follows, and
// the letter e would become part of it.
TEST_F(KelDictionary, AFileDeclaredIso88591IsReadInItsEncoding)
{
    // "Café" and "Grüße" in ISO-8859-1 bytes.
    folder.Write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Dictionary>"
                 "<Text Text_en=\"Caf\xE9\" Text_jp=\"Gr\xFC\xDF"
                 "e\"/></Dictionary>\n");
    dictionary.Load();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join(u'\n').toStdString();
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Café")), QStringLiteral("Grüße"));
}

TEST_F(KelDictionary, AnEmptyRootAddsNothingAndSaysNothing)
{
    // A root without entries is well-formed XML, so unlike the empty file above it is not
    // reported.
    folder.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionary/>\n");
    dictionary.Load();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(dictionary.GetString(QStringLiteral("Name")), QStringLiteral("Name"));
}

} // namespace
