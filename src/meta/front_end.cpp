#include "meta/front_end.hpp"

#include <future>
#include <utility>

#include "base/chunks.hpp"
#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "meta/deep_rules.hpp"
#include "meta/optimizer/optimizer.hpp"
#include "meta/report.hpp"
#include "meta/syntax_hints.hpp"
#include "meta/validator.hpp"
#include "meta/warnings.hpp"

namespace vorn_meta {

// Note [checks beside the later stages]
// The expression checks (`validate_ast`) only read the positioned rules, and conversion,
// optimization and generation never look at their outcome: they are tree rewrites that hold
// for any rules the meta parser accepts, left-recursive or not (see Note [choices through
// rules]). So for a large grammar the checks run on a thread of their own beside those stages
// (and beside the caller's `beside_checks`, where `vorn generate` generates the code), and the
// run waits for them before it returns what they made. A failed check is still the run's
// error: it is reported in place of the later stages' result, or of whatever a later stage
// threw, just as if the checks had run first. Small grammars are checked on the calling thread
// before the later stages start, which then do not run when a check fails.

namespace {

using parser::grammar::Rule;

// The expression checks of a grammar's rules, which may still be running.
class PendingChecks {
  public:
    // Starts the checks of `rules`, which must stay as they are until `wait` returns: on the
    // calling thread for a small grammar, on a thread of their own for a large one.
    explicit PendingChecks(const std::vector<parser::ParserRule>& rules) {
        const auto check = [&rules] { return validator::validate_ast(rules); };
        if (vorn_base::chunk_count(rules.size(), vorn_base::min_rules_per_thread) > 1) {
            running_ = vorn_base::start_task(check);
        } else {
            errors_ = check();
        }
    }

    // The errors the checks found so far: all of them once `wait` has returned.
    [[nodiscard]] const parser::Errors& found() const noexcept { return errors_; }

    // Waits for the checks to end and returns every error they found. Throws
    // `vorn_base::Failure` when the checks could not finish (too deep for their stack).
    const parser::Errors& wait() {
        if (running_.valid()) {
            errors_ = running_.get();
        }
        return errors_;
    }

  private:
    std::future<parser::Errors> running_;
    parser::Errors errors_;
};

Rejection rejection_of(parser::Errors errors, std::string_view text, const SourceNames& sources) {
    std::string message = report(errors, text, sources);
    return {std::move(errors), std::move(message), {}};
}

// The stages after conversion: the checks, and beside them the optimizer and the caller's work.
void check_and_optimize(std::string_view text, const FrontEndOptions& options,
                        FrontEndResult& result) {
    PendingChecks checks(result.positioned_rules);
    if (options.last == LastStage::optimize && checks.found().empty()) {
        try {
            result.rules = optimizer::optimize(parser::convert_rules(result.positioned_rules));
            if (options.beside_checks) {
                options.beside_checks(result);
            }
        } catch (const vorn_base::Failure& failure) {
            // A failed check is the run's error, whatever came after it.
            const parser::Errors& errors = checks.wait();
            result.rejection = errors.empty()
                                   ? failure_rejection(failure, text, result, options.sources)
                                   : rejection_of(errors, text, options.sources);
            return;
        } catch (...) {
            const parser::Errors& errors = checks.wait();
            if (errors.empty()) {
                throw;
            }
            result.rejection = rejection_of(errors, text, options.sources);
            return;
        }
    }
    const parser::Errors& errors = checks.wait();
    if (!errors.empty()) {
        result.rejection = rejection_of(errors, text, options.sources);
    }
}

// Every stage in order, up to the first that fails, which leaves its rejection in `result`;
// what has no place is thrown as `vorn_base::Failure`.
void run_stages(std::string_view text, const FrontEndOptions& options, FrontEndResult& result) {
    const SourceNames& sources = options.sources;
    auto parsed = parser::parse(Rule::grammar_rules, text);
    if (!parsed) {
        auto renamed = parsed.error().renamed_rules(
            [](Rule rule) { return std::string(parser::rename_meta_rule(rule)); });
        // See Note [syntax hints].
        std::string message = "error parsing\n" + in_source(renamed, text, sources).format();
        std::string hint = syntax_hint(parsed.error(), text).value_or("");
        if (!hint.empty()) {
            message += "\n  = hint: " + hint;
        }
        result.rejection = Rejection{{std::move(renamed)}, std::move(message), std::move(hint)};
        return;
    }
    const parser::Pairs& pairs = result.pairs.emplace(std::move(*parsed));
    if (options.check_names) {
        auto used_builtins = validator::validate_pairs(pairs);
        if (!used_builtins) {
            result.rejection = rejection_of(std::move(used_builtins).error(), text, sources);
            return;
        }
        result.used_builtins = std::move(used_builtins).value();
    }
    auto rules = parser::consume_rules_with_spans(pairs);
    if (!rules) {
        result.rejection = rejection_of(std::move(rules).error(), text, sources);
        return;
    }
    result.positioned_rules = std::move(rules).value();
    if (options.last == LastStage::convert) {
        return;
    }
    result.warnings = grammar_warnings(text, result.positioned_rules);
    check_and_optimize(text, options, result);
}

}  // namespace

FrontEndResult run_front_end(std::string_view text, const FrontEndOptions& options) {
    FrontEndResult result;
    try {
        run_stages(text, options, result);
    } catch (const vorn_base::Failure& failure) {
        result.rejection = failure_rejection(failure, text, result, options.sources);
    }
    return result;
}

Rejection failure_rejection(const vorn_base::Failure& failure, std::string_view text,
                            const FrontEndResult& result, const SourceNames& sources) {
    if (failure.message() == vorn_base::too_deep_message) {
        parser::Errors errors = too_deep_errors(result.positioned_rules);
        if (!errors.empty()) {
            return rejection_of(std::move(errors), text, sources);
        }
    }
    return Rejection{{}, failure.message(), {}};
}

FrontEndResult check_grammar(std::string_view text, const SourceNames& sources) {
    FrontEndOptions options;
    options.sources = sources;
    FrontEndResult result = run_front_end(text, options);
    if (result.rejection) {
        throw vorn_base::Failure(result.rejection->message);
    }
    return result;
}

}  // namespace vorn_meta
