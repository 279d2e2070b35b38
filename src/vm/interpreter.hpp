#ifndef VORN_VM_INTERPRETER_HPP
#define VORN_VM_INTERPRETER_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lower/forms.hpp"
#include "meta/coverage_items.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "vm/observer.hpp"
#include "vm/rule.hpp"
#include "vorn/error.hpp"
#include "vorn/iterators/pairs.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/result.hpp"

namespace vorn_vm {

/// The pairs of an interpreted parse.
using Pairs = vorn::iterators::Pairs<Rule>;
/// The error of an interpreted parse.
using Error = vorn::error::Error<Rule>;
/// A coverage item no parse matched yet (see `Interpreter::coverage`).
inline constexpr std::uint8_t coverage_unmatched = 0;
/// A coverage item a parse matched.
inline constexpr std::uint8_t coverage_matched = 1;
/// A coverage item whose place no node runs.
inline constexpr std::uint8_t coverage_untracked = 2;

/// What an interpreted parse gives: its pairs, or its error.
using ParseResult = vorn::Result<Pairs, Error>;

/// A grammar ready to parse with: its optimized rules run on the runtime's `ParserState` in the
/// forms the generator emits (see Note [interpreted forms]), so that an interpreted parse and
/// a parse by the generated parser of the same grammar give the same pairs and the same
/// errors, and call the state the same number of times, so they reach the call limit alike.
/// The nesting depth limit is a budget of machine stack, of which the interpreter spends
/// several times more per nesting level than generated code: it nests about a sixth as deep
/// on the same stack, and ends with the same "nesting depth limit reached" past its limit.
///
/// Its rules are named through the process-wide name table (see Note [interpreted rule
/// names]): its pairs and errors must not outlive it. Movable, not copyable; parsing is
/// `const` and may run on several threads at once.
class Interpreter {
  public:
    /// The grammar of a checked grammar's optimized rules, where `used_builtins` are the
    /// built-ins it calls without defining them (what `vorn_meta::check_grammar` gives), run
    /// in `forms` (both give the same outcomes: see Note [fast and plain forms]). Throws
    /// `vorn_base::Failure` for a grammar nested too deeply to prepare on this thread's stack (the
    /// generator fails on it too), or when the name table has no room for its rules.
    Interpreter(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                const std::vector<std::string>& used_builtins,
                vorn_lower::Forms forms = vorn_lower::Forms::Fast);

    /// The grammar of a checked grammar's optimized rules, as above, run in the plain forms
    /// with grammar coverage: every parse marks the `items` it matched (see Note [coverage
    /// probes]). Parses of such an interpreter must not run on several threads at once.
    Interpreter(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                const std::vector<std::string>& used_builtins,
                const std::vector<vorn_meta::CoverageItem>& items);

    /// The grammar of `text`, through the whole front end, run in `forms`. Throws
    /// `vorn_base::Failure` with the front end's message for a grammar it rejects, or as the
    /// constructor does.
    [[nodiscard]] static Interpreter from_grammar(
        std::string_view text, vorn_lower::Forms forms = vorn_lower::Forms::Fast);

    /// Takes over `other`'s grammar; `other` is left fit only for destruction or assignment.
    Interpreter(Interpreter&& other) noexcept;
    /// Takes over `other`'s grammar.
    Interpreter& operator=(Interpreter&& other) noexcept;
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;
    ~Interpreter();

    /// Every rule, in the order of the generated enumeration: `EOI` first when the grammar
    /// calls it, then the grammar's rules in definition order.
    [[nodiscard]] const std::vector<Rule>& rules() const noexcept;

    /// The rule called `name` (`EOI` included when the grammar calls it), or nothing.
    [[nodiscard]] std::optional<Rule> find_rule(std::string_view name) const;

    /// Parses `input` from `rule`, as the generated parser's `parse` does: the pairs, or the
    /// error at the farthest failure (see `vorn::state`). The input must outlive the pairs.
    /// Throws `std::invalid_argument` for a rule of another grammar.
    [[nodiscard]] ParseResult parse(Rule rule, std::string_view input) const;

    /// Per coverage item of the constructor's `items`, what the parses so far found: one of
    /// `coverage_unmatched`, `coverage_matched` or `coverage_untracked` (no node runs its
    /// place, see Note [what coverage counts]). Empty without coverage.
    [[nodiscard]] std::vector<std::uint8_t> coverage() const;

    /// Forgets what the parses so far matched, so that `coverage` tells of the parses after
    /// this call alone. Nothing without coverage.
    void reset_coverage() const noexcept;
    /// Parses as `parse(rule, input)` does, with the same result, telling `observer` of every
    /// run and every attempt of the grammar's rules (see Note [observing a parse]). The first
    /// observed parse of a grammar links the program that observes (under a lock; parses on
    /// several threads may observe at once, each with its own observer). A parse whose observed
    /// run meets the nesting depth limit runs again, unobserved, for its result. Throws what the
    /// observer throws, and as `parse` does.
    [[nodiscard]] ParseResult parse(Rule rule, std::string_view input, Observer& observer) const;

    /// Runs `rule` on `state`, as the generated rule function would. Throws
    /// `std::invalid_argument` for a rule of another grammar.
    bool run(Rule rule, State& state) const;

  private:
    struct Grammar;
    std::unique_ptr<Grammar> grammar_;
};

}  // namespace vorn_vm

#endif
