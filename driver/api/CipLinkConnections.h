#pragma once
// Connection handles, the connection table and the transaction counter of
// the driver interface. Used under the API mutex only.

#include <cstdint>

namespace ciplink {

class CipLinkConnections
{
public:
    static constexpr uint16_t kMaxHandle = 128;
    // Connected sends accept handles up to this value (the table's size).
    static constexpr uint16_t kTableEntries = 257;
    static constexpr uint16_t kMaxTransaction = 32000;

    struct Entry
    {
        uint32_t ipAddress;  // host order
        uint16_t deviceSlot; // the application layer's slot
    };

    // Clears the connection table (the handle map and position stay).
    void ClearTable();
    // The first free handle from the position upward, wrapping to 1 after
    // 128; 0 when all are taken. The position moves past the handle.
    uint16_t AllocateHandle();
    // False when the handle is out of range or not allocated; the position
    // is not moved back, so handles are reused round-robin.
    bool FreeHandle(uint16_t handle);
    bool IsAllocated(uint16_t handle) const;
    uint16_t Position() const { return m_position; }
    // The table entry of a handle below kTableEntries.
    Entry& At(uint16_t handle) { return m_table[handle]; }

    void ResetTransactions() { m_transaction = 0; }
    // Numbers run 1..32000, 32000 being followed by 1; 0 is never given.
    uint16_t NextTransaction();

private:
    Entry m_table[kTableEntries] = {};
    uint8_t m_allocated[kMaxHandle + 1] = {};
    uint16_t m_position = 1;
    uint16_t m_transaction = 0;
};

} // namespace ciplink
