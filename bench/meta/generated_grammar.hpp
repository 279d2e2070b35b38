#ifndef VORN_BENCH_META_GENERATED_GRAMMAR_HPP
#define VORN_BENCH_META_GENERATED_GRAMMAR_HPP

// A large grammar for the front-end and generator benchmarks (meta/front_end_bench.cpp and,
// through meta/write_grammar.cpp, the `vorn generate` timing of the JSON benchmark run).

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn_bench {

// A deterministic grammar of `count` rules shaped like real ones: choices of sequences with
// literals, ranges, repetitions, predicates and references to other rules (later ones, so the
// grammar has no left recursion), plus implicit whitespace and comments.
inline std::string make_grammar(std::size_t count) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    auto next = [&seed](std::uint64_t n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % n;
    };
    auto reference = [&](std::size_t rule) {
        const std::size_t target = rule + 1 + next(20);
        return target < count ? "r" + std::to_string(target) : std::string("ASCII_DIGIT");
    };
    std::string text =
        "WHITESPACE = _{ \" \" | \"\\t\" | NEWLINE }\n"
        "COMMENT = _{ \"/*\" ~ (!\"*/\" ~ ANY)* ~ \"*/\" }\n";
    for (std::size_t rule = 0; rule < count; ++rule) {
        text += "/// Rule number " + std::to_string(rule) + ".\n";
        text += "r" + std::to_string(rule) + " = ";
        text += next(4) == 0 ? "@{ " : "{ ";
        const std::size_t alternatives = 1 + next(3);
        for (std::size_t a = 0; a < alternatives; ++a) {
            if (a > 0) {
                text += " | ";
            }
            text += "\"kw" + std::to_string(rule) + "_" + std::to_string(a) + "\"";
            text += " ~ " + reference(rule);
            switch (next(5)) {
                case 0:
                    text += " ~ ('a'..'z' | \"_\")+";
                    break;
                case 1:
                    text += " ~ (\",\" ~ " + reference(rule) + ")*";
                    break;
                case 2:
                    text += " ~ !\"x\" ~ " + reference(rule) + "?";
                    break;
                case 3:
                    text += " ~ " + reference(rule) + "{1, 3}";
                    break;
                default:
                    text += " ~ ^\"end\"";
                    break;
            }
        }
        text += " }\n";
    }
    return text;
}

}  // namespace vorn_bench

#endif
