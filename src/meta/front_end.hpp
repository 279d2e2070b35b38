#ifndef VORN_META_FRONT_END_HPP
#define VORN_META_FRONT_END_HPP

#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meta/optimizer/optimized_expr.hpp"
#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"

namespace vorn_meta {

// Note [front end stages]
// The front end is a row of stages, each a function that returns what the next one reads:
//
//     parse_grammar   the meta parser's pairs, the rule names checked, the built-ins used
//     position_rules  the rules converted from the pairs, with positions
//     start_checks    the expression checks of those rules, perhaps still running
//     optimize_rules  the optimized rules
//     wait            (on the checks) the checks' outcome
//
// Its callers run them in this order and may do their own work between them: `vorn generate`
// reads the doc comments from the pairs (`docs::consume`) and generates code between
// `optimize_rules` and `wait`. Every failure throws `Failure` with the run's one message:
// "error parsing \n" and the rendered syntax error (meta rule names in their display forms),
// or "grammar error\n\n" and every error of the failing check. When the text is several
// sources joined, `sources` describes them and each error is shown in the source it lies in,
// named by its path (see `in_source`). The text must outlive everything the stages return:
// pairs and positioned rules refer into it. `check_grammar` runs every stage.

/// A grammar as the meta parser read it, its rule names checked.
struct ParsedGrammar {
    /// The meta parser's top-level pairs, referring into the grammar text.
    parser::Pairs pairs;
    /// The built-ins the grammar calls without defining them, each once.
    std::vector<std::string> used_builtins;
};

/// The first stage (see Note [front end stages]): parses `text` with the meta parser and checks
/// the rule names.
[[nodiscard]] ParsedGrammar parse_grammar(std::string_view text, const SourceNames& sources = {});

/// The rules of `parsed` converted from its pairs, with positions (see Note [front end stages]).
/// `text` and `sources` are those `parsed` was read from.
[[nodiscard]] std::vector<parser::ParserRule> position_rules(const ParsedGrammar& parsed,
                                                             std::string_view text,
                                                             const SourceNames& sources = {});

/// The expression checks of a grammar's rules, which may still be running beside the later
/// stages (see Note [checks beside the later stages]).
class PendingChecks {
  public:
    /// Checks that have all passed.
    PendingChecks() = default;
    /// Checks running in `running`.
    explicit PendingChecks(std::future<void> running) : running_(std::move(running)) {}

    /// Waits for the checks to end. Throws `Failure` with every error of the failing check, if
    /// one failed; then, and on every later call, returns at once.
    void wait();

    /// For a handler of what a later stage threw: waits for the checks and throws the failure
    /// of a failed check in its place, or else rethrows it. Call only while an exception is
    /// handled.
    [[noreturn]] void wait_and_rethrow();

  private:
    std::future<void> running_;
};

/// Starts the expression checks of `rules` (see Note [front end stages]): on the calling thread
/// for a small grammar, so that a failed check throws here, and on a thread of their own for a
/// large one, whose failure `wait` throws. `rules` must stay as it is until `wait` returns: the
/// checks read it. `text` and `sources` are those the rules were read from.
[[nodiscard]] PendingChecks start_checks(const std::vector<parser::ParserRule>& rules,
                                         std::string_view text, const SourceNames& sources = {});

/// The optimized rules of `rules`, in definition order (see Note [front end stages]). Sound for
/// any rules `position_rules` returns, checked or not.
[[nodiscard]] std::vector<optimizer::OptimizedRule> optimize_rules(
    const std::vector<parser::ParserRule>& rules);

/// A grammar that passed every check, with what the later stages read.
struct CheckedGrammar {
    /// The built-ins the grammar calls without defining them, each once.
    std::vector<std::string> used_builtins;
    /// The rules as converted from the grammar text, with positions.
    std::vector<parser::ParserRule> positioned_rules;
    /// The optimized rules, in definition order.
    std::vector<optimizer::OptimizedRule> rules;
};

/// The whole front end over `text`: every stage in order (see Note [front end stages]), the
/// checks of a large grammar beside the optimizer. `text` must outlive the result (positioned
/// rules refer into it).
[[nodiscard]] CheckedGrammar check_grammar(std::string_view text, const SourceNames& sources = {});

}  // namespace vorn_meta

#endif
