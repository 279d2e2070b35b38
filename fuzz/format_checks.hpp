#ifndef VORN_FUZZ_FORMAT_CHECKS_HPP
#define VORN_FUZZ_FORMAT_CHECKS_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "fmt/format.hpp"
#include "meta/ast.hpp"
#include "meta/docs.hpp"
#include "meta/front_end.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/parser/parser.hpp"

namespace vorn_fuzz {

/// A grammar as the front end reads it before its checks: its rules without positions and its
/// doc comments.
struct ReadGrammar {
    std::vector<vorn_meta::ast::Rule> rules;  ///< the rules, in order
    vorn_meta::docs::DocComment docs;         ///< the grammar's and the rules' doc comments
};

/// `text` read by the meta parser and converted into rules, or nothing when either rejects it:
/// what the formatter must accept.
inline std::optional<ReadGrammar> read_grammar(std::string_view text) {
    vorn_meta::FrontEndOptions options;
    options.check_names = false;
    options.last = vorn_meta::LastStage::convert;
    const vorn_meta::FrontEndResult grammar = vorn_meta::run_front_end(text, options);
    if (grammar.rejection) {
        return std::nullopt;
    }
    try {
        return ReadGrammar{vorn_meta::parser::convert_rules(grammar.positioned_rules),
                           vorn_meta::docs::consume(*grammar.pairs)};
    } catch (const vorn_base::Failure&) {
        return std::nullopt;
    }
}

/// The optimized rules of `text`, one line each in grammar notation, or nothing when the front
/// end rejects the grammar.
inline std::optional<std::string> optimized_rules(std::string_view text) {
    try {
        std::string shown;
        for (const auto& rule : vorn_meta::check_grammar(text).rules) {
            shown += rule.name + ' ' + std::to_string(static_cast<int>(rule.ty)) + ' ' +
                     vorn_meta::optimizer::to_string(rule.expr) + '\n';
        }
        return shown;
    } catch (const vorn_base::Failure&) {
        return std::nullopt;
    }
}

/// What is wrong with how `text` formats, or nothing. The formatter must refuse exactly the
/// grammars the front end cannot read; a grammar it formats must read back as the same rules
/// (rule by rule, before and after optimization) with the same doc comments, and formatting
/// it again must change nothing. A grammar too deep for the thread's stack may be refused.
inline std::optional<std::string> format_fault(std::string_view text) {
    std::string formatted;
    try {
        formatted = vorn_fmt::format_grammar(text);
    } catch (const vorn_base::Failure& failure) {
        if (std::string_view(failure.what()) != vorn_base::too_deep_message && read_grammar(text)) {
            return "refused a grammar the front end reads: " + std::string(failure.what());
        }
        return std::nullopt;
    }
    const std::optional<ReadGrammar> before = read_grammar(text);
    if (!before) {
        return std::string("formatted a grammar the front end rejects");
    }
    const std::optional<ReadGrammar> after = read_grammar(formatted);
    if (!after) {
        return "the formatted grammar does not read:\n" + formatted;
    }
    if (after->rules != before->rules) {
        return "the formatted grammar's rules differ:\n" + formatted;
    }
    if (after->docs.grammar_doc != before->docs.grammar_doc ||
        after->docs.line_docs != before->docs.line_docs) {
        return "the formatted grammar's doc comments differ:\n" + formatted;
    }
    try {
        if (vorn_fmt::format_grammar(formatted) != formatted) {
            return "formatting twice changes the grammar:\n" + formatted;
        }
    } catch (const vorn_base::Failure& failure) {
        return "refused the formatted grammar: " + std::string(failure.what());
    }
    if (optimized_rules(formatted) != optimized_rules(text)) {
        return "the formatted grammar's optimized rules differ:\n" + formatted;
    }
    return std::nullopt;
}

}  // namespace vorn_fuzz

#endif
