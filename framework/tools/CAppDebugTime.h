#pragma once
// The timing log: named durations measured on a monotonic tick counter and
// written to Time.txt.

#include "KORVO_Kel_export.h"

#include <QString>

#include <vector>

class KORVO_KEL_EXPORT CAppDebugTime
{
public:
    static constexpr unsigned kEntryCount = 3000;
    static constexpr int kNameCharacters = 50; // including the terminating zero

    // Where ticks come from; null: the monotonic clock in 100 ns ticks.
    using TickSource = quint64 (*)();

    explicit CAppDebugTime(TickSource ticks = nullptr, quint64 frequency = 0);
    CAppDebugTime(const CAppDebugTime&) = default;
    CAppDebugTime& operator=(const CAppDebugTime&) = default;
    virtual ~CAppDebugTime();

    // The process-wide instance, made on first use.
    static CAppDebugTime* GetLog();

    // Folder of Time.txt, with or without its closing separator. Empty: the
    // program's log folder, as for Log.txt (CAppDebugLogger.h).
    void SetPath(const QString& folder) { m_strPath = folder; }

    // Starts an entry and returns its index; when every entry is in use,
    // returns the last index and records nothing.
    unsigned Begin(const QString& name, quint32 value);
    // Closes the entry (an index that is not in use is ignored).
    void End(unsigned index);

    quint64 GetTick() const;
    quint64 TickToMicro(quint64 ticks) const;

    // Writes Time.txt when at least one entry is in use.
    void DisplayResult() const;

private:
    struct Entry
    {
        char16_t name[kNameCharacters] = {};
        quint32 value = 0;
        quint64 start = 0;
        quint64 duration = 0;
    };

    TickSource m_ticks;
    quint64 m_frequency;
    std::vector<Entry> m_entries;
    unsigned m_count = 0;
    QString m_strPath;
};
