// Round-trip time of CipLink_SendReceiveEm_UnConnected (Get_Attribute_Single
// of the Identity's product name) against the C++ responder of
// ExplicitResponder.h, run in a child process on loopback addresses of a block
// this process owns, beside the same request of the direct client of
// DirectClient.h: median, 99th percentile, CPU time and context switches per
// request, first on an idle machine, then with one busy thread per CPU
// beside it (in another child process), each phase with the floor its
// hand-offs between threads set (HandOffRing.h). Also the raw 64-byte TCP
// round trip to the same child and the time of 1000 requests from 8 threads
// to 4 responders.
// Usage: ExplicitBench <count>   (count requests of each road in each phase)

#include "CipLink.h"
#include "DirectClient.h"
#include "ExplicitResponder.h"
#include "HandOffRing.h"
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
#include <sys/prctl.h>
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
constexpr int kBlocks = 10;
constexpr int kBusyRampMs = 100;
constexpr double kIdleMedianTarget = 2;
constexpr double kCpuTarget = 3;
constexpr double kLoadedMedianTarget = 3;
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

// A successful Get_Attribute_Single reply carrying the expected name.
bool IsNameReply(const uint8_t* reply, size_t length, const std::string& expected)
{
    return length == 5 + expected.size() && reply[2] == 0 &&
           std::memcmp(reply + 5, expected.data(), expected.size()) == 0;
}

bool NameRequest(uint32_t device, const std::string& expected)
{
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t length = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    const uint32_t result = CipLink_SendReceiveEm_UnConnected(device, 2, sizeof kNameRequest, kNameRequest,
                                                              &length, reply, &status, &extStatus);
    return result == 1 && IsNameReply(reply, length, expected);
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
std::string WakeUpsText(const std::map<std::string, double>& byName, size_t count)
{
    std::string text;
    for (const auto& [name, switches] : byName) {
        const double perRequest = switches / static_cast<double>(count);
        if (perRequest < 0.01)
            continue;
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.2f", text.empty() ? "" : ", ", name.c_str(), perRequest);
        text += part;
    }
    return text;
}

// The figures of one road (the driver's or the direct client's) over the
// blocks of one phase.
struct RoadFigures
{
    std::vector<double> samples;
    int failures = 0;
    double cpuUs = 0;
    long switches = 0;
    std::map<std::string, double> wakeUpsByTask;
};

// The CPU time and context switches (voluntary and involuntary) of this
// process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
struct Usage
{
    double cpuUs = 0;
    long switches = 0;
};

Usage UsageNow(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return {CpuSeconds(usage) * 1e6, usage.ru_nvcsw + usage.ru_nivcsw};
}

void AddUsage(RoadFigures& figures, const Usage& before, const Usage& after)
{
    figures.cpuUs += after.cpuUs - before.cpuUs;
    figures.switches += after.switches - before.switches;
}

void AddWakeUps(RoadFigures& figures, const std::map<std::string, ThreadSwitches>& before,
                const std::map<std::string, ThreadSwitches>& after)
{
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        figures.wakeUpsByTask[thread.name] +=
            static_cast<double>(thread.switches - (earlier == before.end() ? 0 : earlier->second.switches));
    }
}

template <typename Request> void TimeRequests(int count, RoadFigures& figures, Request request)
{
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const bool ok = request();
        const double us = Microseconds(Clock::now() - start);
        if (ok)
            figures.samples.push_back(us);
        else
            ++figures.failures;
    }
}

// count requests through the driver; the whole process's CPU and switches.
void DriverBlock(int count, RoadFigures& figures)
{
    const auto threadsBefore = SwitchesByThread();
    const Usage before = UsageNow(RUSAGE_SELF);
    TimeRequests(count, figures, [] { return NameRequest(kTarget, "Bench Target"); });
    const Usage after = UsageNow(RUSAGE_SELF);
    AddWakeUps(figures, threadsBefore, SwitchesByThread());
    AddUsage(figures, before, after);
}

// count requests of the direct client; the one thread's CPU and switches.
void DirectBlock(bench::DirectClient& client, int count, RoadFigures& figures)
{
    std::vector<uint8_t> reply;
    const Usage before = UsageNow(RUSAGE_THREAD);
    TimeRequests(count, figures, [&client, &reply] {
        return client.Exchange(kNameRequest, sizeof kNameRequest, reply) &&
               IsNameReply(reply.data(), reply.size(), "Bench Target");
    });
    AddUsage(figures, before, UsageNow(RUSAGE_THREAD));
}

