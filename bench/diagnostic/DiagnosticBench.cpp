// One cycle of the diagnostic mode over a full channel (128 devices with a
// connection each, 4 of them with a chassis of 4 modules, and 128 class 1
// target tags) against the Python test device as the module, beside the
// four requests of a cycle (three diagnostic objects and the module
// information) sent alone; both in ms, averaged over the rounds.
#include "UserConfigScene.h"
#include "UserDiagnosticMode.h"

#include "COnlineSession.h"
#include "UserConfigKeys.h"
#include "UserParamConnection.h"
#include "UserTreeWalk.h"

#include "BaseConfigModel.h"
#include "BaseDiagServices.h"
#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CipProbe.h"
#include "EipTestDevice.h"
#include "TestLoopback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace korvo::test;

constexpr int kDevices = 128;
constexpr int kTags = 128;
constexpr int kChassisDevices = 4;
constexpr int kModulesPerChassis = 4;
constexpr double kBoundMs = 1000.0;
constexpr quint16 kVersion = 0x0300;
constexpr quint32 kConfigId = 0x12345678;

// Low byte first, whatever the machine's own order: 0x0300 becomes the bytes 00 03, and le32()
// builds on this to turn 0x12345678 into 78 56 34 12.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

QByteArray le32(quint32 value)
{
    return le16(quint16(value & 0xFFFF)) + le16(quint16(value >> 16));
}

// Every second connection runs; all are in the module's configuration.
QByteArray moduleInfo()
{
    // 33 bytes hold 264 bits, enough for the ids 0 to 255 that buildChannel() can hand out. 0xFF
    // sets each bit, and 0x55 is 01010101, so just bits 0, 2, 4 and 6 of a byte are set.
    QByteArray control(33, '\xFF');
    QByteArray health(33, '\x55');
    // kVersion and kConfigId also go into the EipConfData.BIN that main writes, so that the module
    // and the file agree. Each 33-byte field follows its own length.
    return le16(3) + QByteArray(14, '\0') + le16(0) + le16(kVersion) + le32(kConfigId) + le16(33) + health +
           le16(33) + control;
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "bench/diagnostic: %s\n", what.c_str());
    std::exit(1);
}

void addConnection(CAppParamGroup* node, quint32 id)
{
    CAppParamGroup* configured = AddGroup(node, userkeys::kConfiguredConnections);
    auto* connection = new CUserParamConnection(QStringLiteral("Connection1"));
    connection->SetConnectionID(id);
    configured->SetAt(QStringLiteral("Connection1"), connection);
}

void buildChannel(CAppParamGroup* root)
{
    // One counter runs through devices and modules: DEVICE_0 takes 0 and its modules 1 to 4,
    // DEVICE_1 takes 5, and DEVICE_4, the first without a chassis, takes 20. The last device ends
    // at 143, so % 256 changes nothing until the channel grows.
    quint32 id = 0;
    for (int index = 0; index < kDevices; ++index) {
        CAppParamGroup* device =
            AddGroup(root, QStringLiteral("DEVICE_%1").arg(index), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        addConnection(device, id++ % 256);
        if (index >= kChassisDevices)
            continue;
        CAppParamGroup* chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"));
        for (int slot = 0; slot < kModulesPerChassis; ++slot) {
            CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE_%1").arg(slot));
            AddText(module, userkeys::kEdsFile, QStringLiteral("module.eds"));
            AddUnsigned(module, userkeys::kSlotIndex, quint32(slot));
            addConnection(module, id++ % 256);
        }
    }
    for (int index = 0; index < kTags; ++index) {
        CAppParamGroup* tag =
            AddGroup(root, QStringLiteral("TAG_%1").arg(index), QStringLiteral("TARGET_CLASS_1_TAG"));
        AddUnsigned(tag, userkeys::kConnectionId, quint32(index));
    }
}

// Finds the session's row by kind and name, so main creates and destroys the object through the
// same row. fail() ends the program; abort() just tells the compiler that no return is missing.
const ST_LOAD_ROW& sessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    fail("no online session row");
    std::abort();
}

