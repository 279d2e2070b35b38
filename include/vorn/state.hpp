#ifndef VORN_STATE_HPP
#define VORN_STATE_HPP

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/attempts_error.hpp"
#include "vorn/detail/config.hpp"
#include "vorn/detail/fast_run_alone.hpp"
#include "vorn/detail/utf8.hpp"
#include "vorn/direct_state.hpp"
#include "vorn/error.hpp"
#include "vorn/exact_state.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/position.hpp"
#include "vorn/result.hpp"
#include "vorn/settings.hpp"

namespace vorn {

namespace detail {
template <class R>
std::vector<R> sorted_unique(std::vector<R> rules) {
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    return rules;
}
}  // namespace detail

namespace detail {

// The failure paths of `state`, out of line: a parse that fails pays for building its error,
// the parser's hot code does not carry it.
template <class R>
VORN_COLD Result<iterators::Pairs<R>, error::Error<R>> input_error(const char* message,
                                                                   std::string_view shown,
                                                                   std::size_t offset) {
    using Outcome = Result<iterators::Pairs<R>, error::Error<R>>;
    return Outcome::err(error::Error<R>::new_from_pos(error::ErrorVariant<R>::custom(message),
                                                      Position::new_internal(shown, offset)));
}

template <class R>
VORN_COLD Result<iterators::Pairs<R>, error::Error<R>> parse_error(const ParserState<R>& parser,
                                                                   std::string_view input) {
    using Outcome = Result<iterators::Pairs<R>, error::Error<R>>;
    using Variant = error::ErrorVariant<R>;
    Variant variant = parser.reached_call_limit()
                          ? Variant::custom("call limit reached")
                          : Variant::rule_mismatch(sorted_unique(parser.pos_attempts()),
                                                   sorted_unique(parser.neg_attempts()));
    const Position at = Position::new_internal(input, parser.attempt_pos());
    if (parser.parse_attempts().tracking_enabled()) {
        return Outcome::err(error::Error<R>::new_from_pos_with_parsing_attempts(
            std::move(variant), at, parser.parse_attempts()));
    }
    return Outcome::err(error::Error<R>::new_from_pos(std::move(variant), at));
}

}  // namespace detail

namespace detail {

// The outcome of one run of the parse on `parser`, which returned `ok`.
template <class R>
Result<iterators::Pairs<R>, error::Error<R>> outcome_of(ParserState<R>& parser, bool ok,
                                                        std::string_view input) {
    if (const auto depth = parser.depth_limit_position()) {
        // A parse cut short by the depth limit may have "succeeded" down another path; its
        // result would differ from an unlimited parse, so it is never reported as a success.
        return input_error<R>("nesting depth limit reached", input, *depth);
    }
    if (!ok) {
        return parse_error(parser, input);
    }
    return Result<iterators::Pairs<R>, error::Error<R>>::ok(
        iterators::Pairs<R>::from_parse(parser.take_queue(), input));
}

}  // namespace detail

// Note [token-level errors]
// With `set_token_errors(true)`, the error of a failed parse is the one `error::from_attempts`
// rebuilds from the detailed record of the parse's attempts. The record is kept only by a run
// that tracks (`Run::Detailed`, or error detail on), and tracking makes every run slower, so it
// is kept only by the run that is there to make the error anyway: a fast run that fails is run
// again exactly (Note [two runs]), and that run is `Run::Detailed`. A run that was exact from
// the start (the plain forms, a call limit in force) and failed without tracking runs once more
// as `Run::Detailed` for its record. A success is never run twice, and costs what it costs
// without the setting.

namespace detail {

// The outcome of a parse whose run on `parser` failed (`ok` false), with a token-level error:
// from `parser`'s record if it kept one, else from a `Run::Detailed` run of its own on a state
// of type `S`.
template <class R, class S = ParserState<R>, class F>
VORN_COLD Result<iterators::Pairs<R>, error::Error<R>> token_outcome(ParserState<R>& parser,
                                                                     bool ok,
                                                                     std::string_view input, F& f) {
    if (!parser.parse_attempts().tracking_enabled()) {
        S detailed(input, Run::Detailed);
        const bool detailed_ok = f(detailed);
        return token_outcome<R, S>(detailed, detailed_ok, input, f);
    }
    Result<iterators::Pairs<R>, error::Error<R>> outcome = outcome_of(parser, ok, input);
    if (outcome) {
        return outcome;
    }
    return Result<iterators::Pairs<R>, error::Error<R>>::err(
        error::from_attempts(outcome.error(), input));
}

// The outcome of the exact run of the parse with `f` on checked `input`, on a state of type
// `S`.
template <class R, class S = ParserState<R>, class F>
Result<iterators::Pairs<R>, error::Error<R>> exact_outcome(std::string_view input, F& f,
                                                           bool token_errors) {
    S parser(input, token_errors ? Run::Detailed : Run::Exact);
    const bool ok = f(parser);
    if (ok || !token_errors) {
        return outcome_of(parser, ok, input);
    }
    return token_outcome<R, S>(parser, ok, input, f);
}

}  // namespace detail

// Note [two runs]
// With `Run::Fast`, `state` first runs the parse on a state that takes the fast paths and
// records no rule attempts (Note [fast paths]). A success there is the result: the pairs are
// the same, only the unrecorded attempts differ, and they would have made nothing but an error
// message. A failure, or a run that met the nesting depth limit, is not: the parse runs again
// from the start on an exact state, and that run's outcome, success or error, is the result,
// exactly what the plain forms give. A failing parse thus costs a fast run more than it would;
// a run that is exact anyway (error detail on, a call limit in force) runs once.

/// Parses `input` with `f`, the start rule's function: `bool f(ParserState<R>&)`. The entry
/// point of every parser.
///
/// Returns the top-level pairs on success. On failure returns an error at the farthest offset
/// where a rule attempt was recorded: the rules expected (and unexpected) there, sorted in rule
/// order without duplicates; or "call limit reached" when the call limit stopped the parse.
/// Three cases end with a `Custom` error whatever `f` returned: input of 4 GiB or more ("input
/// is too long: 4 GiB or more", at offset 0, before anything is read), input that is not valid
/// UTF-8 ("input is not valid UTF-8", at the first bad byte; the line shown ends before it), and
/// a parse that ran into the nesting depth limit ("nesting depth limit reached", where it did).
/// With `set_error_detail(true)`, the error carries the parse's `ParseAttempts`. With
/// `set_token_errors(true)`, a failure's error is the token-level one (`error::from_attempts`),
/// made by one more run, with the record: see Note [token-level errors].
///
/// With `run` `Run::Fast`, `f` may be called twice, on two fresh states: see Note [two runs].
/// The result is the same either way.
///
/// The input must outlive the returned pairs: they point into it. So a temporary string is
/// refused at compile time (see the deleted overload below); an lvalue `std::string`, a
/// `std::string_view`, a `const char*` or a string literal is taken as a view.
template <class R, class F>
Result<iterators::Pairs<R>, error::Error<R>> state(std::string_view input, F&& f,
                                                   Run run = Run::Exact) {
    if (input.size() > QueueableToken<R>::max_input_size) {
        // Token offsets are 32 bits (Note [token layout]). Shown over the first line only.
        return detail::input_error<R>("input is too long: 4 GiB or more", input.substr(0, 0), 0);
    }
    const std::size_t bad = detail::first_invalid_utf8(input.data(), input.size());
    if (bad != input.size()) {
        // Render over the valid prefix only, so the shown line stays valid UTF-8.
        return detail::input_error<R>("input is not valid UTF-8", input.substr(0, bad), bad);
    }
    // See Note [token-level errors].
    const bool token_errors = vorn::token_errors();
    if (run == Run::Fast) {
        ParserState<R> fast(input, Run::Fast);
        const bool ok = f(fast);
        if (!fast.fast_paths() || (ok && !fast.depth_limit_position())) {
            if (ok || !token_errors) {
                return detail::outcome_of(fast, ok, input);
            }
            return detail::token_outcome(fast, ok, input, f);
        }
    }
    return detail::exact_outcome<R>(input, f, token_errors);
}

namespace direct {

/// `state` for a generated parser with direct code (Note [direct code]): `f` is the start
/// rule's direct function, `bool f(S&)` for `S` both `FastState<R, Stack>` and `ExactState<R>`
/// (`Stack` false only for a grammar that never pushes). The
/// parse runs first on a fast state, where the fast paths may run at all (no error detail, no
/// call limit); that run's success is the result. Otherwise, and where it failed or met the
/// nesting depth limit, it runs again on an exact state, as `state(input, f)` runs the plain
/// forms: see Note [two runs]. The result is that of the plain forms.
template <class R, bool Stack = true, class F>
Result<iterators::Pairs<R>, error::Error<R>> parse(std::string_view input, F&& f) {
    if (input.size() > QueueableToken<R>::max_input_size ||
        vorn::detail::first_invalid_utf8(input.data(), input.size()) != input.size()) {
        // The checks' errors, as `state` makes them; nothing runs `f`.
        return state<R>(input, [](ParserState<R>&) { return false; });
    }
    const bool token_errors = vorn::token_errors();
    if (!vorn::error_detail() && !CallLimitTracker(vorn::call_limit()).is_present()) {
        FastState<R, Stack> fast(input);
        const bool ok = f(fast);
        if ((ok && !fast.depth_limit_position()) || VORN_UNLIKELY(vorn::detail::fast_run_alone())) {
            return vorn::detail::outcome_of<R>(fast, ok, input);
        }
    }
    return vorn::detail::exact_outcome<R, ExactState<R>>(input, f, token_errors);
}

}  // namespace direct

/// Not from a temporary string (`const&&` binds `const` and non-`const` rvalues alike): the
/// string would be freed at the end of the call while the pairs still point into it. Keep the
/// string in a variable for as long as the pairs are used.
template <class R, class Allocator, class F>
Result<iterators::Pairs<R>, error::Error<R>> state(
    const std::basic_string<char, std::char_traits<char>, Allocator>&& input, F&& f,
    Run run = Run::Exact) = delete;

}  // namespace vorn

#endif
