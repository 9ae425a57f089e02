/*
 * Measures named stretches of work and lists them in Time.txt. Begin fills the next free entry
 * with a name, a value and the start tick, and returns the index that End needs to store the
 * duration. The destructor writes the entries in use; one that was never ended is listed with a
 * duration of 0.
 */
#include "CAppDebugTime.h"

#include "CAppFormat.h"
#include "CAppToolsBinFile.h"
#include "DeveloperLogFolder.h"
#include "NativePath.h"

#include <chrono>

namespace {

constexpr quint64 kClockTicksPerSecond = 10'000'000;
constexpr unsigned kTimeFileBufferBytes = 4096;

quint64 clockTicks()
{
    using Ticks = std::chrono::duration<quint64, std::ratio<1, kClockTicksPerSecond>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// A frequency counts only together with a tick source of the caller's own. Otherwise, or when it
// is 0, the default applies, which also keeps TickToMicro from dividing by zero.
CAppDebugTime::CAppDebugTime(TickSource ticks, quint64 frequency)
    : m_ticks(ticks ? ticks : clockTicks), m_frequency(ticks && frequency ? frequency : kClockTicksPerSecond),
      m_entries(kEntryCount)
{
}

CAppDebugTime::~CAppDebugTime()
{
    try {
        DisplayResult();
    } catch (...) {
        // The timing log is dropped.
    }
}

CAppDebugTime* CAppDebugTime::GetLog()
{
    static CAppDebugTime log;
    return &log;
}

unsigned CAppDebugTime::Begin(const QString& name, quint32 value)
{
    if (m_count >= kEntryCount)
        return kEntryCount - 1;
    Entry& entry = m_entries[m_count];
    const qsizetype length = qMin<qsizetype>(name.size(), kNameCharacters - 1);
    // Cuts the name to 49 characters and fills the rest with zeros, so DisplayResult always finds
    // an end.
    for (qsizetype i = 0; i < kNameCharacters; ++i)
        entry.name[i] = i < length ? name.at(i).unicode() : u'\0';
    entry.value = value;
    entry.start = GetTick();
    entry.duration = 0;
    return m_count++;
}

void CAppDebugTime::End(unsigned index)
{
    if (index >= m_count)
        return;
    Entry& entry = m_entries[index];
    entry.duration = GetTick() - entry.start;
}

quint64 CAppDebugTime::GetTick() const
{
    return m_ticks();
}

quint64 CAppDebugTime::TickToMicro(quint64 ticks) const
{
    // Multiplies first to keep the fraction: 25 ticks at 10,000,000 per second give 2
    // microseconds, not 0.
    return ticks * 1'000'000u / m_frequency;
}

void CAppDebugTime::DisplayResult() const
{
    if (m_count == 0)
        return;
    CAppToolsBin::File file(kTimeFileBufferBytes);
    if (!file.Open(korvo::platform::joinPath(DeveloperLogFolder(m_strPath), QStringLiteral("Time.txt")),
                   true))
        return;
    for (unsigned i = 0; i < m_count; ++i) {
        const Entry& entry = m_entries[i];
        const QString name = QString::fromUtf16(entry.name);
        file.Write(KelFormat(QStringLiteral("%-50s L%4u D:%-10I64u us\r\n"), name, entry.value,
                             TickToMicro(entry.duration)));
    }
    file.Close();
}
