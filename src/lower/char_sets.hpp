#ifndef VORN_LOWER_CHAR_SETS_HPP
#define VORN_LOWER_CHAR_SETS_HPP

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lower/context.hpp"
#include "meta/optimizer/optimized_expr.hpp"
#include "vorn/byte_set.hpp"

namespace vorn_lower {

// Note [character sets]
// A choice whose alternatives each match one ASCII character (one-byte literals, either case
// of a one-byte letter, ranges below 0x80, the ASCII class built-ins) is a set of bytes: on
// valid UTF-8 it matches exactly when the next byte is in the set, and then consumes that one
// byte. The fast forms test it once (`vorn::ByteSet`). Calls of silent rules are followed when
// the call adds nothing of its own (no pair, no change of atomicity: see Note [rule wrappers]),
// since calling such a rule is running its body.
//
// In atomic context, where no implicit skip runs, two repetitions of sets are loops over bytes
// with nothing to record while error detail is off: `set*` and `(!set ~ ANY)*`; and
// `(!(s1 | s2 | ...) ~ ANY)*` over literals is a search for the first of them (none may be
// empty, nor start with a byte that continues a character, so that the search stops only where
// the loop over characters would). A repetition of
// a choice that starts with one of those, `(set | rest)*` or `((!set ~ ANY) | rest)*`, is the
// byte loop with `rest` tried wherever it stops.

/// The rules of a grammar by name.
class RuleTable {
  public:
    /// The table of `rules`, which must outlive it.
    explicit RuleTable(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

    /// The rule called `name`, or nullptr for a built-in.
    [[nodiscard]] const vorn_meta::optimizer::OptimizedRule* find(std::string_view name) const;

  private:
    std::unordered_map<std::string_view, const vorn_meta::optimizer::OptimizedRule*> by_name_;
};

/// An expression with the context it is lowered in.
struct InContext {
    const vorn_meta::optimizer::OptimizedExpr* expr = nullptr;  ///< the expression
    Context context = Context::NonAtomic;                       ///< where it is lowered
};

/// What `expr`, lowered in `context`, runs: the body of the silent rule it calls, followed
/// through further such calls, if the calls add nothing of their own (see Note [character
/// sets]); else `expr` itself.
[[nodiscard]] InContext through_calls(const vorn_meta::optimizer::OptimizedExpr& expr,
                                      Context context, const RuleTable& rules);

/// The members of `expr` as a set of characters, in the order the choice tries them, or
/// nothing if it is no such choice. See Note [character sets].
[[nodiscard]] std::optional<std::vector<vorn::SetMember>> char_set(
    const vorn_meta::optimizer::OptimizedExpr& expr, const RuleTable& rules);

/// The bytes whose runs `expr*` consumes, if `expr` is a choice of ASCII literals (through
/// silent rules, `NEWLINE` and the ASCII classes) such that every byte of every literal is
/// also an alternative of its own: `" " | "\t" | "\r\n" | "\n" | "\r"`. Then `expr*` moves
/// past exactly the longest run of those bytes, whatever the order of the alternatives (each
/// byte of the run matches at least its own alternative, and every alternative consumes only
/// such bytes). As members of single bytes, for a `vorn::ByteSet`; nothing if `expr` is no such
/// choice.
[[nodiscard]] std::optional<std::vector<vorn::SetMember>> byte_run(
    const vorn_meta::optimizer::OptimizedExpr& expr, const RuleTable& rules);

/// Whether `expr`, lowered in `context`, is made of terminals alone: literals, ranges, the
/// built-ins that match characters (`ANY`, the ASCII classes, `NEWLINE`, Unicode properties,
/// `SOI`), `skip_until`, and sequences, choices, options, repetitions and predicates of them,
/// with no stack touched, no rule called but (in atomic context, where no rule's body skips)
/// silent rules that add nothing to their bodies and whose bodies are made so, and (in
/// non-atomic context, where sequences and repetitions skip) no sequence of several terms nor
/// repetition. Such an expression leaves
/// nothing in the token queue or the stack, and records nothing in a fast run.
[[nodiscard]] bool made_of_terminals(const vorn_meta::optimizer::OptimizedExpr& expr,
                                     Context context, const RuleTable& rules);

/// The literals of `expr`, in the order its choice tries them, if it is a choice of non-empty
/// literals (through silent rules, `NEWLINE`, and one-byte members of sets); nothing otherwise.
[[nodiscard]] std::optional<std::vector<std::string>> literal_choice(
    const vorn_meta::optimizer::OptimizedExpr& expr, const RuleTable& rules);

/// Whether `expr` calls no rule of the grammar (built-ins aside): then a change of atomicity
/// around it, where it is also made of terminals alone, is seen by nothing inside.
[[nodiscard]] bool calls_no_rule(const vorn_meta::optimizer::OptimizedExpr& expr,
                                 const RuleTable& rules);

/// A repetition in atomic context that runs as a loop over bytes. See Note [character sets].
struct ScanLoop {
    /// Which bytes the loop moves past.
    enum class Kind : std::uint8_t {
        InSet,       ///< `set*`: the bytes in the set
        NotSet,      ///< `(!set ~ ANY)*`: the bytes outside it
        NotStrings,  ///< `(!(s1 | s2 | ...) ~ ANY)*`: up to where one of `strings` starts
    };

    Kind kind = Kind::InSet;           ///< which bytes
    std::vector<vorn::SetMember> set;  ///< the set's members (`InSet`, `NotSet`)
    std::vector<std::string> strings;  ///< the strings (`NotStrings`), in order
    std::vector<InContext> rest;       ///< the other alternatives of the choice, in order
};

/// The loop the repetition of `body` (in atomic context) runs as, or nothing.
[[nodiscard]] std::optional<ScanLoop> scan_loop(const vorn_meta::optimizer::OptimizedExpr& body,
                                                const RuleTable& rules);

/// The silent `WHITESPACE` of the grammar of `table`, or nullptr when it has none or it is of
/// another type: only a silent one (no pair of its own) can be skipped without leaving anything
/// in the queue, so only it has fast skips.
[[nodiscard]] const vorn_meta::optimizer::OptimizedRule* silent_whitespace(const RuleTable& table);

/// The bytes whose runs `WHITESPACE*` consumes (`byte_run` of its body), for a silent
/// `WHITESPACE`; else nothing. The fast forms skip such whitespace as one loop over bytes.
[[nodiscard]] std::optional<std::vector<vorn::SetMember>> whitespace_bytes(const RuleTable& table);

}  // namespace vorn_lower

#endif
