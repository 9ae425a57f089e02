#pragma once
// A fixed set of slots, each linked into exactly one of two rings (free and
// used), kept as index links so that moving a slot never allocates. The
// storage behind the slots belongs to the user of this class.

#include <cstdint>
#include <vector>

namespace ciplink {

class SlotRings
{
public:
    enum Ring : uint32_t { Free = 0, Used = 1 };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Every slot starts in the free ring, in index order.
    explicit SlotRings(uint32_t slotCount);

    uint32_t SlotCount() const { return static_cast<uint32_t>(m_next.size()); }
    uint32_t Count(Ring ring) const { return m_count[ring]; }
    uint32_t First(Ring ring) const { return m_first[ring]; }
    uint32_t Next(uint32_t slot) const { return m_next[slot]; }
    bool IsIn(uint32_t slot, Ring ring) const { return m_ring[slot] == ring; }

    // Unlinks the slot from its ring and links it at the end (or the front)
    // of the other one.
    void MoveToBack(uint32_t slot, Ring ring);
    void MoveToFront(uint32_t slot, Ring ring);

private:
    void Unlink(uint32_t slot);
    void LinkBack(uint32_t slot, Ring ring);
    void LinkFront(uint32_t slot, Ring ring);

    std::vector<uint32_t> m_next;
    std::vector<uint32_t> m_previous;
    std::vector<Ring> m_ring;
    uint32_t m_first[2] = {kNone, kNone};
    uint32_t m_last[2] = {kNone, kNone};
    uint32_t m_count[2] = {0, 0};
};

} // namespace ciplink
