#pragma once
// The scene of the online pages' tests: the configuration scene with the
// online session built, the driver online on a loopback adapter of this
// test process and the Python test device answering on the next address,
// scripted through its control commands, its requests logged.

#include "COnlineSession.h"
#include "LoggedRequests.h"
#include "UserConfigScene.h"

#include "BaseConfigModel.h"
#include "BaseGlobalEntry.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CAppResources.h"

#include "EipTestDevice.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvo::test {

inline const ST_LOAD_ROW& OnlineSessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

class OnlinePageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallOnlineSession();
        GetRowObject(OnlineSessionRow()).m_pfnConstruct();
        SetHardwareCustom(&scene.hardware);
        resources.Init();
    }
    void TearDown() override
    {
        SetExpertMode(0);
        SetHardwareCustom(nullptr);
        GoOffline();
        GetRowObject(OnlineSessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // Starts the device on 127.B.<block>.2 with the extra arguments and goes
    // online on 127.B.<block>.1; deviceIp is the device's host-order address.
    void startDevice(quint32 block, const std::string& arguments = std::string())
    {
        deviceIp = OwnLoopback(0x7F000002u | (block << 8));
        device =
            std::make_unique<EipTestDevice>("--address " + Ipv4Text(deviceIp) + " --time-limit 120 --log " +
                                            requestLog().string() + ' ' + arguments);
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        SetSelectedAdapterIp(htonl(deviceIp - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << scene.links.sink.boxes.join(u'|').toStdString();
    }
    void script(const std::string& command) const
    {
        const std::string answer = device->Control(command);
        ASSERT_NE(answer.find("\"ok\": true"), std::string::npos) << command << " -> " << answer;
    }
    // One number of the device's "stats" answer.
    long stat(const std::string& name) const
    {
        const std::string text = JsonMemberText(device->Control("stats"), name);
        return text.empty() ? -1 : std::stol(text);
    }
    QStringList& boxes() { return scene.links.sink.boxes; }
    // Every unconnected request the device received, in order.
    std::vector<Bytes> sent() const { return loggedRequests(requestLog()); }
    std::filesystem::path requestLog() const { return logFolder / "requests.log"; }

    ScopedTempDir logFolder;
    UserConfigScene scene;
    CAppResources resources;
    std::unique_ptr<EipTestDevice> device;
    quint32 deviceIp = 0;
};

} // namespace korvo::test
