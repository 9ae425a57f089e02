// Read Network over many responders: the time from the command until every
// responder stands in the network tree, as the network list's scan builds
// it through the online session, and what each device costs beyond the
// scan's own pause after it. Runs in the network namespace bench/
// networkdetection/run makes, beside the test device's responders.
// Arguments: responder count, the adapter's address, the module's address.

#include "CommandScene.h"
#include "UserNetwork.h"

#include "BaseConfigModel.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "COnlineSession.h"

#include "CAppDlgProgress.h"
#include "CAppHostInterface.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <QApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The scan's own pause after each device it lists.
constexpr double kDevicePauseMs = 100.0;

// The progress window: the moment its status first counts every responder.
struct CountingProgress : CAppHostInterface
{
    CountingProgress(CAppHostInterface* previous, int count, const QElapsedTimer& clock)
        : m_previous(previous), m_wanted(QStringLiteral("%1 EtherNet/IP Stations Detected").arg(count)),
          m_clock(clock)
    {
        SetPtr(this);
    }
    ~CountingProgress() { SetPtr(m_previous); }
    CountingProgress(const CountingProgress&) = delete;
    CountingProgress& operator=(const CountingProgress&) = delete;

    bool IsKeyDown(Key) override { return false; }
    int RunSheet(CAppSheet&) override { return 2; }
    void UpdateProgress(CAppDlgProgress& dialog) override
    {
        if (allListedMs < 0 && dialog.GetStatus() == m_wanted)
            allListedMs = double(m_clock.nsecsElapsed()) / 1e6;
    }

    double allListedMs = -1;

private:
    CAppHostInterface* m_previous;
    QString m_wanted;
    const QElapsedTimer& m_clock;
};

quint32 storedAddress(const char* text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1) {
        std::fprintf(stderr, "not an address: %s\n", text);
        std::exit(2);
    }
    quint32 stored = 0;
    std::memcpy(&stored, &address.s_addr, 4);
    return stored;
}

int countDevices()
{
    int found = 0;
    CAppParamGroup* root = GetNetConfigLink()->GetRootGroup();
    for (CAppKeyPosition position = root->GetStartPosition(); position;) {
        CAppParam* child = root->GetNextPtr(position);
        if (child && child->GetKey().startsWith(QLatin1String("NET_EQUIP_")))
            ++found;
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: NetworkDetectionBench COUNT ADAPTER MODULE\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    korvo::test::CommandScene scene;
    CAppParamArray* module = nullptr;
    if (!GetUserConfigRoot()->GetAt(QStringLiteral("TCPIP\\GEN_IPADDR"), module) || !module) {
        std::fprintf(stderr, "the configuration has no module address\n");
        return 1;
    }
    const quint32 moduleAddress = storedAddress(argv[3]);
    module->SetData(reinterpret_cast<const char*>(&moduleAddress), 4);
    GetNetConfigLink()->GetResources()->SetValue(QStringLiteral("SYS_CONST\\MAX_TIME_NETWORK_DETECTION"),
                                                 quint32(2000));
    SetSelectedAdapterIp(storedAddress(argv[2]));
    if (GetOnlineSession()->GoOnline() != 1) {
        std::fprintf(stderr, "going online failed: %s\n",
                     qPrintable(scene.links().sink.boxes.join(QStringLiteral(" | "))));
        return 1;
    }
    scene.links().sink.boxAnswers = {1};
    QElapsedTimer clock;
    clock.start();
    double allListedMs = -1;
    {
        CountingProgress progress(&scene.links().host, count, clock);
        scene.run(scene.network(), 0xFFFF0003u);
        allListedMs = progress.allListedMs;
    }
    const int listed = countDevices();
    GetOnlineSession()->GoOffline();
    std::printf("responders in the network tree: %d of %d\n", listed, count);
    if (allListedMs < 0) {
        std::printf("not every responder was listed\n");
        return 1;
    }
    const double pauses = kDevicePauseMs * count;
    std::printf("time until all stand in the tree: %.1f ms\n", allListedMs);
    std::printf("of which the scan's 100 ms pauses: %.1f ms\n", pauses);
    std::printf("cost per device beyond the pause: %.2f ms\n", (allListedMs - pauses) / count);
    return listed == count ? 0 : 1;
}
