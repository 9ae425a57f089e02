// Round-trip time of CipLink_SendReceiveEm_UnConnected (Get_Attribute_Single
// of the Identity's product name) against the C++ responder of
// ExplicitResponder.h, run in a child process on loopback addresses of a block
// this process owns, beside the raw 64-byte TCP round trip to the same child,
// and the time of 1000 requests from 8 threads to 4 responders.
// Usage: ExplicitBench <count>

#include "CipLink.h"
#include "ExplicitResponder.h"
#include "TestLoopback.h"

#include "../../driver/network/EpicLayer.h"
#include "../../driver/os/HandOffSpin.h"
#include "../../driver/stack/AppTask.h"
#include "../../driver/network/StackLayers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using korvo::test::OwnLoopback;

const uint32_t kLocal = OwnLoopback(0x7F000064);     // 127.B.0.100
const uint32_t kTarget = OwnLoopback(0x7F000001);    // 127.B.0.1
const uint32_t kFourFirst = OwnLoopback(0x7F000002); // 127.B.0.2-5
const uint32_t kEcho = OwnLoopback(0x7F000009);      // 127.B.0.9
constexpr uint16_t kEchoPort = 9009;
constexpr int kResponders = 4;
constexpr int kThreads = 8;
constexpr int kPerThread = 125;
constexpr int kWarmUp = 50;
constexpr size_t kEchoSize = 64;
const uint8_t kNameRequest[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};

double Microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

double Quantile(std::vector<double> samples, double quantile)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(quantile * samples.size()))];
}

std::string FourName(int index)
{
    return "Device " + std::to_string(index + 1);
}

