#ifndef VORN_META_PARSER_GRAMMAR_HPP
#define VORN_META_PARSER_GRAMMAR_HPP

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "vorn/error.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/result.hpp"

/// The parser of vorn's own grammar language (the meta parser).
namespace vorn_meta::parser::grammar {

/// The rules of the grammar language, in the order they are defined, with `EOI` first.
enum class Rule : std::uint8_t {
    EOI,
    grammar_rules,
    grammar_rule,
    assignment_operator,
    opening_brace,
    closing_brace,
    opening_paren,
    closing_paren,
    opening_brack,
    closing_brack,
    modifier,
    silent_modifier,
    atomic_modifier,
    compound_atomic_modifier,
    non_atomic_modifier,
    tag_id,
    node_tag,
    expression,
    term,
    node,
    terminal,
    prefix_operator,
    infix_operator,
    postfix_operator,
    positive_predicate_operator,
    negative_predicate_operator,
    sequence_operator,
    choice_operator,
    optional_operator,
    repeat_operator,
    repeat_once_operator,
    repeat_exact,
    repeat_min,
    repeat_max,
    repeat_min_max,
    number,
    integer,
    comma,
    _push,
    _push_literal,
    peek_slice,
    identifier,
    alpha,
    alpha_num,
    string,
    insensitive_string,
    range,
    character,
    inner_str,
    inner_chr,
    escape,
    code,
    unicode,
    hex_digit,
    quote,
    single_quote,
    range_operator,
    newline,
    WHITESPACE,
    line_comment,
    block_comment,
    COMMENT,
    space,
    grammar_doc,
    line_doc,
    inner_doc,
};

/// The rule's name as written in the grammar of grammars.
constexpr std::string_view rule_name(Rule rule) noexcept {
    constexpr std::array<std::string_view, 66> names = {
        "EOI",
        "grammar_rules",
        "grammar_rule",
        "assignment_operator",
        "opening_brace",
        "closing_brace",
        "opening_paren",
        "closing_paren",
        "opening_brack",
        "closing_brack",
        "modifier",
        "silent_modifier",
        "atomic_modifier",
        "compound_atomic_modifier",
        "non_atomic_modifier",
        "tag_id",
        "node_tag",
        "expression",
        "term",
        "node",
        "terminal",
        "prefix_operator",
        "infix_operator",
        "postfix_operator",
        "positive_predicate_operator",
        "negative_predicate_operator",
        "sequence_operator",
        "choice_operator",
        "optional_operator",
        "repeat_operator",
        "repeat_once_operator",
        "repeat_exact",
        "repeat_min",
        "repeat_max",
        "repeat_min_max",
        "number",
        "integer",
        "comma",
        "_push",
        "_push_literal",
        "peek_slice",
        "identifier",
        "alpha",
        "alpha_num",
        "string",
        "insensitive_string",
        "range",
        "character",
        "inner_str",
        "inner_chr",
        "escape",
        "code",
        "unicode",
        "hex_digit",
        "quote",
        "single_quote",
        "range_operator",
        "newline",
        "WHITESPACE",
        "line_comment",
        "block_comment",
        "COMMENT",
        "space",
        "grammar_doc",
        "line_doc",
        "inner_doc",
    };
    return names[static_cast<std::size_t>(rule)];
}

/// Writes the rule's name.
inline std::ostream& operator<<(std::ostream& out, Rule rule) {
    return out << rule_name(rule);
}

/// Every rule, in declaration order.
const std::array<Rule, 66>& all_rules() noexcept;

/// The meta parser.
struct VornParser {
    using rule_type = Rule;

    /// Parses `input` from `rule`; every rule, `EOI` and the silent ones included, can start a
    /// parse. Returns the pairs, or the runtime's positioned syntax error.
    static vorn::Result<vorn::iterators::Pairs<Rule>, vorn::error::Error<Rule>> parse(
        Rule rule, std::string_view input);
};

}  // namespace vorn_meta::parser::grammar

#endif
