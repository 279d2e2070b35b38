#ifndef VORN_BENCH_RUNTIME_BENCH_CORPUS_HPP
#define VORN_BENCH_RUNTIME_BENCH_CORPUS_HPP

// Deterministic input generators for the runtime benchmarks. Every corpus comes from a fixed
// seed through our own small generator (not <random>'s distributions, whose output differs
// between standard libraries), so every build measures the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn_bench {

inline constexpr std::size_t kib = 1024;
inline constexpr std::size_t mib = 1024 * kib;

/// splitmix64: tiny, fast, and good enough to shuffle benchmark text.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) noexcept : state_(seed) {}

    std::uint64_t next() noexcept {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// A value in [0, bound); bound > 0. The modulo bias is irrelevant here.
    std::size_t below(std::size_t bound) noexcept {
        return static_cast<std::size_t>(next() % bound);
    }

    /// True with probability percent / 100.
    bool chance(unsigned percent) noexcept { return below(100) < percent; }

  private:
    std::uint64_t state_;
};

/// Picks one entry of a fixed table.
template <class T, std::size_t N>
const T& pick(Rng& rng, const std::array<T, N>& table) {
    return table[rng.below(N)];
}

/// English-looking ASCII prose: lowercase words, spaces, commas, full stops, and a line break
/// every 60 to 90 bytes. Exactly `size` bytes. Never contains `*`, `?`, `]`, `<` or `-`, so the
/// skip_until benchmarks can search for strings starting with them without a hit.
inline std::string ascii_prose(std::size_t size, std::uint64_t seed) {
    Rng rng(seed);
    std::string out;
    out.reserve(size + 32);
    std::size_t line = 0;
    while (out.size() < size) {
        const std::size_t word = 1 + rng.below(9);
        for (std::size_t i = 0; i < word; ++i) {
            out.push_back(static_cast<char>('a' + rng.below(26)));
        }
        line += word;
        if (rng.chance(8)) {
            out.push_back(rng.chance(50) ? ',' : '.');
            ++line;
        }
        if (line >= 60 + rng.below(30)) {
            out.push_back('\n');
            line = 0;
        } else {
            out.push_back(' ');
            ++line;
        }
    }
    out.resize(size);
    return out;
}

/// Multilingual UTF-8 prose: words drawn from Latin with accents (1-2 byte characters),
/// Cyrillic (2 bytes), CJK (3 bytes) and emoji (4 bytes), separated by spaces and line breaks.
/// About `size` bytes (cut at a character boundary, so never more). Always valid UTF-8.
inline std::string mixed_prose(std::size_t size, std::uint64_t seed) {
    static constexpr std::array<std::string_view, 12> latin = {"caf\xC3\xA9",
                                                               "na\xC3\xAFve",
                                                               "stra\xC3\x9F"
                                                               "e",
                                                               "\xC3\xBC"
                                                               "ber",
                                                               "se\xC3\xB1or",
                                                               "fa\xC3\xA7"
                                                               "ade",
                                                               "word",
                                                               "parser",
                                                               "grammar",
                                                               "token",
                                                               "r\xC3\xA9sum\xC3\xA9",
                                                               "\xC3\xA5r"};
    static constexpr std::array<std::string_view, 6> cyrillic = {
        "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // привет
        "\xD0\xBC\xD0\xB8\xD1\x80",                          // мир
        "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82",          // текст
        "\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB1\xD0\xBE\xD1\x80",  // разбор
        "\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0\xD1\x82\xD0\xB8\xD0\xBA\xD0\xB0",
        "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE"};  // слово
    static constexpr std::array<std::string_view, 6> cjk = {
        "\xE6\x96\x87\xE6\xB3\x95",              // 文法
        "\xE8\xA7\xA3\xE6\x9E\x90\xE5\x99\xA8",  // 解析器
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // 日本語
        "\xE4\xB8\xAD\xE6\x96\x87",              // 中文
        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",  // 한국어
        "\xE5\xAD\x97"};                         // 字
    static constexpr std::array<std::string_view, 5> emoji = {
        "\xF0\x9F\x98\x80", "\xF0\x9F\x9A\x80", "\xF0\x9F\x8C\x8D", "\xF0\x9F\x8E\x89",
        "\xF0\x9F\xA6\x80"};

    Rng rng(seed);
    std::string out;
    out.reserve(size + 64);
    std::size_t line = 0;
    while (true) {
        const std::size_t kind = rng.below(10);
        std::string_view word;
        if (kind < 4) {
            word = pick(rng, latin);
        } else if (kind < 7) {
            word = pick(rng, cyrillic);
        } else if (kind < 9) {
            word = pick(rng, cjk);
        } else {
            word = pick(rng, emoji);
        }
        if (out.size() + word.size() + 1 > size) {
            break;
        }
        out += word;
        line += word.size();
        if (line >= 70) {
            out.push_back('\n');
            line = 0;
        } else {
            out.push_back(' ');
        }
    }
    return out;
}

