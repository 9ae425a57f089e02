#pragma once
// The online session of a page test: built at its load row, and the Python
// test device on a loopback address of this test process with its request
// log, the driver online to it. Everything goes back offline, and the
// session is destroyed, with the object.

#include "LoggedRequests.h"

#include "EipTestDevice.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvo::test {

class LoopbackOnline
{
public:
    LoopbackOnline();
    ~LoopbackOnline();
    LoopbackOnline(const LoopbackOnline&) = delete;
    LoopbackOnline& operator=(const LoopbackOnline&) = delete;

    // Starts the device on the block's address (more arguments after) and
    // goes online; the boxes' texts explain a refusal.
    ::testing::AssertionResult Start(quint32 block, const std::string& extra, const QStringList& boxes);
    // A control command the device must accept.
    ::testing::AssertionResult Control(const std::string& command) const;
    // The device's address (host order).
    quint32 Target() const { return m_target; }
    EipTestDevice& Device() const { return *m_device; }
    std::filesystem::path Log() const { return m_folder / "requests.log"; }
    std::vector<Bytes> Sent() const { return loggedRequests(Log()); }

private:
    ScopedTempDir m_folder;
    std::unique_ptr<EipTestDevice> m_device;
    quint32 m_target = 0;
};

} // namespace korvo::test
