#ifndef VORN_LOWER_LEAD_ANALYSIS_HPP
#define VORN_LOWER_LEAD_ANALYSIS_HPP

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lower/context.hpp"
#include "lower/symbol_set.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_lower {

// Note [next-symbol leads]
// Before trying an expression, a parser can look at the next symbol (the byte at the position,
// or the end) and know that the expression cannot succeed there, and sometimes also exactly
// what its failure leaves behind. The lead of an expression says both, for the state's
// combinators as the plain forms call them, with error detail off and outside negative
// predicates (where the fast forms never look ahead):
//
// - `may_start` is every symbol at which the expression may succeed. It over-approximates:
//   where the next symbol is not in it, the expression fails for any rest of the input. It is
//   made of two parts, also over-approximations: `empty_start`, where the expression may
//   succeed without consuming, and `consume_start`, where it may succeed having consumed.
//   Expressions that may succeed without consuming (`e?`, `e*`, `SOI`, the stack built-ins)
//   have every symbol in `empty_start`, except `&e`, which succeeds exactly where `e` does,
//   `!e`, which fails where `e` certainly succeeds (`succeeds_known`: a byte a one-byte terminal
//   takes, any byte for `ANY`, the ASCII bytes of a class or range, every symbol for `e?`), and
//   `EOI`, which succeeds only at the end. A sequence consumes from the symbol where its first
//   term consumes, or where a run of terms that succeed there without consuming is followed
//   by a term that consumes or by an implicit skip that does (the skip consumes only where
//   `WHITESPACE` or `COMMENT` does); it succeeds without consuming only where every term
//   does.
// - `fails_known` is the part of the complement of `may_start` at which the failure is fully
//   known: the expression fails at once, at the position it started at, having appended
//   exactly `if_non_atomic` (or `if_atomic`, in atomic state) to the rule attempts recorded
//   there, and changed nothing else (position, pairs, stack). A failure there never reaches
//   past the position, so nothing is recorded anywhere else. A terminal records nothing; a
//   choice fails where every alternative does, recording theirs in order; `&e` fails as `e`;
//   `!e` fails where `e` certainly succeeds, and passes where it fails known, recording
//   nothing, when `e` calls no rule that records (inside a negation, rules that succeed are
//   recorded as negative attempts); a rule's failure applies `ParserState::track` to what its body
//   recorded: one record stays, none or several are replaced by the rule itself, and in atomic
//   state the rule adds nothing.
// - `passes_known` is where the expression certainly succeeds without consuming, having
//   appended a known list of records: `e?` and `e*` where `e` fails known, `EOI` at the end,
//   an empty literal, a choice whose alternatives fail known up to one that passes known.
//   What it makes besides (pairs, stack pushes) is not part of it. A sequence fails known at a
//   symbol where its first terms pass known, the implicit skip between them (if one stands
//   there) fails recording nothing, and the next term fails known; its records are theirs in
//   order.
// - The records are one list for the whole of `fails_known` (and of `passes_known`), never a
//   function of the symbol: where the parts of a choice or of a sequence would record
//   different lists at different symbols, only the symbols of the first list found are kept.
// - Appending a list of records at position p is what `ParserState::track` does for a rule
//   recorded there with no nested record, for each rule of the list in turn: nothing while
//   records stand at a later position; past the position they stand at, those are dropped and
//   p becomes the position; then the rule joins the positive attempts. So skipping an
//   expression at a symbol of `fails_known` and appending its list leaves the attempts as
//   trying it would.
// - A grammar that recurses on the left (rejected by the validator) or calls an undefined name
//   gets the lead that says nothing: every symbol, no known failure.

