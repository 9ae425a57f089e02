// The small lookup files of the protocol library: the scan-time table and
// the list of devices whose module paths have no slot segment.

#include "ProtocolDescriptions.h"
#include "ShippedFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <map>

namespace korvo::shipped {
namespace {

// Checks the scan-time table and the no-slot device list as installed. The ScanTable fixture reads
// one ini section into a map with iniSection() and turns its numbered entries into bands, which
// its two tests share together with the margin. One test checks that the bands join up and end at
// the configuration's packet maximum, the other computes scan times from them. The list test
// stands apart and reads its own XML file.
std::string libraryLookupFilesText(const QString& value)
{
    return value.toStdString();
}

// The keys and values of the section of an ini file.
std::map<QString, QString> iniSection(const QString& path, const QString& section)
{
    std::map<QString, QString> values;
    QFile file(path);
    // A file that cannot be opened gives an empty map, which SetUp() then reports as a missing
    // margin.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream lines(&file);
    QString current;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        // A semicolon makes a comment only at the start of the trimmed line; after a value it
        // stays part of the value, and toInt() would then give 0.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            current = line.mid(1, line.indexOf(u']') - 1);
        } else if (current == section && line.contains(u'=')) {
            // Splits at the first equals sign, so a value may hold more of them. A key written
            // twice in the section keeps its later value.
            values[line.section(u'=', 0, 0).trimmed()] = line.section(u'=', 1).trimmed();
        }
    }
    return values;
}

// One row of the table. Both ends belong to the band, and cpuFree is a percentage.
struct Band
{
    quint32 low;
    quint32 high;
    int cpuFree;
};

class ScanTable : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test computes with a half-read
    // table.
    void SetUp() override
    {
        values = iniSection(programFolder() + QStringLiteral("/ini/_Scan.ini"), QStringLiteral("Values"));
        ASSERT_TRUE(values.count(QStringLiteral("Margin"))) << "the installed table has no margin";
        margin = values.at(QStringLiteral("Margin")).toInt();
        static const QRegularExpression band(QStringLiteral("^(\\d+)-(\\d+)$"));
        // The table ends at the first band that is missing, as it is read.
        for (int i = 0; i < 20 && values.count(QStringLiteral("PPS_%1").arg(i)); ++i) {
            const QRegularExpressionMatch match = band.match(values.at(QStringLiteral("PPS_%1").arg(i)));
            ASSERT_TRUE(match.hasMatch()) << "PPS_" << i;
            const QString cpu = QStringLiteral("CPU_Free_%1").arg(i);
            ASSERT_TRUE(values.count(cpu)) << libraryLookupFilesText(cpu);
            bands.push_back({match.captured(1).toUInt(), match.captured(2).toUInt(), values.at(cpu).toInt()});
        }
    }

    // The minimum scan time of the configuration's byte total in the band.
    static quint32 scanTime(quint32 bytes, int margin, int cpuFree)
    {
        // Rounds up to whole thousands, and no bytes still count as one exchange: 2500 gives 3, 0
        // gives 1.
        const quint32 exchange = bytes == 0 ? 1 : (bytes + 999) / 1000;
        const float quotient = static_cast<float>(exchange) / (static_cast<float>(cpuFree - margin) / 100.0f);
        const auto whole = static_cast<quint32>(quotient);
        // Rounds to the nearest whole number, with an exact half going down: 2.5 stays 2.
        return quotient - static_cast<float>(whole) > 0.5f ? whole + 1 : whole;
    }

    std::map<QString, QString> values;
    int margin = -1;
    std::vector<Band> bands;
};

TEST_F(ScanTable, BandsRunWithoutGapOrOverlapToTheModulesMaximum)
{
    ASSERT_FALSE(bands.empty());
    EXPECT_GE(margin, 0);
    EXPECT_EQ(bands.front().low, 0u);
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_LE(bands[i].low, bands[i].high) << i;
        // An equal margin would make the divisor in scanTime() zero.
        EXPECT_GT(bands[i].cpuFree, margin) << i;
        EXPECT_LE(bands[i].cpuFree, 100) << i;
        if (i > 0) {
            // Both ends are inclusive, so a band ending at 99 must be followed by one starting at
            // 100.
            EXPECT_EQ(bands[i].low, bands[i - 1].high + 1) << i;
        }
    }
    XmlFile configuration(protocolSourceFolder() + QStringLiteral("cfg_tcp.xml"));
    ASSERT_TRUE(configuration.isLoaded());
    const QString maximum =
        configuration
            .value(QStringLiteral("Resources[@Profile='SYS_CONST']/*[@Key='MAX_PACKETS']"),
                   QStringLiteral("Value"))
            .value_or(QString());
    EXPECT_EQ(QString::number(bands.back().high), maximum);
}

TEST_F(ScanTable, TheWorkedExampleHoldsInItsBand)
{
    ASSERT_EQ(margin, 20);
    const auto band = std::find_if(bands.begin(), bands.end(), [](const Band& b) { return b.cpuFree == 80; });
    ASSERT_NE(band, bands.end());
    // 2500 bytes make 3 exchanges, and 80 less the margin of 20 leaves 60 percent: 3 / 0.6 = 5.
    EXPECT_EQ(scanTime(2500, margin, band->cpuFree), 5u);
    // Every band gives a time for the largest exchange the module runs.
    for (const Band& each : bands)
        EXPECT_GT(scanTime(51000, margin, each.cpuFree), 0u);
}

TEST(NoSlotInPath, EveryListedDeviceIsAChildOfTheGroupNamingItsFile)
{
    const QString path = protocolXmlFolder() + QStringLiteral("NoSlotinPath.xml");
    if (haveXmllint()) {
        const ToolRun run = runXmllint({QStringLiteral("--noout"), path});
        EXPECT_EQ(run.exitCode, 0) << libraryLookupFilesText(run.output);
    }
    XmlFile list(path);
    ASSERT_TRUE(list.isLoaded()) << libraryLookupFilesText(list.error());
    EXPECT_EQ(libraryLookupFilesText(nameOf(list.root())), "Description");
    ASSERT_EQ(list.select(QStringLiteral("Group")).size(), 1u);
    const std::vector<xmlNode*> files = list.select(QStringLiteral("Group/*"));
    EXPECT_FALSE(files.empty());
    for (xmlNode* file : files) {
        // A missing attribute becomes an empty string and so fails the lower length limit.
        const QString eds = attributeOf(file, QStringLiteral("EDS")).value_or(QString());
        EXPECT_GE(eds.size(), 12) << "the first 12 characters identify the device";
        EXPECT_LE(eds.size(), 50);
    }
}

} // namespace
} // namespace korvo::shipped
