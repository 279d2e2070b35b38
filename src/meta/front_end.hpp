#ifndef VORN_META_FRONT_END_HPP
#define VORN_META_FRONT_END_HPP

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/optimizer/optimized_expr.hpp"
#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"

namespace vorn_meta {

/// A grammar that passed every check, with what the later stages read.
struct CheckedGrammar {
    /// The built-ins the grammar calls without defining them, each once.
    std::vector<std::string> used_builtins;
    /// The rules as converted from the grammar text, with positions.
    std::vector<parser::ParserRule> positioned_rules;
    /// The optimized rules, in definition order.
    std::vector<optimizer::OptimizedRule> rules;
};

/// What a caller of `check_grammar` does along the way.
struct FrontEndStages {
    /// Called with the meta parser's pairs before the rules are converted (doc comments are
    /// read from them). The pairs refer into the grammar text.
    std::function<void(const parser::Pairs&)> inspect_pairs;
    /// Called with the optimized grammar before `check_grammar` returns it. For a large
    /// grammar it runs while the expression checks are still going on, so it must not report
    /// anything by itself: if a check fails, its error is thrown instead of whatever this
    /// stage returned or threw, and it must leave `positioned_rules` alone, which the checks
    /// are reading. See Note [checks beside the later stages].
    std::function<void(CheckedGrammar&)> after_optimizing;
};

/// The grammar front end: parses `text` with the meta parser, checks the rule names, converts
/// the rules, checks their expressions and optimizes them. Every failure throws `Failure` with
/// the run's one message: "error parsing \n" and the rendered syntax error (meta rule names in
/// their display forms), or "grammar error\n\n" and every error of the failing check. When
/// `text` is several sources joined, `sources` describes them and each error is shown in the
/// source it lies in, named by its path (see `in_source`). `text` must outlive the result
/// (positioned rules refer into it).
CheckedGrammar check_grammar(std::string_view text, const FrontEndStages& stages = {},
                             const SourceNames& sources = {});

}  // namespace vorn_meta

#endif
