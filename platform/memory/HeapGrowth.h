#pragma once
// Readies the process heap for a build that is about to allocate many
// megabytes in small blocks (a device library of thousands of profiles).
// While the scope lasts, the heap has grown once by about that much and
// keeps it free for the build, and the kernel is asked to back the new part
// with huge pages: one page fault then maps 2 MiB instead of 4 KiB, which on
// a virtual machine is most of what such a build costs. Nothing is touched,
// so no memory is taken before it is used, and none of the C library's
// thresholds changes. Where the heap is not the C library's own (under a
// sanitizer) it does nothing; where the kernel keeps huge pages off, it
// only grows the heap.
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

    // The bytes the heap was grown by, free for the build.
    std::size_t ReadyBytes() const { return m_readyBytes; }
    // The bytes the kernel was asked to back with huge pages.
    std::size_t HugeBytes() const { return m_hugeBytes; }

private:
    // The block above the growth, held until the scope ends.
    void* m_pKept = nullptr;
    std::size_t m_readyBytes = 0;
    std::size_t m_hugeBytes = 0;
};

} // namespace korvo::platform