// The child: serves the responders and the echo until it is killed. The
// parent learns through the pipe whether they listen.
pid_t StartResponders()
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        std::vector<bench::ResponderTarget> targets{{kTarget, "Bench Target"}};
        for (int i = 0; i < kResponders; ++i)
            targets.push_back({kFourFirst + static_cast<uint32_t>(i), FourName(i)});
        const char opened = bench::OpenResponders(targets, kEcho, kEchoPort) ? 1 : 0;
        if (write(ready[1], &opened, 1) != 1 || opened == 0)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char opened = 0;
    const bool ok = child > 0 && read(ready[0], &opened, 1) == 1 && opened == 1;
    close(ready[0]);
    if (!ok && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

bool NameRequest(uint32_t device, const std::string& expected)
{
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t length = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    const uint32_t result = CipLink_SendReceiveEm_UnConnected(device, 2, sizeof kNameRequest, kNameRequest,
                                                              &length, reply, &status, &extStatus);
    return result == 1 && length == 5 + expected.size() && reply[2] == 0 &&
           std::memcmp(reply + 5, expected.data(), expected.size()) == 0;
}

// 64 bytes there and back over a TCP connection to the child's echo, count times.
bool RawTcpRoundTrips(int count, std::vector<double>& samples)
{
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in address = bench::Ipv4SocketAddress(kEcho, kEchoPort);
    bool ok =
        client >= 0 && connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    uint8_t bytes[kEchoSize] = {};
    for (int i = 0; ok && i < count; ++i) {
        const auto start = Clock::now();
        ok = send(client, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
        for (size_t got = 0; ok && got < sizeof bytes;) {
            const ssize_t part = recv(client, bytes + got, sizeof bytes - got, 0);
            ok = part > 0;
            got += ok ? static_cast<size_t>(part) : 0;
        }
        samples.push_back(Microseconds(Clock::now() - start));
    }
    if (client >= 0)
        close(client);
    return ok;
}

double CpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Voluntary context switches of each thread of this process, by thread id,
// with the thread's name.
struct ThreadSwitches
{
    std::string name;
    long switches = 0;
};

long VoluntarySwitches(const std::string& folder)
{
    std::ifstream status(folder + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

std::map<std::string, ThreadSwitches> SwitchesByThread()
{
    std::map<std::string, ThreadSwitches> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return threads;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        ThreadSwitches thread;
        std::ifstream comm(folder + "/comm");
        std::getline(comm, thread.name);
        thread.switches = VoluntarySwitches(folder);
        threads[entry->d_name] = thread;
    }
    closedir(tasks);
    return threads;
}

// Wake-ups per request of each named task (threads that woke less than once
// in a hundred requests are left out), as "name count" pairs.
std::string WakeUpsByTask(const std::map<std::string, ThreadSwitches>& before,
                          const std::map<std::string, ThreadSwitches>& after, int count)
{
    std::map<std::string, double> byName;
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        const long base = earlier == before.end() ? 0 : earlier->second.switches;
        byName[thread.name] += static_cast<double>(thread.switches - base) / count;
    }
    std::string text;
    for (const auto& [name, perRequest] : byName) {
        if (perRequest < 0.01)
            continue;
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.2f", text.empty() ? "" : ", ", name.c_str(), perRequest);
        text += part;
    }
    return text;
}

struct SingleFigures
{
    std::vector<double> samples;
    int failures = 0;
    double cpuUsPerRequest = 0;
    double switchesPerRequest = 0;
    std::string switchesByTask;
};

SingleFigures SingleRoundTrips(int count)
{
    SingleFigures figures;
    for (int i = 0; i < kWarmUp; ++i) // the first one opens the device slot and the session
        figures.failures += NameRequest(kTarget, "Bench Target") ? 0 : 1;
    figures.samples.reserve(count);
    rusage before{};
    const auto threadsBefore = SwitchesByThread();
    getrusage(RUSAGE_SELF, &before);
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const bool ok = NameRequest(kTarget, "Bench Target");
        const double us = Microseconds(Clock::now() - start);
        if (ok)
            figures.samples.push_back(us);
        else
            ++figures.failures;
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    figures.switchesByTask = WakeUpsByTask(threadsBefore, SwitchesByThread(), count);
    figures.cpuUsPerRequest = (CpuSeconds(after) - CpuSeconds(before)) * 1e6 / count;
    figures.switchesPerRequest = static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / count;
    return figures;
}

// 8 threads, 125 requests each, spread over the 4 responders; the wall time in ms.
double ConcurrentRound(int& failures)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int index = (t + i) % kResponders;
                if (!NameRequest(kFourFirst + static_cast<uint32_t>(index), FourName(index)))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    failures += wrong.load();
    return Microseconds(Clock::now() - start) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s <count>\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const pid_t responders = StartResponders();
    if (responders < 0) {
        std::fprintf(stderr, "the responders did not start\n");
        return 1;
    }
    // The explicit-messaging layers, where the build's layer table lacks them.
    if (EIP_Layers().postEmRequest == nullptr) {
        EPIC_FillLayers(EIP_Layers());
        MSG_FillLayers(EIP_Layers());
    }
    uint32_t status = 0;
    if (CipLink_Init(kLocal, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status) != 1) {
        std::fprintf(stderr, "CipLink_Init failed, status %u\n", status);
        kill(responders, SIGKILL);
        waitpid(responders, nullptr, 0);
        return 1;
    }
    const SingleFigures single = SingleRoundTrips(count);
    int concurrentFailures = 0;
    const double firstRoundMs = ConcurrentRound(concurrentFailures);
    const double secondRoundMs = ConcurrentRound(concurrentFailures);
    CipLink_Exit(&status);
    std::vector<double> raw;
    const bool rawOk = RawTcpRoundTrips(count, raw);
    kill(responders, SIGKILL);
    waitpid(responders, nullptr, 0);
    if (!rawOk || single.samples.empty()) {
        std::fprintf(stderr, "measurement failed (%d driver failures)\n", single.failures);
        return 1;
    }
    const double median = Quantile(single.samples, 0.5);
    const double rawMedian = Quantile(raw, 0.5);
    std::printf("explicit round trip (CipLink_SendReceiveEm_UnConnected, Get_Attribute_Single product name,\n"
                "C++ responder in a child process on %s)\n",
                korvo::test::Ipv4Text(kTarget).c_str());
    std::printf("  samples %zu, failures %d\n", single.samples.size(), single.failures);
    std::printf("  driver median              %9.1f us\n", median);
    std::printf("  driver 99th percentile     %9.1f us\n", Quantile(single.samples, 0.99));
    std::printf("  raw TCP 64 bytes, median   %9.1f us (%zu round trips to the same child)\n", rawMedian,
                raw.size());
    std::printf("  ratio (median / raw)       %9.2f x\n", median / rawMedian);
    std::printf("  CPU time per request       %9.1f us (this process, all threads)\n",
                single.cpuUsPerRequest);
    std::printf("  wake-ups per request       %9.1f (voluntary context switches of this process)\n",
                single.switchesPerRequest);
    std::printf("    by thread: %s\n", single.switchesByTask.c_str());
    std::printf("  waiters that may spin long %6u (of %u usable CPUs)\n", ciplink::HandOffSpinnersAllowed(),
                ciplink::UsableCpus());
    std::printf("1000 requests from %d threads to %d responders, failures %d\n", kThreads, kResponders,
                concurrentFailures);
    std::printf("  first round (opens 4 sessions) %7.1f ms\n", firstRoundMs);
    std::printf("  second round                   %7.1f ms\n", secondRoundMs);
    return single.failures == 0 && concurrentFailures == 0 ? 0 : 1;
}
