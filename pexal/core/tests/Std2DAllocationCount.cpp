// Counts operator new calls per thread for the no-allocation checks of the 2D
// routine tests; every allocation goes on to malloc.
#include "Std2DTestSupport.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
}

long std2dtest::allocations() { return t_allocations; }

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

void* operator new(std::size_t size, std::align_val_t align)
{
    ++t_allocations;
    std::size_t const a = static_cast<std::size_t>(align);
    std::size_t const rounded = ((size ? size : 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    ++t_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align, std::nothrow_t const&) noexcept
{
    ++t_allocations;
    std::size_t const a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, ((size ? size : 1) + a - 1) / a * a);
}
void* operator new[](std::size_t size, std::align_val_t align, std::nothrow_t const& tag) noexcept
{
    return operator new(size, align, tag);
}
void operator delete(void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, std::nothrow_t const&) noexcept { std::free(p); }
