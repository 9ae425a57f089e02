// Index-linked free and used rings of fixed slots.

#include "SlotRings.h"

namespace ciplink {

// Keeps two doubly linked lists in arrays indexed by slot, with kNone ending a list in both
// directions. A move is an Unlink, which finds the present ring through m_ring, followed by a link
// into the target ring, so between calls a slot sits in one ring and the two counts add up to the
// slot count. Slot numbers are not checked, so callers must pass valid ones.
SlotRings::SlotRings(uint32_t slotCount) : m_next(slotCount), m_previous(slotCount), m_ring(slotCount, Free)
{
    for (uint32_t slot = 0; slot < slotCount; ++slot)
        LinkBack(slot, Free);
}

void SlotRings::MoveToBack(uint32_t slot, Ring ring)
{
    Unlink(slot);
    LinkBack(slot, ring);
}

void SlotRings::MoveToFront(uint32_t slot, Ring ring)
{
    Unlink(slot);
    LinkFront(slot, ring);
}

void SlotRings::Unlink(uint32_t slot)
{
    const Ring ring = m_ring[slot];
    const uint32_t next = m_next[slot];
    const uint32_t previous = m_previous[slot];
    // Without a predecessor the slot was the front, so the ring's first index moves on instead of
    // a neighbour's link; the back is handled alike below.
    if (previous == kNone)
        m_first[ring] = next;
    else
        m_next[previous] = next;
    if (next == kNone)
        m_last[ring] = previous;
    else
        m_previous[next] = previous;
    --m_count[ring];
}

void SlotRings::LinkBack(uint32_t slot, Ring ring)
{
    m_ring[slot] = ring;
    m_next[slot] = kNone;
    m_previous[slot] = m_last[ring];
    if (m_last[ring] == kNone)
        m_first[ring] = slot;
    else
        m_next[m_last[ring]] = slot;
    m_last[ring] = slot;
    ++m_count[ring];
}

void SlotRings::LinkFront(uint32_t slot, Ring ring)
{
    m_ring[slot] = ring;
    m_previous[slot] = kNone;
    m_next[slot] = m_first[ring];
    if (m_first[ring] == kNone)
        m_last[ring] = slot;
    else
        m_previous[m_first[ring]] = slot;
    m_first[ring] = slot;
    ++m_count[ring];
}

} // namespace ciplink
