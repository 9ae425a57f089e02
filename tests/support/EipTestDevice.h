#pragma once
// The Python EtherNet/IP test device (driver/tests/device/eip_device.py) as a
// child process of a test: started with its arguments, driven through its
// control datagrams, stopped and waited for when the object goes.

#include <cstdint>
#include <cstdio>
#include <string>

namespace korvo::test {

class EipTestDevice
{
public:
    explicit EipTestDevice(const std::string& arguments);
    ~EipTestDevice();
    EipTestDevice(const EipTestDevice&) = delete;
    EipTestDevice& operator=(const EipTestDevice&) = delete;

    bool Ready() const { return m_controlPort != 0; }
    // The JSON line the device prints once it listens.
    const std::string& ReadyLine() const { return m_readyLine; }
    // One control command; its JSON answer, or "" when none came in time.
    std::string Control(const std::string& command) const;
    // Asks the device to stop (ending it when it does not answer) and waits for it.
    void Stop();

private:
    FILE* m_process = nullptr;
    std::string m_readyLine;
    std::string m_address;
    uint16_t m_controlPort = 0;
    int m_pid = 0;
};

// The text of a flat JSON member ("key": value or "key": "value"), "" when absent.
std::string JsonMemberText(const std::string& json, const std::string& key);

} // namespace korvo::test
