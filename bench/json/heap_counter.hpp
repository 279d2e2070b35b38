#ifndef VORN_BENCH_JSON_HEAP_COUNTER_HPP
#define VORN_BENCH_JSON_HEAP_COUNTER_HPP

// Heap accounting for the JSON benchmark (Linux with glibc only; see Note [counting the heap]
// in heap_counter.cpp). It sees every operator new of the process and every malloc, calloc,
// realloc and free called from code linked statically into the benchmark binary: vorn's
// runtime and generated parsers, PEGTL and RapidJSON (header-only). Memory that a shared
// library takes from malloc itself (simdjson's is taken through operator new) is not seen.

#include <cstddef>

namespace vorn_bench::heap {

/// Bytes currently allocated (as malloc_usable_size counts them).
[[nodiscard]] std::ptrdiff_t current_bytes() noexcept;

/// The most bytes allocated at once since the last reset_peak().
[[nodiscard]] std::ptrdiff_t peak_bytes() noexcept;

/// Starts a new peak measurement from the current allocation.
void reset_peak() noexcept;

}  // namespace vorn_bench::heap

#endif
