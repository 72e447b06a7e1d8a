// The replaced global operator new behind allocationCount(); all plain forms go through malloc.
#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic counters, so allocations made on any thread are counted without a data race.
std::atomic<long> g_allocations{0};
std::atomic<long long> g_bytes{0};
}  // namespace

long allocationCount() { return g_allocations.load(); }
long long allocatedBytes() { return g_bytes.load(); }

void* operator new(std::size_t size) {
    ++g_allocations;
    g_bytes += static_cast<long long>(size);
    // A zero-size request is counted with 0 bytes but asks malloc for 1, so a null result can only
    // mean failure.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The array forms forward to the scalar forms, so each allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    g_bytes += static_cast<long long>(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every form releases with free, matching the malloc behind every new above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
