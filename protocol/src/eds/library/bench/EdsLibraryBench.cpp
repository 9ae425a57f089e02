// The device library's costs: loading a library list of 5,000 entries
// (limit 200 ms) beside reading the same XML alone, and inserting 1,000 EDS
// files (variants of the shared ones, each with a product code of its own)
// with one save of the list (limit 10 s) beside copying the same files.
// Usage: EdsLibraryBench <shared-eds-folder> [stored-data-folder]
// A stored-data folder given keeps the library built there. Figures over
// their limits are marked "OVER".

#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"
#include "DeviceLibraryScene.h"

#include "CAnalyzeEDS.h"

#include "CBaseLnkConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
// The product code in ListText is four hexadecimal digits, so the generated names stay distinct up
// to 65536 entries.
constexpr int kListEntries = 5000;
constexpr int kInsertedFiles = 1000;
constexpr double kListLimitMs = 200.0;
constexpr double kInsertLimitMs = 10000.0;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QByteArray ListText(int entries)
{
    QByteArray text = "<List_EDS XML_Version=\"1.0.0\" Choice=\"3\">\r\n  <Chassis/>\r\n  <Module>\r\n";
    for (int i = 0; i < entries; ++i) {
        // Entry 51 becomes 0002000C00330101.eds: vendor 1 + 51 % 50 = 2 and product code 51, which
        // is 33 in hexadecimal. The type 000C agrees with the ProdType 12 written below.
        const QByteArray name = QString::asprintf("%04X000C%04X0101.eds", 1 + i % 50, i).toLatin1();
        text += "    <File FileName=\"" + name + "\" VendCode=\"" + QByteArray::number(1 + i % 50) +
                "\" VendName=\"Maker &amp; Co\" Catalog=\"CAT-" + QByteArray::number(i) +
                "\" ProdType=\"12\" ProdTypeStr=\"Communications Adapter\" ProdCode=\"" +
                QByteArray::number(i) + "\" MajRev=\"1\" MinRev=\"1\" Revision=\"1.0\" ProdName=\"Device " +
                QByteArray::number(i) + "\" ExternalID=\"\" EDS_Type=\"2\"/>\r\n";
    }
    return text + "  </Module>\r\n</List_EDS>\r\n";
}

