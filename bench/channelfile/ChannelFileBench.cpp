// A full channel through the configuration's load/save rule: 128 devices,
// each with one connection numbered by one id pool, and 128 class 1 target
// tags are built, checked before a save (the channel budget faked), saved
// (the configuration output faked) and loaded again; each time is printed
// beside the binary stream's own save and load of the same tree.
#include "UserConfigScene.h"

#include "UserConfigOutput.h"
#include "UserConnectionIds.h"
#include "UserSaveChecks.h"

#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppStreamBin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

using namespace korvo::test;

constexpr int kDevices = 128;
constexpr int kTargets = 128;
// 60 entries for each of 128 devices give 7680 parameters, the bulk of the tree that is saved and
// loaded.
constexpr int kParamsPerDevice = 60;

struct FakeBudget : CDeviceToolsService
{
    int CheckChannelBudget(int) override { return 1; }
    void OnDiagnosticCycle() override {}
};

// Reports success and writes nothing, so no XML output is part of the time taken for rule->Save().
struct FakeOutput : CConfigOutputService
{
    int WriteXML() override { return 1; }
};

void addDevice(CAppParamGroup* root, int index)
{
    const QString key = QStringLiteral("DEVICE_%1").arg(index);
    CAppParamGroup* device = AddGroup(root, key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    // Counts from 1 through the devices, and addTarget() carries on from there: devices hold 1 to
    // 128 and targets 129 to 256, so no number occurs twice.
    AddUnsigned(device, QStringLiteral("NEXILANE NUMBER"), quint32(index + 1));
    auto* address = new CAppParamAddress(QStringLiteral("Address"));
    address->SetPartNumber(4);
    device->SetAt(QStringLiteral("NET_IPADDR"), address);
    // The third byte steps up after 200 devices and the last stays between 1 and 200, so each
    // device has its own address. Index 127 gives 127 / 200 = 0 and 127 % 200 + 1 = 128.
    const quint8 bytes[] = {192, 168, quint8(index / 200), quint8(index % 200 + 1)};
    std::copy(std::begin(bytes), std::end(bytes), address->GetData());
    CAppParamGroup* params = AddGroup(device, QStringLiteral("ParamsSaved"));
    for (int param = 0; param < kParamsPerDevice; ++param)
        AddNumeric(params, QStringLiteral("Param%1").arg(param), param, 0, 1000, 19);
    CAppParamGroup* connection =
        AddGroup(AddGroup(device, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_1"));
    AddText(connection, QStringLiteral("GEN_SYMBOL"), QStringLiteral("Tag%1").arg(index));
    AddNumeric(connection, QStringLiteral("GEN_INPUT_RPI"), 10, 1, 1000, 4);
    AddNumeric(connection, QStringLiteral("GEN_OUTPUT_RPI"), 20, 1, 1000, 4);
    AddUnsigned(connection, QStringLiteral("GEN_TIMEOUT_MULT"), 2);
    // A starting value only: round() has the id pool number each device's connection once the
    // whole tree stands, and checks the last id at the end.
    AddUnsigned(connection, QStringLiteral("GEN_CONN_ID"), 0xFFFF);
}

void addTarget(CAppParamGroup* root, int index)
{
    CAppParamGroup* target =
        AddGroup(root, QStringLiteral("TARGET_%1").arg(index), QStringLiteral("TARGET_CLASS_1_TAG"));
    AddUnsigned(target, QStringLiteral("NEXILANE NUMBER"), quint32(kDevices + index + 1));
    AddText(target, QStringLiteral("TAG_NAME"), QStringLiteral("Target%1").arg(index));
    // Not replaced during the build, because the renumbering loop in round() visits the devices
    // and not the targets.
    AddUnsigned(target, QStringLiteral("GEN_CONN_ID"), 0xFFFF);
}

// Runs the step once and gives its wall time in milliseconds, so 2500000 ns come back as 2.5.
// Results of the step itself have to leave through variables captured by reference, as checked,
// saved and plain do.
double timed(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// One round; the times in ms. A step that fails ends the program with a
// message, so that no figure stands for work that was not done.
void round(int number)
{
    UserConfigScene scene;
    FakeBudget budget;
    FakeOutput output;
    // Both fakes are locals of this function, so the services must be set back to null before it
    // returns, or they would point at dead objects.
    SetDeviceToolsService(&budget);
    SetConfigOutputService(&output);
    std::unique_ptr<CUserRuleLoadSave> rule = scene.makeRule();
    CAppParamGroup* root = scene.root();
    root->SetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_CONNECTIONS"),
                   quint32(kDevices + kTargets));
    const double built = timed([&] {
        for (int index = 0; index < kDevices; ++index)
            addDevice(root, index);
        for (int index = 0; index < kTargets; ++index)
            addTarget(root, index);
        // One pool serves all devices, so ids run on from device to device instead of starting
        // again at each.
        CConnectionIdPool pool;
        for (int index = 0; index < kDevices; ++index) {
            CAppParamGroup* device = nullptr;
            root->GetAt<CAppParamGroup>(QStringLiteral("DEVICE_%1").arg(index), device);
            pool.RenumberDevice(device);
        }
    });
    int checked = 0;
    const double check = timed([&] { checked = RunSaveChecks(); });
    int saved = 0;
    const double save = timed([&] { saved = rule->Save(); });
    const double load = timed([&] { rule->Load(); });
    const QString plainFile = scene.file(QStringLiteral("plain.bin"));
    std::unique_ptr<CAppParamGroup> plain;
    const double plainSave = timed([&] { CAppStreamBin::Save(scene.root(), plainFile); });
    const double plainLoad = timed([&] { plain.reset(CAppStreamBin::Load(plainFile)); });
    SetDeviceToolsService(nullptr);
    SetConfigOutputService(nullptr);
    quint32 lastId = 0;
    // Read through scene.root() after rule->Load(), not through the pointer taken at the start, so
    // the id comes from the tree the scene holds by then. One connection per device, numbered from
    // 1, makes 128 the expected value for DEVICE_127.
    scene.root()->GetValue(QStringLiteral("DEVICE_127\\DISPLAYGRP_CONN\\DISPLAY_CONN_1\\GEN_CONN_ID"),
                           lastId);
    if (!checked || !saved || !plain || lastId != kDevices) {
        std::fprintf(stderr, "bench/channelfile: round %d failed (checks %d, save %d, last id %u)\n", number,
                     checked, saved, lastId);
        std::exit(1);
    }
    std::printf("round %d: build and number %.1f ms, CheckBeforeSave %.1f ms, Save %.1f ms, Load %.1f ms; "
                "CAppStreamBin::Save %.1f ms, CAppStreamBin::Load %.1f ms; file %lld bytes\n",
                number, built, check, save, load, plainSave, plainLoad,
                static_cast<long long>(QFileInfo(plainFile).size()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // No argument means 3 rounds; text that atoi reads as 0, or a negative number, is raised to 1
    // so that at least one round runs.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    for (int number = 1; number <= rounds; ++number)
        round(number);
    return 0;
}
