#ifndef VORN_BENCH_JSON_HEAP_COUNTER_HPP
#define VORN_BENCH_JSON_HEAP_COUNTER_HPP

// Heap accounting for the JSON benchmark: heap_counter.cpp replaces the global operator new
// and delete of the binary it is linked into, and counts the bytes they hand out. Memory taken
// from malloc directly (RapidJSON's default allocator, simdjson's aligned buffers) is not seen.

#include <cstddef>

namespace vorn_bench::heap {

/// Bytes currently allocated through operator new.
[[nodiscard]] std::size_t current_bytes() noexcept;

/// The most bytes allocated at once since the last reset_peak().
[[nodiscard]] std::size_t peak_bytes() noexcept;

/// Starts a new peak measurement from the current allocation.
void reset_peak() noexcept;

}  // namespace vorn_bench::heap

#endif
