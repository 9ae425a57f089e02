// The diagnostic page over the devices of the real EDS files: each device
// analysed in full by the library's load rule with the connection it gets by
// default, opened offline on the page. The page's tree names the device and
// each of its connections, each with its I/O data below it unless it is a
// rack-optimised one, and a device without a connection gets the leaf that
// says so.

#include "CPageDiag.h"

#include "UserDeviceScene.h"

#include "UserConfigKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "TestSupport.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

QString itemText(QTreeWidgetItem* item)
{
    return item ? item->text(0) : QStringLiteral("(none)");
}

TEST(PageDiagSharedEds, EachRealDeviceShowsItsConnectionsAndTheirIoData)
{
    KORVO_REQUIRE_SHARED_EDS();
    DeviceScene scene(64, ShippedLimitRoot(LibraryDescriptionFile()));
    CAppResources resources;
    resources.Init();
    AddGroup(AddGroup(&resources, QStringLiteral("SYS_CONST")), QStringLiteral("DIAG_LIST"));
    int index = 0;
    int withConnection = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const QString name = QString::fromStdString(file.filename().string());
        SCOPED_TRACE(name.toStdString());
        scene.LinkLibraryFile(file);
        CAppParamGroup* device =
            scene.AddDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_%1").arg(index++), name);
        if (!scene.Analyse(name, device))
            continue;
        AddDefaultConnection(device, 0);
        QStringList connections;
        CAppParamGroup* displayed = nullptr;
        if (device->GetAt<CAppParamGroup>(userkeys::kDisplayedConnections, displayed) && displayed) {
            for (CAppKeyPosition at = displayed->GetStartPosition(); at;) {
                CAppParam* connection = displayed->GetNextPtr(at);
                if (connection && connection->GetGroup()) {
                    QString text;
                    GetNodeDisplayName(connection, text);
                    connections.append(text);
                }
            }
        }

        CPageDiag page(device, &resources);
        page.InitOnce();
        EXPECT_EQ(page.GetMode(), 0);
        auto* tree = page.findChild<QTreeWidget*>(QStringLiteral("11128"));
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        QString deviceName;
        GetNodeDisplayName(device, deviceName);
        EXPECT_EQ(top->text(0), deviceName);
        if (connections.isEmpty()) {
            ASSERT_EQ(top->childCount(), 1);
            EXPECT_EQ(top->child(0)->childCount(), 0) << itemText(top->child(0)).toStdString();
        } else {
            ++withConnection;
            ASSERT_EQ(top->childCount(), connections.size());
            for (int i = 0; i < top->childCount(); ++i) {
                QTreeWidgetItem* connection = top->child(i);
                EXPECT_EQ(connection->text(0), connections[i]);
                ASSERT_LE(connection->childCount(), 1);
                if (connection->childCount() == 1) {
                    EXPECT_EQ(connection->child(0)->text(0), QStringLiteral("IO Data"));
                }
            }
            // The first connection is the one the page opens on.
            EXPECT_EQ(tree->currentItem(), top->child(0));
        }
        scene.host.Clear();
    }
    EXPECT_GT(withConnection, 0) << "no real device got a connection";
}

} // namespace
