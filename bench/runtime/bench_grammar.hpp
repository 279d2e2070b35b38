#ifndef VORN_BENCH_RUNTIME_BENCH_GRAMMAR_HPP
#define VORN_BENCH_RUNTIME_BENCH_GRAMMAR_HPP

// The rule type and the small grammars shared by the runtime benchmarks, written by hand in the
// shape of a generated parser: one function per rule, a `sequence` per `~` chain with the
// implicit whitespace skipped between its elements, `||` for ordered choice.
//
//   list       = { item* }
//   item       = { "a" | "b" }
//
//   document   = _{ SOI ~ value* ~ EOI }
//   value      = { array | number | ident }
//   array      = { "[" ~ (value ~ ("," ~ value)*)? ~ "]" }
//   number     = @{ "-"? ~ ASCII_DIGIT+ ~ ("." ~ ASCII_DIGIT+)? }
//   ident      = @{ (ASCII_ALPHA | "_") ~ (ASCII_ALPHANUMERIC | "_")* }
//   WHITESPACE = _{ " " | "\t" | "\r" | "\n" }

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorn/vorn.hpp"

namespace vorn_bench {

/// Every rule of the bench grammars, in declaration order.
enum class Rule : std::uint8_t { list, item, value, array, number, ident };

constexpr std::string_view rule_name(Rule rule) noexcept {
    constexpr std::array<std::string_view, 6> names = {"list",  "item",   "value",
                                                       "array", "number", "ident"};
    return names[static_cast<std::size_t>(rule)];
}

using State = vorn::ParserState<Rule>;
using vorn::Atomicity;

// ---- list = { item* } ----------------------------------------------------------------------

inline bool item(State& state) {
    return state.rule(Rule::item,
                      [](auto& s) { return s.match_string("a") || s.match_string("b"); });
}

inline bool list(State& state) {
    return state.rule(Rule::list,
                      [](auto& s) { return s.repeat([](auto& t) { return item(t); }); });
}

// ---- the value document ----------------------------------------------------------------------

/// The implicit whitespace between the elements of a non-atomic sequence.
inline bool skip_ws(State& state) {
    if (state.atomicity() != Atomicity::NonAtomic) {
        return true;
    }
    return state.repeat([](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& t) {
            return t.match_string(" ") || t.match_string("\t") || t.match_string("\r") ||
                   t.match_string("\n");
        });
    });
}

inline bool digits(State& state) {
    return state.match_range(U'0', U'9') &&
           state.repeat([](auto& s) { return s.match_range(U'0', U'9'); });
}

inline bool number(State& state) {
    return state.rule(Rule::number, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& a) {
            return a.sequence([](auto& q) {
                return q.optional([](auto& o) { return o.match_string("-"); }) && digits(q) &&
                       q.optional([](auto& o) {
                           return o.sequence(
                               [](auto& f) { return f.match_string(".") && digits(f); });
                       });
            });
        });
    });
}

inline bool ident(State& state) {
    return state.rule(Rule::ident, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& a) {
            return a.sequence([](auto& q) {
                return (q.match_range(U'a', U'z') || q.match_range(U'A', U'Z') ||
                        q.match_string("_")) &&
                       q.repeat([](auto& r) {
                           return r.match_range(U'a', U'z') || r.match_range(U'A', U'Z') ||
                                  r.match_range(U'0', U'9') || r.match_string("_");
                       });
            });
        });
    });
}

inline bool value(State& state);

// ("," ~ value)*, with the implicit whitespace before each repetition.
inline bool more_elements(State& state) {
    return state.repeat([](auto& r) {
        return r.sequence(
            [](auto& c) { return skip_ws(c) && c.match_string(",") && skip_ws(c) && value(c); });
    });
}

// (value ~ ("," ~ value)*)?
inline bool elements(State& state) {
    return state.optional(
        [](auto& o) { return o.sequence([](auto& e) { return value(e) && more_elements(e); }); });
}

inline bool array(State& state) {
    return state.rule(Rule::array, [](auto& s) {
        return s.sequence([](auto& q) {
            return q.match_string("[") && skip_ws(q) && elements(q) && skip_ws(q) &&
                   q.match_string("]");
        });
    });
}

inline bool value(State& state) {
    return state.rule(Rule::value, [](auto& s) { return array(s) || number(s) || ident(s); });
}

// value*, with the implicit whitespace before each repetition.
inline bool values(State& state) {
    return state.optional([](auto& o) {
        return o.sequence([](auto& e) {
            return value(e) && e.repeat([](auto& r) {
                return r.sequence([](auto& c) { return skip_ws(c) && value(c); });
            });
        });
    });
}

/// The silent start rule: its top-level pairs are the document's values.
inline bool document(State& state) {
    return state.sequence([](auto& q) {
        return q.start_of_input() && skip_ws(q) && values(q) && skip_ws(q) && q.end_of_input();
    });
}

}  // namespace vorn_bench

#endif
