#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made by the current thread while a scope is alive.
// The malloc family of this test binary (and so operator new) feeds it.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
