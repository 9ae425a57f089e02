// Round-robin handle allocation and transaction numbering.

#include "CipLinkConnections.h"

namespace ciplink {

// Hands out connection handles round-robin from a map of used flags and numbers transactions from
// a wrapping counter; the address table is kept apart from that map, so clearing it frees no
// handle.
void CipLinkConnections::ClearTable()
{
    for (Entry& entry : m_table)
        entry = Entry{};
}

uint16_t CipLinkConnections::AllocateHandle()
{
    for (uint16_t step = 0; step < kMaxHandle; ++step) {
        // Shifts to a 0-based value for the wrap: from position 128, step 0 tries 127 % 128 + 1 =
        // 128 and step 1 tries 128 % 128 + 1 = 1.
        const uint16_t handle = static_cast<uint16_t>((m_position - 1 + step) % kMaxHandle + 1);
        if (m_allocated[handle])
            continue;
        m_allocated[handle] = 1;
        m_position = handle + 1 > kMaxHandle ? 1 : static_cast<uint16_t>(handle + 1);
        return handle;
    }
    return 0;
}

bool CipLinkConnections::FreeHandle(uint16_t handle)
{
    if (!IsAllocated(handle))
        return false;
    m_allocated[handle] = 0;
    return true;
}

bool CipLinkConnections::IsAllocated(uint16_t handle) const
{
    return handle >= 1 && handle <= kMaxHandle && m_allocated[handle] != 0;
}

uint16_t CipLinkConnections::NextTransaction()
{
    m_transaction = m_transaction >= kMaxTransaction ? 1 : static_cast<uint16_t>(m_transaction + 1);
    return m_transaction;
}

} // namespace ciplink