/// The concatenation of literals from `words`, chosen at random, until at least `size` bytes.
/// `count` receives the number of literals written.
template <std::size_t N>
std::string literal_stream(const std::array<std::string_view, N>& words, std::size_t size,
                           std::uint64_t seed, std::size_t& count) {
    Rng rng(seed);
    std::string out;
    out.reserve(size + 64);
    count = 0;
    while (out.size() < size) {
        out += pick(rng, words);
        ++count;
    }
    return out;
}

/// `size` bytes, each 'a' or 'b' at random.
inline std::string ab_stream(std::size_t size, std::uint64_t seed) {
    Rng rng(seed);
    std::string out(size, 'a');
    for (std::size_t i = 0; i < size; i += 64) {
        std::uint64_t bits = rng.next();
        for (std::size_t k = i; k < i + 64 && k < size; ++k, bits >>= 1) {
            out[k] = (bits & 1U) != 0 ? 'b' : 'a';
        }
    }
    return out;
}

namespace detail {

inline void append_number(Rng& rng, std::string& out) {
    if (rng.chance(20)) {
        out.push_back('-');
    }
    out += std::to_string(rng.below(rng.chance(50) ? 100 : 1000000));
    if (rng.chance(30)) {
        out.push_back('.');
        out += std::to_string(rng.below(10000));
    }
}

inline void append_ident(Rng& rng, std::string& out) {
    static constexpr std::string_view head =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    static constexpr std::string_view tail =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    out.push_back(head[rng.below(head.size())]);
    const std::size_t length = rng.below(10);
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(tail[rng.below(tail.size())]);
    }
}

inline void append_value(Rng& rng, std::string& out, unsigned depth) {
    if (depth > 0 && rng.chance(35)) {
        out.push_back('[');
        const std::size_t elements = rng.below(6);
        for (std::size_t i = 0; i < elements; ++i) {
            if (i > 0) {
                out += rng.chance(70) ? ", " : ",";
            }
            append_value(rng, out, depth - 1);
        }
        out.push_back(']');
    } else if (rng.chance(55)) {
        append_number(rng, out);
    } else {
        append_ident(rng, out);
    }
}

}  // namespace detail

/// A document for the bench grammar (see bench_grammar.hpp): a sequence of values (numbers,
/// identifiers and arrays nested up to `depth` deep), several per line, separated by spaces
/// and line breaks. At least `size` bytes.
inline std::string value_document(std::size_t size, unsigned depth, std::uint64_t seed) {
    Rng rng(seed);
    std::string out;
    out.reserve(size + 4 * kib);
    std::size_t line_start = 0;
    while (out.size() < size) {
        detail::append_value(rng, out, depth);
        if (out.size() - line_start >= 60) {
            out.push_back('\n');
            line_start = out.size();
        } else {
            out += rng.chance(80) ? " " : "  ";
        }
    }
    return out;
}

}  // namespace vorn_bench

#endif