// One timer spans all rounds, so a slow round is spread over the rest: 20 rounds in 50 ms give
// 2.5. rounds must not be 0, which main ensures.
double averageMs(int rounds, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        step();
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

void statusBar(quint32, quint32, quint32) {}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    UserConfigScene scene;
    InstallOnlineSession();
    GetRowObject(sessionRow()).m_pfnConstruct();
    SetHostStatusCallback(&statusBar);
    // The same vendor and product code as on the test device's command line below; change them
    // together.
    SetTargetVendorCode(579);
    SetTargetProductCode(1026);
    const quint32 moduleIp = OwnLoopback(0x7F004D02);
    EipTestDevice module("--address " + Ipv4Text(moduleIp) +
                         " --time-limit 300 --vendor 579 --product-code 1026 --revision 1.1");
    if (!module.Ready())
        fail("the test device did not start: " + module.ReadyLine());
    // A command the device turns down ends the bench, as the cycles would otherwise be timed
    // against answers that were never set up.
    const auto script = [&module](const std::string& command) {
        if (module.Control(command).find("\"ok\": true") == std::string::npos)
            fail("the test device refused: " + command);
    };
    // Sets attribute 1 for the three classes that the bare requests below ask about. The first
    // command carries class=768 and hex=0300, which is revision 3 as two bytes, low byte first.
    for (const auto& [classId, revision] : {std::pair{0x300, 3}, {0x301, 2}, {0x302, 2}})
        script("attr class=" + std::to_string(classId) +
               " instance=0 attribute=1 hex=" + le16(quint16(revision)).toHex().toStdString());
    script("attr class=0x300 instance=1 attribute=all hex=" + moduleInfo().toHex().toStdString());
    SetSelectedAdapterIp(htonl(OwnLoopback(0x7F004D01)));
    if (GetOnlineSession()->GoOnline() != 1)
        fail("the driver did not go online");
    QFile header(scene.file(QStringLiteral("EipConfData.BIN")));
    if (!header.open(QIODevice::WriteOnly))
        fail("the configuration file cannot be written");
    // 32 bytes in all: the version at offset 0, the configuration id at offset 8 and 20 fixed
    // bytes from offset 12. Closing the file flushes it before the mode starts.
    header.write(le16(kVersion) + QByteArray(6, '\0') + le32(kConfigId) + QByteArray(20, '\x5A'));
    header.close();
    buildChannel(scene.root());
    if (!SetModuleAddress(scene.root(), moduleIp))
        fail("the channel has no TCPIP group");

    if (SetDiagnosticRunning(1) != 1)
        fail("the diagnostic mode did not start");
    OnDiagTimer(kDiagTimerId); // the first cycle checks the module's identity
    if (!IsDiagnosticMode())
        fail("the first cycle stopped the mode: " + scene.links.sink.boxes.join(u'|').toStdString());
    // Cycles are called directly, back to back, rather than by a timer, and the first cycle with
    // its identity check is already behind them.
    const double cycle = averageMs(rounds, [] { OnDiagTimer(kDiagTimerId); });
    // A mode that stopped on the way could leave later calls with less to do and flatter the
    // average, so the figure counts only if the mode still runs.
    if (!IsDiagnosticMode())
        fail("a cycle stopped the mode: " + scene.links.sink.boxes.join(u'|').toStdString());
    const double requests = averageMs(rounds, [moduleIp] {
        quint16 revision = 0;
        quint8 cipStatus = 0;
        quint32 status = 0;
        for (quint32 classId : {0x300u, 0x301u, 0x302u})
            CipProbe_TestDiagObjVersion(moduleIp, classId, &revision, &cipStatus, &status);
        CipProbeModuleInfo info{};
        CipProbe_GetModuleInfo(moduleIp, &info, &cipStatus, &status);
    });
    std::printf("one cycle over %d devices, %d tags, %d chassis modules: %.2f ms; its four requests alone: "
                "%.2f ms; the timer's period: %.0f ms\n",
                kDevices, kTags, kChassisDevices * kModulesPerChassis, cycle, requests, kBoundMs);
    // The mode stops first, then the session goes offline, and its object is destroyed last.
    SetDiagnosticRunning(0);
    SetHostStatusCallback(nullptr);
    GoOffline();
    GetRowObject(sessionRow()).m_pfnDestroy();
    return cycle < kBoundMs && requests < kBoundMs ? 0 : 1;
}
