// The I/O benchmark: a scanner image of N class 1 connections at 10 ms to a
// C++ adapter in a child process, all opened, then held for S seconds:
// frames per second each way beside the ideal (N x 100), the intervals
// more than a millisecond late or early (productions and consumptions),
// and the CPU time of the driver's process beside the adapter's.
// Usage: CipLinkIoBench [connections (1-128, default 128)] [seconds (default 10)]
// Exit status 1 when a connection did not open or no frame went one way.

#include "IoResponder.h"

#include "../../driver/io/IoStatistics.h"
#include "../../driver/io/IoTables.h"
#include "../../driver/io/OriginatorConnections.h"
#include "../../driver/io/OriginatorRecords.h"
#include "../../driver/stack/EipStack.h"
#include "../../driver/stack/StackState.h"
#include "../../driver/tests/io/IoImageBytes.h"

#include "TestLoopback.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// In microseconds: 10000 makes 100 frames per second each way on each connection.
constexpr uint32_t kRpiUs = 10000;

// User and system time together, for the process as a whole when who is RUSAGE_SELF.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the adapter counted over the held window.
struct AdapterFigures
{
    // The order of the fields matters: RunAdapter fills them by position, and the line of text
    // between the processes lists them in the same order.
    unsigned long long t2oSent = 0;
    unsigned long long t2oFailures = 0;
    unsigned long long o2tReceived = 0;
    unsigned long long o2tGaps = 0;
    unsigned long long o2tUnknown = 0;
    double cpu = 0;
};

// The child: the adapter, told by one byte when the window starts ('s')
// and ends ('e'), answering with its figures; ends with its pipe.
[[noreturn]] void RunAdapter(uint32_t address, int control, int answers)
{
    // Static, so the counts last as long as the process and not just this frame.
    static bench::IoResponderCounts counts;
    // Leaves with _exit, here and below, so that the child does not flush stdio buffers or run
    // exit handlers inherited from the parent. The parent notices a failed start because its read
    // finds the pipe closed.
    if (!bench::OpenIoResponder(address, counts))
        _exit(2);
    // Sent only once the responder is open; the parent does not start its stack before it has read
    // this byte.
    char byte = 'r';
    if (write(answers, &byte, 1) != 1)
        _exit(3);
    AdapterFigures start;
    // Returns 0 when the parent closes its end of the pipe, which is the normal way out.
    while (read(control, &byte, 1) == 1) {
        // Read as soon as the byte arrives, before any formatting, so that work stays out of the
        // figures.
        AdapterFigures now{counts.t2oSent.load(), counts.t2oSendFailures.load(), counts.o2tReceived.load(),
                           counts.o2tGaps.load(), counts.o2tUnknown.load(),      CpuSeconds(RUSAGE_SELF)};
        // The start only stores a baseline and sends nothing back. With 500 frames sent at 's' and
        // 1500 at the end, the line reports 1000.
        if (byte == 's') {
            start = now;
            continue;
        }
        char line[256];
        const int size = std::snprintf(line, sizeof line, "%llu %llu %llu %llu %llu %.6f\n",
                                       now.t2oSent - start.t2oSent, now.t2oFailures - start.t2oFailures,
                                       now.o2tReceived - start.o2tReceived, now.o2tGaps - start.o2tGaps,
                                       now.o2tUnknown - start.o2tUnknown, now.cpu - start.cpu);
        if (write(answers, line, static_cast<size_t>(size)) != size)
            _exit(4);
    }
    _exit(0);
}

// Reads up to the newline one byte at a time. If the adapter ends first, the line is empty or cut
// short, fewer than six values are found and the result is false.
bool ReadFigures(int answers, AdapterFigures& figures)
{
    std::string line;
    char byte = 0;
    while (read(answers, &byte, 1) == 1 && byte != '\n')
        line.push_back(byte);
    return std::sscanf(line.c_str(), "%llu %llu %llu %llu %llu %lf", &figures.t2oSent, &figures.t2oFailures,
                       &figures.o2tReceived, &figures.o2tGaps, &figures.o2tUnknown, &figures.cpu) == 6;
}

// Counts under one hold of the stack lock, over the numbers 1 to count that Image gave the
// connections. One whose state cannot be read counts as not connected.
uint16_t Connected(uint16_t count)
{
    EipStackLockHolder lock;
    uint16_t connected = 0;
    for (uint16_t number = 1; number <= count; ++number) {
        uint16_t state = 0;
        connected = static_cast<uint16_t>(
            connected + (EIP_ConnectionStateGet(number, &state) && state == CNXN_O_STATE_CONNECTED ? 1 : 0));
    }
    return connected;
}

