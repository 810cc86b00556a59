// An operator new that counts each thread's allocations, for the programs that check that a
// steady loop allocates nothing (a program of its own, as it replaces the global one).
#include "support/ThreadAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long allocations = 0;

void* Allocate(std::size_t size) noexcept
{
    ++allocations;
    return std::malloc(size ? size : 1);
}

} // namespace

long test_support::ThreadAllocations() { return allocations; }

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
