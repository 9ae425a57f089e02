/*
 * Checks an enumeration in which several entries can be chosen at once, with a default count and a
 * current count beside the value and text of an entry. Entries arrive one by one through AddEntry
 * or as whole lists from a load record. Loaded lists may differ in length until the check fills
 * the empty ones or refuses the rest. Edits with a bad index or list length change nothing and log
 * an error.
 */
#include "CAppParamEnumMulti.h"
#include "KelTestKinds.h"

#include <gtest/gtest.h>

namespace {

struct KelMulti
{
    KelMulti()
    {
        param.SetKey(QStringLiteral("KEY"));
        param.SetName(QStringLiteral("Bits"));
    }
    // Built before param and destroyed after it, so the sink outlives the parameter.
    KelScopedSink sink;
    CAppParamEnumMulti param;
};

TEST(KelEnumMulti, CheckResizesTheCountsToTheEntries)
{
    KelMulti m;
    KelLoadRecord record;
    record.wordLists.insert(QStringLiteral("Value"), {1, 2, 4});
    record.textLists.insert(QStringLiteral("Comment"),
                            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Value and Comment are loaded but no counts, so the defaults start empty. The check then
    // gives all three entries a default and a current count of 0.
    m.param.Serialize(&record);
    EXPECT_EQ(m.param.GetDefaultSizeValue(), 0u);
    EXPECT_EQ(kelCheckFailure(m.param), "");
    EXPECT_EQ(m.param.GetDefaultSizeValue(), 3u);
    for (unsigned index = 0; index < 3; ++index) {
        EXPECT_EQ(m.param.GetNumber(index), 0u);
        EXPECT_EQ(m.param.GetDefaultValue(index), 0u);
    }
}

TEST(KelEnumMulti, EmptyCurrentTakesTheDefaults)
{
    KelMulti m;
    KelLoadRecord record;
    record.wordLists.insert(QStringLiteral("Value"), {1, 2});
    record.wordLists.insert(QStringLiteral("Default"), {0, 1});
    m.param.Serialize(&record);
    // No current counts were loaded, so the check copies the defaults 0 and 1 into them.
    EXPECT_EQ(kelCheckFailure(m.param), "");
    EXPECT_EQ(m.param.GetNumber(0), 0u);
    EXPECT_EQ(m.param.GetNumber(1), 1u);
    QStringList texts;
    m.param.GetData(texts);
    EXPECT_EQ(texts.size(), 2);
}

TEST(KelEnumMulti, DifferentCountsAreRefused)
{
    KelMulti m;
    KelLoadRecord record;
    record.wordLists.insert(QStringLiteral("Value"), {1, 2});
    // Three counts for two values: the check fills an empty list but refuses one of another
    // length.
    record.wordLists.insert(QStringLiteral("Current"), {1, 0, 0});
    m.param.Serialize(&record);
    EXPECT_EQ(kelCheckFailure(m.param), "Array Size Error");
}

TEST(KelEnumMulti, ChosenTextsAreJoinedAndCut)
{
    KelMulti m;
    m.param.AddEntry(0, 1, 1, QStringLiteral("First entry"));
    m.param.AddEntry(0, 0, 2, QStringLiteral("Skipped"));
    m.param.AddEntry(0, 1, 4, QStringLiteral("Second entry"));
    m.param.AddEntry(0, 1, 8, QStringLiteral("Never looked at"));
    // The full join is 25 characters long. The text keeps the first 20, up to the space after
    // Second, and adds the dots. The entry with a current count of 0 is left out.
    EXPECT_EQ(m.param.GetFmtValue().toStdString(), "First entry, Second ...");
    m.param.SetNumber(2, 0);
    m.param.SetNumber(3, 0);
    EXPECT_EQ(m.param.GetFmtValue().toStdString(), "First entry");
    m.param.SetNumber(0, 0);
    EXPECT_EQ(m.param.GetFmtValue().toStdString(), "");
}

TEST(KelEnumMulti, IndexesPastTheEntriesAreReported)
{
    KelMulti m;
    m.param.AddEntry(1, 0, 5, QString());
    quint32 defaultCount = 9, currentCount = 9, value = 9;
    QString text;
    m.param.GetEntry(0, defaultCount, currentCount, value, text);
    EXPECT_EQ(text.toStdString(), "5");
    EXPECT_EQ(defaultCount, 1u);
    EXPECT_EQ(m.param.GetIndex(5), 0u);
    EXPECT_EQ(m.param.GetIndex(6), 65535u);

    m.param.GetEntry(1, defaultCount, currentCount, value, text);
    EXPECT_EQ(m.param.GetNumber(1), 0u);
    // A bad index gives a signed 0, while a valid one gives the current count as an unsigned
    // number. The three calls with index 1 account for the three messages.
    const CAppVariant bad = m.param.GetVariant(1);
    EXPECT_EQ(bad.GetType(), CAppVariant::VT_I4);
    EXPECT_EQ(bad.RawSigned(), 0);
    m.param.SetVariant(CAppVariant(quint32(1)), 0);
    EXPECT_EQ(m.param.GetVariant(0).GetType(), CAppVariant::VT_UI4);
    EXPECT_EQ(m.param.GetVariant(0).RawUnsigned(), 1u);
    ASSERT_EQ(m.sink.sink.messages.size(), 3);
    EXPECT_EQ(m.sink.sink.messages.at(0).toStdString(),
              "Error: Invalid index (1) entered for the parameter KEY (Bits).");
}

TEST(KelEnumMulti, ArrayEdits)
{
    KelMulti m;
    m.param.AddEntry(0, 0, 1, QStringLiteral("One"));
    m.param.AddEntry(0, 0, 2, QStringLiteral("Two"));
    m.param.SetData(QList<quint32>{7, 8});
    // One text for two entries is refused as a whole, so One stays. The single edit at index 1
    // still goes through.
    m.param.SetData(QStringList{QStringLiteral("Seven")});
    m.param.SetData(QStringLiteral("Eight"), 1);
    m.param.SetData(9u, 2);
    QList<quint32> values;
    m.param.GetData(values);
    EXPECT_EQ(values, QList<quint32>({7, 8}));
    QStringList texts;
    m.param.GetData(texts);
    EXPECT_EQ(texts, QStringList({QStringLiteral("One"), QStringLiteral("Eight")}));
    const QStringList expected = {
        QStringLiteral("Error: Data size mismatch in SetData for the parameter KEY (Bits)."),
        QStringLiteral("Error: Invalid index (2) entered in SetData for the parameter KEY (Bits).")};
    EXPECT_EQ(m.sink.sink.messages, expected);
}

} // namespace
