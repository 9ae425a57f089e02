// The reader of an item store against fixtures written byte by byte: the
// format's edge cases, every format error, and the getters' length checks.

#include "ItemStoreTestSupport.h"

#include "CAppLoad.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::test;

// A dictionary of the names 1 "R", 2 "T" (text), 3 "V" (word), 4 "L" (list).
Bytes FixtureDictionary()
{
    // The tests pass these numbers as element keys and look the elements up by the names, so the
    // numbering must stay as it is.
    Bytes def;
    AppendName(def, 1, u"R");
    AppendName(def, 2, u"T");
    AppendName(def, 3, u"V");
    AppendName(def, 4, u"L");
    return def;
}

class ItemStoreReader : public testing::Test
{
protected:
    void write(const std::optional<Bytes>& def, const std::optional<Bytes>& bin)
    {
        // Both files go first, so that a case without a dictionary does not find the one left by
        // the case before it.
        std::filesystem::remove(m_folder.file("ConfTag1_0.Def"));
        std::filesystem::remove(m_folder.file("ConfTag1_0.Bin"));
        if (def)
            writeFileBytes(m_folder.file("ConfTag1_0.Def"), *def);
        if (bin)
            writeFileBytes(m_folder.file("ConfTag1_0.Bin"), *bin);
    }
    // One record "R" holding these elements.
    static Bytes Record(const Bytes& elements, uint32_t a = 1, uint32_t b = 0)
    {
        // The record's name is fixed to number 1, which is "R" in the fixture dictionary.
        Bytes bin;
        AppendRecord(bin, a, b, 1, elements);
        return bin;
    }
    // Returns the element's bytes alone, so that a test can join several or damage them before
    // they go into a record.
    static Bytes Element(uint32_t count, uint32_t key, const Bytes& data)
    {
        Bytes out;
        AppendElement(out, count, key, data);
        return out;
    }

    StoreFolder m_folder;
    CAppLoad m_load;
};

TEST_F(ItemStoreReader, ARecordOfTwelveBytesHasNoElementsAndItsNameResolves)
{
    // With no elements the length field is 12, covering a, b and the name's number; the record
    // takes 16 bytes in the file.
    Bytes bin = Record({}, 7, 3);
    AppendRecord(bin, 8, 0, 1, Element(2, 4, Texts({u"A", u"BC"})));
    write(FixtureDictionary(), bin);
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    ASSERT_TRUE(m_load.ReadFirstRecord());
    QString name;
    m_load.GetRecordName(name);
    EXPECT_EQ(name, "R");
    EXPECT_EQ(m_load.GetA(), 7u);
    EXPECT_EQ(m_load.GetB(), 3u);
    // The list belongs to the second record, so it must not be found while the first is current.
    EXPECT_EQ(m_load.FindElement("L"), nullptr);

    ASSERT_TRUE(m_load.ReadNextRecord());
    // The targets start filled to show the difference: GetStringList appends to what is there,
    // while GetStringArray replaces it, even when the old array was longer.
    QStringList list{"kept"};
    EXPECT_TRUE(m_load.GetStringList("L", list));
    EXPECT_EQ(list, (QStringList{"kept", "A", "BC"}));
    QStringList array{"gone", "gone", "gone"};
    EXPECT_TRUE(m_load.GetStringArray("L", array));
    EXPECT_EQ(array, (QStringList{"A", "BC"}));

    // Running out of records returns false and also leaves the store not ok; IsEndOfFile is what
    // tells a normal end from a format error.
    EXPECT_FALSE(m_load.ReadNextRecord());
    EXPECT_TRUE(m_load.IsEndOfFile());
    EXPECT_FALSE(m_load.IsOk());

    // Reading starts again from the first record once reopened.
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    // ReadNextRecord straight after Open yields the first record, and ReadFirstRecord goes back to
    // it from the second.
    ASSERT_TRUE(m_load.ReadNextRecord());
    ASSERT_TRUE(m_load.ReadNextRecord());
    ASSERT_TRUE(m_load.ReadFirstRecord());
    EXPECT_EQ(m_load.GetA(), 7u);
}

