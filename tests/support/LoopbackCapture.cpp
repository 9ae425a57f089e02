/*
 * Records loopback traffic with a tshark child process and reads the result back as text. The
 * constructor returns once the capture file exists or the start has failed, with m_pid above 0
 * only while there is a child to collect. A test makes its traffic, calls Finish() so the file is
 * complete, then passes the file to DecodeCapture() and that text to CaptureComplaints().
 */
#include "LoopbackCapture.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvo::test {

LoopbackCapture::LoopbackCapture(const std::string& filter, uint32_t durationSec, const std::string& file)
    : m_file(file)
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
        // Reached only when execl() fails. _exit() skips the exit handlers and buffered output
        // copied from the parent, and the parent's waitpid() notices the end.
        _exit(127);
    }
    m_pid = pid;
    // tshark writes the capture file once it captures; it starts slowly on
    // a busy machine.
    for (int i = 0; i < 400; ++i) {
        struct stat info
        {
        };
        // The file's existence is the sign of a started capture, so the path must not exist
        // beforehand. The loop tries 400 times at 50 ms, about 20 seconds.
        if (stat(file.c_str(), &info) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is already collected, so its id is dropped to keep the destructor from
            // signalling it.
            m_pid = -1;
            m_reason = "tshark cannot capture on lo here";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Finish();
    m_reason = "tshark did not start capturing";
}

LoopbackCapture::~LoopbackCapture()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

bool LoopbackCapture::Finish()
{
    if (m_pid <= 0)
        return false;
    // Let the last packets reach the capture, then end it as ^C would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(m_pid, SIGINT);
    int status = 0;
    const bool ended = waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    // True needs a normal exit with status 0; an end by signal counts as failure.
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string DecodeCapture(const std::string& file, const std::string& options)
{
    // The shell splits options, so they may hold quoted arguments. The file name sits in single
    // quotes and must contain none.
    FILE* pipe = popen(("tshark -r '" + file + "' " + options + " 2>&1").c_str(), "r");
    if (!pipe)
        return {};
    std::string decoded;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        decoded.append(buffer, got);
    pclose(pipe);
    return decoded;
}

std::string CaptureComplaints(const std::string& decoded)
{
    // Each pattern is reported once however often it occurs: three "Malformed" packets give one
    // line.
    std::string complaints;
    for (const char* warning : {"Malformed", "Expert Info (Warning", "Expert Info (Error", "[Dissector bug"})
        if (decoded.find(warning) != std::string::npos)
            complaints += std::string(warning) + "\n";
    return complaints;
}

} // namespace korvo::test
