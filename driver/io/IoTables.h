#pragma once
// The I/O module's tables: 131 productions (the data this stack sends,
// every RPI or on change) and 131 consumptions (the data it expects,
// watched by a time-out), the lists of the active ones, and the run/idle
// word of everything this stack produces.

#include "IoStatistics.h"

#include <cstdint>

struct LinkRecord;

enum IoProductionFlag : uint8_t {
    kProductionDataChanged = 0x01,
    kProductionInhibitDelay = 0x02,
};

struct IoProduction
{
    bool free;
    LinkRecord* link;
    uint32_t countdown; // microseconds to the next production; 0 = not scheduled
    uint32_t reload;    // the RPI, microseconds
    uint32_t sequence;  // of the last frame
    uint8_t* data;
    uint16_t length;     // bytes sent
    uint16_t size;       // the connection's size
    uint16_t headerSize; // sequence count and run/idle header in front of the data
    uint16_t offset;
    uint16_t* statusWord;
    uint8_t format;
    IoStatistics statistics;
    uint8_t flags;
    bool active;
    bool exclusiveOwner;
    bool notToUse; // a waiting exclusive-owner production that is not to be activated
    uint32_t lastProductionMs;
    uint32_t sent;
    uint32_t sendFailures;
};

enum IoConsumptionFlag : uint8_t {
    kConsumptionDataChanged = 0x01,
};

struct IoConsumption
{
    bool free;
    LinkRecord* link;
    uint32_t countdown; // microseconds to the time-out
    uint32_t reload;    // the time-out + 1000 microseconds
    uint32_t sequence;  // of the last frame taken
    bool sequenceKnown; // a first frame was taken
    uint8_t* data;
    uint16_t received;
    uint16_t size;    // bytes of data
    uint16_t maximum; // the data item's largest size
    uint16_t offset;  // the data's offset in the data item
    uint16_t* statusWord;
    uint8_t format;
    IoStatistics statistics;
    uint8_t flags;
    uint32_t accepted;
};

// IO_bInit and its exit: tables and lists made, every entry free, the
// run/idle word 1 (run).
bool IO_bInit();
void IO_Exit();
bool IO_TablesExist();

// The active entries, in the order they started.
uint16_t IO_ProductionCount();
IoProduction* IO_ActiveProduction(uint16_t index);
uint16_t IO_ConsumptionCount();
IoConsumption* IO_ActiveConsumption(uint16_t index);
IoProduction* IO_FindProduction(const LinkRecord* link);
IoConsumption* IO_FindConsumption(const LinkRecord* link);

// Entry management for the production and consumption modules: a free
// entry cleared and put into its list, or null (nothing taken); and the
// release (false when the entry was not in its list).
IoProduction* IO_TakeProduction();
bool IO_ReleaseProduction(IoProduction* production);
IoConsumption* IO_TakeConsumption();
bool IO_ReleaseConsumption(IoConsumption* consumption);

// 1 run, 0 idle.
void IO_SetModeRun();
void IO_SetModeIdle();
uint32_t IO_RunIdleWord();

// What the I/O module counted since it started.
struct IoCounters
{
    uint32_t framesAccepted;
    uint32_t duplicates;
    uint32_t notFound;     // no consumption with the frame's ID and source
    uint32_t sizeMismatch; // data item outside the size window
    uint32_t oldSequence;  // older than the last frame
    uint32_t notDecoded;   // the CPF part did not parse
    uint32_t timeouts;
    uint32_t sent;
    uint32_t sendFailures;
};
IoCounters& IO_Counters();