// The first three are running totals, so the window's share is the difference of two snapshots.
// The interval counts are restarted with the window and used as they stand in the later snapshot.
struct DriverFigures
{
    uint64_t sent = 0;
    uint64_t accepted = 0;
    uint64_t sendFailures = 0;
    uint32_t productionLate = 0;
    uint32_t productionEarly = 0;
    uint32_t consumptionLate = 0;
    uint32_t consumptionEarly = 0;
};

// The interval statistics start again with the window.
void RestartStatistics()
{
    EipStackLockHolder lock;
    for (uint16_t i = 0; i < IO_ProductionCount(); ++i) {
        // The expected interval is handed back in, so only the collected figures start afresh and
        // the interval they are judged against stays.
        IoStatistics& statistics = IO_ActiveProduction(i)->statistics;
        IO_StartStatistics(statistics, statistics.expected);
    }
    for (uint16_t i = 0; i < IO_ConsumptionCount(); ++i) {
        IoStatistics& statistics = IO_ActiveConsumption(i)->statistics;
        IO_StartStatistics(statistics, statistics.expected);
    }
}

DriverFigures Snapshot()
{
    // Held for the whole reading, so that the counters and the statistics belong to the same
    // moment.
    EipStackLockHolder lock;
    DriverFigures figures;
    const IoCounters& counters = IO_Counters();
    figures.sent = counters.sent;
    figures.accepted = counters.framesAccepted;
    figures.sendFailures = counters.sendFailures;
    for (uint16_t i = 0; i < IO_ProductionCount(); ++i) {
        figures.productionLate += IO_ActiveProduction(i)->statistics.late;
        figures.productionEarly += IO_ActiveProduction(i)->statistics.early;
    }
    for (uint16_t i = 0; i < IO_ConsumptionCount(); ++i) {
        figures.consumptionLate += IO_ActiveConsumption(i)->statistics.late;
        figures.consumptionEarly += IO_ActiveConsumption(i)->statistics.early;
    }
    return figures;
}

