#ifndef VORN_GENERATOR_FAST_FORMS_HPP
#define VORN_GENERATOR_FAST_FORMS_HPP

#include <string>
#include <utility>
#include <vector>

#include "generator/layout.hpp"
#include "lower/char_sets.hpp"
#include "vorn/byte_set.hpp"

namespace vorn_generator {

// Note [fast forms in code]
// The fast forms of a rule function refer to tables made at compile time: each set of
// characters its code tests is a `static constexpr` local of the function, defined before its
// `return` statement, as a list of members and the `::vorn::ByteSet` made of them:
//
//     static constexpr ::vorn::SetMember set_0_members[] = {::vorn::SetMember::literal(' '), ...};
//     static constexpr ::vorn::ByteSet set_0{set_0_members};
//
// The closures of the function use them by name (static storage needs no capture). Sets are
// numbered per function in the order the code needs them, an equal set defined once, so the
// code of each rule is made on its own and comes out the same on every run.

/// What the fast forms of one rule function need while its code is made: the grammar's rules,
/// and the definitions the code refers to.
class FastForms {
  public:
    /// Fast forms over `rules`, which must outlive this.
    explicit FastForms(const vorn_lower::RuleTable& rules) : rules_(rules) {}

    /// The grammar's rules.
    [[nodiscard]] const vorn_lower::RuleTable& rules() const noexcept { return rules_; }

    /// The name of the set of `members`, defined among the locals (once per distinct set).
    std::string byte_set(const std::vector<vorn::SetMember>& members);

    /// The definitions made so far, in order, leaving none.
    [[nodiscard]] std::vector<Doc> take_locals() { return std::move(locals_); }

  private:
    const vorn_lower::RuleTable& rules_;
    std::vector<std::pair<std::vector<vorn::SetMember>, std::string>> sets_;
    std::vector<Doc> locals_;
};

}  // namespace vorn_generator

#endif
