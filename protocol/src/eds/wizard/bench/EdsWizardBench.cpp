// The installation wizard's cost: 1,000 EDS files (variants of the shared
// ones, each with a product code of its own) taken from one folder through
// the wizard to "Finish" (limit 10 s), beside the inserter alone on the
// same files. Runs offscreen.
// Usage: EdsWizardBench <shared-eds-folder> [stored-data-folder]
// A stored-data folder given keeps the library built there.

#include "WizardScene.h"

#include "CPageDirectory.h"

#include "CAnalyzeEDS.h"
#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"

#include "CAppParamGroup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kVariants = 1000;
constexpr double kWizardLimitMs = 10000.0;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The EDS text with the value of its first ProdCode line replaced.
QByteArray WithProductCode(const QByteArray& text, int code)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.toLower().startsWith("prodcode"))
            continue;
        const qsizetype equals = line.indexOf('=');
        const qsizetype end = line.indexOf(';', equals);
        if (equals < 0 || end < 0)
            continue;
        line = line.left(equals + 1) + ' ' + QByteArray::number(code) + line.mid(end);
        break;
    }
    return lines.join('\n');
}

int WriteVariants(const QString& shared, const QString& folder)
{
    QList<QByteArray> sources;
    for (const QFileInfo& file :
         QDir(shared).entryInfoList({QStringLiteral("*.eds")}, QDir::Files, QDir::Name)) {
        QFile source(file.absoluteFilePath());
        if (source.open(QIODevice::ReadOnly))
            sources.append(source.readAll());
    }
    int written = 0;
    for (int i = 0; i < kVariants && !sources.isEmpty(); ++i) {
        QFile target(folder + QStringLiteral("/Variant%1.EDS").arg(i, 4, 10, QChar(u'0')));
        const QByteArray text = WithProductCode(sources.at(i % sources.size()), 2000 + i);
        written += target.open(QIODevice::WriteOnly) && target.write(text) == text.size() ? 1 : 0;
    }
    return written;
}

// The inserter alone: every file analysed, named and copied; nothing kept.
// The copies are removed again, so that the wizard too starts from a
// library without them.
double InserterAlone(const QString& folder, const QString& library)
{
    QStringList copies;
    CAnalyzeEDS analyzer;
    analyzer.Init(CAnalyzeEDS::MODE_FAST);
    const Clock::time_point start = Clock::now();
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        CEdsInserter inserter;
        QString text;
        quint8 status = 0;
        CAppParamGroup* profile = nullptr;
        inserter.InsertEds(nullptr, file.absoluteFilePath(), analyzer, text, status, profile);
        QString name;
        if (profile && profile->GetValue<QString>(QStringLiteral("INF_FILE_NAME"), name))
            copies.append(name);
        delete profile;
    }
    const double alone = MillisecondsSince(start);
    for (const QString& name : copies)
        QFile::remove(library + name);
    return alone;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: EdsWizardBench <shared-eds-folder> [stored-data-folder]\n");
        return 2;
    }
    // Without a folder of its own the library is built in a scratch one.
    QTemporaryDir scratch;
    const bool keep = arguments.size() > 1;
    const QString storedData = keep ? QDir(arguments.at(1)).absolutePath() : scratch.path();
    QDir().mkpath(storedData);
    korvo::test::WizardScene scene(storedData);
    if (!scene.ready()) {
        std::fprintf(stderr, "the library link does not open\n");
        return 1;
    }
    QTemporaryDir variants;
    const int written = WriteVariants(arguments.at(0), variants.path());
    const double alone = InserterAlone(variants.path(), scene.library.libraryFolder());

    const int before = int(scene.library.profiles().size());
    Clock::time_point start = Clock::now();
    scene.openSheet();
    scene.chooseFolderKind(false);
    scene.typeLocation(variants.path());
    const bool reported = scene.next() == CWizardSheet::PAGE_ADDED;
    const double inserted = MillisecondsSince(start);
    const int rows = int(scene.sheet().Directory().Batch().Size());
    scene.next();
    const Clock::time_point finishing = Clock::now();
    scene.sheet().accept();
    const double finish = MillisecondsSince(finishing);
    if (g_pLoadEdsRule)
        g_pLoadEdsRule->Save();
    const double wizard = MillisecondsSince(start);
    const int added = int(scene.library.profiles().size()) - before;

    std::printf("%d variants written, %d rows reported, %d added to the library\n", written, rows, added);
    std::printf("%-44s %10.1f ms\n", "inserter alone on the variants", alone);
    std::printf("%-44s %10.1f ms\n", "wizard: folder inserted up to the report", inserted);
    std::printf("%-44s %10.1f ms\n", "wizard: Finish (library content and list)", finish);
    const bool within = reported && wizard <= kWizardLimitMs;
    std::printf("%-44s %10.1f ms (limit %.0f ms) %s\n", "wizard, folder to Finish and list saved", wizard,
                kWizardLimitMs, within ? "ok" : "OVER");
    if (keep)
        std::printf("library kept in %s\n", qPrintable(scene.library.libraryFolder()));
    return 0;
}
