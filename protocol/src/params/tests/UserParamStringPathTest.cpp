/*
 * Checks how string and byte-array parameters turn the limits and default of an EDS entry into
 * stored data. Most tests build an entry with StringPathEntry, split it with EntryFields, load it
 * and read back the value and its size bounds. Limits that do not parse are replaced by defaults,
 * whereas a bad path size or descriptor makes the string load fail with a message. Where warnings
 * are checked, a HostScope is set up before the load and its collected messages are compared
 * afterwards.
 */
#include "UserEdsTestSupport.h"
#include "UserParamPath.h"
#include "UserParamString.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::EntryFields;
using usereds::test::HostScope;

// A string or byte-array entry: data type, data size, limits and default.
std::string StringPathEntry(const std::string& type, const std::string& limits, const std::string& size = "0",
                            const std::string& descriptor = "0")
{
    // The second field, the path size, stays blank. The limits argument fills three fields at
    // once, minimum, maximum and default, and must bring its own quotation marks for a text
    // default.
    return "Param5 = 0, , \"\", " + descriptor + ", " + type + ", " + size +
           ", \"Label\", \"\", \"A help\", " + limits + ";";
}

TEST(StringParam, PadsAndCutsTheDefaultInTheCallersList)
{
    struct Case
    {
        const char* limits;
        const char* stored;
    };
    // AB with minimum 4 is filled up with the character 0 to AB00, ABCDE with maximum 3 is cut to
    // ABC, and AB within its limits stays as it is.
    for (const Case c :
         {Case{"4, 10, \"AB\"", "AB00"}, Case{"0, 3, \"ABCDE\"", "ABC"}, Case{"0, 10, \"AB\"", "AB"}}) {
        // The list needs a name of its own because LoadFromEds writes the adjusted default back
        // into it.
        QStringList fields = EntryFields(StringPathEntry("0xD0", c.limits));
        CUserParamString param;
        QString message;
        ASSERT_EQ(param.LoadFromEds(fields, message), 1);
        EXPECT_EQ(param.GetVariant().ToString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(param.GetDefaultText(), QString::fromLatin1(c.stored));
        // The default is the twelfth field of the entry yet sits at index 14, as the split list
        // holds three items ahead of the fields.
        EXPECT_EQ(fields.at(14), QString::fromLatin1(c.stored));
        EXPECT_EQ(param.GetName(), QStringLiteral("Label"));
        EXPECT_EQ(param.GetHelp(), QStringLiteral("A help"));
    }
}

TEST(StringParam, BoundsLengthsFromTheFile)
{
    // A minimum of 4294967295 would pad four billion characters: lengths
    // beyond 65535 read as lengths that do not parse.
    QStringList fields = EntryFields(StringPathEntry("0xD0", "0xFFFFFFFF, 0x10000, \"AB\""));
    CUserParamString param;
    QString message;
    ASSERT_EQ(param.LoadFromEds(fields, message), 1);
    // Both lengths are too large, 0x10000 by just one, so they fall back to 0 and 0xFFFFFFFF,
    // which neither pad nor cut AB.
    EXPECT_EQ(param.GetMinSizeString(), 0u);
    EXPECT_EQ(param.GetMaxSizeString(), 0xFFFFFFFFu);
    EXPECT_EQ(param.GetVariant().ToString(), QStringLiteral("AB"));
}

TEST(StringParam, RefusesBadCipFields)
{
    struct Case
    {
        std::string entry;
        const char* message;
    };
    // A path size that is no number stops the load, while the blank one from StringPathEntry is
    // accepted.
    const Case cases[] = {
        {"Param5 = 0, 4x, \"\", 0, 0xD0, 0, \"L\", \"\", \"\", 0, 9, \"A\";",
         "Param Param5: cannot convert field Link path size in a DWORD."},
        {"Param5 = 0, , \"\", zz, 0xD0, 0, \"L\", \"\", \"\", 0, 9, \"A\";",
         "Param Param5: cannot convert field Descriptor in a DWORD."},
    };
    for (const Case& c : cases) {
        QStringList fields = EntryFields(c.entry);
        CUserParamString param;
        QString message;
        EXPECT_EQ(param.LoadFromEds(fields, message), 0);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
}

TEST(StringParam, DescriptorFlags)
{
    HostScope host;
    QStringList fields = EntryFields(StringPathEntry("0xD0", "0, 9, \"A\"", "0", "0x0210"));
    CUserParamString param;
    QString message;
    ASSERT_EQ(param.LoadFromEds(fields, message), 1);
    // 0x0210 is 0x0200 plus 0x0010. The mask limits the check to the two lowest flags, so other
    // flags do not matter here.
    EXPECT_EQ(param.GetFlags() & 3u, 3u);
}

// The limits are the tail of an entry; bytes, minimum and maximum are what the loaded parameter
// must report, with both bounds in bytes.
struct PathCase
{
    const char* type;
    const char* limits;
    QByteArray bytes;
    quint32 minimum;
    quint32 maximum;
};

// Taking ints lets the cases hold zero bytes and values such as 0xFE, which do not fit a signed
// char without the cast.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

TEST(PathParam, EpathDefaults)
{
    // A short default is filled with zero bytes up to the minimum: 20 04 with minimum 4 becomes 20
    // 04 00 00. The limits x and y do not parse and read as 0 and 0xFFFFFFFF, so nothing is added.
    const PathCase cases[] = {
        {"0xDC", "4, 8, \"20 04\"", Bytes({0x20, 0x04, 0, 0}), 4, 8},
        {"0xDC", "2, 8, \"\"", Bytes({0, 0}), 2, 8},
        // Maximum 0: never padded.
        {"0xDC", "4, 0, \"20 04\"", Bytes({0x20, 0x04}), 4, 0},
        {"0xDC", "x, y, \"20 04 24 01\"", Bytes({0x20, 0x04, 0x24, 0x01}), 0, 0xFFFFFFFFu},
    };
    HostScope host;
    for (const PathCase& c : cases) {
        CUserParamPath param;
        QString message;
        ASSERT_EQ(param.LoadFromEds(EntryFields(StringPathEntry(c.type, c.limits)), message), 1) << c.limits;
        QByteArray data;
        param.GetData(data);
        EXPECT_EQ(data, c.bytes) << c.limits;
        EXPECT_EQ(param.GetDefaultBytes(), c.bytes) << c.limits;
        EXPECT_EQ(param.GetMinSizePath(), c.minimum);
        EXPECT_EQ(param.GetMaxSizePath(), c.maximum);
    }
    // This covers the x, y case as well: unreadable limits are replaced without a message.
    EXPECT_TRUE(host.sink.messages.isEmpty()) << host.sink.messages.join('\n').toStdString();
}

TEST(PathParam, WarnsOfBytesWithoutBlanks)
{
    HostScope host;
    CUserParamPath param;
    QString message;
    // The load still succeeds and 2004 is read as 20 04; the missing blank only brings a warning.
    ASSERT_EQ(param.LoadFromEds(EntryFields(StringPathEntry("0xDC", "0, 8, \"2004\"")), message), 1);
    QByteArray data;
    param.GetData(data);
    EXPECT_EQ(data, Bytes({0x20, 0x04}));
    EXPECT_EQ(host.MessagesAt(1),
              QStringList{"The path 2004 has an unexpected format. Expected format is two "
                          "adjacent hexadecimal characters separated by a space."});
}

TEST(PathParam, KeepsTheFirst2000BytesOfALongEpath)
{
    HostScope host;
    QString text;
    // The bytes count up and start again after FF, so the value at a position can be worked out
    // from its index.
    for (int index = 0; index < 2100; ++index)
        text +=
            (index ? QStringLiteral(" %1") : QStringLiteral("%1")).arg(index % 256, 2, 16, QLatin1Char('0'));
    CUserParamPath param;
    QString message;
    // The maximum of 3000 is above the 2100 bytes given, so the cut at 2000 does not come from the
    // entry.
    ASSERT_EQ(param.LoadFromEds(
                  EntryFields(StringPathEntry("0xDC", "0, 3000, \"" + text.toStdString() + "\"")), message),
              1);
    QByteArray data;
    param.GetData(data);
    ASSERT_EQ(data.size(), 2000);
    // 1999 % 256 is 207, which would read as negative where char is signed, hence the cast.
    EXPECT_EQ(static_cast<quint8>(data.at(1999)), 1999 % 256);
    ASSERT_EQ(host.MessagesAt(1).size(), 1);
    EXPECT_TRUE(host.MessagesAt(1).first().startsWith(QStringLiteral("The path 00 01 02")));
}

TEST(PathParam, FixedTypes)
{
    // Numbers are stored low byte first: 1000 is 0x03E8 and becomes E8 03 00 00, and -2 becomes FE
    // FF. A default that does not parse, such as abc, leaves zeros at full width. Types of fixed
    // width set both bounds themselves although the limits say 0, 0. For 0xD9 and 0xDA the limits
    // count elements of the data size, here 2, so 1 and 4 give 2 and 8 bytes.
    const PathCase cases[] = {
        {"0xDB", "0, 0, 1000", Bytes({0xE8, 0x03, 0, 0}), 4, 4},
        {"0xDB", "0, 0, abc", Bytes({0, 0, 0, 0}), 4, 4},
        {"0xDD", "0, 0, 0x1234", Bytes({0x34, 0x12}), 2, 2},
        {"0xCD", "0, 0, 77", Bytes({0, 0}), 2, 2},
        {"19", "0, 0, 77", Bytes({0, 0, 0, 0, 0, 0}), 6, 6},
        {"0xD8", "0, 0, -2", Bytes({0xFE, 0xFF}), 2, 2},
        {"0xC5", "0, 0, -2", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 8, 8},
        {"0xC9", "0, 0, 0x0102030405060708", Bytes({8, 7, 6, 5, 4, 3, 2, 1}), 8, 8},
        {"0xCB", "0, 0, 1.0", Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), 8, 8},
        // The older LREAL code and a code not in the table leave the array alone.
        {"12", "0, 0, 1.0", QByteArray(), 0, 0xFFFFFFFFu},
        {"0xEE", "0, 0, 1", QByteArray(), 0, 0xFFFFFFFFu},
        {"0xDA", "0, 0, \"\"", QByteArray(), 0, 0},
        {"0xDA", "1, 4, 3", Bytes({0, 0, 0}), 2, 8},
        {"0xD9", "1, 4, 3", QByteArray(), 2, 8},
        {"0xD9", "1, 4, 12", QByteArray(12, '\0'), 2, 8},
        // A negative count is no count.
        {"0xD9", "1, 4, -1", QByteArray(), 2, 8},
    };
    for (const PathCase& c : cases) {
        CUserParamPath param;
        QString message;
        ASSERT_EQ(param.LoadFixedTypeFromEds(EntryFields(StringPathEntry(c.type, c.limits, "2")), message), 1)
            << c.type;
        QByteArray data;
        param.GetData(data);
        EXPECT_EQ(data, c.bytes) << c.type << " " << c.limits;
        EXPECT_EQ(param.GetMinSizePath(), c.minimum) << c.type << " " << c.limits;
        EXPECT_EQ(param.GetMaxSizePath(), c.maximum) << c.type << " " << c.limits;
    }
}

TEST(PathParam, SizeBoundsDoNotWrap)
{
    // 0x10000 elements of 0x10000 bytes would wrap to 0 in 32 bits.
    CUserParamPath param;
    // 7 marks a bound that GetSizeBounds has left alone.
    quint32 minimum = 7;
    quint32 maximum = 7;
    param.GetSizeBounds(EntryFields(StringPathEntry("0xD9", "1, 0x10000, 0", "0x10000")), minimum, maximum);
    EXPECT_EQ(minimum, 7u);
    EXPECT_EQ(maximum, 7u);
    // 300 * 300 = 90000 fits in 32 bits and still is not stored, so products are refused well
    // before they would wrap.
    param.GetSizeBounds(EntryFields(StringPathEntry("0xD9", "300, 300, 0", "300")), minimum, maximum);
    EXPECT_EQ(minimum, 7u);
    // These products are small enough to be stored: 3 * 2 = 6 and 250 * 2 = 500.
    param.GetSizeBounds(EntryFields(StringPathEntry("0xD9", "3, 250, 0", "2")), minimum, maximum);
    EXPECT_EQ(minimum, 6u);
    EXPECT_EQ(maximum, 500u);
}

TEST(PathParam, SpacedHexTexts)
{
    // Runs of more than two digits fail, as in 0A1B and 1B2, while a single digit, outer blanks
    // and an empty text pass. The first pair is spelled out to give the braced list its element
    // type.
    for (const auto& [text, expected] :
         {std::pair{"0A 1B", 1}, {"0A1B", 0}, {"0A", 1}, {" 0A 1B ", 1}, {"", 1}, {"0A 1B2", 0}, {"0A 1", 1}})
        EXPECT_EQ(IsSpacedHexString(QString::fromLatin1(text)), expected) << text;
}

} // namespace
