// Exploration.
#include "DeviceChannelScene.h"

#include "CWriteXML.h"
#include "UserParamConnection.h"

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

void Dump(DeviceChannelScene& scene)
{
    CWriteXML writer;
    writer.SetRoot(scene.root());
    const int result = writer.WriteXML();
    const QString out = writer.Output();
    printf("RESULT %d\n%s\n", result, out.mid(out.indexOf("<DeviceList>")).toStdString().c_str());
    printf("ERR %s\nWARN %s\n", scene.messages(0).join('\n').toStdString().c_str(),
           scene.messages(1).join('\n').toStdString().c_str());
}

TEST(DeviceListExplore, Rack)
{
    for (const char* adapter : {"0001000C00550101.eds", "0001000C00450101.eds"}) {
        DeviceChannelScene scene;
        ASSERT_TRUE(scene.opened());
        for (const char* f : {"0001000C00550101.eds", "0001000700630101.eds"})
            ASSERT_TRUE(scene.linkEds(usereds::test::DeviceFixture(f)));
        for (const char* f : {"0001000C00450101.eds", "0001000700110101.eds"})
            ASSERT_TRUE(scene.linkEds(ConfXmlFixture(f)));
        const bool point = QString(adapter).contains("55");
        CAppParamGroup* device = scene.addDevice(QStringLiteral("DEV_1"), adapter, 5, QByteArray("\xC0\xA8\x01\x0A", 4));
        ASSERT_NE(device, nullptr) << scene.boxes().join('\n').toStdString();
        ForEachChildOf(usereds::test::NodeAt<CAppParamGroup>(device, "CONNECTIONMANAGER"), [](CAppParam* c) {
            auto* conn = static_cast<CUserParamConnection*>(c);
            QString p; quint8 k; conn->GetPath(p, k);
            printf("dev conn %s type %d path %s\n", qPrintable(c->GetKey()), conn->GetIOType(), qPrintable(p));
        });
        EXPECT_NE(scene.configureType(device, 64), nullptr);
        CAppParamGroup* module = scene.addModule(device, 2, point ? "0001000700630101.eds" : "0001000700110101.eds");
        ASSERT_NE(module, nullptr) << scene.boxes().join('\n').toStdString();
        ForEachChildOf(usereds::test::NodeAt<CAppParamGroup>(module, "CONNECTIONMANAGER"), [](CAppParam* c) {
            auto* conn = static_cast<CUserParamConnection*>(c);
            QString p; quint8 k; conn->GetPath(p, k);
            printf("mod conn %s type %d path %s\n", qPrintable(c->GetKey()), conn->GetIOType(), qPrintable(p));
        });
        EXPECT_NE(scene.configureType(module, 63), nullptr);
        scene.store(device);
        Dump(scene);
    }
}

} // namespace
