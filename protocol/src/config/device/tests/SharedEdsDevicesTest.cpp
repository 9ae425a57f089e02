// Every real EDS file as a device of a temporary device library (each read
// where it is, through a link): built with the README's counts, stripped to
// what the configuration stores, its edits kept or dropped by the unload's
// mode, and the same again after a round trip through the binary stream.

#include "UserDeviceTestSupport.h"

#include "EdsTestHost.h"
#include "UserParamNumericEIP.h"
#include "UserDeviceModel.h"

#include "CAppStreamBin.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>

namespace {

using usereds::test::EditableParam;
using usereds::test::NodeAt;

// Builds a device node from each shared EDS file, unloads it and builds it again, comparing the
// node at each stage. The first test checks the child counts against the README table and the keys
// left after unloading, the second follows one edited value through unload, binary stream and
// rebuild, and the third expects broken files to fail. Every test gets its nodes from the fixture,
// which links the file into a temporary library first. Unload mode 1 confirms the node's edits and
// mode 2 drops them.
int CountChildren(CAppParamGroup* node, const QString& section, const QString& pattern)
{
    // The pattern must match the whole key, in either letter case: "Param\d+" counts Param12 but
    // not ProxiedParam12 or Param12x.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    ForEachChildOf(NodeAt<CAppParamGroup>(node, section),
                   [&](CAppParam* child) { count += expression.match(child->GetKey()).hasMatch() ? 1 : 0; });
    return count;
}

// The entries the analysis reported dropped: one line each.
int DroppedEntries(const QStringList& errors, const QString& fileName)
{
    // A set of line numbers, so two errors about the same line count as one dropped entry. Errors
    // that name no line are left out.
    std::set<int> lines;
    const QRegularExpression dropped(QStringLiteral("^Error during ") + QRegularExpression::escape(fileName) +
                                     QStringLiteral(" file analyze line (\\d+)\\."));
    for (const QString& error : errors)
        if (const QRegularExpressionMatch match = dropped.match(error); match.hasMatch())
            lines.insert(match.captured(1).toInt());
    return static_cast<int>(lines.size());
}

// Takes the keys of the direct children only. As a set they compare without regard to order.
std::set<QString> KeysOf(CAppParamGroup* node)
{
    std::set<QString> keys;
    ForEachChildOf(node, [&](CAppParam* child) { keys.insert(child->GetKey()); });
    return keys;
}

// A missing parameter gives a marker text instead of a null access, so a comparison with a real
// value fails with a readable message.
QString SharedEdsDevicesValueAt(CAppParamGroup* node, const QString& path)
{
    CAppParam* param = NodeAt<CAppParam>(node, path);
    return param ? ParamVariant(param).ToString() : QStringLiteral("(missing)");
}

// Each call writes the same node.bin again and reads it back whole before returning, so two
// results can be compared in one expression. A file that cannot be opened gives an empty array.
QByteArray Saved(CAppParamGroup* node, const korvo::test::ScopedTempDir& folder)
{
    const QString file = QString::fromStdString((folder / "node.bin").string());
    CAppStreamBin::Save(node, file);
    QFile saved(file);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

class SharedEdsDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KORVO_REQUIRE_SHARED_EDS();
        ASSERT_TRUE(scene.opened) << scene.Errors().join('\n').toStdString();
    }

    // A node of the shared file, its library file a link to it.
    std::unique_ptr<CAppParamGroup> NodeOf(const std::filesystem::path& file)
    {
        const QString name = QString::fromStdString(file.filename().string());
        // The link has to exist before the node is built, since the analysis finds the file
        // through the library. Callers must check for null, which means the link failed.
        if (!scene.LinkLibraryFile(name, file))
            return nullptr;
        // Output is cleared for each file because the scene serves the whole loop: errors of the
        // previous file would otherwise be counted for this one.
        scene.ClearOutput();
        return scene.NewNode(QStringLiteral("Device ") + name, name);
    }

    usereds::test::DeviceModelScene scene;
    korvo::test::ScopedTempDir folder;
};

