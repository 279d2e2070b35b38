#ifndef VORN_FUZZ_FAST_FORMS_HPP
#define VORN_FUZZ_FAST_FORMS_HPP

#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_settings.hpp"
#include "outcome.hpp"
#include "pair_checks.hpp"
#include "vorn/detail/fast_run_alone.hpp"
#include "vorn/settings.hpp"

namespace vorn_fuzz {

// Note [fast against plain]
// A parser generated in the fast forms must end every parse as the plain forms of the same
// grammar do. Its fast paths run only with error detail off and no call limit; otherwise it
// takes the plain path. The targets parse under a call limit (`fuzz_call_limit`), so a fast
// parse under their settings checks the plain path only; where the plain parse ended within
// the limit, it makes the same calls without one, so the fast parser parses once more with no
// limit, which runs its fast paths on an input known to end, and must end the same way again.
// With no call limit, the fast parser's fast run alone must succeed exactly where the plain
// forms do (Note [the fast run alone]), since the exact run after a failed one hides a wrong
// failure. Outcomes at the nesting depth limit are compared with nothing (Note [outcomes at the
// depth limit]): the two forms may spend different amounts of stack per nested call.

/// True if `result` is the error of a parse that the call limit stopped.
template <class Result>
bool reached_call_limit(const Result& result) {
    return !result && result.error().message() == "call limit reached";
}

/// Parses `input` from `rule` with the fast parser `Fast` and checks that it ends as `plain`,
/// the plain parser's outcome under the settings of the moment, does: under those settings,
/// and with no call limit when error detail is off and `plain` ended within the limit. See
/// Note [fast against plain].
template <class Fast, class PlainResult>
void check_fast_forms(typename Fast::rule_type rule, std::string_view input,
                      const PlainResult& plain) {
    if (reached_depth_limit(plain)) {
        return;
    }
    const std::string expected = describe(plain);
    const auto compare = [&expected, input](const auto& fast, const char* settings) {
        if (fast) {
            check_pairs(*fast, input);
        } else {
            check_error(fast.error(), input);
        }
        if (reached_depth_limit(fast)) {
            return;
        }
        const std::string actual = describe(fast);
        if (actual != expected) {
            std::fprintf(stderr, "%s\nplain forms:\n%s\nfast forms:\n%s\n", settings,
                         expected.c_str(), actual.c_str());
            finding("the fast forms and the plain forms disagree");
        }
    };
    compare(Fast::parse(rule, input), "under the target's settings");
    if (!vorn::error_detail() && !reached_call_limit(plain)) {
        const Settings unlimited(0, false);
        compare(Fast::parse(rule, input), "with no call limit");
        // The fast run on its own, which the exact run after a failure would hide (Note [the
        // fast run alone]): it succeeds exactly where the plain forms do, with their pairs.
        vorn::detail::set_fast_run_alone(true);
        const auto alone = Fast::parse(rule, input);
        vorn::detail::set_fast_run_alone(false);
        if (!reached_depth_limit(alone) &&
            (plain ? !alone || describe(alone) != expected : static_cast<bool>(alone))) {
            std::fprintf(stderr, "plain forms:\n%s\nthe fast run alone:\n%s\n", expected.c_str(),
                         describe(alone).c_str());
            finding("the fast run and the plain forms disagree");
        }
    }
}

}  // namespace vorn_fuzz

#endif
