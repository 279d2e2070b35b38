// Unicode property predicates: calls per second over decoded text, ASCII prose and text in
// CJK, Cyrillic and emoji. Decoding happens once, before timing, so only the predicate calls
// are measured. One predicate of each kind: binary properties (XID_START, XID_CONTINUE), a
// category group (LETTER) and a script (HAN).

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_corpus.hpp"
#include "vorn/detail/utf8.hpp"
#include "vorn/unicode.hpp"

namespace {

using vorn_bench::mib;

/// The code points of `text`, which is valid UTF-8.
std::vector<char32_t> decode(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length;
        out.push_back(vorn::detail::decode_at(text.data(), text.size(), pos, length));
        pos += length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

/// About `size` bytes of words of 1 to 8 characters, each word Cyrillic, CJK (Han, kana or
/// Hangul) or emoji, separated by spaces and line breaks. Characters are drawn from whole
/// blocks, so the lookups touch many table entries rather than a few hot ones.
std::string cjk_cyrillic_emoji(std::size_t size, std::uint64_t seed) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr std::array<Range, 5> ranges = {{
        {0x0400, 0x04FF},    // Cyrillic
        {0x4E00, 0x9FFF},    // CJK Unified Ideographs
        {0x3040, 0x30FF},    // Hiragana and Katakana
        {0xAC00, 0xD7A3},    // Hangul syllables
        {0x1F300, 0x1F64F},  // Miscellaneous Symbols and Pictographs, Emoticons
    }};
    vorn_bench::Rng rng(seed);
    std::string out;
    out.reserve(size + 64);
    std::size_t line = 0;
    while (out.size() < size) {
        const Range& range = vorn_bench::pick(rng, ranges);
        const std::size_t word = 1 + rng.below(8);
        for (std::size_t i = 0; i < word; ++i) {
            const auto offset = static_cast<char32_t>(rng.below(range.last - range.first + 1));
            append_utf8(out, range.first + offset);
            ++line;
        }
        if (line >= 40) {
            out.push_back('\n');
            line = 0;
        } else {
            out.push_back(' ');
        }
    }
    return out;
}

const std::vector<char32_t>& ascii_text() {
    static const std::vector<char32_t> text = decode(vorn_bench::ascii_prose(4 * mib, 0xA5C11));
    return text;
}

const std::vector<char32_t>& mixed_text() {
    static const std::vector<char32_t> text = decode(cjk_cyrillic_emoji(4 * mib, 0xC7C1E));
    return text;
}

/// Counts the characters of `text` that `Predicate` accepts; one item per call.
template <bool (*Predicate)(char32_t) noexcept>
void run(benchmark::State& state, const std::vector<char32_t>& text) {
    for (auto _ : state) {
        std::size_t accepted = 0;
        for (const char32_t c : text) {
            accepted += Predicate(c) ? 1 : 0;
        }
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <bool (*Predicate)(char32_t) noexcept>
void on_ascii(benchmark::State& state) {
    run<Predicate>(state, ascii_text());
}

template <bool (*Predicate)(char32_t) noexcept>
void on_mixed(benchmark::State& state) {
    run<Predicate>(state, mixed_text());
}

BENCHMARK_TEMPLATE(on_ascii, vorn::unicode::XID_START);
BENCHMARK_TEMPLATE(on_ascii, vorn::unicode::XID_CONTINUE);
BENCHMARK_TEMPLATE(on_ascii, vorn::unicode::LETTER);
BENCHMARK_TEMPLATE(on_ascii, vorn::unicode::HAN);
BENCHMARK_TEMPLATE(on_mixed, vorn::unicode::XID_START);
BENCHMARK_TEMPLATE(on_mixed, vorn::unicode::XID_CONTINUE);
BENCHMARK_TEMPLATE(on_mixed, vorn::unicode::LETTER);
BENCHMARK_TEMPLATE(on_mixed, vorn::unicode::HAN);

}  // namespace
