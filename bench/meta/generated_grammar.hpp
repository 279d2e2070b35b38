#ifndef VORN_BENCH_META_GENERATED_GRAMMAR_HPP
#define VORN_BENCH_META_GENERATED_GRAMMAR_HPP

// A large grammar for the front-end and generator benchmarks (meta/front_end_bench.cpp and,
// through meta/write_grammar.cpp, the `vorn generate` timing of the JSON benchmark run), and
// for the compile-time comparison with PEGTL (meta/write_pegtl_grammar.cpp writes the same
// grammar as a PEGTL translation unit; meta/grammar_inputs.hpp writes texts in it).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vorn_bench {

/// A rule reference of the generated grammar: a later rule, or `ASCII_DIGIT` past the end.
struct GrammarReference {
    /// The index of the rule, or `digit` for the built-in `ASCII_DIGIT`.
    std::size_t rule = 0;
    /// The index that stands for `ASCII_DIGIT`.
    static constexpr std::size_t digit = std::numeric_limits<std::size_t>::max();
};

/// What follows an alternative's keyword and first reference.
enum class GrammarTail {
    letters,  ///< `('a'..'z' | "_")+`
    list,     ///< `("," ~ second)*`
    not_x,    ///< `!"x" ~ second?`
    counted,  ///< `second{1, 3}`
    end,      ///< `^"end"`
};

/// One alternative: `"kw<rule>_<index>" ~ first ~ <tail>`.
struct GrammarAlternative {
    std::size_t index = 0;
    GrammarReference first;
    GrammarTail tail = GrammarTail::end;
    /// The reference inside the tail (`list`, `not_x` and `counted` only).
    GrammarReference second;
};

/// One rule `r<n> = { ... }` (or `@{ ... }` when atomic): a choice of alternatives.
struct GrammarRule {
    bool atomic = false;
    std::vector<GrammarAlternative> alternatives;
};

/// Whether the tail holds a second reference.
inline bool has_second(GrammarTail tail) {
    return tail == GrammarTail::list || tail == GrammarTail::not_x || tail == GrammarTail::counted;
}

/// A deterministic grammar of `count` rules shaped like real ones: choices of sequences with
/// literals, ranges, repetitions, predicates and references to other rules (later ones, so the
/// grammar has no left recursion), as a structure every writer prints.
inline std::vector<GrammarRule> make_grammar_rules(std::size_t count) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    auto next = [&seed](std::uint64_t n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % n;
    };
    auto reference = [&](std::size_t rule) {
        const std::size_t target = rule + 1 + static_cast<std::size_t>(next(20));
        return GrammarReference{target < count ? target : GrammarReference::digit};
    };
    std::vector<GrammarRule> rules(count);
    for (std::size_t rule = 0; rule < count; ++rule) {
        rules[rule].atomic = next(4) == 0;
        const std::size_t alternatives = 1 + static_cast<std::size_t>(next(3));
        for (std::size_t a = 0; a < alternatives; ++a) {
            GrammarAlternative alternative;
            alternative.index = a;
            alternative.first = reference(rule);
            alternative.tail = static_cast<GrammarTail>(next(5));
            if (has_second(alternative.tail)) {
                alternative.second = reference(rule);
            }
            rules[rule].alternatives.push_back(alternative);
        }
    }
    return rules;
}

/// The grammar of `make_grammar_rules(count)` in vorn's grammar language, with implicit
/// whitespace and comments.
inline std::string make_grammar(std::size_t count) {
    auto name = [](GrammarReference reference) {
        return reference.rule == GrammarReference::digit ? std::string("ASCII_DIGIT")
                                                         : "r" + std::to_string(reference.rule);
    };
    std::string text =
        "WHITESPACE = _{ \" \" | \"\\t\" | NEWLINE }\n"
        "COMMENT = _{ \"/*\" ~ (!\"*/\" ~ ANY)* ~ \"*/\" }\n";
    const std::vector<GrammarRule> rules = make_grammar_rules(count);
    for (std::size_t rule = 0; rule < count; ++rule) {
        text += "/// Rule number " + std::to_string(rule) + ".\n";
        text += "r" + std::to_string(rule) + " = ";
        text += rules[rule].atomic ? "@{ " : "{ ";
        for (const GrammarAlternative& alternative : rules[rule].alternatives) {
            if (alternative.index > 0) {
                text += " | ";
            }
            text += "\"kw" + std::to_string(rule) + "_" + std::to_string(alternative.index) + "\"";
            text += " ~ " + name(alternative.first);
            switch (alternative.tail) {
                case GrammarTail::letters:
                    text += " ~ ('a'..'z' | \"_\")+";
                    break;
                case GrammarTail::list:
                    text += " ~ (\",\" ~ " + name(alternative.second) + ")*";
                    break;
                case GrammarTail::not_x:
                    text += " ~ !\"x\" ~ " + name(alternative.second) + "?";
                    break;
                case GrammarTail::counted:
                    text += " ~ " + name(alternative.second) + "{1, 3}";
                    break;
                case GrammarTail::end:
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
