#ifndef VORN_META_VALIDATOR_PREDICATES_HPP
#define VORN_META_VALIDATOR_PREDICATES_HPP

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "meta/parser/parser.hpp"
#include "meta/validator/components.hpp"
#include "meta/validator/rule_map.hpp"

namespace vorn_meta::validator {

/// Grammars with fewer rules than this are checked on the calling thread alone: a thread
/// costs more than it saves on them.
inline constexpr std::size_t parallel_rules = 1024;

/// The names a check starts from: rules held false while it runs.
using Trace = std::vector<std::string>;

/// The rule map with the tables of `is_non_failing` and `is_non_progressing` for every rule,
/// so that the checks ask them in near-constant time. See Note [validation cost].
class Context {
  public:
    /// The tables of `rules`, built at once (side by side for a large grammar).
    explicit Context(RuleMap rules);

    /// The rules, by name.
    [[nodiscard]] const RuleMap& rules() const { return rules_; }

    /// is_non_failing of `expr`, a part of the body of the rule of index `rule` (in the order
    /// of `rules()`), with a trace of just that rule.
    [[nodiscard]] bool non_failing_in_rule(const parser::ParserExpr& expr, std::size_t rule) const;
    /// is_non_progressing of `expr`, a part of the body of the rule of index `rule`, with a
    /// trace of just that rule.
    [[nodiscard]] bool non_progressing_in_rule(const parser::ParserExpr& expr,
                                               std::size_t rule) const;

    /// is_non_failing of `expr` with an empty trace: read from the table, so that checks may
    /// run on several threads at once.
    [[nodiscard]] bool non_failing(const parser::ParserExpr& expr) const;
    /// is_non_progressing of `expr` with an empty trace, read from the table.
    [[nodiscard]] bool non_progressing(const parser::ParserExpr& expr) const;

    /// is_non_failing of `expr`, starting from `trace`.
    [[nodiscard]] bool non_failing(const parser::ParserExpr& expr, const Trace& trace);
    /// is_non_progressing of `expr`, starting from `trace`.
    [[nodiscard]] bool non_progressing(const parser::ParserExpr& expr, const Trace& trace);

  private:
    class Held;

    // One predicate's references and values.
    struct Predicate {
        std::vector<std::vector<std::size_t>> callers;  // who can follow a reference to a rule
        Components components;                          // of the references that can be followed
        std::vector<std::vector<std::size_t>> members;  // each component's rules
        std::vector<char> base;                         // every rule's value, empty trace
        std::map<std::pair<const parser::ParserExpr*, std::vector<std::string>>, bool> answers;
    };

    template <bool Progress>
    void build(Predicate& p);
    template <bool Progress>
    void solve(const Predicate& p, const std::vector<std::size_t>& scope, Held held,
               std::vector<char>& values) const;
    template <bool Progress>
    bool query_in_rule(const Predicate& p, const parser::ParserExpr& expr, std::size_t home) const;
    template <bool Progress>
    bool query(Predicate& p, const parser::ParserExpr& expr, const Trace& trace);
    template <bool Progress>
    bool evaluate(const parser::ParserExpr& expr, Held held, const std::vector<char>& values) const;

    RuleMap rules_;
    std::vector<std::string_view> names_;
    std::vector<const parser::ParserNode*> bodies_;
    std::unordered_map<std::string_view, std::size_t> index_;
    Predicate failing_;
    Predicate progress_;
};

}  // namespace vorn_meta::validator

#endif
