// The program's operator new and delete, replaced in every form so that each allocation and its
// release go through one pair, malloc (or aligned_alloc) and free: none is left to the library's
// own, so no block is ever given back through another family than the one that made it. Kept in a
// file of their own: a caller that saw both the allocation and the free inlined would take the
// pair for a mismatch.
#include "counted_new.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};
std::atomic<bool> weighing{false};
std::atomic<std::ptrdiff_t> held{0}, most{0};

// A block made (`sign` 1) or given back (-1) while a run is weighed.
void* Weigh(void* block, std::ptrdiff_t sign) noexcept {
    if (weighing && block != nullptr) {
        const std::ptrdiff_t now = held += sign * static_cast<std::ptrdiff_t>(malloc_usable_size(block));
        for (std::ptrdiff_t before = most; now > before && !most.compare_exchange_weak(before, now);) {
        }
    }
    return block;
}

void* Allocate(std::size_t size) noexcept {
    if (counting) ++allocations;
    return Weigh(std::malloc(size == 0 ? 1 : size), 1);
}

// aligned_alloc takes a size that is a multiple of the alignment, and above 0.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (counting) ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    return Weigh(std::aligned_alloc(align, std::max(align, (size + align - 1) / align * align)), 1);
}

void Release(void* p) noexcept { std::free(Weigh(p, -1)); }

void* OrThrow(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace counted_new {

size_t AllocationsOf(const std::function<void()>& run) {
    allocations = 0;
    counting = true;
    run();
    counting = false;
    return allocations;
}

Weight WeightOf(const std::function<void()>& run) {
    held = 0;
    most = 0;
    weighing = true;
    run();
    weighing = false;
    return {most, held};
}

}  // namespace counted_new

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
