// Replacements of every global operator new and delete that keep a running total of the
// bytes allocated, and its peak.
//
// Note [size header]
// Unsized delete gets only the pointer, so each block carries its size in a header in front
// of it: alignof(std::max_align_t) bytes for ordinary blocks (keeping the returned pointer as
// aligned as malloc's), the requested alignment for over-aligned ones (whose delete is told
// the alignment, so it can find the header again). The size sits in the header's last word.
//
// Note [relaxed counters]
// The benchmark allocates from one thread, so the counters are atomics only to keep the odd
// allocation from another thread well defined; updates are a relaxed load and store, not a
// read-modify-write, so counting costs every parser a few plain moves per allocation and no
// locked instruction.

#include "heap_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vorn_bench::heap {

namespace {

std::atomic<std::size_t> current{0};
std::atomic<std::size_t> peak{0};

constexpr std::size_t plain_header = alignof(std::max_align_t);

void count_allocation(std::size_t size) noexcept {
    const std::size_t now = current.load(std::memory_order_relaxed) + size;
    current.store(now, std::memory_order_relaxed);
    if (now > peak.load(std::memory_order_relaxed)) {
        peak.store(now, std::memory_order_relaxed);
    }
}

void count_release(std::size_t size) noexcept {
    current.store(current.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
}

// `header` is a power of two no smaller than alignof(std::max_align_t).
void* allocate(std::size_t size, std::size_t header) noexcept {
    if (size > static_cast<std::size_t>(-1) - 2 * header) {
        return nullptr;
    }
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t total = (header + size + header - 1) & ~(header - 1);
    void* base = header == plain_header ? std::malloc(total) : std::aligned_alloc(header, total);
    if (base == nullptr) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(base) + header;
    *reinterpret_cast<std::size_t*>(block - sizeof(std::size_t)) = size;
    count_allocation(size);
    return block;
}

void release(void* pointer, std::size_t header) noexcept {
    if (pointer == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(pointer);
    count_release(*reinterpret_cast<std::size_t*>(block - sizeof(std::size_t)));
    std::free(block - header);
}

std::size_t header_for(std::align_val_t alignment) noexcept {
    const auto align = static_cast<std::size_t>(alignment);
    return align < plain_header ? plain_header : align;
}

void* allocate_or_throw(std::size_t size, std::size_t header) {
    // operator new loops on the new-handler until it gets memory or there is no handler.
    for (;;) {
        if (void* block = allocate(size, header)) {
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

}  // namespace

std::size_t current_bytes() noexcept {
    return current.load(std::memory_order_relaxed);
}

std::size_t peak_bytes() noexcept {
    return peak.load(std::memory_order_relaxed);
}

void reset_peak() noexcept {
    peak.store(current.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace vorn_bench::heap

namespace heap = vorn_bench::heap;

void* operator new(std::size_t size) {
    return heap::allocate_or_throw(size, heap::plain_header);
}
void* operator new[](std::size_t size) {
    return heap::allocate_or_throw(size, heap::plain_header);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size, heap::plain_header);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::allocate(size, heap::plain_header);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return heap::allocate_or_throw(size, heap::header_for(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return heap::allocate_or_throw(size, heap::header_for(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heap::allocate(size, heap::header_for(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heap::allocate(size, heap::header_for(alignment));
}

void operator delete(void* pointer) noexcept {
    heap::release(pointer, heap::plain_header);
}
void operator delete[](void* pointer) noexcept {
    heap::release(pointer, heap::plain_header);
}
void operator delete(void* pointer, std::size_t) noexcept {
    heap::release(pointer, heap::plain_header);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    heap::release(pointer, heap::plain_header);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    heap::release(pointer, heap::plain_header);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    heap::release(pointer, heap::plain_header);
}
void operator delete(void* pointer, std::align_val_t alignment) noexcept {
    heap::release(pointer, heap::header_for(alignment));
}
void operator delete[](void* pointer, std::align_val_t alignment) noexcept {
    heap::release(pointer, heap::header_for(alignment));
}
void operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    heap::release(pointer, heap::header_for(alignment));
}
void operator delete[](void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    heap::release(pointer, heap::header_for(alignment));
}
void operator delete(void* pointer, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    heap::release(pointer, heap::header_for(alignment));
}
void operator delete[](void* pointer, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    heap::release(pointer, heap::header_for(alignment));
}
