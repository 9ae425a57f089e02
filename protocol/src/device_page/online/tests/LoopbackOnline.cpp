/*
 * Runs the driver's online session against a Python test device for the length of one test. The
 * constructor registers the session and builds it from its load row. Start launches the device,
 * selects the adapter one address below it and goes online. Control and Device use the device that
 * Start creates, so they need Start first. The destructor goes offline before it destroys the
 * session, then clears the selected adapter.
 */
#include "LoopbackOnline.h"

#include "COnlineSession.h"

#include "BaseConfigModel.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "TestLoopback.h"

#include <QStringList>

#include <arpa/inet.h>
#include <stdexcept>

namespace korvo::test {

namespace {

const ST_LOAD_ROW& onlineSessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

} // namespace

LoopbackOnline::LoopbackOnline()
{
    InstallOnlineSession();
    GetRowObject(onlineSessionRow()).m_pfnConstruct();
}

LoopbackOnline::~LoopbackOnline()
{
    GoOffline();
    GetRowObject(onlineSessionRow()).m_pfnDestroy();
    SetSelectedAdapterIp(0);
}

::testing::AssertionResult LoopbackOnline::Start(quint32 block, const std::string& extra, const QStringList& boxes)
{
    m_target = OwnLoopback(0x7F000002u | (block << 8));
    m_device = std::make_unique<EipTestDevice>("--address " + Ipv4Text(m_target) + " --time-limit 90 --log " +
                                               Log().string() + extra);
    if (!m_device->Ready())
        return ::testing::AssertionFailure() << "the device did not start: " << m_device->ReadyLine();
    SetSelectedAdapterIp(htonl(m_target - 1));
    if (GetOnlineSession()->GoOnline() != 1)
        return ::testing::AssertionFailure() << "not online: " << boxes.join(u'|').toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoopbackOnline::Control(const std::string& command) const
{
    const std::string answer = m_device->Control(command);
    // A textual match: the space after the colon counts.
    if (answer.find("\"ok\": true") == std::string::npos)
        return ::testing::AssertionFailure() << command << " -> " << answer;
    return ::testing::AssertionSuccess();
}

} // namespace korvo::test