/// What the analysis knows about one expression. See Note [next-symbol leads].
struct Lead {
    /// Every symbol at which the expression may succeed when tried: where the next symbol is not
    /// in it, the expression certainly fails (a sound over-approximation; every symbol when
    /// unknown).
    SymbolSet may_start = SymbolSet::all_symbols();
    /// The symbols at which the expression certainly fails and what that failure leaves in the
    /// rule attempts is known; a subset of the complement of `may_start`, empty when unknown.
    SymbolSet fails_known;
    /// The rules such a failure records, in order, when tried with the state's atomicity
    /// `NonAtomic` or `CompoundAtomic`. Rule names as in the grammar (`EOI` included: it is a
    /// rule with a pair of its own).
    std::vector<std::string> if_non_atomic;
    /// The rules such a failure records, in order, when tried with the state's atomicity
    /// `Atomic` (only those of non-atomic and compound-atomic rules, which leave it).
    std::vector<std::string> if_atomic;
    /// The symbols at which the expression certainly succeeds without consuming input and what
    /// it leaves in the rule attempts is known (the failures inside it, as `passes_if_...`
    /// say; pairs and stack pushes are not covered); disjoint from `fails_known`, a subset of
    /// `empty_start`, empty when unknown. What a sequence's failure after such terms records
    /// is known too.
    SymbolSet passes_known;
    /// The rules such a success records, in order, in non-atomic or compound-atomic state.
    std::vector<std::string> passes_if_non_atomic;
    /// The rules such a success records, in order, in atomic state.
    std::vector<std::string> passes_if_atomic;
    /// The symbols at which the expression certainly succeeds, whatever follows and in any
    /// atomicity, consuming or not (an under-approximation: empty when unknown). What `!e`
    /// may start with is its complement.
    SymbolSet succeeds_known;
    /// The symbols at which the expression may succeed without consuming input (a sound
    /// over-approximation, like `may_start`).
    SymbolSet empty_start = SymbolSet::all_symbols();
    /// The symbols at which the expression may succeed having consumed input (a sound
    /// over-approximation). `may_start` is this and `empty_start` together.
    SymbolSet consume_start = SymbolSet::all_bytes();

    /// Whether the expression may succeed without consuming input.
    [[nodiscard]] bool may_be_empty() const { return !empty_start.none(); }
    /// Whether the expression certainly never consumes input.
    [[nodiscard]] bool never_consumes() const { return consume_start.none(); }

    /// The lead that says nothing: every symbol, no known failure.
    [[nodiscard]] static Lead unknown() { return {}; }

    /// Same sets and records.
    friend bool operator==(const Lead& a, const Lead& b) {
        return a.may_start == b.may_start && a.fails_known == b.fails_known &&
               a.if_non_atomic == b.if_non_atomic && a.if_atomic == b.if_atomic &&
               a.passes_known == b.passes_known && a.succeeds_known == b.succeeds_known &&
               a.passes_if_non_atomic == b.passes_if_non_atomic &&
               a.passes_if_atomic == b.passes_if_atomic && a.empty_start == b.empty_start &&
               a.consume_start == b.consume_start;
    }
    /// Not `a == b`.
    friend bool operator!=(const Lead& a, const Lead& b) { return !(a == b); }
};

/// The leads of a grammar's rules and of the expressions in them (see Note [next-symbol
/// leads]), for the generator's choices that look at the next byte before trying their
/// alternatives. Every rule and built-in is analysed once, on construction; the object keeps
/// no reference to the rules.
class LeadAnalysis {
  public:
    /// The analysis of the grammar of `rules` (optimized, in any order). Throws
    /// `vorn_base::Failure` for a grammar nested too deeply for this thread's stack, as the
    /// generator does.
    explicit LeadAnalysis(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

    /// The lead of `expr` lowered in `context` (the context of the rule body it stands in).
    /// The rules it calls are those of the grammar analysed. Throws `vorn_base::Failure` for an
    /// expression nested too deeply for this thread's stack.
    [[nodiscard]] Lead lead(const vorn_meta::optimizer::OptimizedExpr& expr, Context context) const;

    /// The lead of a call of the rule or built-in `name` (a rule of the grammar wins over a
    /// built-in of the same name); the lead that says nothing for any other name.
    [[nodiscard]] const Lead& rule_lead(std::string_view name) const;

    /// The symbols at which the implicit skip may consume: where `WHITESPACE` or `COMMENT` may
    /// succeed having consumed (empty when the grammar defines neither).
    [[nodiscard]] const SymbolSet& skip_start() const noexcept { return skip_.start; }

    /// The symbols at which the implicit skip, when it runs, certainly consumes nothing and
    /// records nothing: where `WHITESPACE` and `COMMENT` both fail so (every symbol when the
    /// grammar defines neither).
    [[nodiscard]] const SymbolSet& skip_quiet() const noexcept { return skip_.quiet; }

    /// What the analysis knows of the implicit skip.
    struct SkipLead {
        SymbolSet start;                             ///< where it may consume
        SymbolSet quiet = SymbolSet::all_symbols();  ///< where it does nothing
    };

  private:
    std::map<std::string, Lead, std::less<>> leads_;
    // Whether a call of each rule or built-in may record a rule attempt.
    std::map<std::string, bool, std::less<>> recording_;
    SkipLead skip_;
};

}  // namespace vorn_lower

#endif
