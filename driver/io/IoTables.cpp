// The production and consumption tables and their lists.

#include "IoTables.h"

#include "IoTypes.h"

#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Memory.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace {

// Keeps two fixed tables of entries and, for each, a list of pointers to the entries in use.
// Taking an entry finds a free slot, clears it and appends it to the list; releasing removes it
// from the list, wipes it and marks it free again. Lookups and walks go through the lists, so they
// see active entries alone. All of it hangs on one module object that IO_bInit fills and IO_Exit
// empties, and until the tables exist the take functions return null.
constexpr uint32_t kErrorNoProduction = 143;
constexpr uint32_t kErrorNoConsumption = 144;
constexpr uint32_t kErrorProductionNotListed = 146;
constexpr uint32_t kErrorConsumptionNotListed = 147;

// A list of the active entries: pointers in the order they started.
template <typename Entry> struct ActiveList
{
    Entry** items = nullptr;
    uint16_t count = 0;

    bool Add(Entry* entry)
    {
        if (count >= kIoTableSize)
            return false;
        items[count++] = entry;
        return true;
    }
    bool Remove(Entry* entry)
    {
        for (uint16_t i = 0; i < count; ++i) {
            if (items[i] != entry)
                continue;
            // Closes the gap and keeps the starting order: removing index 1 of 4 moves two
            // pointers down. Whoever walks the list by index finds the following entry at the same
            // index after a removal.
            std::memmove(items + i, items + i + 1, sizeof(Entry*) * (count - i - 1u));
            --count;
            return true;
        }
        return false;
    }
};

struct IoModule
{
    IoProduction* productions = nullptr;
    IoConsumption* consumptions = nullptr;
    ActiveList<IoProduction> producing;
    ActiveList<IoConsumption> consuming;
    std::atomic<uint32_t> runIdle{1};
    IoCounters counters{};
};

// The tables and lists have no lock. Only the run/idle word is atomic, so it alone can be set and
// read from different tasks.
IoModule gIo;

template <typename Entry> Entry* TakeFree(Entry* table, ActiveList<Entry>& list)
{
    for (uint16_t i = 0; i < kIoTableSize; ++i) {
        if (!table[i].free)
            continue;
        // Zeroing also turns the free flag to false, and that is what marks the entry as taken.
        std::memset(static_cast<void*>(&table[i]), 0, sizeof(Entry));
        // Each list has room for as many pointers as its table has entries. Should the list refuse
        // the entry, the flag is set back so that nothing stays taken.
        if (!list.Add(&table[i])) {
            table[i].free = true;
            return nullptr;
        }
        return &table[i];
    }
    return nullptr;
}

template <typename Entry> void FreeAll(Entry* table)
{
    for (uint16_t i = 0; i < kIoTableSize; ++i) {
        std::memset(static_cast<void*>(&table[i]), 0, sizeof(Entry));
        table[i].free = true;
    }
}

} // namespace

bool IO_bInit()
{
    // Releases the blocks of an earlier initialization, so a repeated call starts from nothing and
    // does not leak.
    IO_Exit();
    gIo.productions = static_cast<IoProduction*>(AS_AllocateMemory(sizeof(IoProduction) * kIoTableSize));
    if (gIo.productions == nullptr) {
        TRACE_Error("Impossible to allocate Production Table ");
        return false;
    }
    gIo.consumptions = static_cast<IoConsumption*>(AS_AllocateMemory(sizeof(IoConsumption) * kIoTableSize));
    if (gIo.consumptions == nullptr) {
        TRACE_Error("Impossible to allocate Consommation Table ");
        // Each failure from here on goes through IO_Exit, which skips the null pointers and frees
        // just what was allocated so far.
        IO_Exit();
        return false;
    }
    gIo.producing.items =
        static_cast<IoProduction**>(AS_AllocateMemory(sizeof(IoProduction*) * kIoTableSize));
    if (gIo.producing.items == nullptr) {
        TRACE_Error("Impossible to allocate Production List ");
        IO_Exit();
        return false;
    }
    TRACE_Detail(" - IO Nexilane : Allocate Production List (%u)", static_cast<unsigned>(kIoTableSize));
    gIo.consuming.items =
        static_cast<IoConsumption**>(AS_AllocateMemory(sizeof(IoConsumption*) * kIoTableSize));
    if (gIo.consuming.items == nullptr) {
        TRACE_Error("Impossible to allocate Consumption List ");
        IO_Exit();
        return false;
    }
    TRACE_Detail(" - IO Nexilane : Allocate Consumption List (%u)", static_cast<unsigned>(kIoTableSize));
    // The free flag has to be set explicitly: an entry of plain zero bytes has free false and
    // TakeFree would pass over it.
    FreeAll(gIo.productions);
    FreeAll(gIo.consumptions);
    gIo.runIdle.store(1);
    gIo.counters = IoCounters{};
    TRACE_Detail(" - IO Nexilane -> Initialization OK");
    return true;
}

