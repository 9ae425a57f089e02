// Activates the device library link over a generated description of
// <devices> EDS nodes grouped on two levels (vendor, then type) and prints
// the mean time of one activation beside the time of inserting the same
// items straight into the same fake tree.
// Usage: LinkActivationBench <schema folder> [devices] [rounds]

#include "KeyGroupingRule.h"
#include "ProtocolTestDoubles.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppToolsXML.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using korvo::test::FakeTreeCtrl;
using korvo::test::KeyGroupingRule;

// Because 10 divides 20, the vendor number settles the type: devices 13 and 33 both land on Vendor
// 13, Type 3. The generated set therefore has at most 20 vendor and type pairs, not 200.
constexpr int kVendors = 20;
constexpr int kTypes = 10;

// Builds the whole XML text in memory and writes it in one go. A false return means the file could
// not be opened or took fewer bytes than the text has.
bool writeDescription(const QString& path, int devices)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Description>\n"
                      "  <Group Key=\"SYS_ROOT\" Name=\"Library\" Alias=\"BENCH_LIBRARY\">\n";
    for (int i = 0; i < devices; ++i) {
        // The first arg call fills both places marked %1, so the key and the name share the device
        // index. Device 27 becomes EDS_27 with Vendor 7 and Type 7. After the C++ escapes, Parent
        // holds a single backslash.
        text += QStringLiteral("    <Group Key=\"EDS_%1\" Name=\"Device %1\" Parent=\"\\\">"
                               "<Define Key=\"VENDOR\" Name=\"Vendor\" Value=\"Vendor %2\"/>"
                               "<Define Key=\"TYPE\" Name=\"Type\" Value=\"Type %3\"/></Group>\n")
                    .arg(i)
                    .arg(i % kVendors)
                    .arg(i % kTypes)
                    .toUtf8();
    }
    // The Profile name has to match the Alias of the library group above. SYS_SORT_1 lists the two
    // grouping keys in level order, VENDOR outside TYPE, and main selects it with filter 1.
    text += "  </Group>\n  <Resources Profile=\"BENCH_LIBRARY\">\n"
            "    <Define Key=\"SYS_DEFAULT\" Name=\"Param Group\"/>\n"
            "    <ListKey Key=\"SYS_SORT_NAME\" Name=\"Options\"><Element Value=\"Flat\"/>"
            "<Element Value=\"Grouped\"/></ListKey>\n"
            "    <ListKey Key=\"SYS_SORT_1\" Name=\"Rule Test Grouping\"><Element Value=\"VENDOR\"/>"
            "<Element Value=\"TYPE\"/></ListKey>\n"
            "  </Resources>\n</Description>\n";
    return file.write(text) == text.size();
}

// The division is done in double, and main keeps rounds at 1 or more, so the mean never divides by
// zero.
double millisecondsSince(Clock::time_point start, int rounds)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

// The same items inserted straight into a fresh tree: the grouping items
// first, then every device below its pair.
double rawInsertion(int devices, int rounds)
{
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        // The tree lives inside the loop, so each round starts empty and the measured time
        // includes building and destroying the tree.
        FakeTreeCtrl tree;
        std::vector<HTREEITEM> vendors(kVendors);
        // One slot per vendor and type pair in a flat table; null marks a type item that has not
        // been inserted yet.
        std::vector<HTREEITEM> types(kVendors * kTypes, nullptr);
        TVINSERTSTRUCT insert;
        for (int v = 0; v < kVendors; ++v) {
            insert.hParent = TVI_ROOT;
            insert.item.text = QStringLiteral("Vendor %1").arg(v);
            vendors[size_t(v)] = tree.InsertItem(insert);
        }
        for (int i = 0; i < devices; ++i) {
            // Row by vendor, column by type: device 27 gives 7 * 10 + 7 = 77.
            const size_t pair = size_t((i % kVendors) * kTypes + i % kTypes);
            // The type item is inserted when the first device of its pair turns up, so no type
            // item stays without a device. The vendor items above are inserted in any case.
            if (!types[pair]) {
                insert.hParent = vendors[size_t(i % kVendors)];
                insert.item.text = QStringLiteral("Type %1").arg(i % kTypes);
                types[pair] = tree.InsertItem(insert);
            }
            insert.hParent = types[pair];
            insert.item.text = QStringLiteral("Device %1").arg(i);
            tree.InsertItem(insert);
        }
    }
    return millisecondsSince(start, rounds);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 stands for a wrong call, 1 for a failed setup or activation.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <schema folder> [devices] [rounds]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is no number, which the clamp turns into 1; the default of 5000
    // applies only when the argument is absent.
    const int devices = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    // The folder is deleted with this object, so it has to stay in scope while the link can still
    // read the description.
    QTemporaryDir folder;
    if (!folder.isValid() || !writeDescription(folder.filePath(QStringLiteral("bench_lib.xml")), devices)) {
        std::fprintf(stderr, "cannot write the description\n");
        return 1;
    }
    CAppToolsXML::SetPath(folder.path() + u'/');
    CAppToolsXML::SetSchemaPath(QString::fromLocal8Bit(argv[1]) + u'/');
    std::vector<CAppDynamic::ST_REGISTRATION> rows;
    // Rows are numbered from 1, and a null answer ends the table.
    for (int row = 1; GetBaseRuleRegistration(row); ++row)
        rows.push_back(*GetBaseRuleRegistration(row));
    // The link class and the grouping rule are not taken from the loop above; they need rows of
    // their own before the module is bound.
    rows.push_back(KEL_REGISTRATION_ROW(CBaseLnkConfig));
    rows.push_back(KEL_REGISTRATION_ROW(KeyGroupingRule));
    KEL_EXTENSION_MODULE module;
    if (!CAppDynamic::KelBindExtensionModule(module, &module, rows.data(), rows.size()))
        return 1;
    // The module is bound and made active before the link object is created; the end of main
    // undoes these steps in reverse order.
    CAppDynamic::KelActiveExtensionModule(module);
    CreateLinkObject(0);
    CBaseLnkConfig* library = GetEquipListLink();
    FakeTreeCtrl tree;
    library->ModifyFlags(0, 1);
    library->SetDescriptionName(QStringLiteral("bench_lib"));
    // The description name is the file name without its extension, and the tree is attached before
    // the first activation so that there is somewhere to insert the items.
    library->GetTreeViewNode().Attach(&tree, 0, QStringLiteral("SYS_ROOT"));
    int status = 0;
    try {
        library->OnUserInit();
        library->SetFilter(1);
        // This first activation stays outside the timing, so the rounds below measure repeated
        // activation on a tree that has been filled before.
        library->OnUserActive();
        const Clock::time_point start = Clock::now();
        for (int round = 0; round < rounds; ++round)
            library->OnUserActive();
        const double activation = millisecondsSince(start, rounds);
        std::printf("devices %d, tree items %zu, rounds %d\n", devices, tree.Count(), rounds);
        std::printf("activation with two grouping levels: %.2f ms\n", activation);
        std::printf("straight insertion into the fake tree: %.2f ms\n", rawInsertion(devices, rounds));
    } catch (...) {
        std::fprintf(stderr, "the library link could not be activated\n");
        status = 1;
    }
    library->OnUserExit();
    DestroyLinkObject(0);
    CAppDynamic::KelTermExtensionModule(module);
    return status;
}
