#ifndef VORN_META_OPTIMIZER_RESTORER_HPP
#define VORN_META_OPTIMIZER_RESTORER_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "meta/box.hpp"
#include "meta/optimizer/conversion.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_meta::optimizer {

/// What `child_modifies_state` knows about a rule: still being examined (reached again, it
/// counts as not modifying), or examined with its answer.
enum class StateEntry : std::uint8_t {
    InProgress,  ///< being examined
    Modifies,    ///< finished: calling it may modify the stack
    Keeps,       ///< finished: calling it leaves the stack alone
};

/// The answers of one `child_modifies_state` call, by rule name. Start each top-level call
/// with an empty cache.
using StateCache = std::unordered_map<std::string, StateEntry>;

/// True if some node of `expr.iter_top_down()` (the inside of a `RestoreOnErr` is not visited)
/// is a `Push`, an `Identifier` "DROP" or "POP", or an `Identifier` of a rule in `rules` whose
/// body modifies the state by the same test. A name found in `cache` as finished gives its
/// answer, one found in progress (a rule reached through itself) is set to `Keeps` and gives
/// false, and any other name is marked in progress, examined (false if not in `rules`, as for
/// the built-ins) and stored with its answer. Stops at the first modifying node. Follows chains
/// of rules without recursion.
[[nodiscard]] bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                                        StateCache& cache);

/// The rule with every operand of a choice, and the operand of every optional and repetition,
/// wrapped in `RestoreOnErr` if `child_modifies_state` (with `rules` and an empty cache) holds
/// for it, from the bottom up, so that a failed branch leaves the `PUSH`/`POP` stack as it
/// found it. Every rule type; name and type unchanged. See Note [restoring in linear time].
[[nodiscard]] OptimizedRule restore_on_err(OptimizedRule rule, const OptimizedRuleMap& rules);

/// `restore_on_err` for many rules over one set of rule bodies. It finds out once, for every
/// rule, whether calling it modifies the state (see Note [restoring in linear time]), and keeps
/// no reference to the bodies.
class Restorer {
  public:
    /// A restorer whose calls are looked up in `rules`.
    explicit Restorer(const OptimizedRuleMap& rules);

    /// A restorer whose calls are looked up in `rules`, as in `to_optimized_hash_map(rules)`
    /// (a later rule of a name replaces an earlier one), without copying the bodies.
    explicit Restorer(const std::vector<OptimizedRule>& rules);

    /// `restore_on_err(rule, rules)`.
    [[nodiscard]] OptimizedRule restore(OptimizedRule rule) const;

  private:
    using Bodies = std::unordered_map<std::string_view, const OptimizedExpr*>;

    explicit Restorer(const Bodies& bodies);

    void wrap_branching_exprs(OptimizedExpr& node) const;
    void wrap_if_modifying(Box<OptimizedExpr>& operand) const;
    [[nodiscard]] bool modifies_state(const OptimizedExpr& expr) const;
    [[nodiscard]] bool calls_modify(const std::string& name) const;

    std::unordered_set<std::string> modifying_;  // the rules whose calls modify the state
};

}  // namespace vorn_meta::optimizer

#endif
