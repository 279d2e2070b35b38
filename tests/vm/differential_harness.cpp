// The differential test's harness: the renderings, the source files, and the inputs of a
// grammar with their mutations.

#include "differential_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/detail/quoted_text.hpp"
#include "vorn/detail/utf8.hpp"

namespace differential_test {

// Mode{true, 12} gives "error detail on, call limit 12".
std::string describe(Mode mode) {
    std::string out = mode.detail ? "error detail on" : "error detail off";
    out += mode.call_limit == 0 ? ", no call limit"
                                : ", call limit " + std::to_string(mode.call_limit);
    return out;
}

// The quotes are part of the result; render_token relies on that when it only puts `^` in front.
std::string escaped(std::string_view input) {
    return vorn::detail::quoted(input);
}

std::string printable(std::string_view text) {
    std::string out;
    vorn::detail::append_escaped(out, text, vorn::detail::EscapeStyle::Message);
    return out;
}

// Only the display is cut: Differential::compare has already compared the full texts, so two
// outcomes that differ after byte 1,500 still count as a mismatch. The cut is by bytes and can
// fall inside a multi-byte character.
std::string shortened(const std::string& text) {
    return text.size() <= 1500
               ? text
               : text.substr(0, 1500) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string render_token(const vorn::ParsingToken& token) {
    switch (token.kind()) {
        case vorn::ParsingToken::Kind::TextToken:
            return escaped(token.text());
        case vorn::ParsingToken::Kind::InsensitiveTextToken:
            return "^" + escaped(token.text());
        case vorn::ParsingToken::Kind::RangeToken: {
            std::ostringstream out;
            // `std::hex` and `std::uppercase` stay in force for both bounds, and nothing pads
            // them: 'a' to 'z' prints as U+61..U+7A.
            out << std::hex << std::uppercase << "U+" << static_cast<std::uint32_t>(token.first())
                << "..U+" << static_cast<std::uint32_t>(token.last());
            return out.str();
        }
        case vorn::ParsingToken::Kind::BuiltInToken:
            return "BUILTIN";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

std::string read_source(const std::string& relative) {
    const std::string path = std::string(VORN_SOURCE_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // ADD_FAILURE does not stop the test, so the caller goes on with the empty text.
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// `close` is repeated as it stands, not mirrored: "[", "1", "]" and 3 give `[[[1]]]`.
std::string nested(std::string_view open, std::string_view middle, std::string_view close,
                   std::size_t n) {
    return repeated(open, n) + std::string(middle) + repeated(close, n);
}

namespace {

// Pieces every grammar gets inserted: NUL, invalid UTF-8 (a stray 0xFF, a lone continuation
// byte, truncated two-, three- and four-byte sequences, an overlong encoding, a surrogate, a
// five-byte form) and multi-byte characters (two, three and four bytes, a line separator, a
// byte order mark).
const std::vector<std::string>& nul_bytes() {
    // The `s` suffix keeps the NULs; built from a plain literal, each string would end at its
    // first NUL and be empty.
    static const std::vector<std::string> pieces = {"\0"s, "\0\0"s};
    return pieces;
}
const std::vector<std::string>& invalid_utf8() {
    static const std::vector<std::string> pieces = {
        "\xFF",         "\x80",     "\xC3",         "\xE2\x82",
        "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"};
    return pieces;
}
const std::vector<std::string>& multi_byte() {
    // Each piece is valid UTF-8 by itself, but mutate inserts at byte offsets, so one can still
    // land inside another character and split it.
    static const std::vector<std::string> pieces = {
        "\xC3\xA9",     "\xCE\xB1",     "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\xE2\x80\xA8", "\xEF\xBB\xBF", "\xE6\x97\xA5"};
    return pieces;
}

// `from` must not be empty: below(0) returns 0, and there would be no element 0 to refer to.
const std::string& pick(SplitMix64& rng, const std::vector<std::string>& from) {
    return from[rng.below(from.size())];
}

// One random mutation of `s`. Invalid UTF-8 is kept rare, since both parsers reject it before
// parsing.
void mutate(std::string& s, SplitMix64& rng, const std::vector<std::string>& pieces) {
    // Ranges up to and including the size, so an insertion can also append, and an empty string
    // has the valid offset 0.
    const std::size_t at = rng.below(s.size() + 1);
    // The number of case labels sets the weights: 4 in 16 insert a piece, 2 in 16 each delete,
    // swap, duplicate or replace, and the last four kinds get 1 in 16 each.
    switch (rng.below(16)) {
        case 0:
        case 1:  // delete one to three bytes
            if (!s.empty()) {
                const std::size_t from = rng.below(s.size());
                // erase stops at the end of the string, so a count that reaches past it is fine.
                s.erase(from, rng.between(1, 3));
            }
            break;
        case 2:
        case 3:  // swap two bytes
            if (s.size() >= 2) {
                const std::size_t i = rng.below(s.size());
                const std::size_t j = rng.below(s.size());
                std::swap(s[i], s[j]);
            }
            break;
        case 4:
        case 5:  // duplicate a slice, in place or elsewhere
            if (!s.empty()) {
                const std::size_t from = rng.below(s.size());
                const std::string slice = s.substr(from, rng.between(1, 24));
                // Inserting at `from` puts the copy directly before the original: slice "b" of
                // "abc" gives "abbc".
                s.insert(rng.below(2) == 0 ? from : at, slice);
            }
            break;
        case 6:
        case 7:
        case 8:
        case 9:  // insert a grammar-relevant piece
            s.insert(at, pick(rng, pieces));
            break;
        case 10:
        case 11:  // replace a byte with a grammar-relevant piece
            if (!s.empty()) {
                s.replace(rng.below(s.size()), 1, pick(rng, pieces));
            } else {
                // An empty string has no byte to replace, so the piece becomes the whole input.
                s = pick(rng, pieces);
            }
            break;
        case 12:  // insert NUL bytes
            s.insert(at, pick(rng, nul_bytes()));
            break;
        case 13:  // insert invalid UTF-8
            s.insert(at, pick(rng, invalid_utf8()));
            break;
        case 14:  // insert a multi-byte character
            s.insert(at, pick(rng, multi_byte()));
            break;
        default:  // replace a byte with another, mostly ASCII
            if (!s.empty()) {
                // One time in eight the byte comes from all 256 values, half of which are ASCII,
                // so about 1 in 16 of these replacements is a non-ASCII byte.
                s[rng.below(s.size())] =
                    static_cast<char>(rng.below(8) == 0 ? rng.below(256) : rng.below(128));
            }
            break;
    }
}

}  // namespace

// `out` keeps the order and `seen` drops repeats. Differential::run relies on the empty input and
// the seeds coming first, as it treats the leading indices as seeds.
std::vector<std::string> make_inputs(const Grammar& g, SplitMix64& rng) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    const auto add = [&out, &seen](std::string s) {
        // insert copies `s` into the set, so its content is still there to move into `out`.
        if (seen.insert(s).second) {
            out.push_back(std::move(s));
        }
    };
    // Also keeps `out` from being empty when the mutation loop picks an earlier input.
    add("");
    for (const std::string& seed : g.seeds) {
        add(seed);
    }
    for (const std::string& seed : g.seeds) {
        if (seed.size() <= g.all_truncations_up_to) {
            for (std::size_t n = 0; n < seed.size(); ++n) {
                add(seed.substr(0, n));
            }
        } else {
            // Evenly spaced cuts: a 40-byte seed with 8 truncations is cut to 5, 10, and so on up
            // to 35 bytes.
            for (std::size_t k = 1; k < g.truncations; ++k) {
                add(seed.substr(0, seed.size() * k / g.truncations));
            }
            for (std::size_t k = 1; k <= 4; ++k) {  // the last few bytes, and a suffix
                // Seeds in this branch are longer than all_truncations_up_to; a limit of at least
                // 3 keeps `size - k` from wrapping below zero.
                add(seed.substr(0, seed.size() - k));
            }
            add(seed.substr(seed.size() / 2));
        }
    }
    const std::size_t short_seeds = static_cast<std::size_t>(std::count_if(
        g.seeds.begin(), g.seeds.end(), [](const std::string& s) { return s.size() <= 200; }));
    // The cap on attempts ends the loop when mutations yield too few new inputs: for 1,000 inputs
    // it gives up after 50,000 tries. If the seeds and truncations already reach `g.inputs`,
    // nothing is mutated and none of them is dropped.
    for (std::size_t attempt = 0; out.size() < g.inputs && attempt < 50 * g.inputs; ++attempt) {
        std::string s;
        // A quarter of the attempts start from an earlier input, so mutations can build on each
        // other.
        if (rng.below(4) == 0) {
            s = out[rng.below(out.size())];
        } else {
            // Mostly short seeds, so that most inputs stay short.
            std::string candidate = g.seeds[rng.below(g.seeds.size())];
            // Three in four picks of a long seed are skipped, which uses up the attempt. Without
            // any short seed the filter is off, as it would only waste attempts.
            if (candidate.size() > 200 && short_seeds > 0 && rng.below(4) != 0) {
                continue;
            }
            s = std::move(candidate);
        }
        const std::size_t n = rng.between(1, 3);
        for (std::size_t k = 0; k < n; ++k) {
            mutate(s, rng, g.pieces);
        }
        // A result equal to the size means the text is valid. With a setting of 8, one in eight
        // invalid mutants is kept; 0 or 1 keeps them all. Truncations do not pass through this
        // filter.
        if (g.invalid_utf8_every > 1 &&
            vorn::detail::first_invalid_utf8(s.data(), s.size()) != s.size() &&
            rng.below(g.invalid_utf8_every) != 0) {
            continue;
        }
        add(std::move(s));
    }
    return out;
}

std::uint64_t seed_of(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : name) {
        // The cast matters where `char` is signed: a byte above 0x7F would sign-extend and change
        // the high bits, giving another seed on such platforms.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

}  // namespace differential_test
