#pragma once
// A minimal EtherNet/IP adapter for the I/O benchmark: it registers
// sessions, accepts every class 0/1 Forward_Open (and its Forward_Close),
// produces each connection's T->O data at its RPI to the originator's port
// 2222 and counts the O->T frames it receives, on threads of its own.

#include <atomic>
#include <cstdint>

namespace bench {

struct IoResponderCounts
{
    std::atomic<uint64_t> t2oSent{0};
    std::atomic<uint64_t> t2oSendFailures{0};
    std::atomic<uint64_t> o2tReceived{0};
    std::atomic<uint64_t> o2tUnknown{0}; // no connection of that ID
    std::atomic<uint64_t> o2tGaps{0};    // frames missing by their sequence number
    std::atomic<uint32_t> connections{0};
};

// Serves the adapter on address:44818 (TCP) and address:2222 (UDP) until
// the process ends; false, with a message on stderr, when a socket cannot
// open.
bool OpenIoResponder(uint32_t address, IoResponderCounts& counts);

} // namespace bench