TEST_F(ItemStoreReader, EveryFormatErrorEndsReadingWithTheStoreNotOk)
{
    // The three flags are the expected results of Open, ReadFirstRecord and IsEndOfFile, in that
    // order.
    struct Case
    {
        const char* label;
        std::optional<Bytes> def;
        Bytes bin;
        bool opens;
        bool firstRecord;
        bool endOfFile;
    };
    // Four records of 104 bytes and one more byte make 417.
    Bytes notMultiple = FixtureDictionary();
    notMultiple.push_back(0);
    Bytes numberTooHigh;
    AppendName(numberTooHigh, 2, u"R"); // one record: numbers 0 and 1 only
    // The whole record is 32 bytes: 4 for the length, which says 28, and the 28 that follow.
    // Cutting 2 leaves 26 of them.
    Bytes shortRecord = Record(Element(1, 3, Word(5)));
    shortRecord.resize(shortRecord.size() - 2);
    // The length claims almost 2 GB, but only 60 bytes follow it.
    Bytes lengthPastTheEnd;
    korvo::wire::ByteWriter(lengthPastTheEnd).u32le(0x7FFFFFF0);
    lengthPastTheEnd.resize(64, 0);
    // The 11 bytes that the length promises are all there, so the case fails only because a record
    // needs at least 12.
    Bytes lengthTooSmall;
    korvo::wire::ByteWriter(lengthTooSmall).u32le(11);
    lengthTooSmall.resize(15, 0);
    // Offset 16 is the low byte of the element's n, after the 4-byte length and the 12 bytes of a,
    // b and name number.
    Bytes elementPastRecord = Record(Element(1, 3, Word(5)));
    elementPastRecord[16] = 5; // n 5 of 4 bytes
    // Only 6 of an element header's 12 bytes are present, while the record's own length, 18, is
    // correct.
    Bytes elementHeaderCut = Record(Bytes{1, 0, 0, 0, 1, 0});
    // Dictionary errors already fail in Open; errors in the record file show only when the first
    // record is read. An empty record file is the one case that counts as end of file, while one
    // to three length bytes are a format error.
    const Case cases[] = {
        {"no dictionary", std::nullopt, Record(Element(1, 3, Word(5))), false, false, false},
        {"dictionary not a multiple of 104", notMultiple, Record({}), false, false, false},
        {"name number beyond the dictionary", numberTooHigh, Record({}), false, false, false},
        {"record file of 0 bytes", FixtureDictionary(), {}, true, false, true},
        {"one length byte", FixtureDictionary(), {12}, true, false, false},
        {"two length bytes", FixtureDictionary(), {12, 0}, true, false, false},
        {"three length bytes", FixtureDictionary(), {12, 0, 0}, true, false, false},
        {"record shorter than its length", FixtureDictionary(), shortRecord, true, false, false},
        {"length past the bytes left", FixtureDictionary(), lengthPastTheEnd, true, false, false},
        {"length below 12", FixtureDictionary(), lengthTooSmall, true, false, false},
        {"element past its record", FixtureDictionary(), elementPastRecord, true, false, false},
        {"element header cut short", FixtureDictionary(), elementHeaderCut, true, false, false},
    };
    for (const Case& check : cases) {
        write(check.def, check.bin);
        CAppLoad load;
        // A failed ASSERT ends the whole test, so the cases after it would not run; the label
        // tells which one failed.
        ASSERT_EQ(load.Open("ConfTag", 1, 0), check.opens) << check.label;
        EXPECT_EQ(load.ReadFirstRecord(), check.firstRecord) << check.label;
        EXPECT_FALSE(load.IsOk()) << check.label;
        EXPECT_EQ(load.IsEndOfFile(), check.endOfFile) << check.label;
        // A store that is not ok leaves every target as it was.
        uint32_t word = 42;
        QString text = "kept";
        // The getters return true here although the store is not ok, so their result alone does
        // not tell that a value was read.
        EXPECT_TRUE(load.GetDWord("V", word)) << check.label;
        EXPECT_TRUE(load.GetString("T", text)) << check.label;
        EXPECT_EQ(word, 42u) << check.label;
        EXPECT_EQ(text, "kept") << check.label;
    }
}

TEST_F(ItemStoreReader, ADictionaryOfNoBytesOpensAndFindsNoName)
{
    // An empty dictionary file differs from a missing one: 0 is a multiple of 104, so the store
    // opens, with no names in it.
    write(Bytes{}, Record(Element(1, 3, Word(5))));
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    ASSERT_TRUE(m_load.ReadFirstRecord());
    QString name = "kept";
    m_load.GetRecordName(name);
    // An unresolved record name overwrites the target with an empty text, whereas the word of an
    // unknown key leaves its target alone.
    EXPECT_EQ(name, "");
    uint32_t word = 42;
    EXPECT_TRUE(m_load.GetDWord("V", word));
    EXPECT_EQ(word, 42u);
}

TEST_F(ItemStoreReader, GettersCheckTheLengthAgainstTheCount)
{
    struct Case
    {
        const char* label;
        Bytes element;
        bool result;
    };
    // The data must hold exactly 4 bytes for each counted value: 8 bytes fail with count 1 and
    // pass with count 2, even for the getter of a single word.
    const Case cases[] = {
        {"a word of 8 bytes", Element(1, 3, Bytes(8, 1)), false},
        {"a word of 4 bytes", Element(1, 3, Word(5)), true},
        {"no value", Element(0, 3, {}), true},
        {"two words in 8 bytes", Element(2, 3, Bytes(8, 1)), true},
    };
    for (const Case& check : cases) {
        write(FixtureDictionary(), Record(check.element));
        CAppLoad load;
        ASSERT_TRUE(load.Open("ConfTag", 1, 0));
        ASSERT_TRUE(load.ReadFirstRecord());
        uint32_t word = 42;
        EXPECT_EQ(load.GetDWord("V", word), check.result) << check.label;
        // A failed length check also turns the whole store not ok.
        EXPECT_EQ(load.IsOk(), check.result) << check.label;
    }

    // Three words would need 12 bytes.
    write(FixtureDictionary(), Record(Element(3, 3, Bytes(8, 1))));
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    ASSERT_TRUE(m_load.ReadFirstRecord());
    QList<uint32_t> words;
    EXPECT_FALSE(m_load.GetDWordArray("V", words)) << "3 words do not fill 8 bytes";
    EXPECT_FALSE(m_load.IsOk());
}

