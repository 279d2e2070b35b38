// Counts the bytes the benchmark binary allocates, and their peak.
//
// Note [counting the heap]
// Two mechanisms, because allocations take two roads. vorn's token queue grows with realloc
// (Note [token queue growth] in the runtime) and RapidJSON allocates with malloc, so counting
// operator new alone would miss the largest allocation of a vorn parse. The benchmark is linked
// with `-Wl,--wrap=malloc` and friends, which sends every malloc-family call of the statically
// linked code (ours, the runtime's, the header-only peers') to the __wrap_ functions below;
// they call the real ones through __real_ and count blocks by malloc_usable_size, so free needs
// no size. The global operator new and delete are replaced too, with versions that call malloc
// and free from this file: the default ones live in libstdc++ and call malloc from there, out
// of the wrapper's reach, and the replacements are what every operator new of the process,
// shared libraries included, resolves to.
//
// Large token queues are not malloc blocks at all: on Linux they are anonymous mappings of
// their own, grown with mremap (the runtime's token memory). `-Wl,--wrap=mmap,--wrap=mremap,
// --wrap=munmap` counts those too: the mapped length of every anonymous mapping our code makes,
// the change of every remap and the length of every unmap (our code unmaps only what it
// mapped; the C library's own mappings are internal calls that the wrapper never sees).
//
// The counters are signed: a block that some shared library allocated and our code frees
// (strdup, say) would drive an unsigned total below zero. They are atomics only to keep the
// odd allocation from another thread well defined; the benchmark allocates from one thread, so
// updates are a relaxed load and store rather than a locked read-modify-write, and counting
// costs every contender a few plain instructions per allocation.

#include "heap_counter.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdarg>

#include <atomic>
#include <cstdlib>
#include <new>

// The linker's --wrap names: `__real_malloc` is the C library's malloc. (The double
// underscores are the linker's convention, not ours.)
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* pointer, std::size_t size);
void __real_free(void* pointer);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** pointer, std::size_t alignment, std::size_t size);
void* __real_mmap(void* address, std::size_t length, int protection, int flags, int fd,
                  off_t offset);
void* __real_mremap(void* old_address, std::size_t old_size, std::size_t new_size, int flags, ...);
int __real_munmap(void* address, std::size_t length);
}

namespace vorn_bench::heap {

namespace {

std::atomic<std::ptrdiff_t> current{0};
std::atomic<std::ptrdiff_t> peak{0};

std::ptrdiff_t usable(void* block) noexcept {
    return block == nullptr ? 0 : static_cast<std::ptrdiff_t>(malloc_usable_size(block));
}

void add(std::ptrdiff_t bytes) noexcept {
    const std::ptrdiff_t now = current.load(std::memory_order_relaxed) + bytes;
    current.store(now, std::memory_order_relaxed);
    if (now > peak.load(std::memory_order_relaxed)) {
        peak.store(now, std::memory_order_relaxed);
    }
}

void* counted(void* block) noexcept {
    add(usable(block));
    return block;
}

void* new_or_throw(std::size_t size, std::size_t alignment) {
    // operator new loops on the new-handler until it gets memory or there is no handler.
    for (;;) {
        void* block = nullptr;
        if (alignment <= alignof(std::max_align_t)) {
            block = std::malloc(size == 0 ? 1 : size);
        } else if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) {
            block = nullptr;
        }
        if (block != nullptr) {
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* new_or_null(std::size_t size, std::size_t alignment) noexcept {
    try {
        return new_or_throw(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

std::ptrdiff_t current_bytes() noexcept {
    return current.load(std::memory_order_relaxed);
}

std::ptrdiff_t peak_bytes() noexcept {
    return peak.load(std::memory_order_relaxed);
}

void reset_peak() noexcept {
    peak.store(current.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace vorn_bench::heap

namespace heap = vorn_bench::heap;

extern "C" {

void* __wrap_malloc(std::size_t size) {
    return heap::counted(__real_malloc(size));
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
    return heap::counted(__real_calloc(count, size));
}

// Counted as the old block replaced by the new one, with no moment holding both: true of large
// blocks, which glibc grows in place or by remapping their pages; a small block that moves is
// briefly held twice, which this leaves out.
void* __wrap_realloc(void* pointer, std::size_t size) {
    const std::ptrdiff_t before = heap::usable(pointer);
    void* block = __real_realloc(pointer, size);
    if (block != nullptr || size == 0) {
        heap::add(heap::usable(block) - before);
    }
    return block;
}

void __wrap_free(void* pointer) {
    heap::add(-heap::usable(pointer));
    __real_free(pointer);
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    return heap::counted(__real_aligned_alloc(alignment, size));
}

int __wrap_posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    const int error = __real_posix_memalign(pointer, alignment, size);
    if (error == 0) {
        heap::counted(*pointer);
    }
    return error;
}

void* __wrap_mmap(void* address, std::size_t length, int protection, int flags, int fd,
                  off_t offset) {
    void* block = __real_mmap(address, length, protection, flags, fd, offset);
    if (block != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0) {
        heap::add(static_cast<std::ptrdiff_t>(length));
    }
    return block;
}

void* __wrap_mremap(void* old_address, std::size_t old_size, std::size_t new_size, int flags, ...) {
    void* block;
    if ((flags & MREMAP_FIXED) != 0) {
        va_list rest;
        va_start(rest, flags);
        void* new_address = va_arg(rest, void*);
        va_end(rest);
        block = __real_mremap(old_address, old_size, new_size, flags, new_address);
    } else {
        block = __real_mremap(old_address, old_size, new_size, flags);
    }
    if (block != MAP_FAILED) {
        heap::add(static_cast<std::ptrdiff_t>(new_size) - static_cast<std::ptrdiff_t>(old_size));
    }
    return block;
}

int __wrap_munmap(void* address, std::size_t length) {
    const int result = __real_munmap(address, length);
    if (result == 0) {
        heap::add(-static_cast<std::ptrdiff_t>(length));
    }
    return result;
}

}  // extern "C"

void* operator new(std::size_t size) {
    return heap::new_or_throw(size, 0);
}
void* operator new[](std::size_t size) {
    return heap::new_or_throw(size, 0);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::new_or_null(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::new_or_null(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return heap::new_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return heap::new_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heap::new_or_null(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heap::new_or_null(size, static_cast<std::size_t>(alignment));
}

// Every delete frees through the (wrapped, so counting) free.
void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
