// A channel's items through the item store: 40 devices of 5 modules with
// 50 items each (10,000 items) are saved (store and listing) and loaded
// onto freshly declared devices; each time is printed beside reading the
// two store files' bytes alone, with the limit of 200 ms.
#include "CUseTag.h"
#include "ItemTestSupport.h"
#include "ItemTypes.h"
#include "SettingsSandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

constexpr int kDevices = 40;
constexpr int kModules = 5;
constexpr int kItemsPerModule = 50;
constexpr int kItems = kDevices * kModules * kItemsPerModule;
// Only printed beside the times; a slower round does not fail.
constexpr double kLimitMs = 200;
// Byte items, one a byte; the module is as long as its items.
constexpr quint16 kByteInput = 4200;
// 50 items of 8 bits make 400 bits.
constexpr int kModuleBits = kItemsPerModule * 8;

// Runs the step once and returns its wall time in milliseconds. The step returns nothing, so
// callers carry results out through captured variables.
double timed(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Ends the whole process with status 1, so a failed check in any round stops the rounds after it.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench/itemstore: %s\n", what);
    std::exit(1);
}

// The keys M0 to M4 recur in every device; only the item names are unique across the channel.
QString moduleKey(int module)
{
    return QStringLiteral("M%1").arg(module);
}

// One pass per device over its modules; with `fill` every module gets its
// items.
void declare(CUseTag& items, FakeItemTree& tree, QList<HTREEITEM>& handles, bool fill)
{
    for (int device = 0; device < kDevices; ++device) {
        handles.append(tree.AddLibraryItem(QStringLiteral("Device %1").arg(device)));
        // Device numbers start at 1, while the names count from 0.
        items.DeclareDevice(handles.last(), device + 1, -1, 1, 7);
        for (int module = 0; module < kModules; ++module) {
            items.DeclareModule(QStringLiteral("Module %1").arg(module), 8, moduleKey(module), kModuleBits,
                                0);
            for (int item = 0; fill && item < kItemsPerModule; ++item) {
                ST_ITEM_DESC description{};
                description.dwKind = kItemKindSingle;
                description.wType = kByteInput;
                // Places are in bits: item 3 starts at 24 and the last, item 49, at 392, ending
                // exactly at the module's 400 bits.
                description.dwPlace = quint32(item * 8);
                const QString name = QStringLiteral("D%1M%2I%3").arg(device).arg(module).arg(item);
                // InsertItem answers 0 for an item it took.
                if (items.InsertItem(name, &description, moduleKey(module)) != 0)
                    fail("an item was refused");
            }
        }
        items.EndDeclaration();
    }
}

// Walks the device map itself, so the check does not rest on what the save or load reports.
int countItems(const CDeviceMap& devices)
{
    int count = 0;
    for (const auto& device : devices.Devices())
        for (const auto& module : device->modules)
            count += int(module->items.size());
    return count;
}

// Saves from one set of objects and loads into a second one over the same folder, so items found
// in the second can only have come through the store.
void round(int number, const QString& folder)
{
    FakeItemHost host;
    host.configDir = folder;
    FakeItemTree tree;
    CDeviceMap devices;
    CUseTag items(host, devices, 1, 0);
    items.SetTreeCtrl(&tree);
    // Loading comes first, before a device is declared, and is left out of the timings.
    if (items.LoadItems() != 1)
        fail("the empty store did not load");
    QList<HTREEITEM> handles;
    declare(items, tree, handles, true);
    if (countItems(devices) != kItems)
        fail("not every item was inserted");
    int saved = 0;
    const double save = timed([&] { saved = items.SaveItems(); });
    // A save that returns 1 but left a message in the host's boxes counts as failed too.
    if (saved != 1 || !host.boxes.isEmpty())
        fail("the save failed");

    FakeItemTree otherTree;
    CDeviceMap otherDevices;
    CUseTag loaded(host, otherDevices, 1, 0);
    loaded.SetTreeCtrl(&otherTree);
    QList<HTREEITEM> otherHandles;
    // The same devices and modules are declared without items, so the 10,000 counted afterwards
    // are all the load's work.
    declare(loaded, otherTree, otherHandles, false);
    int read = 0;
    const double load = timed([&] { read = loaded.LoadItems(); });
    if (read != 1 || countItems(otherDevices) != kItems)
        fail("the load did not bring every item back");

    qint64 bytes = 0;
    // The files have just been saved and loaded, so this mostly measures reads from the system's
    // file cache, a floor for the load time.
    const double filesAlone = timed([&] {
        for (const char* extension : {".Def", ".Bin"}) {
            QFile file(folder + QStringLiteral("/ConfTag1_0") + QLatin1String(extension));
            if (!file.open(QIODevice::ReadOnly))
                fail("a store file cannot be read");
            bytes += file.readAll().size();
        }
    });
    std::printf("round %d: %d items, %lld store bytes: save %.1f ms, load %.1f ms, "
                "reading the two files alone %.2f ms (limit %.0f ms)\n",
                number, kItems, static_cast<long long>(bytes), save, load, filesAlone, kLimitMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Three rounds by default; text that is no number, zero or a negative count gives one.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    korvo::test::SettingsSandbox settings;
    // The path set here and the folder built below must name the same directory, which has to
    // exist before the first round saves.
    settings.writeConfigPathIni("ConfigPath=Bench\r\n");
    const QString folder = settings.configFolder() + QStringLiteral("/Bench");
    std::filesystem::create_directories(folder.toStdString());
    for (int number = 1; number <= rounds; ++number)
        round(number, folder);
    return 0;
}