TEST_F(ItemStoreReader, TextsStopAtTheirNulAndNeverRunPastTheirElement)
{
    struct Case
    {
        const char* label;
        Bytes element;
        bool result;
        QString text;
    };
    // "AB" with its NUL takes 6 bytes; dropping the last 2 leaves both characters and no
    // terminator.
    Bytes noNul = Texts({u"AB"});
    noNul.resize(noNul.size() - 2);
    // Count 0 means no value and empties the target, unlike in the 8-bit reader, which keeps it.
    // Count 1 without any bytes is an error and leaves the target as it was.
    const Case cases[] = {
        {"a text", Element(1, 2, Texts({u"PUMP"})), true, "PUMP"},
        {"a first character of NUL", Element(1, 2, Texts({u"", u"X"})), true, ""},
        {"no value", Element(0, 2, {}), true, ""},
        {"no NUL in the element", Element(1, 2, noNul), false, "kept"},
        {"no byte at all", Element(1, 2, {}), false, "kept"},
    };
    for (const Case& check : cases) {
        write(FixtureDictionary(), Record(check.element));
        CAppLoad load;
        ASSERT_TRUE(load.Open("ConfTag", 1, 0));
        ASSERT_TRUE(load.ReadFirstRecord());
        QString text = "kept";
        EXPECT_EQ(load.GetString("T", text), check.result) << check.label;
        EXPECT_EQ(text, check.text) << check.label;
    }

    // The count says 3, but the 10 bytes hold only "A" and "BC" with their NULs. The two readable
    // texts are not handed out either: the list stays empty.
    write(FixtureDictionary(), Record(Element(3, 4, Texts({u"A", u"BC"}))));
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    ASSERT_TRUE(m_load.ReadFirstRecord());
    QStringList list;
    EXPECT_FALSE(m_load.GetStringList("L", list)) << "a third text would run past the element";
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ItemStoreReader, ANameThatFillsItsFieldIsReadToTheFieldsEnd)
{
    // 50 units of 2 bytes take up all 100 bytes of the name field, so no NUL follows and the
    // reader must stop at the field's end.
    const std::u16string fifty(50, u'N');
    Bytes def;
    AppendName(def, 1, u"R");
    AppendName(def, 2, fifty);
    write(def, Record(Element(1, 2, Word(9))));
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    ASSERT_TRUE(m_load.ReadFirstRecord());
    uint32_t word = 0;
    EXPECT_TRUE(m_load.GetDWord(QString(50, 'N'), word));
    EXPECT_EQ(word, 9u);
}

TEST_F(ItemStoreReader, ALaterElementOfAKeyReplacesTheEarlierAndEqualTextsArePooled)
{
    // Both elements have key 3 and stand in the same record; the one read last, with value 2, is
    // expected to win.
    Bytes elements = Element(1, 3, Word(1));
    const Bytes second = Element(1, 3, Word(2));
    elements.insert(elements.end(), second.begin(), second.end());
    Bytes bin = Record(elements);
    // The equal texts lie in two separate records, so the pool has to outlast the move from one
    // record to the next.
    AppendRecord(bin, 2, 0, 1, Element(1, 2, Texts({u"SAME"})));
    AppendRecord(bin, 3, 0, 1, Element(1, 2, Texts({u"SAME"})));
    write(FixtureDictionary(), bin);
    ASSERT_TRUE(m_load.Open("ConfTag", 1, 0));
    ASSERT_TRUE(m_load.ReadFirstRecord());
    uint32_t word = 0;
    EXPECT_TRUE(m_load.GetDWord("V", word));
    EXPECT_EQ(word, 2u);

    QString first;
    QString again;
    ASSERT_TRUE(m_load.ReadNextRecord());
    EXPECT_TRUE(m_load.GetString("T", first));
    ASSERT_TRUE(m_load.ReadNextRecord());
    EXPECT_TRUE(m_load.GetString("T", again));
    EXPECT_EQ(again, "SAME");
    // Compares addresses, not contents. constData does not detach a shared QString, so equal
    // pointers show that both strings use the same buffer.
    EXPECT_EQ(first.constData(), again.constData()) << "one pooled text";
}

} // namespace
