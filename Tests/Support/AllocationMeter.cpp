/*
 * Replaces the global operator new and delete so that each block is added to a running total when
 * taken and subtracted when given back. AllocationMeter notes that total and restarts the peak
 * from it. The peak is shared by all meters, so they are used one after another.
 */
#include "Tests/Support/AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<size_t> g_held{0};
std::atomic<size_t> g_peak{0};

void* Take(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts the usable size, which may exceed the request, because Give can ask for the same
    // figure again.
    const size_t held = g_held += malloc_usable_size(p);
    size_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // one.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held))
    {
    }
    return p;
}

void Give(void* p)
{
    if (!p)
        return;
    g_held -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(size_t size) { return Take(size); }
void* operator new[](size_t size) { return Take(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Take(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }

AllocationMeter::AllocationMeter() : m_start(g_held.load())
{
    g_peak = m_start;
}

size_t AllocationMeter::PeakBytes() const
{
    const size_t peak = g_peak.load();
    return peak > m_start ? peak - m_start : 0;
}
