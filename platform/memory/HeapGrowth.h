#pragma once
// Readies the process heap for a build that is about to allocate many
// megabytes in small blocks (a device library of thousands of profiles).
// While the scope lasts, the heap has grown once by about that much, the
// kernel is asked to back the new part with huge pages, and the heap keeps
// its free top instead of giving it back: one page fault then maps 2 MiB
// instead of 4 KiB, which on a virtual machine is most of what such a build
// costs. Nothing is touched, so no memory is taken before it is used. Where
// the heap is not the C library's own (under a sanitizer) or the kernel
// keeps huge pages off, it only grows the heap, or does nothing.
// Only the main thread's heap is grown (it is the one the program's own
// heap lies in); on another thread the scope does nothing. One scope at a
// time.

#include <cstddef>

namespace korvo::platform {

class HeapGrowthScope
{
public:
    explicit HeapGrowthScope(std::size_t bytes);
    ~HeapGrowthScope();
    HeapGrowthScope(const HeapGrowthScope&) = delete;
    HeapGrowthScope& operator=(const HeapGrowthScope&) = delete;

    // Whether a scope begun here grows the heap: the C library's own heap,
    // on the main thread.
    static bool Available();

    // The bytes of free heap at the top when the scope began.
    std::size_t TopBytes() const { return m_topBytes; }
    // The bytes the kernel was asked to back with huge pages.
    std::size_t HugeBytes() const { return m_hugeBytes; }

private:
    bool m_active = false;
    std::size_t m_topBytes = 0;
    std::size_t m_hugeBytes = 0;
};

} // namespace korvo::platform