// Variants of the shared files, each with a product code of its own.
QStringList WriteVariants(const QString& shared, const QString& folder, int count)
{
    // Sorted by name, so the same folder gives the same variants on each run.
    const QStringList names =
        QDir(shared).entryList({QStringLiteral("*.eds")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList written;
    // Matches from the keyword up to the semicolon and captures the part before the value, which
    // keeps the spacing of the file.
    const QRegularExpression code(QStringLiteral("(ProdCode\\s*=\\s*)[^;]*;"),
                                  QRegularExpression::CaseInsensitiveOption);
    // Goes round the shared files until count is reached. An empty folder ends the loop at once,
    // which also keeps the modulo below from dividing by zero.
    for (int i = 0; i < count && !names.isEmpty(); ++i) {
        QFile source(shared + u'/' + names.at(i % names.size()));
        if (!source.open(QIODevice::ReadOnly))
            continue;
        // Latin-1 maps each byte to one character and back, so bytes outside the replaced value
        // survive the round trip.
        QString text = QString::fromLatin1(source.readAll());
        const QRegularExpressionMatch match = code.match(text);
        // For i = 7, "ProdCode = 200;" becomes "ProdCode = 1007;". Only the first match is
        // replaced, and a file without the keyword is written unchanged.
        if (match.hasMatch())
            text.replace(match.capturedStart(), match.capturedLength(),
                         match.captured(1) + QString::number(1000 + i) + u';');
        const QString path = folder + QStringLiteral("/variant%1.eds").arg(i, 4, 10, QChar(u'0'));
        QFile target(path);
        // The list holds just the variants that reached the disk, so it can be shorter than count.
        if (target.open(QIODevice::WriteOnly) && target.write(text.toLatin1()) > 0)
            written.append(path);
    }
    return written;
}

// Returns 1 for a figure over its limit, so that main can add up the results. The figure beside it
// is printed for comparison and does not affect the outcome.
int Report(const char* what, double milliseconds, double limit, const char* besideWhat, double beside)
{
    const bool within = milliseconds <= limit;
    std::printf("%-40s %10.1f ms (limit %.0f ms) %s   %s: %.1f ms\n", what, milliseconds, limit,
                within ? "ok" : "OVER", besideWhat, beside);
    return within ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform; the
    // bench then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <shared-eds-folder> [stored-data-folder]\n", argv[0]);
        return 2;
    }
    const QString shared = QString::fromLocal8Bit(argv[1]);
    // Declared before the scene, so the folder is removed only after the scene is gone.
    QTemporaryDir temporary;
    const QString storedData =
        argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : temporary.path();
    QDir().mkpath(storedData);
    int over = 0;

    korvo::test::DeviceLibraryScene scene(storedData);
    const QByteArray list = ListText(kListEntries);
    // The list has to be on disk before the library is opened and loaded.
    scene.writeLibraryFile(QStringLiteral("edslist.xml"), list.toStdString());
    const QByteArray path = QFile::encodeName(CUserRuleLoadEds::EdsListPath());
    wchar_t error[200];
    // The XML read alone: the best of three.
    double readAlone = 1e9;
    Clock::time_point start;
    for (int round = 0; round < 3; ++round) {
        start = Clock::now();
        QRNXML_ELEMENT* alone = QRNXML_LoadFile(path.constData(), error, 200);
        // The fastest round is the one least disturbed by other work. The tree is freed after the
        // time is taken, so freeing is not counted.
        readAlone = std::min(readAlone, MillisecondsSince(start));
        QRNXML_FreeElement(alone, "");
    }
    if (!scene.openLibrary()) {
        std::fprintf(stderr, "the library link does not open\n");
        return 1;
    }
    {
        // The braces end this rule before the second one is created for the insertion.
        auto rule = std::make_unique<CUserRuleLoadEds>();
        rule->SetLink(scene.link.library());
        start = Clock::now();
        rule->LoadDeviceLibrary();
        over += Report("load of a 5000-entry edslist.xml", MillisecondsSince(start), kListLimitMs,
                       "XML read alone", readAlone);
        // What one library profile costs: the copy of the analysed template.
        const QList<CAppParamGroup*> profiles = scene.profiles();
        // The profiles exist only after the load above. One of them is copied as often as the list
        // has entries, which shows how much of the load such copies can account for.
        if (!profiles.isEmpty()) {
            start = Clock::now();
            for (int i = 0; i < kListEntries; ++i)
                delete CloneParam(profiles.last());
            std::printf("%-40s %10.1f ms\n", "5000 copies of a library profile alone",
                        MillisecondsSince(start));
        }
    }

    // The insertion starts from an empty list.
    QFile::remove(CUserRuleLoadEds::EdsListPath());
    // A new rule loads again now that the list file is gone, so the 5,000 generated entries do not
    // take part in the insertion.
    auto rule = std::make_unique<CUserRuleLoadEds>();
    rule->SetLink(scene.link.library());
    rule->LoadDeviceLibrary();
    QTemporaryDir sources;
    const QStringList files = WriteVariants(shared, sources.path(), kInsertedFiles);
    // One analyser and one inserter serve the whole run; their setup lies outside the measured
    // time.
    CAnalyzeEDS analyzer;
    analyzer.Init(CAnalyzeEDS::MODE_FAST);
    CEdsInserter inserter;
    int inserted = 0;
    start = Clock::now();
    // Each call adds its result to the count printed below, which can then be held against the
    // number of variants written.
    for (const QString& file : files)
        inserted += rule->AddEdsToLibrary(inserter, analyzer, file);
    // Saved once after the loop and inside the measured span, so the figure holds one write of the
    // list and not one per file.
    rule->Save();
    const double insertion = MillisecondsSince(start);
    QTemporaryDir copies;
    // Plain copies of the same files show how much of the insertion time is owed to the disk.
    start = Clock::now();
    for (const QString& file : files)
        std::filesystem::copy_file(file.toStdString(),
                                   (copies.path() + u'/' + QFileInfo(file).fileName()).toStdString());
    const double copying = MillisecondsSince(start);
    std::printf("%d variants written, %d inserted and listed\n", int(files.size()), inserted);
    over +=
        Report("insertion of the variants and one save", insertion, kInsertLimitMs, "copy alone", copying);
    if (argc > 2)
        std::printf("library kept in %s\n", qPrintable(scene.libraryFolder()));
    // The exit code stays 0 when a limit is exceeded; the printed lines carry the verdict.
    std::printf("%s\n", over ? "some figures are over their limits" : "every figure is within its limit");
    return 0;
}
