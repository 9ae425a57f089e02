// Analyses every EDS file of a folder as the program does, on the device
// library link opened from the installed lib_tcp.xml (its keyword tables,
// connection limits and resources), and prints, per file, the result, the
// vendor code, the product name, the counts of parameters, assemblies and
// connections the full analysis built, the messages one full analysis sent
// and the mean time of one full and one fast analysis; then the means per
// file beside the mean time of merely reading the same bytes in the same
// blocks, and how many files were accepted and refused.
// Usage: EdsAnalysisBench <folder> [rounds]

#include "EdsFixtureHost.h"
#include "EdsModelTestSupport.h"
#include "InstalledLibraryLink.h"

#include <QDir>
#include <QFile>

#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start, int rounds)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

// Reads the file in the analyser's blocks and sums its bytes, so that the
// reading cannot be left out.
unsigned ReadOnly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    std::vector<char> buffer(CAnalyzeEDS::kReadBufferSize);
    unsigned sum = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), CAnalyzeEDS::kReadBufferSize);
        if (read <= 0)
            break;
        for (qint64 i = 0; i < read; ++i)
            sum += static_cast<unsigned char>(buffer[static_cast<size_t>(i)]);
    }
    return sum;
}

// The children of the device's section whose keys match the pattern.
int CountChildren(CAppParamGroup* device, const QString& section, const QString& pattern)
{
    CAppParam* found = nullptr;
    CAppParamGroup* group = device->GetAt(section, found) ? found->GetGroup() : nullptr;
    if (!group)
        return 0;
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    CAppKeyPosition position = group->GetStartPosition();
    while (position) {
        CAppParam* child = group->GetNextPtr(position);
        count += child && expression.match(child->GetKey()).hasMatch() ? 1 : 0;
    }
    return count;
}

// The mean time of one analysis of the file, and its last result and profile.
double TimeAnalysis(CAnalyzeEDS& analyzer, const QString& path, int rounds, int& result,
                    std::unique_ptr<CAppParamGroup>& device)
{
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        device = eds::test::NewDevice();
        result = analyzer.Run(path, device.get());
    }
    return MillisecondsSince(start, rounds);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [rounds]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.eds")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no EDS files in %s\n", argv[1]);
        return 1;
    }

    // The EDS model's classes are registered before the link's resources
    // are made, as the library registers them when it loads.
    const eds::test::ModelClassScope classes;
    const eds::test::InstalledLibraryLink library;
    if (!library.root()) {
        std::fprintf(stderr, "the installed lib_tcp.xml cannot be loaded: %s\n", qPrintable(library.error()));
        return 1;
    }
    eds::test::LibraryHost host(library.root());
    CAnalyzeEDS full;
    CAnalyzeEDS fast;
    if (!full.Init(CAnalyzeEDS::MODE_FULL) || !fast.Init(CAnalyzeEDS::MODE_FAST)) {
        std::fprintf(stderr, "the keyword tables of the installed lib_tcp.xml cannot be read\n");
        return 1;
    }
    qsizetype totalMessages = 0;
    int accepted = 0;
    double totalFull = 0;
    double totalFast = 0;
    double totalReading = 0;
    unsigned checksum = 0;
    for (const QFileInfo& info : files) {
        const QString path = info.filePath();
        int result = 0;
        int fastResult = 0;
        std::unique_ptr<CAppParamGroup> device;
        std::unique_ptr<CAppParamGroup> fastDevice;
        host.ClearMessages();
        const double fullTime = TimeAnalysis(full, path, rounds, result, device);
        const qsizetype messages = host.messages.size() / rounds;
        const QStringList faults = eds::test::InstalledLibraryLink::faults(host.messages);
        if (!faults.isEmpty()) {
            std::fprintf(stderr, "%s: the library lacks what the analysis asks of it: %s\n",
                         qPrintable(info.fileName()), qPrintable(faults.first()));
            return 1;
        }
        totalMessages += messages;
        const double fastTime = TimeAnalysis(fast, path, rounds, fastResult, fastDevice);
        const auto readStart = Clock::now();
        for (int round = 0; round < rounds; ++round)
            checksum += ReadOnly(path);
        totalReading += MillisecondsSince(readStart, rounds);
        totalFull += fullTime;
        totalFast += fastTime;
        accepted += result;
        quint32 vendor = 0;
        device->GetValue(QStringLiteral("Device\\VendCode"), vendor);
        std::printf(
            "%-56s %s vendor %5u  %-32s params %3d assem %3d conn %3d  messages %3lld  full %7.3f ms  fast "
            "%7.3f ms\n",
            qPrintable(info.fileName()), result ? "accepted" : "refused ", vendor,
            qPrintable(device->GetName().left(32)),
            CountChildren(device.get(), QStringLiteral("Params"), QStringLiteral("Param\\d+")),
            CountChildren(device.get(), QStringLiteral("Assembly"), QStringLiteral("Assem\\d+")),
            CountChildren(device.get(), QStringLiteral("ConnectionManager"),
                          QStringLiteral("Connection\\d+")),
            static_cast<long long>(messages), fullTime, fastTime);
        host.ClearMessages();
    }
    const double meanFull = totalFull / files.size();
    const double meanFast = totalFast / files.size();
    const double meanReading = totalReading / files.size();
    std::printf("\nmean per file: full analysis %.3f ms (limit 0.500 ms: %s), fast analysis %.3f ms, "
                "reading only %.3f ms\n",
                meanFull, meanFull <= 0.5 ? "met" : "NOT MET", meanFast, meanReading);
    std::printf("files: %lld, accepted %d, refused %lld, messages of one full analysis of each %lld "
                "(checksum %u)\n",
                static_cast<long long>(files.size()), accepted,
                static_cast<long long>(files.size() - accepted), static_cast<long long>(totalMessages),
                checksum);
    return 0;
}