TEST_F(SharedEdsDevices, EveryFileBuildsWithItsEntriesAndStripsToWhatIsStored)
{
    const auto readme = eds::test::SharedEdsReadmeRows();
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const QString name = QString::fromStdString(file.filename().string());
        SCOPED_TRACE(name.toStdString());
        auto node = NodeOf(file);
        ASSERT_NE(node, nullptr);
        // Taken before the build, these keys are the baseline that the unload has to return to.
        const std::set<QString> stored = KeysOf(node.get());
        ASSERT_EQ(LoadDeviceEdsData(node.get()), 1) << scene.Errors().join('\n').toStdString();
        EXPECT_EQ(node->GetName(), QStringLiteral("Device ") + name);
        // A shared file without a README row fails here, before the columns are read through the
        // iterator.
        const auto row = readme.find(name.toStdString());
        ASSERT_NE(row, readme.end()) << "not in the README table";
        const int dropped = DroppedEntries(scene.Errors(), name);
        EXPECT_EQ(CountChildren(node.get(), devicekeys::kParams, QStringLiteral("Param\\d+")),
                  row->second.at(4).toInt());
        EXPECT_EQ(CountChildren(node.get(), devicekeys::kAssembly, QStringLiteral("Assem\\d+")),
                  row->second.at(5).toInt());
        // The table counts the connections written in the file, while the node holds those that
        // survived the analysis: 10 in the table with 1 dropped line must give 9 children.
        // Parameters and assemblies get no such allowance.
        EXPECT_EQ(CountChildren(node.get(), devicekeys::kConnections, QStringLiteral("Connection\\d+")),
                  row->second.at(6).toInt() - dropped);
        // The first build records the EDS defaults as the saved values.
        EXPECT_EQ(CountChildren(node.get(), userkeys::kSavedParams, QStringLiteral(".*")),
                  CountChildren(node.get(), devicekeys::kParams, QStringLiteral(".*")));
        // A confirmed unload may leave one key more than the node started with, the saved
        // parameters, and that only if there are any. Everything else the build added, such as the
        // vendor name, must be gone.
        UnloadDeviceEdsData(node.get(), 1);
        std::set<QString> expected = stored;
        if (NodeAt<CAppParam>(node.get(), userkeys::kSavedParams))
            expected.insert(userkeys::kSavedParams);
        EXPECT_EQ(KeysOf(node.get()), expected);
        EXPECT_EQ(NodeAt<CAppParam>(node.get(), devicekeys::kVendorName), nullptr);
    }
}

TEST_F(SharedEdsDevices, EditsSurviveAConfirmedUnloadAndTheBinaryStream)
{
    int edited = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        auto node = NodeOf(file);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(LoadDeviceEdsData(node.get()), 1) << scene.Errors().join('\n').toStdString();
        CAppVariant edit;
        const QString key = EditableParam(node.get(), edit);
        // A file without a parameter that can be edited is unloaded and passed over. It does not
        // count as edited, which the check after the loop relies on.
        if (key.isEmpty()) {
            UnloadDeviceEdsData(node.get(), 2);
            continue;
        }
        ++edited;
        const QString path = QStringLiteral("Params\\") + key;
        const QString original = SharedEdsDevicesValueAt(node.get(), path);
        NodeAt<CUserParamNumericEIP>(node.get(), path)->SetVariant(edit);
        const QString changed = SharedEdsDevicesValueAt(node.get(), path);
        // If the edit left the value as it was, the comparisons below would pass without proving
        // anything.
        ASSERT_NE(changed, original);
        UnloadDeviceEdsData(node.get(), 1);

        // The stored node read back is the same node once both are built.
        const QString streamed = QString::fromStdString((folder / "stored.bin").string());
        // The node is saved in its unloaded state, so the copy starts from the stored data alone
        // and has to get the rest from the EDS file again.
        CAppStreamBin::Save(node.get(), streamed);
        std::unique_ptr<CAppParamGroup> copy(CAppStreamBin::Load(streamed));
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(LoadDeviceEdsData(node.get()), 1);
        ASSERT_EQ(LoadDeviceEdsData(copy.get()), 1);
        EXPECT_EQ(SharedEdsDevicesValueAt(node.get(), path), changed);
        EXPECT_EQ(SharedEdsDevicesValueAt(copy.get(), path), changed);
        // Comparing the saved bytes covers the whole built node, not just the edited parameter.
        EXPECT_EQ(Saved(copy.get(), folder), Saved(node.get(), folder));

        // A cancelled edit is dropped: the next build has the confirmed value.
        NodeAt<CUserParamNumericEIP>(node.get(), path)->SetVariant(CAppVariant(original));
        // The original value was set just before, but mode 2 keeps it out of the saved parameters.
        // The rebuild must therefore show the value confirmed by the earlier mode 1 unload.
        UnloadDeviceEdsData(node.get(), 2);
        ASSERT_EQ(LoadDeviceEdsData(node.get()), 1);
        EXPECT_EQ(SharedEdsDevicesValueAt(node.get(), path), changed);
    }
    // Without this the test would pass even if every file had been passed over.
    EXPECT_GT(edited, 0);
}

TEST_F(SharedEdsDevices, BrokenFilesFailWithTheirName)
{
    for (const auto& file : korvo::test::sharedNegativeEdsFiles()) {
        const QString name = QString::fromStdString(file.filename().string());
        SCOPED_TRACE(name.toStdString());
        auto node = NodeOf(file);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(LoadDeviceEdsData(node.get()), 0);
        // Exactly one message box is expected, naming the file. The error lines may be of any
        // number, but each has to contain the file name.
        EXPECT_EQ(scene.Boxes(), QStringList{QStringLiteral("Error analyzing file %1.").arg(name)});
        for (const QString& error : scene.Errors())
            EXPECT_TRUE(error.contains(name)) << error.toStdString();
        // Unloading must also work on a node whose load failed, and leave no vendor name from a
        // partial analysis.
        UnloadDeviceEdsData(node.get(), 2);
        EXPECT_EQ(NodeAt<CAppParam>(node.get(), devicekeys::kVendorName), nullptr);
    }
}

} // namespace