struct PhaseFigures
{
    RoadFigures driver;
    RoadFigures direct;
    bench::RingFigures ring;
    double loadAverage = 0;
};

double LoadAverage()
{
    double oneMinute = 0;
    std::ifstream loadavg("/proc/loadavg");
    loadavg >> oneMinute;
    return oneMinute;
}

// The driver and the direct client in turns, kBlocks blocks each, so that a
// change of the machine's load meets both alike.
PhaseFigures ComparePhase(bench::DirectClient& client, int count)
{
    PhaseFigures phase;
    phase.loadAverage = LoadAverage();
    const int perBlock = std::max(1, count / kBlocks);
    for (int block = 0; block < kBlocks; ++block) {
        DriverBlock(perBlock, phase.driver);
        DirectBlock(client, perBlock, phase.direct);
    }
    phase.ring = bench::HandOffRing(bench::kDriverHandOffs, count);
    return phase;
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

// One busy thread per usable CPU, in a child process forked while this
// process has one thread: the threads wait for a byte each on a pipe, then
// spin until the child is killed (or end when the pipe closes unused).
struct BusyLoad
{
    pid_t child = -1;
    int start = -1;
    int threads = 0;
};

[[noreturn]] void RunBusyChild(int start, int threads)
{
    std::vector<std::thread> spinners;
    for (int i = 0; i < threads; ++i)
        spinners.emplace_back([start] {
            char go = 0;
            if (read(start, &go, 1) != 1)
                return;
            volatile uint64_t steps = 0;
            for (;;)
                steps = steps + 1;
        });
    for (std::thread& spinner : spinners)
        spinner.join();
    _exit(0);
}

BusyLoad PrepareBusyLoad(int threads)
{
    BusyLoad load;
    int ends[2];
    if (pipe(ends) != 0)
        return load;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[1]);
        RunBusyChild(ends[0], threads);
    }
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return load;
    }
    return BusyLoad{child, ends[1], threads};
}

bool StartBusyLoad(const BusyLoad& load)
{
    const std::vector<char> go(static_cast<size_t>(load.threads), 1);
    const bool started = load.child > 0 && write(load.start, go.data(), go.size()) == load.threads;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRampMs));
    return started;
}

void EndBusyLoad(BusyLoad& load)
{
    if (load.child > 0) {
        kill(load.child, SIGKILL);
        waitpid(load.child, nullptr, 0);
        close(load.start);
    }
    load = BusyLoad{};
}

