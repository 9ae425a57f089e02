// The device model's cost per EDS file of a folder, on the device library
// link opened from the installed lib_tcp.xml as the program opens it: a
// device of the file is built (its EDS data loaded, its default connection
// configured, its data stripped again) the given number of times in a
// temporary device library that links the file where it is. Per file: the
// vendor code, the product name, the parameters, assemblies and connections
// built, the default connection's I/O type and sizes, the messages one build
// sent, and the mean time of one build beside the mean time of the full
// analysis alone of the same file in the same run (the same analysis as the
// analysis benchmark's); then both means per file and the model's own share
// (build less analysis), which stays below the analysis.
// Usage: EdsModelBench <folder> [rounds]

#include "UserDeviceScene.h"

#include "CAnalyzeEDS.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using usereds::test::DeviceScene;

double MillisecondsSince(Clock::time_point start, int rounds)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

int CountChildren(CAppParamGroup* device, const QString& section, const QString& pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    ForEachChildOf(ParamAt<CAppParamGroup>(device, section),
                   [&](CAppParam* child) { count += expression.match(child->GetKey()).hasMatch() ? 1 : 0; });
    return count;
}

// What one build of the file gave, taken from its last round.
struct Built
{
    int loaded = 0;
    quint32 vendor = 0;
    QString product;
    int params = 0;
    int assemblies = 0;
    int connections = 0;
    int type = 0;
    quint32 outputSize = 0;
    quint32 inputSize = 0;
    qsizetype messages = 0;
    QStringList libraryFaults;
};

void Record(CAppParamGroup* device, CAppParamGroup* displayed, Built& built)
{
    device->GetValue(QStringLiteral("Device\\VendCode"), built.vendor);
    device->GetValue(QStringLiteral("Device\\ProdName"), built.product);
    built.params = CountChildren(device, QStringLiteral("Params"), QStringLiteral("Param\\d+"));
    built.assemblies = CountChildren(device, QStringLiteral("Assembly"), QStringLiteral("Assem\\d+"));
    built.connections =
        CountChildren(device, QStringLiteral("ConnectionManager"), QStringLiteral("Connection\\d+"));
    built.type = displayed ? GetConnType(displayed) : 0;
    if (displayed) {
        displayed->GetValue(QStringLiteral("GEN_OUTPUT_SIZE"), built.outputSize);
        displayed->GetValue(QStringLiteral("GEN_INPUT_SIZE"), built.inputSize);
    }
}

// The mean time of one build: load, default connection, unload; each round
// a fresh device of the configuration.
double TimeBuilds(DeviceScene& scene, const QString& fileName, int rounds, Built& built)
{
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        const QString key = QStringLiteral("BENCH_DEVICE");
        CAppParamGroup* device = scene.AddDevice(key, fileName);
        built.loaded = LoadDeviceEdsData(device);
        CAppParamGroup* displayed = built.loaded ? AddDefaultConnection(device, 0) : nullptr;
        if (round == rounds - 1)
            Record(device, displayed, built);
        UnloadDeviceEdsData(device, 1);
        scene.configRoot->RemoveParam(key);
        built.messages = scene.host.sink.messages.size();
        built.libraryFaults += eds::test::InstalledLibraryLink::faults(scene.host.sink.messages);
        scene.host.Clear();
    }
    return MillisecondsSince(start, rounds);
}

double TimeAnalysis(CAnalyzeEDS& analyzer, const QString& path, int rounds)
{
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        auto device = eds::test::NewDevice();
        analyzer.Run(path, device.get());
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.eds")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no EDS files in %s\n", argv[1]);
        return 1;
    }
    DeviceScene scene(DeviceScene::InstalledLibrary{}, 64);
    if (!scene.libraryRoot) {
        std::fprintf(stderr, "the installed lib_tcp.xml cannot be loaded: %s\n",
                     qPrintable(scene.installed->error()));
        return 1;
    }
    CAnalyzeEDS analyzer;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FULL)) {
        std::fprintf(stderr, "the keyword tables of the installed lib_tcp.xml cannot be read\n");
        return 1;
    }
    qsizetype totalMessages = 0;
    double totalBuild = 0;
    double totalAnalysis = 0;
    int loaded = 0;
    for (const QFileInfo& info : files) {
        scene.LinkLibraryFile(info.absoluteFilePath().toStdString());
        Built built;
        const double buildTime = TimeBuilds(scene, info.fileName(), rounds, built);
        const double analysisTime = TimeAnalysis(analyzer, info.absoluteFilePath(), rounds);
        built.libraryFaults += eds::test::InstalledLibraryLink::faults(scene.host.sink.messages);
        scene.host.Clear();
        if (!built.libraryFaults.isEmpty()) {
            std::fprintf(stderr, "%s: the library lacks what the model asks of it: %s\n",
                         qPrintable(info.fileName()), qPrintable(built.libraryFaults.first()));
            return 1;
        }
        totalBuild += buildTime;
        totalAnalysis += analysisTime;
        loaded += built.loaded;
        totalMessages += built.messages;
        std::printf(
            "%-56s %s vendor %5u  %-32s params %3d assem %3d conn %3d  default type %2d O->T %4u T->O "
            "%4u  messages %3lld  build %7.3f ms  analysis %7.3f ms\n",
            qPrintable(info.fileName()), built.loaded ? "built " : "failed", built.vendor,
            qPrintable(built.product.left(32)), built.params, built.assemblies, built.connections, built.type,
            built.outputSize, built.inputSize, static_cast<long long>(built.messages), buildTime,
            analysisTime);
    }
    const double meanBuild = totalBuild / files.size();
    const double meanAnalysis = totalAnalysis / files.size();
    const double share = meanBuild - meanAnalysis;
    std::printf(
        "\nmean per file (%d rounds): build %.3f ms, full analysis alone %.3f ms, the model's own share "
        "%.3f ms (below the analysis: %s)\n",
        rounds, meanBuild, meanAnalysis, share, share < meanAnalysis ? "met" : "NOT MET");
    std::printf("files: %lld, built %d, failed %lld, messages of one build of each %lld\n",
                static_cast<long long>(files.size()), loaded, static_cast<long long>(files.size() - loaded),
                static_cast<long long>(totalMessages));
    return 0;
}
