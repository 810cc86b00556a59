// An operator new that counts each thread's allocations and the bytes held, for the programs
// that check that a steady loop allocates nothing (a program of its own, as it replaces the
// global one).
#include "support/ThreadAllocations.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local long allocations = 0;
std::atomic<long long> live{0};

void* Allocate(std::size_t size) noexcept
{
    ++allocations;
    void* p = std::malloc(size ? size : 1);
    if (p)
        live += static_cast<long long>(malloc_usable_size(p));
    return p;
}

void Free(void* p) noexcept
{
    if (p)
        live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

long test_support::ThreadAllocations() { return allocations; }
long long test_support::LiveBytes() { return live; }

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
