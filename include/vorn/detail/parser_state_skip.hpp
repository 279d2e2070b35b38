#ifndef VORN_DETAIL_PARSER_STATE_SKIP_HPP
#define VORN_DETAIL_PARSER_STATE_SKIP_HPP

// The implicit skip of `ParserState`: the skip loop over a grammar's `WHITESPACE` and
// `COMMENT` with its fast paths, the mark of what the skip tries, and the whitespace's fast
// forms. `vorn/parser_state.hpp` declares and documents them, and includes this header after
// the class; include that one.

#ifndef VORN_PARSER_STATE_HPP
#error "include vorn/parser_state.hpp, which includes this header after the class"
#endif

#include <type_traits>

#include "vorn/byte_set.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/implicit_skip.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/modes.hpp"

namespace vorn {

// Note [the skip loop]
// The implicit skip is what a grammar defines by rules named exactly `WHITESPACE` and
// `COMMENT` (their types and whether anything calls them play no part). It runs only in
// non-atomic state, always succeeds (unless a limit is reached: its loops are counted calls),
// and is one of four loops:
//
//     neither rule     nothing
//     WHITESPACE only  WHITESPACE*
//     COMMENT only     COMMENT*
//     both             WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*
//
// where in the last `~` joins without a skip of its own: a `sequence` of the whitespace loop
// and a `repeat` of `sequence`s, each a comment and the whitespace after it, so that a round
// whose comment fails gives back nothing.
//
// `implicit_skip_with` below is that loop and the choice of its fast path (Note [the fast
// skip]), written once for every back end: generated code calls it from its skip function with
// the grammar's rule functions (`visible::WHITESPACE`, and `no_skip_rule` for a rule the
// grammar does not define; Note [the skip function] in src/generator), the interpreter from
// its skip handlers with callables that run the rules' nodes (Note [interpreter dispatch] in
// src/vm). So both make the same calls of the state in the same order, and their attempts and
// call counts come out the same. A grammar with neither rule has nothing to call it with: its
// skip function just succeeds. The loop runs inside `implicit_skip`, which marks what it
// tries as the skip's in the record of attempts.
//
// The test of the atomicity and the fast path inline into the caller; the loop, which runs
// only where the fast path does not settle the skip, is a function of its own (`skip_loop`,
// made once per pair of rule callables), over copies of the callables: captureless closures
// in generated code, which cost nothing to copy and keep the function the caller's own. So a
// generated skip function is a test or two and a loop over bytes where the fast path takes
// it, small enough to inline into every caller as the skip functions that spelled the loop
// out did after the compiler split them, and an interpreter's handler needs no frame on its
// fast path. `skip_set` is forced inline for the same reason; the other fast forms are left
// to the compiler, as the terminals are.

// Note [the fast skip]
// While the parse takes its fast paths (Note [fast paths]), the skip takes a fast path before
// the loop where its grammar has one, a `fast_skip` value of one of these shapes:
//
// - `whitespace(set)`, where `WHITESPACE*` moves past runs of bytes (a silent choice of ASCII
//   literals whose every byte is an alternative of its own, see `vorn_lower::byte_run`) and
//   there is no `COMMENT`: one loop over those bytes, `skip_set`, taken whole;
// - `whitespace(literals)`, where `WHITESPACE` is a silent choice of literals otherwise, with
//   no `COMMENT`: a loop of that choice as one look at the next byte each round,
//   `skip_literals`, taken whole;
// - `whitespace_and_comments(set or literals, fails)`, and `comments(fails)` for a grammar
//   without `WHITESPACE`, where, besides, `COMMENT` never succeeds without consuming (so the
//   loop advances every round): the whitespace's fast form, then `COMMENT` only where the
//   next symbol is not in `fails` (where a comment may start), again until it fails; the
//   loop's `(COMMENT ~ WHITESPACE*)*` does the same, each failed comment giving back nothing;
// - `nothing_at(fails)` otherwise, for the symbols at which neither rule can start: an early
//   return there, where the skip could consume nothing.
//
// A fast run records no rule attempts, so leaving `WHITESPACE` or `COMMENT` untried changes
// nothing it keeps. Which shape a grammar's skip takes, if any, is decided once, where the
// grammar is lowered (`SkipFunction` in Note [the program] in src/lower), for generated code
// and the interpreter alike; `implicit_skip_with` refuses at compile time a fast path that
// does not fit the rules it is given.

namespace detail {

// Whether `T` is one of the `fast_skip::Comments` types.
template <class T>
struct is_comments_skip : std::false_type {};

template <class Whitespace>
struct is_comments_skip<fast_skip::Comments<Whitespace>> : std::true_type {};

}  // namespace detail

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::implicit_skip(F&& f) {
    // One call of `f`, so that its code is made once.
    if (VORN_LIKELY(!tracking_) || in_skip_) {
        return f(*this);
    }
    in_skip_ = true;
    const bool ok = f(*this);
    in_skip_ = false;
    return ok;
}

template <class R>
template <class W, class C, class Fast>
VORN_ALWAYS_INLINE bool ParserState<R>::implicit_skip_with([[maybe_unused]] W&& whitespace,
                                                           [[maybe_unused]] C&& comment,
                                                           [[maybe_unused]] const Fast& fast) {
    constexpr bool has_whitespace = !std::is_same_v<std::decay_t<W>, NoSkipRule>;
    constexpr bool has_comment = !std::is_same_v<std::decay_t<C>, NoSkipRule>;
    static_assert(has_whitespace || has_comment,
                  "the skip of a grammar with neither WHITESPACE nor COMMENT skips nothing");
    if (atomicity_ != Atomicity::NonAtomic) {
        return true;
    }
    // The fast path, see Note [the fast skip].
    if constexpr (std::is_same_v<Fast, fast_skip::WhitespaceBytes>) {
        static_assert(has_whitespace && !has_comment,
                      "a whitespace loop alone is no skip of COMMENT");
        if (fast_paths_) {
            return skip_set(fast.set);
        }
    } else if constexpr (std::is_same_v<Fast, fast_skip::WhitespaceLiterals>) {
        static_assert(has_whitespace && !has_comment,
                      "a whitespace loop alone is no skip of COMMENT");
        if (fast_paths_) {
            return skip_literals(fast.set);
        }
    } else if constexpr (detail::is_comments_skip<Fast>::value) {
        using Whitespace = decltype(fast.whitespace);
        static_assert(has_comment, "a skip of comments needs COMMENT");
        static_assert(has_whitespace != std::is_same_v<Whitespace, fast_skip::None>,
                      "a skip of comments takes WHITESPACE's fast form exactly when it has one");
        if (fast_paths_) {
            for (;;) {
                if constexpr (std::is_same_v<Whitespace, fast_skip::WhitespaceBytes>) {
                    skip_set(fast.whitespace.set);
                } else if constexpr (std::is_same_v<Whitespace, fast_skip::WhitespaceLiterals>) {
                    skip_literals(fast.whitespace.set);
                }
                if (fails_at(fast.fails) || !comment(*this)) {
                    return true;
                }
            }
        }
    } else if constexpr (std::is_same_v<Fast, fast_skip::NothingAt>) {
        if (fails_at(fast.fails)) {
            return true;
        }
    } else {
        static_assert(std::is_same_v<Fast, fast_skip::None>, "a fast path is a fast_skip value");
    }
    // The loop, see Note [the skip loop].
    return skip_loop<std::decay_t<W>, std::decay_t<C>>(whitespace, comment, *this);
}

template <class R>
template <class W, class C>
bool ParserState<R>::skip_loop([[maybe_unused]] W whitespace, [[maybe_unused]] C comment,
                               ParserState& skipping) {
    constexpr bool has_whitespace = !std::is_same_v<W, NoSkipRule>;
    constexpr bool has_comment = !std::is_same_v<C, NoSkipRule>;
    return skipping.implicit_skip([=](ParserState& state) {
        if constexpr (!has_comment) {
            return state.repeat(whitespace);
        } else if constexpr (!has_whitespace) {
            return state.repeat(comment);
        } else {
            return state.sequence([=](ParserState& both) {
                return both.repeat(whitespace) && both.repeat([=](ParserState& rounds) {
                    return rounds.sequence([=](ParserState& round) {
                        return comment(round) && round.repeat(whitespace);
                    });
                });
            });
        }
    });
}

template <class R>
inline bool ParserState<R>::skip_literals(const LiteralSet& set) {
    while (match_literals(set)) {
    }
    return true;
}

template <class R>
VORN_ALWAYS_INLINE bool ParserState<R>::skip_set(const ByteSet& set) noexcept {
    scan(set, true);
    return true;
}

}  // namespace vorn

#endif
