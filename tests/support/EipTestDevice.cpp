/*
 * Runs a Python device script as a child process and talks to it over UDP. The constructor reads
 * the first output line, a flat JSON object, and takes the address, control port and process id
 * from it. Control() sends to that address and port, and Stop() uses it before falling back to a
 * signal. A non-zero control port is the mark of a usable device, so a failed start leaves
 * Control() returning an empty string.
 */
#include "EipTestDevice.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::test {

// Blanks and an opening quote are skipped, then text is taken up to a comma, quote or closing
// brace. With key "pid", both {"pid": 42} and {"pid": "42"} give 42.
std::string JsonMemberText(const std::string& json, const std::string& key)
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

EipTestDevice::EipTestDevice(const std::string& arguments)
{
    // The system interpreter starts at once; a version-manager shim on the
    // PATH costs a second or more per device.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // With exec the interpreter replaces the shell, so pclose() waits for Python itself. Standard
    // error is merged in, so a start failure's message can land in m_readyLine.
    const std::string command = std::string("exec ") + python + " -B " + KORVO_SOURCE_DIR +
                                "/driver/tests/device/eip_device.py " + arguments + " 2>&1";
    m_process = popen(command.c_str(), "r");
    if (m_process == nullptr)
        return;
    char line[8192] = {};
    if (std::fgets(line, sizeof line, m_process) == nullptr)
        return;
    m_readyLine = line;
    m_address = JsonMemberText(m_readyLine, "address");
    const std::string control = JsonMemberText(m_readyLine, "control");
    const std::string pid = JsonMemberText(m_readyLine, "pid");
    if (!pid.empty())
        m_pid = static_cast<int>(std::stol(pid));
    // The port is stored only along with an address, since Control() needs both.
    if (!control.empty() && !m_address.empty())
        m_controlPort = static_cast<uint16_t>(std::stoul(control));
}

EipTestDevice::~EipTestDevice()
{
    Stop();
}

std::string EipTestDevice::Control(const std::string& command) const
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
    std::string answer;
    if (sendto(handle, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&target),
               sizeof target) == static_cast<ssize_t>(command.size())) {
        // A datagram may get no answer, so the wait ends after 3000 ms and the result stays empty.
        pollfd entry{handle, POLLIN, 0};
        if (poll(&entry, 1, 3000) == 1) {
            char buffer[65536];
            const ssize_t got = recv(handle, buffer, sizeof buffer, 0);
            if (got > 0)
                answer.assign(buffer, static_cast<size_t>(got));
        }
    }
    close(handle);
    return answer;
}

void EipTestDevice::Stop()
{
    if (m_process == nullptr)
        return;
    if (Control("stop").empty() && m_pid > 0)
        kill(m_pid, SIGTERM);
    // pclose() blocks until the child has ended, so the stop request or signal must come first.
    // The null pointer then makes a later call, such as the destructor's, return at once.
    pclose(m_process);
    m_process = nullptr;
    m_controlPort = 0;
}

} // namespace korvo::test