// Builds the scanner configuration: count connections to one adapter, numbered from 1, with the
// same interval both ways.
std::vector<uint8_t> Image(uint32_t adapter, uint16_t count)
{
    std::vector<ciplink::test::ImageConnection> connections;
    for (uint16_t number = 1; number <= count; ++number) {
        ciplink::test::ImageConnection connection;
        connection.number = number;
        connection.rpiOT = kRpiUs;
        connection.rpiTO = kRpiUs;
        connection.multiplier = 2; // 160 ms: a busy machine's hiccup does not end one
        // Each connection gets its own place, 8 bytes apart for inputs and 4 for outputs: number 3
        // starts at 16 and 8, number 128 at 1016 and 508.
        connection.inputOffset = static_cast<uint16_t>(8 * (number - 1));
        connection.outputOffset = static_cast<uint16_t>(4 * (number - 1));
        connections.push_back(connection);
    }
    return ciplink::test::ScannerImageBytes({{1, adapter}}, connections);
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 here and is turned away by the range check below.
    const int count = argc > 1 ? std::atoi(argv[1]) : 128;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (count < 1 || count > 128 || seconds <= 0) {
        std::fprintf(stderr, "usage: CipLinkIoBench [connections 1-128] [seconds]\n");
        return 2;
    }
    const uint32_t local = korvo::test::OwnLoopback(0x7F5F0001);     // 127.B.0.1
    const uint32_t adapterIp = korvo::test::OwnLoopback(0x7F5F0002); // 127.B.0.2
    // Two one-way pipes: control carries the window bytes to the child, answers brings back the
    // ready byte and the figures.
    int control[2];
    int answers[2];
    if (pipe(control) != 0 || pipe(answers) != 0)
        return 2;
    // The adapter is forked before the driver makes any thread.
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        // The child must drop its copy of the writing end, or its read on control would never see
        // the parent close it.
        close(control[1]);
        close(answers[0]);
        RunAdapter(adapterIp, control[0], answers[1]);
    }
    close(control[0]);
    // Likewise here: with this copy open, a read would block forever, instead of returning 0, once
    // the child had died.
    close(answers[1]);
    char ready = 0;
    if (read(answers[0], &ready, 1) != 1 || ready != 'r') {
        std::fprintf(stderr, "bench/io: the adapter did not start\n");
        return 2;
    }

    const std::vector<uint8_t> image = Image(adapterIp, static_cast<uint16_t>(count));
    EipInitParameters parameters{local, 0xFFFF0000u, 0, 5000000, 0};
    // The order matters, and each step runs only if the one before it succeeded; the shutdown
    // below goes the other way.
    if (!EIP_Init(&parameters) ||
        !EIP_Configure(image.data(), static_cast<uint32_t>(image.size()), nullptr) || !EIP_Online() ||
        !EIP_Start()) {
        std::fprintf(stderr, "bench/io: the stack did not start\n");
        return 2;
    }
    IO_SetStatisticsOn(true);
    const Clock::time_point opening = Clock::now();
    // One connection opens per 100 ms pass.
    const auto openingLimit = std::chrono::milliseconds(100 * count + 30000);
    // For 128 connections the limit is 100 * 128 + 30000 = 42800 ms. When it passes, the run goes
    // on with those that opened, and the exit status reports the shortfall.
    while (Connected(static_cast<uint16_t>(count)) < count && Clock::now() - opening < openingLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint16_t opened = Connected(static_cast<uint16_t>(count));
    const double openingSeconds = std::chrono::duration<double>(Clock::now() - opening).count();

    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // every connection in its stride
    // Statistics, counters, CPU time and clock are taken one after another just before the adapter
    // is told, so that both processes measure nearly the same window.
    RestartStatistics();
    const DriverFigures before = Snapshot();
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    char byte = 's';
    bool told = write(control[1], &byte, 1) == 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    byte = 'e';
    // told stands last so that the end byte is sent even if the start byte failed.
    told = write(control[1], &byte, 1) == 1 && told;
    // The measured time, not the requested one, divides the counts below, since a sleep may
    // overrun.
    const double held = std::chrono::duration<double>(Clock::now() - start).count();
    // Taken before waiting for the adapter's line, so that the wait adds nothing to the driver's
    // figures.
    const DriverFigures after = Snapshot();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    AdapterFigures adapter;
    // Skips the read when a byte was not delivered, as the adapter might then never send a line.
    const bool answered = told && ReadFigures(answers[0], adapter);
    // Has to come before the stack is stopped; it shows connections lost during the window but has
    // no part in the exit status.
    const uint16_t stillConnected = Connected(static_cast<uint16_t>(count));

    EIP_Stop();
    EIP_Offline();
    EIP_Exit();
    // This close ends the child's loop; without it waitpid would never return.
    close(control[1]);
    waitpid(child, nullptr, 0);

    // For 128 connections, 128 * (1000000 / 10000) = 12800 frames per second each way.
    const double ideal = count * (1e6 / kRpiUs);
    std::printf(
        "bench/io: %d class 1 connections at %u ms, %u opened in %.1f s, held %.1f s (%u still connected)\n",
        count, kRpiUs / 1000, opened, openingSeconds, held, stillConnected);
    std::printf(
        "  O->T frames/s: driver sent %.1f, adapter received %.1f (ideal %.0f); missing by sequence %llu, "
        "send failures %llu\n",
        (after.sent - before.sent) / held, adapter.o2tReceived / held, ideal, adapter.o2tGaps,
        static_cast<unsigned long long>(after.sendFailures - before.sendFailures));
    std::printf("  T->O frames/s: adapter sent %.1f, driver accepted %.1f (ideal %.0f)\n",
                adapter.t2oSent / held, (after.accepted - before.accepted) / held, ideal);
    // Only the later snapshot is used, as these counts were restarted at the start of the window.
    std::printf("  intervals over 1 ms off their RPI: productions %u late, %u early; consumptions %u late, "
                "%u early\n",
                after.productionLate, after.productionEarly, after.consumptionLate, after.consumptionEarly);
    std::printf("  CPU: driver process %.3f s (%.1f %% of one core), adapter %.3f s (%.1f %%)\n", cpu,
                100.0 * cpu / held, adapter.cpu, 100.0 * adapter.cpu / held);
    // Asks for movement at both ends in both directions, so frames sent but never received do not
    // pass. A missing answer from the adapter fails the run too.
    const bool flowing = answered && after.sent > before.sent && after.accepted > before.accepted &&
                         adapter.o2tReceived != 0 && adapter.t2oSent != 0;
    return opened == count && flowing ? 0 : 1;
}
