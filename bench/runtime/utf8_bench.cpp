// UTF-8 validation: the runtime's validator against a byte-at-a-time validator and against
// memchr over the same buffer (how fast memory can be read at all).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bench_corpus.hpp"
#include "vorn/detail/utf8.hpp"

namespace {

using vorn_bench::mib;

const std::string& ascii_text() {
    static const std::string text = vorn_bench::ascii_prose(4 * mib, 0xA5C11);
    return text;
}

const std::string& mixed_text() {
    static const std::string text = vorn_bench::mixed_prose(4 * mib, 0x0171ED);
    return text;
}

/// The textbook validator: decode every sequence byte by byte, then reject overlong forms,
/// surrogates and code points above U+10FFFF. Same contract as detail::first_invalid_utf8.
std::size_t naive_first_invalid(const char* data, std::size_t len) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < len) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80U) {
            ++i;
            continue;
        }
        std::size_t n;
        std::uint32_t cp;
        std::uint32_t min;
        if ((lead & 0xE0U) == 0xC0U) {
            n = 2;
            cp = lead & 0x1FU;
            min = 0x80;
        } else if ((lead & 0xF0U) == 0xE0U) {
            n = 3;
            cp = lead & 0x0FU;
            min = 0x800;
        } else if ((lead & 0xF8U) == 0xF0U) {
            n = 4;
            cp = lead & 0x07U;
            min = 0x10000;
        } else {
            return i;
        }
        if (n > len - i) {
            return i;
        }
        for (std::size_t k = 1; k < n; ++k) {
            if ((bytes[i + k] & 0xC0U) != 0x80U) {
                return i;
            }
            cp = (cp << 6) | (bytes[i + k] & 0x3FU);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        i += n;
    }
    return len;
}

template <class Validate>
void run_validator(benchmark::State& state, const std::string& text, Validate validate) {
    if (validate(text.data(), text.size()) != text.size()) {
        state.SkipWithError("corpus is not valid UTF-8");
        return;
    }
    for (auto _ : state) {
        std::size_t bad = validate(text.data(), text.size());
        benchmark::DoNotOptimize(bad);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

std::size_t runtime_validator(const char* data, std::size_t len) {
    return vorn::detail::first_invalid_utf8(data, len);
}

// Looks for a NUL byte that is not there: one full read of the buffer at memchr's speed.
std::size_t memchr_scan(const char* data, std::size_t len) {
    const void* hit = std::memchr(data, '\0', len);
    return hit == nullptr ? len : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
}

// The runtime's validator over 4 MiB of ASCII prose.
void utf8_runtime_ascii(benchmark::State& state) {
    run_validator(state, ascii_text(), runtime_validator);
}
BENCHMARK(utf8_runtime_ascii);

// The byte-at-a-time baseline over the same ASCII prose.
void utf8_naive_ascii(benchmark::State& state) {
    run_validator(state, ascii_text(), naive_first_invalid);
}
BENCHMARK(utf8_naive_ascii);

// memchr over the ASCII prose: the memory-speed reference.
void utf8_memchr_ascii(benchmark::State& state) {
    run_validator(state, ascii_text(), memchr_scan);
}
BENCHMARK(utf8_memchr_ascii);

// The runtime's validator over 4 MiB of Latin, Cyrillic, CJK and emoji prose.
void utf8_runtime_mixed(benchmark::State& state) {
    run_validator(state, mixed_text(), runtime_validator);
}
BENCHMARK(utf8_runtime_mixed);

// The byte-at-a-time baseline over the same mixed prose.
void utf8_naive_mixed(benchmark::State& state) {
    run_validator(state, mixed_text(), naive_first_invalid);
}
BENCHMARK(utf8_naive_mixed);

// memchr over the mixed prose: the memory-speed reference.
void utf8_memchr_mixed(benchmark::State& state) {
    run_validator(state, mixed_text(), memchr_scan);
}
BENCHMARK(utf8_memchr_mixed);

}  // namespace
