// A ring of threads passing a token through the driver's own events.

#include "HandOffRing.h"

#include "../../driver/os/OsEvent.h"
#include "../../driver/os/OsWait.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/resource.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Member i waits on events[i] and sets the event after it. The vector is sized once and never
// grows, so references into it hold until the ring is destroyed.
struct Ring
{
    explicit Ring(int hops) : events(static_cast<size_t>(hops)) {}
    std::vector<ciplink::OsEvent> events;
    std::atomic<bool> stopping{false};
};

// Member index of the ring (not the caller, index 0): passes the token on
// until the ring stops.
void PassOn(Ring& ring, size_t index)
{
    // The index wraps: with 4 hops, member 3 sets events[0], which the caller waits on.
    ciplink::OsEvent& next = ring.events[(index + 1) % ring.events.size()];
    // The flag is read after the wait, so a member woken for the stop leaves without passing the
    // token on.
    while (ring.events[index].Wait(ciplink::kWaitForever) == ciplink::WaitResult::Obtained &&
           !ring.stopping.load())
        next.Set();
}

// Totals for the whole process since it started, so callers subtract two readings. 2 s and 500 us
// of CPU time give 2000500.
void Usage(double& cpuUs, double& switches)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    cpuUs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    switches = static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
}

} // namespace

RingFigures HandOffRing(int hops, int count)
{
    RingFigures figures;
    // One hop would leave no other member to wake, and a zero count would be a divisor below.
    if (hops < 2 || count <= 0)
        return figures;
    Ring ring(hops);
    std::vector<std::thread> members;
    for (int index = 1; index < hops; ++index)
        members.emplace_back(PassOn, std::ref(ring), static_cast<size_t>(index));
    double cpuBefore = 0;
    double switchesBefore = 0;
    Usage(cpuBefore, switchesBefore);
    for (int round = 0; round < count; ++round) {
        const auto start = Clock::now();
        // With 4 hops the token goes 1, 2, 3, 0: this Set and three by the members.
        ring.events[1].Set();
        ring.events[0].Wait(ciplink::kWaitForever);
        figures.roundsUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    double cpuAfter = 0;
    double switchesAfter = 0;
    Usage(cpuAfter, switchesAfter);
    figures.cpuUs = (cpuAfter - cpuBefore) / count;
    figures.switches = (switchesAfter - switchesBefore) / count;
    // Must come before the events are set, or a woken member could see false, pass the token on
    // and wait again. The joins then keep the ring alive until no member refers to it.
    ring.stopping.store(true);
    for (ciplink::OsEvent& event : ring.events)
        event.Set();
    for (std::thread& member : members)
        member.join();
    return figures;
}

} // namespace bench
