// Saves or loads a channel-sized parameter tree (256 devices, about 100 000
// parameters) with the binary stream and prints the time and the peak
// memory of the process.
// Usage: KelStreamBinBench save FILE | load FILE

#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppStreamBin.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kDevices = 256;
constexpr int kConnections = 4;
constexpr int kParamsPerConnection = 94;

unsigned countParams(CAppParam* param)
{
    return param->ObjectCount();
}

CAppParamNumeric* number(quint32 value, quint32 maximum)
{
    auto* param = new CAppParamNumeric();
    param->SetType(CAppVariant::VT_UI4);
    param->SetMinValue(CAppVariant(quint32(0)));
    param->SetMaxValue(CAppVariant(maximum));
    param->SetDefaultValue(CAppVariant(quint32(0)));
    param->SetVariant(CAppVariant(value));
    return param;
}

std::unique_ptr<CAppParamGroup> channel()
{
    auto root = std::make_unique<CAppParamGroup>(QStringLiteral("Channel"));
    root->SetKey(QStringLiteral("CHANNEL"));
    for (int d = 0; d < kDevices; ++d) {
        auto* device = new CAppParamGroup(QStringLiteral("Device %1").arg(d));
        root->SetAt(QStringLiteral("DEVICE_%1").arg(d, 3, 10, QChar(u'0')), device);
        auto* name = new CAppParamValue(QStringLiteral("Topic name"));
        name->SetVariant(CAppVariant(QStringLiteral("Adapter_%1").arg(d)));
        device->SetAt(QStringLiteral("TOPIC NAME"), name);
        auto* address = new CAppParamAddress(QStringLiteral("IP address"));
        address->SetPartNumber(4);
        const char ip[4] = {char(192), char(168), char(d / 250), char(d % 250 + 1)};
        address->SetData(ip, 4);
        device->SetAt(QStringLiteral("IP"), address);
        for (int p = 0; p < 10; ++p)
            device->SetAt(QStringLiteral("ID_%1").arg(p), number(quint32(d * 10 + p), 0xFFFF));
        for (int c = 0; c < kConnections; ++c) {
            auto* connection = new CAppParamGroup(QStringLiteral("Connection %1").arg(c));
            device->SetAt(QStringLiteral("CONNECTION_%1").arg(c), connection);
            auto* trigger = new CAppParamEnumSingle(QStringLiteral("Trigger"));
            trigger->AddEntry(0, QStringLiteral("Cyclic"));
            trigger->AddEntry(1, QStringLiteral("Change of state"));
            connection->SetAt(QStringLiteral("TRIGGER"), trigger);
            for (int p = 1; p < kParamsPerConnection; ++p)
                connection->SetAt(QStringLiteral("P_%1").arg(p), number(quint32(p * 1000 + c), 3200000));
        }
    }
    return root;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "load") != 0)) {
        std::fprintf(stderr, "usage: %s save|load FILE\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "save") == 0) {
            auto start = std::chrono::steady_clock::now();
            auto tree = channel();
            const double build = seconds(start);
            start = std::chrono::steady_clock::now();
            CAppStreamBin::Save(tree.get(), file, nullptr);
            const double save = seconds(start);
            std::printf("save: %u parameters built in %.3f s, saved in %.3f s, peak memory %ld KiB\n",
                        countParams(tree.get()), build, save, peakKiB());
        } else {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<CAppParamGroup> tree(CAppStreamBin::Load(file));
            const double load = seconds(start);
            if (!tree) {
                std::fprintf(stderr, "load: %s holds no tree\n", argv[2]);
                return 1;
            }
            std::printf("load: %u parameters loaded in %.3f s, peak memory %ld KiB\n",
                        countParams(tree.get()), load, peakKiB());
        }
    } catch (const CAppException& error) {
        std::fprintf(stderr, "%s\n", error.GetMessageW().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
