/*
 * Keeps a byte sequence in memory with one offset shared by reads and writes, so a read continues
 * where the last write ended. Seeking refuses places beyond the length, which keeps the offset
 * within the data.
 */
#include "CAppToolsBinMemory.h"

#include <cstring>

CAppToolsBin::Memory::Memory(quint32 growthBytes) : m_nGrowth(qMax<quint32>(growthBytes, 1)) {}

CAppToolsBin::Memory::~Memory() = default;

void CAppToolsBin::Memory::RemoveAll()
{
    m_data = QByteArray();
    m_nOffset = 0;
    m_bHasStorage = false;
}

void CAppToolsBin::Memory::Seek(quint32 offset)
{
    if (offset > GetLength())
        KEL_THROW(57819);
    m_nOffset = offset;
}

quint32 CAppToolsBin::Memory::_Read(void* destination, quint32 count)
{
    // Storage counts as present only after a write of at least one byte, so reading a fresh or
    // emptied stream raises instead of returning 0.
    if (!m_bHasStorage || !destination)
        KEL_THROW(57811);
    const quint32 step = qMin(count, GetLength() - m_nOffset);
    std::memcpy(destination, m_data.constData() + m_nOffset, step);
    m_nOffset += step;
    return step;
}

void CAppToolsBin::Memory::_Write(const void* source, quint32 count)
{
    if (count == 0)
        return;
    if (!source)
        KEL_THROW(57811);
    const quint64 end = quint64(m_nOffset) + count;
    if (end > 0xFFFFFFFFu)
        KEL_THROW(57819);
    if (end > quint64(m_data.size())) {
        if (end > quint64(m_data.capacity())) {
            // Whole growth steps, at least doubling, so that a large
            // snapshot is not copied again at every step.
            const quint64 wanted = qMax<quint64>(end, quint64(m_data.capacity()) * 2);
            // Rounds up to whole steps: with growth and capacity both 4096, an end of 4100 wants
            // 8192 bytes and reserves two steps.
            const quint64 steps = (wanted + m_nGrowth - 1) / m_nGrowth;
            m_data.reserve(static_cast<qsizetype>(qMin<quint64>(steps * m_nGrowth, 0xFFFFFFFFu)));
        }
        m_data.resize(static_cast<qsizetype>(end));
    }
    std::memcpy(m_data.data() + m_nOffset, source, count);
    m_nOffset = static_cast<quint32>(end);
    m_bHasStorage = true;
}
