#ifndef VORN_GENERATOR_VIEW_MODEL_HPP
#define VORN_GENERATOR_VIEW_MODEL_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "lower/pair_shape.hpp"

namespace vorn_generator {

// Note [view accessors]
// A view's accessors come from its rule's shape (`vorn_lower::PairShape`, see Note [pair
// shapes]), decided here once for the code generator and for the checks that hold them against
// real parses (Note [views against pairs]).
//
// Every child rule gets an accessor named after it, returning every child of that rule, with
// the cardinality of the shape's untagged entry: exactly one becomes the child's view,
// optional a `std::optional` of it, zero or more and one or more a `vorn::ViewRange` of them.
// A rule whose alternatives hold different children gets nothing more: a child of only some
// alternatives is optional there, and `is<Child>()` and `as<Child>()` on every view tell the
// alternatives apart.
//
// Every tag that names a place (the shape's tagged entries) gets an accessor beside the
// rule-named ones, so that a tagged child is found by its tag and by its rule alike: it skips
// the `index` children of the rule before the tagged ones, then takes the next one (exactly one
// or optional: other children of the rule may follow, as in `#k = a ~ #v = a? | "-"`) or all
// the rest (zero or more, one or more: the analysis makes sure that none of the rule's children
// follow then).
//
// Accessor names are the rules' and tags' C++ identifiers (see Note [rule identifiers]), the
// rule-named accessors first, then the tags, each in the shape's order. A name taken already,
// by an earlier accessor, by a member every view has (`pair`, `text`, `span`, `line_col`, `is`,
// `as`, `rule_type`, `view_rule`), by the view type itself, `View` or `views`, gets `_`
// appended, then (still taken) `_2`, `_3`, ... in place of it, so that the same shape always
// gives the same names: a rule `text` gives `text_()`, a tag `#member` on a child of rule
// `member` gives `member_()`.

/// How one accessor of a view finds its children.
struct ViewAccessor {
    std::string name;      ///< the accessor's C++ name
    std::string rule;      ///< the rule of the children it returns
    std::size_t skip = 0;  ///< children of that rule skipped before its own
    vorn_lower::Cardinality cardinality = vorn_lower::Cardinality::one;  ///< what it returns
    bool rest = true;  ///< it takes every child after those skipped, not only the next one
    std::string tag;   ///< the tag it is named after; empty when named after its rule
};

/// The view type of one rule that makes pairs.
struct ViewType {
    std::string rule;                     ///< the rule's name
    std::string name;                     ///< the type's C++ name (the rule's identifier)
    std::vector<ViewAccessor> accessors;  ///< in the order they are declared
    bool alternatives = false;            ///< the rule's alternatives hold different children
};

/// The view types of a grammar's shapes, in the shapes' order, then one without children for
/// each of `builtins` (built-ins with pairs of their own, `EOI`) and for any other child rule
/// without a shape. See Note [view accessors].
[[nodiscard]] std::vector<ViewType> view_types(const vorn_lower::GrammarShape& shape,
                                               const std::vector<std::string>& builtins = {});

/// The accessor name a view type named `type` cannot use as it is (its own members' names,
/// `View`, `views` and its own name).
[[nodiscard]] bool reserved_view_member(const std::string& name, const std::string& type);

}  // namespace vorn_generator

#endif
