// One refresh of the diagnostic page's connection item (one request) and of
// its "IO Data" item (three requests) against the Python test device as the
// module, beside the bare diagnostics-client calls each makes; median and
// 99th percentile of the rounds in ms, under the page's 500 ms period.
#include "CPageDiag.h"

#include "COnlineSession.h"
#include "UserConfigScene.h"

#include "BaseConfigModel.h"
#include "BaseGlobalEntry.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "UserConfigKeys.h"
#include "UserParamConnection.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CipProbe.h"
#include "EipTestDevice.h"
#include "TestLoopback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace korvo::test;

constexpr double kPeriodMs = 500.0;
// Ties three places together: the instance scripted on the test device, the id of the configured
// connection and the bare requests must all carry 5.
constexpr quint16 kConnectionId = 5;

// Throws when the row is missing; main does not catch it, so the bench ends there instead of going
// on without a session.
const ST_LOAD_ROW& sessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

struct Figures
{
    double median;
    double p99;
};

// Times each round by itself, so that single slow refreshes show. Of 200 sorted times the median
// is the one at index 100 and the 99th percentile the one at 200 * 99 / 100 = 198. At least one
// round is needed, which main sees to.
Figures measure(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

void print(const char* what, Figures page, Figures bare)
{
    std::printf("%-28s page median %7.3f ms  p99 %7.3f ms   bare calls median %7.3f ms  p99 %7.3f ms   "
                "period %.0f ms\n",
                what, page.median, page.p99, bare.median, bare.p99, kPeriodMs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    UserConfigScene scene;
    InstallOnlineSession();
    GetRowObject(sessionRow()).m_pfnConstruct();
    SetHardwareCustom(&scene.hardware);
    SetDiagnosticMode(1);
    const quint32 moduleIp = OwnLoopback(0x7F000002u | (74u << 8));
    EipTestDevice module("--address " + Ipv4Text(moduleIp) + " --time-limit 300");
    if (!module.Ready()) {
        std::fprintf(stderr, "bench/diagpage: the test device did not start: %s\n",
                     module.ReadyLine().c_str());
        return 1;
    }
    // 4 + 364 hex digits make 184 bytes: 01 00, then zeros.
    const std::string statHex = "0100" + std::string(364, '0');
    module.Control("attr class=0x301 instance=5 attribute=all hex=" + statHex);
    module.Control("service service=0x61 class=0x301 instance=5 hex=0100aabbccdd");
    module.Control("service service=0x62 class=0x301 instance=5 hex=010011223344");
    SetSelectedAdapterIp(htonl(moduleIp - 1));
    if (GetOnlineSession()->GoOnline() != 1 || !SetModuleAddress(scene.root(), moduleIp)) {
        std::fprintf(stderr, "bench/diagpage: the session did not go online\n");
        return 1;
    }
    CAppResources resources;
    resources.Init();
    AddGroup(AddGroup(&resources, QStringLiteral("SYS_CONST")), QStringLiteral("DIAG_LIST"));
    CAppParamGroup* device = AddGroup(scene.root(), QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    CAppParamGroup* shown =
        AddGroup(AddGroup(device, userkeys::kDisplayedConnections), QStringLiteral("DISPLAY_CONN1"));
    // Same text as the key of the configured connection added below, which carries the id; the two
    // must stay equal.
    AddText(shown, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1"));
    auto* connection = new CUserParamConnection(QStringLiteral("Connection1"));
    connection->SetConnectionID(kConnectionId);
    AddGroup(device, userkeys::kConfiguredConnections)->SetAt(QStringLiteral("Connection1"), connection);

    CPageDiag page(device, &resources);
    page.InitOnce();
    // Searched for only after InitOnce() has run. The connection is the first child of the first
    // top-level item, and its own first child is the IO Data item.
    auto* tree = page.findChild<QTreeWidget*>(QStringLiteral("11128"));
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(0);
    // Calls the page's timer handler directly, so rounds follow each other without waiting out the
    // 500 ms period.
    const auto tick = [&page] { page.OnTimer(CPageDiag::kTimerId); };
    std::array<quint8, 1400> buffer{};
    const auto stat = [moduleIp] {
        CipProbeDiagStat record{};
        quint16 size = sizeof record;
        quint8 cip = 0;
        quint32 status = 0;
        CipProbe_GetIOCnxStat(moduleIp, kConnectionId, &record, &size, &cip, &status);
    };
    // Both functions take the same arguments, so one flag picks between them; io is rebuilt for
    // each call with the full 1400 bytes of the shared buffer as its room.
    const auto data = [moduleIp, &buffer](bool output) {
        CipProbeDiagInOut io{0, quint16(buffer.size()), 0, buffer.data()};
        quint8 cip = 0;
        quint32 status = 0;
        (output ? CipProbe_GetOutputIOCnx : CipProbe_GetInputIOCnx)(moduleIp, kConnectionId, &io, &cip,
                                                                    &status);
    };
    // The selected item decides which requests a tick makes, so it is set before measuring, and
    // the cost of selecting stays out of the times.
    tree->setCurrentItem(item);
    const Figures connectionPage = measure(rounds, tick);
    const Figures connectionBare = measure(rounds, stat);
    tree->setCurrentItem(item->child(0));
    const Figures ioPage = measure(rounds, tick);
    const Figures ioBare = measure(rounds, [&] {
        data(false);
        data(true);
        stat();
    });
    print("connection item (1 request)", connectionPage, connectionBare);
    print("IO Data item (3 requests)", ioPage, ioBare);
    // Only the page's 99th percentiles decide the result; the bare calls are there for comparison.
    // A slow page ends with 2, a failed set-up with 1.
    const bool under = connectionPage.p99 < kPeriodMs && ioPage.p99 < kPeriodMs;
    // Offline first, then the session object goes, then the hardware pointer, which refers into
    // scene and is cleared while scene still lives.
    GoOffline();
    GetRowObject(sessionRow()).m_pfnDestroy();
    SetHardwareCustom(nullptr);
    SetDiagnosticMode(0);
    module.Stop();
    return under ? 0 : 2;
}
