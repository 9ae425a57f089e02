/*
 * Checks an enumeration with one current and one default entry, both held as indexes into a list
 * of values and texts. Values come in through SetVariant, a load record or raw data, and the check
 * then settles what the load left open: equal values, a missing current entry, missing texts. A
 * current value that fits no entry is kept apart from the index until an entry matches it or
 * another value is chosen. Messages are compared word for word, so the key and name set in the
 * helper matter.
 */
#include "CAppDataRecord.h"
#include "CAppParamEnumSingle.h"
#include "KelTestKinds.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

namespace {

// An enumeration KEY named Mode with the given values and no texts.
struct KelEnum
{
    // With an empty text, AddEntry uses the number as the text. Adding entries chooses none of
    // them: the current index stays at kNoEntry until a value is set or the check runs.
    explicit KelEnum(std::initializer_list<quint32> values)
    {
        param.SetKey(QStringLiteral("KEY"));
        param.SetName(QStringLiteral("Mode"));
        for (quint32 value : values)
            param.AddEntry(value, QString());
    }
    KelScopedSink sink;
    CAppParamEnumSingle param;
};

TEST(KelEnumSingle, EntriesAndTexts)
{
    KelEnum e({5});
    quint32 value = 0;
    QString text;
    e.param.GetEntry(0, value, text);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(text.toStdString(), "5");
    e.param.AddEntry(7, QStringLiteral("Seven"));
    EXPECT_EQ(e.param.GetCount(), 2u);
    EXPECT_EQ(e.param.FindIndex(7), 1u);
    EXPECT_EQ(e.param.FindIndex(9), CAppParamEnumSingle::kNoEntry);

    e.param.GetEntry(2, value, text);
    ASSERT_EQ(e.sink.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.sink.messages.at(0).toStdString(),
              "Error: The value corresponding to the entry 2 does not exist in KEY (Mode).");
    EXPECT_EQ(value, 5u); // left as it was
}

TEST(KelEnumSingle, SetVariantSelectsTheFirstEntryWithTheValue)
{
    KelEnum e({1, 2, 1});
    e.param.SetVariant(CAppVariant(quint32(1)));
    EXPECT_EQ(e.param.GetCurrentIndex(), 0u);
    // The text is converted to a number before the search, and GetVariant still answers with an
    // unsigned value.
    e.param.SetVariant(CAppVariant("2"));
    EXPECT_EQ(e.param.GetCurrentIndex(), 1u);
    EXPECT_EQ(e.param.GetVariant().GetType(), CAppVariant::VT_UI4);
    EXPECT_EQ(e.param.GetVariant().RawUnsigned(), 2u);
    EXPECT_TRUE(e.sink.sink.messages.isEmpty());
}

TEST(KelEnumSingle, CheckMovesEqualValuesOntoTheirFirstEntry)
{
    KelEnum e({1, 2, 1});
    KelLoadRecord record;
    record.words.insert(QStringLiteral("Current"), 2);
    e.param.Serialize(&record);
    // The load keeps index 2 as stored. The check moves it to 0, the first entry with the same
    // value 1, which is where SetVariant would have put it.
    EXPECT_EQ(e.param.GetCurrentIndex(), 2u);
    EXPECT_EQ(kelCheckFailure(e.param), "");
    EXPECT_EQ(e.param.GetCurrentIndex(), 0u);
    EXPECT_EQ(e.param.GetDefaultIndex(), 0u);
}

TEST(KelEnumSingle, CheckGivesANewEnumerationItsDefault)
{
    KelEnum e({10, 20, 30});
    e.param.SetDefaultValue(20);
    // Setting the default leaves the current entry unset. The check is what copies index 1 across.
    EXPECT_EQ(e.param.GetCurrentIndex(), CAppParamEnumSingle::kNoEntry);
    EXPECT_EQ(kelCheckFailure(e.param), "");
    EXPECT_EQ(e.param.GetCurrentIndex(), 1u);
    EXPECT_EQ(e.param.GetDefaultIndex(), 1u);
    EXPECT_EQ(e.param.GetFmtValue().toStdString(), "20");
}

// A value that no entry has is reported, kept, and refused by the check
// instead of being replaced by entry 0.
TEST(KelEnumSingle, UnknownValueIsKeptAndRefusedByTheCheck)
{
    KelEnum e({1, 2});
    e.param.SetVariant(CAppVariant(quint32(1)));
    e.param.SetVariant(CAppVariant(quint32(9)));
    ASSERT_EQ(e.sink.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.sink.messages.at(0).toStdString(),
              "Error: The value 9 cannot be set in KEY (Mode) because this value is not in the enumeration.");
    EXPECT_TRUE(e.param.HasUnmatchedValue());
    EXPECT_EQ(e.param.GetCurrentIndex(), CAppParamEnumSingle::kNoEntry);
    EXPECT_EQ(e.param.GetVariant().RawUnsigned(), 9u);
    EXPECT_EQ(e.param.GetFmtValue().toStdString(), "???");

    // The check fails with the logged sentence, less its prefix, and does not touch the 9.
    EXPECT_EQ(kelCheckFailure(e.param),
              "The value 9 cannot be set in KEY (Mode) because this value is not in the enumeration.");
    EXPECT_EQ(e.param.GetVariant().RawUnsigned(), 9u);

    // Once an entry has the value, the check takes it.
    e.param.AddEntry(9, QStringLiteral("Nine"));
    EXPECT_EQ(kelCheckFailure(e.param), "");
    EXPECT_EQ(e.param.GetCurrentIndex(), 2u);
    EXPECT_FALSE(e.param.HasUnmatchedValue());
}

TEST(KelEnumSingle, ChoosingAnEntryDropsTheUnknownValue)
{
    KelEnum e({1, 2});
    e.param.SetVariant(CAppVariant(quint32(9)));
    e.param.SetVariant(CAppVariant(quint32(2)));
    EXPECT_FALSE(e.param.HasUnmatchedValue());
    EXPECT_EQ(e.param.GetCurrentIndex(), 1u);
    EXPECT_EQ(kelCheckFailure(e.param), "");
}

TEST(KelEnumSingle, RawDataKeepsAnUnknownValue)
{
    KelEnum e({0, 1});
    e.param.SetBitSize(8);
    // 1 makes the record load and 0 makes it save. The byte 7 fits neither entry, yet it must come
    // out unchanged, so that a load followed by a save does not alter the data.
    CAppDataRecord load(1);
    load.SetData(QByteArray("\x07", 1));
    e.param.DataSerialize(&load);
    EXPECT_EQ(e.param.GetVariant().RawUnsigned(), 7u);

    CAppDataRecord save(0);
    e.param.DataSerialize(&save);
    QByteArray bytes;
    save.GetData(bytes);
    EXPECT_EQ(bytes, QByteArray("\x07", 1));
}

TEST(KelEnumSingle, EmptyEnumeration)
{
    KelEnum e({});
    e.param.SetVariant(CAppVariant(quint32(3)));
    EXPECT_EQ(e.param.GetCurrentIndex(), CAppParamEnumSingle::kNoEntry);
    // With no entries at all the 3 is not kept, unlike an unknown value in a filled enumeration,
    // and the variant is empty.
    EXPECT_TRUE(e.param.GetVariant().IsEmpty());
    EXPECT_EQ(e.param.GetDefaultValue(), 0u);
    EXPECT_EQ(e.param.GetFmtValue().toStdString(), "???");
    // Drops what SetVariant may have logged, so the one message counted below comes from the
    // check, which passes but reports that entry 0 is missing.
    e.sink.sink.messages.clear();
    EXPECT_EQ(kelCheckFailure(e.param), "");
    ASSERT_EQ(e.sink.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.sink.messages.at(0).toStdString(),
              "Error: The value corresponding to the entry 0 does not exist in KEY (Mode).");
    EXPECT_EQ(e.param.GetCurrentIndex(), CAppParamEnumSingle::kNoEntry);
}

TEST(KelEnumSingle, CheckGivesTextsOrRefusesAMismatch)
{
    KelEnum e({0, 1});
    KelLoadRecord record;
    record.wordLists.insert(QStringLiteral("Value"), {0, 1});
    record.textLists.insert(QStringLiteral("Comment"), {});
    e.param.Serialize(&record);
    EXPECT_EQ(kelCheckFailure(e.param), "");
    QStringList texts;
    e.param.GetData(texts);
    EXPECT_EQ(texts, QStringList({QStringLiteral("0"), QStringLiteral("1")}));

    // The record still holds both values, and this load replaces the texts with one. An empty text
    // list is filled from the numbers, but one text for two values is refused.
    record.textLists.insert(QStringLiteral("Comment"), {QStringLiteral("Only one")});
    e.param.Serialize(&record);
    EXPECT_EQ(kelCheckFailure(e.param), "Array Size Error");
}

TEST(KelEnumSingle, DefaultOutsideTheEnumerationFallsBackOnEntryZero)
{
    KelEnum e({4, 5});
    // Unlike a current value, an unknown default is not kept: it falls back to index 0, whose
    // value is 4.
    e.param.SetDefaultValue(6);
    ASSERT_EQ(e.sink.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.sink.messages.at(0).toStdString(),
              "Error: The default value 6 cannot be set in KEY (Mode) because this value is not in the "
              "enumeration.");
    EXPECT_EQ(e.param.GetDefaultIndex(), 0u);
    EXPECT_EQ(e.param.GetDefaultValue(), 4u);
}

TEST(KelEnumSingle, IndexedAndWholeArrayEdits)
{
    KelEnum e({1, 2});
    e.param.SetEntryText(1, QStringLiteral("Two"));
    e.param.SetEntryText(2, QStringLiteral("None"));
    e.param.SetData(3u, 0);
    e.param.SetData(3u, 5);
    e.param.SetData(QList<quint32>{1, 2, 3});
    QList<quint32> values;
    e.param.GetData(values);
    // Index 0 now holds 3 but its text stays 1, because the text was made when the entry was
    // added. The edits at index 5 and with three values changed nothing.
    EXPECT_EQ(values, QList<quint32>({3, 2}));
    QStringList texts;
    e.param.GetData(texts);
    EXPECT_EQ(texts, QStringList({QStringLiteral("1"), QStringLiteral("Two")}));
    const QStringList expected = {
        QStringLiteral("Error: The text None cannot be set at the index 2 in KEY (Mode)."),
        QStringLiteral("Error: Invalid index (5) entered in SetData for the parameter KEY (Mode)."),
        QStringLiteral("Error: Data size mismatch in SetData for the parameter KEY (Mode).")};
    EXPECT_EQ(e.sink.sink.messages, expected);
}

TEST(KelEnumSingle, LoadDefaultBothWays)
{
    KelEnum e({1, 2, 3});
    e.param.SetVariant(CAppVariant(quint32(3)));
    // 1 makes the current entry the default, and 0 makes the default entry current again.
    e.param.LoadDefault(1);
    EXPECT_EQ(e.param.GetDefaultIndex(), 2u);
    e.param.SetVariant(CAppVariant(quint32(1)));
    e.param.LoadDefault(0);
    EXPECT_EQ(e.param.GetCurrentIndex(), 2u);
}

TEST(KelEnumSingle, StoredMembersInOrder)
{
    KelEnum e({1});
    KelListingRecord record;
    e.param.Serialize(&record);
    const QStringList expected = {
        QStringLiteral("Key:800=KEY"), QStringLiteral("Name:800=Mode"), QStringLiteral("Help:800="),
        QStringLiteral("Flags:801"),   QStringLiteral("Alias:800="),    QStringLiteral("Current:13"),
        QStringLiteral("Default:13"),  QStringLiteral("Value:2013"),    QStringLiteral("Comment:2800"),
        QStringLiteral("BitSize:13"),  QStringLiteral("Unit:800=")};
    // The whole list is compared, so a member added, dropped or moved shows up here. The one entry
    // gives one Value and one Comment.
    EXPECT_EQ(record.seen, expected);
}

} // namespace
