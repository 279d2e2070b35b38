#ifndef VORN_DETAIL_PARSER_STATE_FAST_HPP
#define VORN_DETAIL_PARSER_STATE_FAST_HPP

// The fast forms of `ParserState` (sets, literal choices, scans, the bare combinators, the test
// of the next symbol) and the plain paths they fall back to. `vorn/parser_state.hpp` declares
// and documents them, and includes this header after the class; include that one.

#ifndef VORN_PARSER_STATE_HPP
#error "include vorn/parser_state.hpp, which includes this header after the class"
#endif

#include <cstddef>
#include <string_view>

#include "vorn/byte_set.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/modes.hpp"
#include "vorn/next_symbols.hpp"

namespace vorn {

// Note [fast paths]
// The fast forms of generated code stand for plain combinator calls: a choice of ASCII
// characters is one `match_set`, `set*` one `repeat_set`, an alternative whose failure the
// next byte shows is not tried at all (`fails_at`). A state takes these fast paths only
// when made to run fast (`Run::Fast`) with error detail off and no call limit in force;
// otherwise every fast operation makes exactly the calls of the plain forms it stands for,
// so that the record of attempts and the count of calls come out as theirs.
//
// A fast run records no rule attempts: leaving an alternative untried, it leaves out what
// trying it would have recorded, and every rule spares the bookkeeping of its failures. Its
// success is the parse's result, since the attempts only ever make the error message; its
// failure is not, and `vorn::state` then runs the parse again exactly, from the start, for
// the error (Note [two runs]). The fast paths need valid UTF-8 (which `vorn::state` checks
// before parsing): a set's members are ASCII characters, so no byte of a multi-byte
// character is in a set, and a loop over bytes stops where the plain loop over characters
// would.

template <class R>
inline int ParserState<R>::next_symbol() const noexcept {
    if (position_.at_end()) {
        return end_symbol;
    }
    return static_cast<unsigned char>(position_.input()[position_.pos()]);
}

template <class R>
inline bool ParserState<R>::match_set(const ByteSet& set) {
    if (VORN_LIKELY(fast_paths_)) {
        const std::size_t at = position_.pos();
        const std::string_view input = position_.input();
        if (at < input.size() && set.contains(static_cast<unsigned char>(input[at]))) {
            position_.advance_internal(at + 1);
            return true;
        }
        return false;
    }
    return match_members(set);
}

template <class R>
inline bool ParserState<R>::repeat_set(const ByteSet& set) {
    if (VORN_LIKELY(fast_paths_)) {
        if (!enter()) {
            return false;
        }
        scan(set, true);
        return true;
    }
    return repeat([&set](ParserState& state) { return state.match_members(set); });
}

template <class R>
inline bool ParserState<R>::repeat_not_set(const ByteSet& set) {
    if (VORN_LIKELY(fast_paths_)) {
        if (!enter()) {
            return false;
        }
        scan(set, false);
        return true;
    }
    return repeat([&set](ParserState& state) { return state.not_set_then_any(set); });
}

template <class R>
template <class F>
inline bool ParserState<R>::repeat_set_or(const ByteSet& set, F&& rest) {
    auto body = [&set, &rest](ParserState& state) {
        return state.match_members(set) || rest(state);
    };
    return repeat_scan_or(set, true, rest, body);
}

template <class R>
template <class F>
inline bool ParserState<R>::repeat_not_set_or(const ByteSet& set, F&& rest) {
    auto body = [&set, &rest](ParserState& state) {
        return state.not_set_then_any(set) || rest(state);
    };
    return repeat_scan_or(set, false, rest, body);
}

template <class R>
inline bool ParserState<R>::match_literals(const LiteralSet& set) {
    if (VORN_LIKELY(fast_paths_)) {
        const std::size_t at = position_.pos();
        const std::string_view input = position_.input();
        if (at == input.size()) {
            return false;
        }
        for (std::size_t i = set.first(static_cast<unsigned char>(input[at])); i != 0;
             i = set.next(i)) {
            if (position_.match_string(set.at(i))) {
                return true;
            }
        }
        return false;
    }
    for (const std::string_view literal : set) {
        if (match_string(literal)) {
            return true;
        }
    }
    return false;
}

template <class R>
template <std::size_t N>
inline bool ParserState<R>::repeat_until(const std::string_view (&stops)[N]) {
    return repeat_until(stops, N);
}

template <class R>
inline bool ParserState<R>::repeat_until(const std::string_view* stops, std::size_t count) {
    if (VORN_LIKELY(fast_paths_)) {
        if (!enter()) {
            return false;
        }
        static_cast<void>(position_.skip_until(stops, count));
        return true;
    }
    return repeat([stops, count](ParserState& state) {
        return state.sequence([stops, count](ParserState& inner) {
            return inner.lookahead(false, [stops, count](ParserState& look) {
                for (std::size_t i = 0; i < count; ++i) {
                    if (look.match_string(stops[i])) {
                        return true;
                    }
                }
                return false;
            }) && inner.skip(1);
        });
    });
}

// Note [shared plain paths]
// A fast operation that takes a callable runs it on its fast path and, otherwise, hands it
// to the plain combinator it stands for. Were both calls inlined, the callable's code would
// be compiled twice, and a callable nested n levels deep in such operations 2^n times. A
// callable that converts to a parser function (a lambda that captures nothing, as generated
// code passes) is therefore handed to the plain combinator as a pointer, through a member
// compiled once for all of them (`sequence_of`, ...): its code is made once more, as the
// function the pointer points to, and the plain path makes just the calls it made before.
// Other callables take the plain combinator inline.

// Note [bare combinators]
// An expression made of terminals alone (no rule, no stack operation, no implicit skip)
// leaves nothing in the token queue or the stack, records nothing in a fast run, and cannot
// nest without bound. On the fast path its combinators need none of their bookkeeping: a
// sequence keeps only its start to give back, an optional or a repetition only its loop,
// and a change of atomicity is not seen by anything inside. The bare forms below do just
// that on the fast path, and are the plain combinators otherwise.

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::bare_sequence(F&& f) {
    if (VORN_LIKELY(fast_paths_)) {
        const std::size_t start = position_.pos();
        if (f(*this)) {
            return true;
        }
        position_.rewind_internal(start);
        return false;
    }
    if constexpr (is_parse_function<F>) {
        return sequence_of(f);
    } else {
        return sequence(f);
    }
}

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::bare_optional(F&& f) {
    if (VORN_LIKELY(fast_paths_)) {
        static_cast<void>(f(*this));
        return true;
    }
    if constexpr (is_parse_function<F>) {
        return optional_of(f);
    } else {
        return optional(f);
    }
}

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::bare_repeat(F&& f) {
    if (VORN_LIKELY(fast_paths_)) {
        for (;;) {
            const std::size_t before = position_.pos();
            if (!f(*this) || position_.pos() == before) {
                return true;
            }
        }
    }
    if constexpr (is_parse_function<F>) {
        return repeat_of(f);
    } else {
        return repeat(f);
    }
}

template <class R>
template <class F>
VORN_ALWAYS_INLINE bool ParserState<R>::bare_atomic(Atomicity a, F&& f) {
    if (VORN_LIKELY(fast_paths_)) {
        return f(*this);
    }
    if constexpr (is_parse_function<F>) {
        return atomic_of(a, f);
    } else {
        return atomic(a, f);
    }
}

template <class R>
inline bool ParserState<R>::fails_at(const NextSymbols& fails) const noexcept {
    if (VORN_UNLIKELY(!fast_paths_)) {
        return false;
    }
    const std::size_t at = position_.pos();
    const std::string_view input = position_.input();
    return fails.contains(at < input.size() ? static_cast<unsigned char>(input[at])
                                            : NextSymbols::end);
}

// ---- the plain paths ------------------------------------------------------------------------

template <class R>
bool ParserState<R>::repeat_scan_or_of(const ByteSet& set, bool inside, ParseFunction rest) {
    if (inside) {
        return repeat(
            [&set, rest](ParserState& state) { return state.match_members(set) || rest(state); });
    }
    return repeat(
        [&set, rest](ParserState& state) { return state.not_set_then_any(set) || rest(state); });
}

template <class R>
inline bool ParserState<R>::match_members(const ByteSet& set) {
    for (const SetMember& member : set) {
        bool ok = false;
        switch (member.kind) {
            case SetMember::Kind::Literal:
                ok = match_string(std::string_view(&member.text, 1));
                break;
            case SetMember::Kind::Insensitive:
                ok = match_insensitive(std::string_view(&member.text, 1));
                break;
            case SetMember::Kind::Range:
                ok = match_range(member.first, member.last);
                break;
        }
        if (ok) {
            return true;
        }
    }
    return false;
}

template <class R>
inline bool ParserState<R>::not_set_then_any(const ByteSet& set) {
    return sequence([&set](ParserState& state) {
        return state.lookahead(false, [&set](ParserState& inner) {
            return inner.match_members(set);
        }) && state.skip(1);
    });
}

template <class R>
template <class F, class B>
inline bool ParserState<R>::repeat_scan_or(const ByteSet& set, bool inside, F& rest, B& body) {
    if (VORN_UNLIKELY(!fast_paths_)) {
        if constexpr (is_parse_function<F>) {
            return repeat_scan_or_of(set, inside, rest);
        } else {
            return repeat(body);
        }
    }
    if (!enter()) {
        return false;
    }
    // Each round of the byte loop consumes; a run of `rest` that consumes nothing is a
    // stalled run of the repetition, as in `repeat`.
    std::size_t stall = 0;
    for (;;) {
        scan(set, inside);
        const std::size_t before = position_.pos();
        if (!rest(*this)) {
            break;
        }
        if (VORN_UNLIKELY(position_.pos() == before) && stalled(stall)) {
            break;
        }
    }
    if (VORN_UNLIKELY(stall != 0)) {
        drop_stall_record(stall);
    }
    return true;
}

}  // namespace vorn

#endif