void IO_Exit()
{
    for (void* block : {static_cast<void*>(gIo.producing.items), static_cast<void*>(gIo.consuming.items),
                        static_cast<void*>(gIo.productions), static_cast<void*>(gIo.consumptions)}) {
        if (block != nullptr)
            AS_FreeMemory(block);
    }
    // Resetting the counts with the pointers makes later finds and walks end at once, and lets
    // IO_Exit run twice without freeing a block twice.
    gIo.producing = {};
    gIo.consuming = {};
    gIo.productions = nullptr;
    gIo.consumptions = nullptr;
}

bool IO_TablesExist()
{
    return gIo.productions != nullptr;
}

uint16_t IO_ProductionCount()
{
    return gIo.producing.count;
}

IoProduction* IO_ActiveProduction(uint16_t index)
{
    return index < gIo.producing.count ? gIo.producing.items[index] : nullptr;
}

uint16_t IO_ConsumptionCount()
{
    return gIo.consuming.count;
}

IoConsumption* IO_ActiveConsumption(uint16_t index)
{
    return index < gIo.consuming.count ? gIo.consuming.items[index] : nullptr;
}

IoProduction* IO_FindProduction(const LinkRecord* link)
{
    // Compares link addresses and returns the first match in starting order, so it expects one
    // production per link.
    for (uint16_t i = 0; i < gIo.producing.count; ++i)
        if (gIo.producing.items[i]->link == link)
            return gIo.producing.items[i];
    return nullptr;
}

IoConsumption* IO_FindConsumption(const LinkRecord* link)
{
    for (uint16_t i = 0; i < gIo.consuming.count; ++i)
        if (gIo.consuming.items[i]->link == link)
            return gIo.consuming.items[i];
    return nullptr;
}

IoProduction* IO_TakeProduction()
{
    // Missing tables give null without a trace or an error count; those are kept for a table that
    // is full.
    if (gIo.productions == nullptr)
        return nullptr;
    IoProduction* production = TakeFree(gIo.productions, gIo.producing);
    if (production == nullptr) {
        TRACE_Error("IO_StartProduction : No more ressources of production");
        AS_CountError(kErrorNoProduction);
    }
    return production;
}

bool IO_ReleaseProduction(IoProduction* production)
{
    if (production == nullptr)
        return false;
    const bool listed = gIo.producing.Remove(production);
    if (!listed) {
        TRACE_Error("IO_ReleaseProduction : Unable to remove (0x%lX) ",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(production)));
        AS_CountError(kErrorProductionNotListed);
    }
    // The entry is wiped even when it was not listed, so the pointer must come from the production
    // table. Afterwards its link and data pointers are gone; the data buffer itself is not freed
    // here.
    std::memset(static_cast<void*>(production), 0, sizeof *production);
    production->free = true;
    return listed;
}

IoConsumption* IO_TakeConsumption()
{
    if (gIo.consumptions == nullptr)
        return nullptr;
    IoConsumption* consumption = TakeFree(gIo.consumptions, gIo.consuming);
    if (consumption == nullptr) {
        TRACE_Error("IO_StartConsumption : No more ressources of consumption");
        AS_CountError(kErrorNoConsumption);
    }
    return consumption;
}

bool IO_ReleaseConsumption(IoConsumption* consumption)
{
    if (consumption == nullptr)
        return false;
    const bool listed = gIo.consuming.Remove(consumption);
    if (!listed) {
        TRACE_Error("IO_ReleaseConsumption : Unable to remove (0x%lX) ",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(consumption)));
        AS_CountError(kErrorConsumptionNotListed);
    }
    // As with productions, the slot becomes free whatever the list said, and false only reports
    // that it was not listed.
    std::memset(static_cast<void*>(consumption), 0, sizeof *consumption);
    consumption->free = true;
    return listed;
}

void IO_SetModeRun()
{
    TRACE_Detail("!!!! IO_SetModeRun => RUN !!!!");
    gIo.runIdle.store(1);
}

void IO_SetModeIdle()
{
    TRACE_Detail("!!!! IO_SetModeRun => IDLE !!!!");
    gIo.runIdle.store(0);
}

uint32_t IO_RunIdleWord()
{
    return gIo.runIdle.load();
}

// Hands out the live counters, so callers count by writing through the reference. IO_bInit sets
// them to zero, IO_Exit leaves them.
IoCounters& IO_Counters()
{
    return gIo.counters;
}
