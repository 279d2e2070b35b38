#ifndef VORN_BENCH_JSON_CORPUS_HPP
#define VORN_BENCH_JSON_CORPUS_HPP

// The JSON benchmark corpus: three documents shaped like the classic JSON benchmark files
// (twitter.json, canada.json, citm_catalog.json), generated from a seed. Everything random goes
// through our own splitmix64 and our own number formatting (never <random>'s distributions or
// printf's floating point), so the same seed gives byte-identical files on every platform.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_bench::json {

/// splitmix64, with the few helpers the generators need.
class Random {
  public:
    explicit Random(std::uint64_t seed) noexcept : state_(seed) {}

    std::uint64_t next() noexcept {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// A value in [0, bound); bound > 0. The modulo bias does not matter here.
    std::uint64_t below(std::uint64_t bound) noexcept { return next() % bound; }

    /// A value in [low, high], both included.
    std::int64_t between(std::int64_t low, std::int64_t high) noexcept {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
    }

    /// True with probability percent / 100.
    bool chance(unsigned percent) noexcept { return below(100) < percent; }

    /// One entry of a table.
    template <class T, std::size_t N>
    const T& pick(const T (&table)[N]) noexcept {
        return table[below(N)];
    }

  private:
    std::uint64_t state_;
};

/// How a string's non-ASCII characters are written.
enum class Escaping {
    raw,      ///< as UTF-8 bytes
    escaped,  ///< as `\uXXXX`, with surrogate pairs above U+FFFF
    mixed,    ///< each character either way, at random
};

/// Appends the JSON string body (no quotes) for the code points `text`: `"`, `\` and control
/// characters escaped as JSON requires (`\n`, `\t`, `\"`, ...), `/` written as `\/` when
/// `escape_slash` (as Twitter's API does), non-ASCII as `escaping` says.
void append_escaped(std::string& out, std::u32string_view text, Escaping escaping,
                    bool escape_slash, Random& random);

/// Writes JSON text, pretty-printed (`indent` spaces per level, one element per line, `[]` and
/// `{}` for empty containers, `"key": value`) or compact (`indent` == 0). Keys and string
/// values are passed already escaped; numbers as their text.
class JsonWriter {
  public:
    explicit JsonWriter(int indent) : indent_(indent) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    /// The next member's key; the member's value must follow.
    void key(std::string_view escaped);
    /// A string value.
    void string(std::string_view escaped);
    /// A number, `true`, `false` or `null`, as written.
    void literal(std::string_view text);
    /// An integer.
    void integer(std::int64_t value) { literal(std::to_string(value)); }

    /// The text so far.
    [[nodiscard]] const std::string& text() const noexcept { return out_; }
    /// Moves the text out.
    [[nodiscard]] std::string take() noexcept { return std::move(out_); }

  private:
    void open(char bracket);
    void close(char bracket);
    void before_value();
    void new_line(std::size_t depth);

    std::string out_;
    int indent_;
    std::vector<bool> has_items_;  // one entry per open container
    bool after_key_ = false;
};

/// The three documents. Each is generated until it reaches about `size` bytes, so a document
/// may end a few kilobytes past it.
std::string twitter_like(std::size_t size, std::uint64_t seed);
std::string canada_like(std::size_t size, std::uint64_t seed);
std::string citm_like(std::size_t size, std::uint64_t seed);

}  // namespace vorn_bench::json

#endif
