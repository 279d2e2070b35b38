#ifndef VORN_META_FRONT_END_HPP
#define VORN_META_FRONT_END_HPP

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"

namespace vorn_meta {

// Note [front end stages]
// The front end is one row of stages, run by `run_front_end` alone, each reading what the one
// before it made:
//
//     parse       the meta parser's pairs
//     names       the rule names checked, the built-ins used
//     convert     the rules converted from the pairs, with positions
//     check       their warnings, and the expression checks, perhaps still running
//     optimize    the optimized rules
//     beside      the caller's own work beside the checks (`vorn generate` generates here)
//     wait        (on the checks) the checks' outcome
//
// The run stops at the first stage that fails and returns what it has, with the failure as a
// value (`Rejection`): its errors at their places and the run's one message, "error parsing\n"
// and the rendered syntax error (meta rule names in their display forms), with a line
// "  = hint: ..." where a habit of other notations explains it (Note [syntax hints]), "grammar
// error\n\n" and every error of the failing stage, or the text of a failure with no place (a
// grammar nested too deeply for the thread's stack). When the text is several sources joined,
// `FrontEndOptions::sources` describes them and each error of the message is shown in the
// source it lies in, named by its path (see `in_source`). The command, the interpreter, the
// language server, the formatter and the playground's engine each adapt that value; none runs
// the stages itself.

/// What ended a front-end run early (see Note [front end stages]).
struct Rejection {
    /// The errors of the stage that failed, each at its place in the grammar text (not yet
    /// moved into their sources): the syntax error (one, its meta rules named as in messages),
    /// the rule-name errors, the error of the rule that failed to convert, or every finding of
    /// the expression checks. Empty for a failure that has no place.
    parser::Errors errors;
    /// The run's one message, exactly as `vorn check` shows it after "error: ".
    std::string message;
    /// For a syntax error that a habit of other notations explains, the text of the message's
    /// "  = hint: ..." line (see Note [syntax hints]); else empty. For a tool that shows the
    /// errors one by one rather than the message.
    std::string hint;
};

struct FrontEndResult;

/// The last stage a run goes through (see Note [front end stages]).
enum class LastStage : unsigned char {
    convert,   ///< stop once the rules are converted (the formatter's question: does it read?)
    check,     ///< stop once the checks are done (an editor's question: what is wrong?)
    optimize,  ///< go on to the optimized rules and the work beside the checks
};

/// How `run_front_end` runs.
struct FrontEndOptions {
    /// The sources the text joins, which the message names (see `in_source`); none for one
    /// unnamed text.
    SourceNames sources;
    /// Check the rule names (and find the built-ins used). Off for a tool that reads a grammar
    /// whose names may still be wrong (the formatter).
    bool check_names = true;
    /// Where the run stops when nothing fails before.
    LastStage last = LastStage::optimize;
    /// Work run with the optimized rules while the checks of a large grammar may still run
    /// (see Note [checks beside the later stages]); for `LastStage::optimize` only. It may take
    /// (move) what it reads out of the result. A `vorn_base::Failure` it throws ends the run as
    /// a failure with no place; anything else it throws is passed on, unless a check failed:
    /// a failed check is the run's outcome, whatever came after it.
    std::function<void(FrontEndResult&)> beside_checks;
};

/// What a front-end run made, stage by stage (see Note [front end stages]): every field up to
/// the stage that failed or the last stage run. Refers into the grammar text, which must
/// outlive it.
struct FrontEndResult {
    /// The meta parser's top-level pairs; none when the text did not parse.
    std::optional<parser::Pairs> pairs;
    /// The built-ins the grammar calls without defining them, each once.
    std::vector<std::string> used_builtins;
    /// The rules as converted from the grammar text, with positions.
    std::vector<parser::ParserRule> positioned_rules;
    /// What the converted grammar most likely got wrong without being unsound
    /// (`grammar_warnings`).
    parser::Errors warnings;
    /// The optimized rules, in definition order.
    std::vector<optimizer::OptimizedRule> rules;
    /// What ended the run early; none when every stage passed.
    std::optional<Rejection> rejection;
};

/// Runs the front end over `text` (see Note [front end stages]), the checks of a large grammar
/// beside the optimizer and `options.beside_checks`. Throws only what `beside_checks` throws
/// (but `vorn_base::Failure`) and `std::bad_alloc`.
[[nodiscard]] FrontEndResult run_front_end(std::string_view text,
                                           const FrontEndOptions& options = {});

/// What ends a run over `text` that `failure` stopped once `result`'s rules were converted (in
/// the front end, or in a later stage such as the lowering): for a grammar too deep for a
/// walk's stack, the error that names its most deeply nested rule, at that rule (see Note
/// [naming the deep rule]); for any other failure, its message with no place.
[[nodiscard]] Rejection failure_rejection(const vorn_base::Failure& failure, std::string_view text,
                                          const FrontEndResult& result,
                                          const SourceNames& sources = {});

/// The whole front end over `text` for a grammar that must be sound: `run_front_end`'s result,
/// or `vorn_base::Failure` with the rejection's message. `text` must outlive the result.
[[nodiscard]] FrontEndResult check_grammar(std::string_view text, const SourceNames& sources = {});

}  // namespace vorn_meta

#endif
