#ifndef VORN_LSP_GRAMMAR_ANALYSIS_HPP
#define VORN_LSP_GRAMMAR_ANALYSIS_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lower/pair_shape.hpp"
#include "meta/ast.hpp"

namespace vorn_lsp {

/// A stretch `[start, end)` of a document's text, in bytes.
struct ByteRange {
    std::size_t start = 0;  ///< the first byte
    std::size_t end = 0;    ///< one past the last byte
};

/// How serious a problem is, as the protocol numbers it.
enum class Severity { Error = 1, Warning = 2 };

/// One thing the front end found wrong with a grammar, at its place.
struct Problem {
    ByteRange range;      ///< where (a point error covers the character it points at)
    std::string message;  ///< the message, as `vorn check` shows it under the excerpt
    Severity severity;    ///< an error, or a warning
};

/// A rule's definition.
struct RuleDefinition {
    std::string name;      ///< the rule's name
    ByteRange name_range;  ///< where the name is written
    ByteRange range;       ///< the whole definition, from its name to its closing brace
    vorn_meta::ast::RuleType type = vorn_meta::ast::RuleType::Normal;  ///< its kind
    std::string doc;  ///< its `///` lines' texts joined by "\n"; empty if none
};

/// A name written in a grammar: a rule's own name or a call in a rule's body.
struct NameUse {
    std::string name;  ///< the name
    ByteRange range;   ///< where it is written
    bool definition;   ///< a rule's own name rather than a call
};

/// What an editor needs to know about one grammar document.
///
/// With a syntax error the meta parser gives no pairs, so `rules` are then only the definitions
/// a scan of the text finds (a name, `=`, perhaps a modifier and `{` at a line's start), each
/// `range` no more than its name, and `calls` every other word outside strings and comments
/// that could be a name: enough for completion, definitions, references and hovers while the
/// text is being typed (see Note [reading a grammar that does not parse]). `exact` says which
/// it is.
struct GrammarAnalysis {
    bool exact = false;                 ///< the grammar parsed: `rules` and `calls` are exact
    std::vector<RuleDefinition> rules;  ///< every definition, in text order (even duplicates)
    std::vector<NameUse> calls;         ///< every call of a name in a rule body, in text order
    std::vector<Problem> problems;      ///< errors first, then warnings, each in text order
    /// The shapes of the pairs of the rules, when the grammar checks (see Note [pair shapes]).
    std::optional<vorn_lower::GrammarShape> shape;

    /// The first definition of `name`, or nullptr.
    [[nodiscard]] const RuleDefinition* find_rule(std::string_view name) const;

    /// The shape of the pairs of rule `name`, or nullptr: for a rule that makes no pairs, and
    /// for a grammar that does not check.
    [[nodiscard]] const vorn_lower::PairShape* find_shape(std::string_view name) const;

    /// The name written at byte `offset` (a rule's name or a call, the offset inside it or
    /// just after it), or nothing.
    [[nodiscard]] std::optional<NameUse> name_at(std::size_t offset) const;
};

/// The analysis of the grammar `text`. Bounded for any text: the front end's depth guards end a
/// too-deep grammar with a problem at the start. Throws nothing but `std::bad_alloc`.
[[nodiscard]] GrammarAnalysis analyze_grammar(std::string_view text);

/// The word of identifier characters (ASCII letters, digits, `_`) around byte `offset` of
/// `text` (touching it from either side), or an empty range at `offset` if there is none.
[[nodiscard]] ByteRange word_at(std::string_view text, std::size_t offset) noexcept;

/// True if `name` can be a rule's name: an identifier (ASCII letters, digits and `_`, not
/// starting with a digit, nor with `PUSH`) that is no reserved word.
[[nodiscard]] bool is_valid_rule_name(std::string_view name);

}  // namespace vorn_lsp

#endif
