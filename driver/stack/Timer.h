#pragma once
// The stack's time: a 1 ms tick that only counts and wakes the stack task,
// the countdown table the stack task runs from the counted ticks, the two
// slow timers of 100 ms granularity, the connection time-out multiplier and
// the seed of connection numbering.

#include <cstdint>

struct OsSem;

// Counters of the countdown table, in the order their work runs.
enum TimerCounter : unsigned {
    kTimerLinks,
    kTimerProduction,
    kTimerConsumption,
    kTimerConnections,
    kTimerSlow,
    kTimerCounterCount
};

using TimerCallback = void (*)();

// Where ticks come from. The default starts a periodic thread on the
// monotonic clock; tests put their own in place to tick by hand.
class TimerTickSource
{
public:
    virtual ~TimerTickSource() = default;
    // Calls tick once per period until Stop; false when it cannot.
    virtual bool Start(uint32_t periodMs, TimerCallback tick) = 0;
    virtual void Stop() = 0;
};
// Null: back to the periodic thread. Only while no timer runs.
void TIMER_SetTickSource(TimerTickSource* source);

// Module initialisation (step 6 of AS_bInit): the tick semaphore (count 1)
// and the tick mutex, counters at their periods, slow timers off. The exit
// stops the timer and deletes both.
bool TIMER_Init();
void TIMER_Exit();

// Starts the periodic tick of (periodMicroseconds / 1000) ms; false when no
// timer could be had.
bool TIMER_Start(uint32_t periodMicroseconds);
void TIMER_Stop();
bool TIMER_Running();

// One tick (the timer's callback): count it and release the tick semaphore.
void TIMER_Tick();
// Stack task: take the counted ticks and run the countdown work of each.
void TIMER_ProcessTicks();
// The semaphore the stack task sleeps on (ticks and "Stack" mails release
// it).
OsSem* TIMER_TickSemaphore();
void TIMER_Wake();
uint32_t TIMER_MaxTicksPerStep();

// Index 0 or 1 (else error 50); 0 microseconds switches it off.
bool TIMER_SetSlow(unsigned index, uint32_t microseconds, TimerCallback callback);
uint32_t TIMER_SlowRemaining(unsigned index);

// value << (multiplier + 2) for multipliers 0..7, else value.
uint32_t TIMER_Multiplier(uint32_t value, uint32_t multiplier);
// A seed that differs from one start to the next (in the low 16 bits modulo
// 4095, which the connection numbering keeps).
uint32_t TIMER_Seed();