void StopChild(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

double CpuPerRequest(const RoadFigures& road)
{
    return road.samples.empty() ? 0 : road.cpuUs / static_cast<double>(road.samples.size());
}

double SwitchesPerRequest(const RoadFigures& road)
{
    return road.samples.empty()
               ? 0
               : static_cast<double>(road.switches) / static_cast<double>(road.samples.size());
}

void PrintRow(const char* name, double driver, double direct, const char* unit, double target)
{
    std::printf("  %-30s %9.1f %s %9.1f %s %7.2f x", name, driver, unit, direct, unit, driver / direct);
    if (target > 0)
        std::printf("  (target %.0f x)", target);
    std::printf("\n");
}

void PrintPhase(const char* title, const PhaseFigures& phase, double medianTarget, double cpuTarget)
{
    const RoadFigures& driver = phase.driver;
    const RoadFigures& direct = phase.direct;
    std::printf("%s (load average %.2f at its start)\n", title, phase.loadAverage);
    std::printf("  %-30s %12s %12s %9s\n", "", "driver", "direct", "ratio");
    std::printf("  %-30s %12zu %12zu\n", "samples", driver.samples.size(), direct.samples.size());
    PrintRow("median", Quantile(driver.samples, 0.5), Quantile(direct.samples, 0.5), "us", medianTarget);
    PrintRow("99th percentile", Quantile(driver.samples, 0.99), Quantile(direct.samples, 0.99), "us", 0);
    PrintRow("CPU time per request", CpuPerRequest(driver), CpuPerRequest(direct), "us", cpuTarget);
    PrintRow("context switches per request", SwitchesPerRequest(driver), SwitchesPerRequest(direct), "  ", 0);
    std::printf("  driver wake-ups per request by thread: %s\n",
                WakeUpsText(driver.wakeUpsByTask, driver.samples.size()).c_str());
    if (!phase.ring.roundsUs.empty())
        std::printf(
            "  %d hand-offs around a ring of threads through the driver's event (the hand-offs of one\n"
            "  request on the driver's road, without its work): median %.1f us, CPU time %.1f us and\n"
            "  %.1f context switches per round\n",
            bench::kDriverHandOffs, Quantile(phase.ring.roundsUs, 0.5), phase.ring.cpuUs,
            phase.ring.switches);
}

bool PhaseOk(const PhaseFigures& phase)
{
    return phase.driver.failures == 0 && phase.direct.failures == 0 && !phase.driver.samples.empty() &&
           !phase.direct.samples.empty() && !phase.ring.roundsUs.empty();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s <count>\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    BusyLoad busy = PrepareBusyLoad(static_cast<int>(ciplink::UsableCpus()));
    const pid_t responders = StartResponders();
    if (responders < 0 || busy.child < 0) {
        std::fprintf(stderr, "the responders or the busy threads did not start\n");
        return 1;
    }
    // The explicit-messaging layers, where the build's layer table lacks them.
    if (EIP_Layers().postEmRequest == nullptr) {
        EPIC_FillLayers(EIP_Layers());
        MSG_FillLayers(EIP_Layers());
    }
    uint32_t status = 0;
    bench::DirectClient client;
    if (CipLink_Init(kLocal, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status) != 1 ||
        !client.Open(kLocal, kTarget)) {
        std::fprintf(stderr, "CipLink_Init (status %u) or the direct client's session failed\n", status);
        EndBusyLoad(busy);
        StopChild(responders);
        return 1;
    }
    // Named after the forks, so that the wake-ups by thread tell the
    // caller apart.
    prctl(PR_SET_NAME, "bench caller");
    int warmUpFailures = 0;
    for (int i = 0; i < kWarmUp; ++i) // the first one opens the device slot and the session
        warmUpFailures += NameRequest(kTarget, "Bench Target") ? 0 : 1;
    const PhaseFigures idle = ComparePhase(client, count);
    std::vector<double> raw;
    const bool rawOk = RawTcpRoundTrips(count, raw);
    int concurrentFailures = 0;
    const double firstRoundMs = ConcurrentRound(concurrentFailures);
    const double secondRoundMs = ConcurrentRound(concurrentFailures);
    const bool loadStarted = StartBusyLoad(busy);
    const PhaseFigures loaded = ComparePhase(client, count);
    const int busyThreads = busy.threads;
    EndBusyLoad(busy);
    CipLink_Exit(&status);
    StopChild(responders);
    std::printf(
        "explicit round trip: Get_Attribute_Single of the Identity's product name, C++ responder in a\n"
        "child process on %s; driver: CipLink_SendReceiveEm_UnConnected; direct: one thread, one TCP\n"
        "socket, one session, the same SendRRData and a blocking read of its reply; %d blocks of each\n"
        "in turn per phase\n",
        korvo::test::Ipv4Text(kTarget).c_str(), kBlocks);
    PrintPhase("idle machine", idle, kIdleMedianTarget, kCpuTarget);
    if (rawOk)
        std::printf("  raw TCP 64 bytes there and back, median %.1f us (%zu round trips to the same child)\n",
                    Quantile(raw, 0.5), raw.size());
    char title[96];
    std::snprintf(title, sizeof title, "with one busy thread per CPU (%d threads)", busyThreads);
    PrintPhase(title, loaded, kLoadedMedianTarget, 0);
    std::printf("1000 requests from %d threads to %d responders (idle machine), failures %d\n", kThreads,
                kResponders, concurrentFailures);
    std::printf("  first round (opens 4 sessions) %7.1f ms\n", firstRoundMs);
    std::printf("  second round                   %7.1f ms\n", secondRoundMs);
    const bool ok = warmUpFailures == 0 && PhaseOk(idle) && PhaseOk(loaded) && rawOk && loadStarted &&
                    concurrentFailures == 0;
    if (!ok)
        std::fprintf(stderr, "failures: warm-up %d, idle %d/%d, loaded %d/%d, concurrent %d\n",
                     warmUpFailures, idle.driver.failures, idle.direct.failures, loaded.driver.failures,
                     loaded.direct.failures, concurrentFailures);
    return ok ? 0 : 1;
}
