// The hardware customisation files walked against the table of every value a
// reader takes from them: each is present, reads as its reader parses it and
// lies in its range, and the files hold no value the table does not know.

#include "ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <set>

namespace korvo::shipped {
namespace {

// Applies rows of a tab-separated table in both directions. One test starts from the rows and
// looks each one up in every hardware file; another starts from the attributes found in those
// files and looks each one up in the rows. Both take their rows from loadKeyTable and their paths
// from hardwareFiles. meetsKey chooses the check from the row's kind and passes lengths and
// numbers on to inRange. The bounds stay as text, so that one which is not a number can stand for
// no limit. The last test drives meetsKey with literal rows and needs no file.
struct HardwareKey
{
    QString path;
    QString attribute;
    QString kind;
    QString minimum;
    QString maximum;
};

std::vector<HardwareKey> loadKeyTable()
{
    std::vector<HardwareKey> keys;
    QString table = QString::fromStdString(
        korvo::test::readFileText((testDataFolder() + QStringLiteral("/hardware-keys.tsv")).toStdString()));
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // Empty fields are kept, so a blank column does not shift the ones after it. Columns past
        // the fifth are ignored, and a line with fewer than five gives no key.
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 5)
            keys.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return keys;
}

bool matches(const QString& pattern, const QString& text)
{
    // The anchored pattern groups the whole expression, so an alternation such as "yes|no" must
    // match the full text in either branch, and "579abc" does not pass as [0-9]+.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// The number a decimal text stands for, when it is within the key's range.
::testing::AssertionResult inRange(const QString& text, double number, const HardwareKey& key)
{
    // A bound that does not parse, such as "-", leaves its flag false and that side open. Both
    // bounds are inclusive: with a minimum of 0.2, 0.2 passes and 0.19 fails.
    bool hasMinimum = false;
    bool hasMaximum = false;
    double minimum = key.minimum.toDouble(&hasMinimum);
    double maximum = key.maximum.toDouble(&hasMaximum);
    if ((hasMinimum && number < minimum) || (hasMaximum && number > maximum))
        return ::testing::AssertionFailure()
               << text.toStdString() << " is outside " << key.minimum.toStdString() << " to "
               << key.maximum.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isValidIpv4(const QString& text)
{
    QStringList octets = text.split(QLatin1Char('.'));
    bool valid = octets.size() == 4;
    // The pattern runs before the conversion, so toUInt only sees one to three digits. "300" has
    // the right form but fails the comparison with 256; an empty octet, as in "1..2.3", fails the
    // pattern.
    for (const QString& octet : octets)
        valid = valid && matches(QStringLiteral("[0-9]{1,3}"), octet) && octet.toUInt() < 256;
    if (!valid)
        return ::testing::AssertionFailure() << text.toStdString() << " is not a dotted address";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult meetsKey(const QString& text, const HardwareKey& key)
{
    // For this kind the bounds limit the length, not a value: 30 characters against a maximum of
    // 29 are refused.
    if (key.kind == QLatin1String("text"))
        return inRange(text, text.size(), key);
    if (key.kind == QLatin1String("empty"))
        return text.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not empty";
    if (key.kind == QLatin1String("yesno")) {
        if (matches(QStringLiteral("(?i)yes|no"), text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << text.toStdString() << " is neither yes nor no";
    }
    if (key.kind == QLatin1String("ipv4"))
        return isValidIpv4(text);
    if (key.kind == QLatin1String("types")) {
        // Only blanks separate the numbers. "24,25" stays one piece and fails the digit pattern,
        // while " " leaves no piece at all and is refused by the empty check. The bounds hold for
        // each number, so "23 24" fails at 23 when the minimum is 24.
        QStringList numbers = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (numbers.isEmpty())
            return ::testing::AssertionFailure() << "no connection type";
        for (const QString& number : numbers) {
            if (!matches(QStringLiteral("[0-9]+"), number))
                return ::testing::AssertionFailure() << number.toStdString() << " is not a number";
            if (auto result = inRange(number, number.toDouble(), key); !result)
                return result;
        }
        return ::testing::AssertionSuccess();
    }
    static const std::map<QString, QString> numberForms = {
        {QStringLiteral("signed"), QStringLiteral("[+-]?[0-9]+")},
        {QStringLiteral("unsigned"), QStringLiteral("[0-9]+")},
        {QStringLiteral("rpi"), QStringLiteral("[0-9]+(\\.[0-9]+)?")},
    };
    auto form = numberForms.find(key.kind);
    // A kind without a form fails, so a misspelt kind in the table shows up as a failing key and
    // is not passed unchecked.
    if (form == numberForms.end())
        return ::testing::AssertionFailure() << "unknown kind " << key.kind.toStdString();
    if (!matches(form->second, text))
        return ::testing::AssertionFailure()
               << text.toStdString() << " does not read as " << key.kind.toStdString();
    return inRange(text, text.toDouble(), key);
}

// The shipped file and the diagnostic scanner's fixture.
const QStringList& hardwareFiles()
{
    static const QStringList files = {pathOf(Shipped::HardwareFile), pathOf(Shipped::ScannerFixture)};
    return files;
}

TEST(ShippedHardwareKeys, EveryKeyIsPresentAndReadsInRange)
{
    std::vector<HardwareKey> keys = loadKeyTable();
    // With no rows the loop over the keys would check nothing.
    ASSERT_FALSE(keys.empty());
    for (const QString& path : hardwareFiles()) {
        SCOPED_TRACE(path.toStdString());
        XmlFile file(path);
        ASSERT_TRUE(file.isLoaded()) << file.error().toStdString();
        for (const HardwareKey& key : keys) {
            SCOPED_TRACE((key.path + QLatin1Char('@') + key.attribute).toStdString());
            std::optional<QString> text = file.value(key.path, key.attribute);
            // This has to be an ASSERT, since the next line dereferences the optional. It ends the
            // whole test at the first missing value, whereas a value that is present but refused
            // lets the walk go on.
            ASSERT_TRUE(text.has_value()) << "missing";
            EXPECT_TRUE(meetsKey(*text, key));
        }
        // The range of a single key cannot relate two values, so their order is checked here;
        // equal values fail. Both optionals are dereferenced directly, which relies on the table
        // keeping a row for each, as the loop above asserts presence only for listed keys.
        double minimumRpi = file.value(QStringLiteral("ETHERNET_IP"), QStringLiteral("Min_RPI"))->toDouble();
        double maximumRpi = file.value(QStringLiteral("ETHERNET_IP"), QStringLiteral("Max_RPI"))->toDouble();
        EXPECT_LT(minimumRpi, maximumRpi);
    }
}

TEST(ShippedHardwareKeys, FilesHoldNoUnknownValue)
{
    std::set<std::pair<QString, QString>> known;
    for (const HardwareKey& key : loadKeyTable()) {
        known.insert({key.path, key.attribute});
        // A row for "gb" also makes "jp" on the same element known. That attribute needs no row of
        // its own, and the row does not make the other test look for it.
        if (key.attribute == QLatin1String("gb"))
            known.insert({key.path, QStringLiteral("jp")});
    }
    for (const QString& path : hardwareFiles()) {
        SCOPED_TRACE(path.toStdString());
        XmlFile file(path);
        ASSERT_TRUE(file.isLoaded()) << file.error().toStdString();
        for (xmlNode* element : file.select(QStringLiteral("descendant::*"))) {
            QString elementPath;
            // The path grows from the element upwards, each parent put in front, and stops before
            // the root: C inside B below the root gives "C", then "B/C". Table paths must have
            // this form to match.
            for (xmlNode* node = element; node && node != file.root(); node = node->parent)
                elementPath =
                    elementPath.isEmpty() ? nameOf(node) : nameOf(node) + QLatin1Char('/') + elementPath;
            for (const auto& [name, value] : attributesOf(element))
                EXPECT_TRUE(known.count({elementPath, name}))
                    << "unknown " << elementPath.toStdString() << "@" << name.toStdString();
        }
    }
}

TEST(ShippedHardwareKeys, KindsRefuseWhatTheReadersWouldMisread)
{
    struct Case
    {
        const char* kind;
        const char* minimum;
        const char* maximum;
        const char* text;
        bool accepted;
    };
    // The bounds are written as in the table, with "-" for an open side. Pairs such as 256 against
    // maxima of 255 and 256 pin the inclusive limit, and " 12" shows that text is not trimmed
    // before it is matched.
    const Case cases[] = {
        {"signed", "0", "65535", "579", true},
        {"signed", "0", "65535", "-1", false},
        {"signed", "0", "65535", "579abc", false},
        {"signed", "0", "255", "256", false},
        {"unsigned", "1", "256", "256", true},
        {"unsigned", "1", "256", " 12", false},
        {"rpi", "0.2", "-", "0.2", true},
        {"rpi", "0.2", "-", "0.19", false},
        {"rpi", "0.2", "-", "1,5", false},
        {"types", "24", "30", "24 25 26", true},
        {"types", "24", "30", "24,25", false},
        {"types", "24", "30", "23 24", false},
        {"types", "24", "30", " ", false},
        {"ipv4", "-", "-", "192.168.1.1", true},
        {"ipv4", "-", "-", "192.168.1", false},
        {"ipv4", "-", "-", "192.168.1.300", false},
        {"yesno", "-", "-", "YES", true},
        {"yesno", "-", "-", "y", false},
        {"empty", "-", "-", "", true},
        {"empty", "-", "-", "secret", false},
        {"text", "1", "29", "123456789012345678901234567890", false},
    };
    for (const Case& c : cases) {
        // Path and attribute stay empty because meetsKey reads only the kind and the bounds.
        HardwareKey key{QString(), QString(), QString::fromUtf8(c.kind), QString::fromUtf8(c.minimum),
                        QString::fromUtf8(c.maximum)};
        // The conversion to bool lets a refusal be the expected outcome.
        EXPECT_EQ(bool(meetsKey(QString::fromUtf8(c.text), key)), c.accepted)
            << c.kind << " '" << c.text << "'";
    }
}

} // namespace
} // namespace korvo::shipped
