// Analyses every EDS file of a folder and prints, per file, the result, the
// vendor code, the product name and the mean time of one analysis; then the
// mean per file, the mean time of merely reading the same bytes in the same
// blocks, and how many files were accepted and refused.
// Usage: EdsAnalysisBench <folder> [rounds]

#include "EdsFixtureHost.h"

#include <QDir>
#include <QFile>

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

    eds::test::Host host;
    CAnalyzeEDS analyzer;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FULL))
        return 1;
    int accepted = 0;
    double totalAnalysis = 0;
    double totalReading = 0;
    unsigned checksum = 0;
    for (const QFileInfo& info : files) {
        const QString path = info.filePath();
        int result = 0;
        std::unique_ptr<CAppParamGroup> device;
        const auto start = Clock::now();
        for (int round = 0; round < rounds; ++round) {
            device = eds::test::NewDevice();
            result = analyzer.Run(path, device.get());
        }
        const double analysis = MillisecondsSince(start, rounds);
        const auto readStart = Clock::now();
        for (int round = 0; round < rounds; ++round)
            checksum += ReadOnly(path);
        totalReading += MillisecondsSince(readStart, rounds);
        totalAnalysis += analysis;
        accepted += result;
        quint32 vendor = 0;
        device->GetValue(QStringLiteral("Device\\VendCode"), vendor);
        std::printf("%-60s %s vendor %5u  %-40s %8.3f ms\n", qPrintable(info.fileName()),
                    result ? "accepted" : "refused ", vendor, qPrintable(device->GetName()), analysis);
        host.ClearMessages();
    }
    const double meanAnalysis = totalAnalysis / files.size();
    const double meanReading = totalReading / files.size();
    std::printf("\nmean per file: analysis %.3f ms (limit 0.500 ms: %s), reading only %.3f ms\n",
                meanAnalysis, meanAnalysis <= 0.5 ? "met" : "NOT MET", meanReading);
    std::printf("files: %lld, accepted %d, refused %lld (checksum %u)\n",
                static_cast<long long>(files.size()), accepted,
                static_cast<long long>(files.size() - accepted), checksum);
    return 0;
}
