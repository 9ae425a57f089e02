#pragma once
// The floor the driver's road of threads sets on its round trip: a token
// passed around a ring of threads, each waiting on its own event of the
// driver's and setting the next one's, as many hand-offs per round as a
// request and its reply take between the driver's threads (caller,
// application task, stack task, socket task and back, then the receive
// thread and the caller).

#include <vector>

namespace bench {

// The driver's hand-offs between threads per explicit request: caller to
// application task to stack task to socket task; socket task to stack task
// to application task to receive thread to caller.
constexpr int kDriverHandOffs = 8;

struct RingFigures
{
    std::vector<double> roundsUs;
    // The process's CPU time and context switches per round.
    double cpuUs = 0;
    double switches = 0;
};

// count rounds of a ring of hops threads (the calling thread among them);
// the token passes hops times per round.
RingFigures HandOffRing(int hops, int count);

} // namespace bench
