// Test device process, control datagrams and captures.

#include "EpicTestSupport.h"

#include "../network/EpicHeader.h"
#include "../network/EpicLayer.h"
#include "../network/PfFrame.h"
#include "../stack/Mail.h"
#include "../stack/NetMail.h"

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

namespace {

// Gives the driver tests a Python test device and a tshark capture as child processes, ready-made
// requests to post into the stack, and small text helpers. EipDevice reads one line of the
// device's output, takes address and control port from it by plain text search, which suits flat
// values only, and then talks to the device by datagrams. Capture starts recording in its
// constructor; Finish ends it and tells whether it worked, while the destructor only cleans up.
std::string JsonValue(const std::string& json, const std::string& key)
{
    const std::string pattern = "\"" + key + "\":";
    const size_t at = json.find(pattern);
    if (at == std::string::npos)
        return {};
    size_t start = at + pattern.size();
    while (start < json.size() && (json[start] == ' ' || json[start] == '"'))
        ++start;
    size_t end = start;
    while (end < json.size() && json[end] != ',' && json[end] != '"' && json[end] != '}')
        ++end;
    return json.substr(start, end - start);
}

} // namespace

// Other characters are skipped, even inside a pair, so "2 0" gives one byte, 0x20. A 0x prefix
// breaks the pairing because its 0 counts as a digit, and an odd last digit is dropped.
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
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

EipDevice::EipDevice(const std::string& arguments)
{
    // The system interpreter starts at once; a version-manager shim on the
    // PATH costs a second or more per device.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // exec lets Python take the shell's place, so pclose waits for the device itself. Error output
    // is joined in, so the first line can be an error text, from which no address or port is
    // taken.
    const std::string command = std::string("exec ") + python + " -B " + KORVO_SOURCE_DIR +
                                "/driver/tests/device/eip_device.py " + arguments + " 2>&1";
    m_process = popen(command.c_str(), "r");
    if (m_process == nullptr)
        return;
    char line[8192] = {};
    if (std::fgets(line, sizeof line, m_process) == nullptr)
        return;
    m_readyLine = line;
    m_address = JsonValue(m_readyLine, "address");
    const std::string control = JsonValue(m_readyLine, "control");
    if (!control.empty() && !m_address.empty())
        m_controlPort = static_cast<uint16_t>(std::stoul(control));
}

EipDevice::~EipDevice()
{
    Stop();
}

// Sends one datagram and waits up to 3 seconds for one answer. An empty string can mean no control
// port, no socket, no answer or an empty one.
std::string EipDevice::Control(const std::string& command) const
{
    if (m_controlPort == 0)
        return {};
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0)
        return {};
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_controlPort);
    inet_pton(AF_INET, m_address.c_str(), &target.sin_addr);
    sendto(handle, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    pollfd entry{handle, POLLIN, 0};
    std::string answer;
    if (poll(&entry, 1, 3000) == 1) {
        char buffer[65536];
        const ssize_t got = recv(handle, buffer, sizeof buffer, 0);
        if (got > 0)
            answer.assign(buffer, static_cast<size_t>(got));
    }
    close(handle);
    return answer;
}

void EipDevice::Stop()
{
    if (m_process == nullptr)
        return;
    // Asked to stop first, because pclose waits until the process has ended.
    if (m_controlPort != 0)
        Control("stop");
    pclose(m_process);
    m_process = nullptr;
    m_controlPort = 0;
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
        // The child must not return into the test: it becomes tshark or leaves by _exit, which
        // does not flush the buffers copied from the parent. Code 127 is then met by the waitpid
        // in the loop below.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        const std::string duration = "duration:" + std::to_string(durationSec);
        execl("/usr/bin/tshark", "tshark", "-q", "-i", "lo", "-f", filter.c_str(), "-a", duration.c_str(), "-w",
              file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    m_pid = pid;
    // tshark writes the capture file once it captures; it starts slowly on
    // a busy machine.
    for (int i = 0; i < 400; ++i) {
        // The file's appearance is the sign of a started capture, so it must not exist beforehand.
        // The loop waits 400 times 50 ms, about 20 seconds in all.
        struct stat info{};
        if (stat(file.c_str(), &info) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Already reaped, so neither Finish nor the destructor may signal this pid.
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

// True only when tshark exits with code 0 after SIGINT; being killed by the signal gives false, as
// does a second call.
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

// The mail carries a pointer to device and no copy, so the record has to outlive the stack's use
// of it.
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
    // The request is built only if the room was had. Until AM_SendNetMail the mail is still held
    // here, so a failure has to free it.
    if (!PF_Reserve(frame, kPfUnconnectedHeaderSize + 2 + sizeof kIdentityPath) ||
        !PF_BuildRequest(frame, nullptr, PfRequestHeader{0x01, 2, kIdentityPath})) {
        MAIL_Free(mail);
        return false;
    }
    return AM_SendNetMail(mail);
}

// Collects standard output only. The exit code is dropped, so a command that could not be started
// and one that prints nothing both give an empty string.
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
