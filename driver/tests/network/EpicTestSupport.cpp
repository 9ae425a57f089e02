// Test device process, control datagrams and captures.

#include "EpicTestSupport.h"

#include "TestLoopback.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicLayer.h"
#include "../../network/PfFrame.h"
#include "../../os/buffers/Mail.h"
#include "../../stack/NetworkSwitch.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef KORVO_SOURCE_DIR
#error "KORVO_SOURCE_DIR is given by the test target"
#endif

namespace ciplink::test {

std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    return bytes;
}

std::string IpText(uint32_t ip)
{
    return korvo::test::Ipv4Text(ip);
}

Capture::Capture(const std::string& filter, uint32_t durationSec, const std::string& file) : m_file(file)
{
    if (access("/usr/bin/tshark", X_OK) != 0) {
        m_reason = "tshark is not installed";
        return;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        m_reason = "fork failed";
        return;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        const std::string duration = "duration:" + std::to_string(durationSec);
        execl("/usr/bin/tshark", "tshark", "-q", "-i", "lo", "-f", filter.c_str(), "-a", duration.c_str(),
              "-w", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    m_pid = pid;
    // tshark writes the capture file once it captures; it starts slowly on
    // a busy machine.
    for (int i = 0; i < 400; ++i) {
        struct stat info
        {
        };
        if (stat(file.c_str(), &info) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_reason = "tshark cannot capture on lo here";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Finish();
    m_reason = "tshark did not start capturing";
}

Capture::~Capture()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

bool Capture::Finish()
{
    if (m_pid <= 0)
        return false;
    // Let the last packets reach the capture, then end it as ^C would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(m_pid, SIGINT);
    int status = 0;
    const bool ended = waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PostSetDevice(EpicDeviceRecord& device, uint32_t ip)
{
    device.dwIpAddress = ip;
    device.wTcpPort = kEpicPort;
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    mail->m_wCtrl = kNetEventSetDevice;
    mail->lpDeviceParPtr = &device;
    return AM_SendNetMail(mail);
}

bool PostIdentityRequest(EpicDeviceRecord& device, uint8_t transaction)
{
    static const uint8_t kIdentityPath[] = {0x20, 0x01, 0x24, 0x01};
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    MAIL_Prepare(mail, kMailTcpReserve);
    mail->m_wCtrl = kNetEventTcpCommand;
    mail->lpDeviceParPtr = &device;
    mail->m_abySenderContext[0] = transaction;
    mail->m_abySenderContext[7] = 0xC7;
    PfFrame frame;
    PF_StartFrame(frame, mail);
    frame.wCommand = kNetCmdRequestNotSent; // what comes back when it cannot go out
    if (!PF_Reserve(frame, kPfUnconnectedHeaderSize + 2 + sizeof kIdentityPath) ||
        !PF_BuildRequest(frame, nullptr, PfRequestHeader{0x01, 2, kIdentityPath})) {
        MAIL_Free(mail);
        return false;
    }
    return AM_SendNetMail(mail);
}

std::string RunCommand(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

} // namespace ciplink::test
