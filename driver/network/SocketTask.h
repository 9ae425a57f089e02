#pragma once
// The socket task "tEipSo": the thread that runs the network layer's poll
// round, and its "UdpPipe" mail queue through which the stack's threads
// reach the network.

#include <cstdint>
#include <functional>

struct OsMsgQ;

// Keeps the flag, creates the "UdpPipe" queue and the task, which waits for
// its start signal. False with nothing left behind.
bool SOCKET_TaskStartUp(uint32_t udpBindFlag);
// Lets the task run its loop.
void SOCKET_TaskSignalStart();
// Stops the loop (also a task that never started), waits for its end and
// deletes the queue with the mails still in it.
void SOCKET_TaskStop();
OsMsgQ* SOCKET_PipeQueue();
// Runs call on the socket task between two of its rounds, so that another
// thread can read what only the task writes, and waits up to timeoutMs for
// it. False when the task does not run (or was not let start yet) or did not
// take the call in time; the call may then still run later, so it must own
// whatever it touches.
bool SOCKET_RunOnTask(std::function<void()> call, uint32_t timeoutMs);
uint32_t SOCKET_UdpBindFlag();
