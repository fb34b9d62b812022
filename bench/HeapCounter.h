#pragma once

// Counts the heap bytes a benchmark holds: include in exactly one file of the program. heldBytes is
// what is allocated now, peakBytes the most since it was last reset.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> heldBytes { 0 };
std::atomic<long long> peakBytes { 0 };

void noteAllocation(void* pointer)
{
    long long now = heldBytes += static_cast<long long>(malloc_usable_size(pointer));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) { }
}

} // namespace

void* operator new(std::size_t size)
{
    void* pointer = std::malloc(size ? size : 1);
    if (!pointer)
        throw std::bad_alloc();
    noteAllocation(pointer);
    return pointer;
}

void operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    heldBytes -= static_cast<long long>(malloc_usable_size(pointer));
    std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
