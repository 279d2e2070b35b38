#ifndef VORN_GENERATOR_VIEW_CODE_HPP
#define VORN_GENERATOR_VIEW_CODE_HPP

#include <string>
#include <vector>

#include "generator/code_writer.hpp"
#include "lower/pair_shape.hpp"

namespace vorn_generator {

// Note [generated views]
// With views on (the default; `vorn generate --no-views` leaves them out), the header declares,
// after `all_rules` and before the parser type, the namespace `views` holding one type per rule
// that makes pairs, named by the rule's identifier (see Note [rule identifiers]), but for the
// names a view type cannot have: `views`, which would hide the namespace inside it, and the
// members every view has (`text`, `pair`, ...), which would name the type's constructor and hide
// the member; those get `_` appended, or `_2`, `_3`, ... when that is taken. A type of its own
// namespace cannot clash with the rule functions, the enumeration or the parser type, and
// reads as `views::member` in user code. Each type derives from `vorn::View<Rule>` (see Note
// [typed views]), declares its accessors (see Note [view accessors]) and defines them below
// all the types, since the children's types must be complete there and rules may hold each
// other. `view_of<Rule::r>::type` is the view type of rule `r`, and the parser type's
// `parse_view<Rule::r>(input)` parses straight to it with the error type of `parse`.
//
// `visit_view(pair, f)` calls `f` with the view of a pair of any rule: the way to a child that
// may be of several rules, as a silent rule's choice makes one (`value = _{ object | array |
// ... }`), and, through argument-dependent lookup, what `vorn::visit_children` calls on each
// child. A switch over every enumerator, those without pairs falling through to the runtime's
// internal error, so that `-Wswitch` has nothing to say.

/// The views block of the header, from the grammar's shapes; `names` are the `Rule`
/// enumeration's names (`vorn_lower::rule_names`). See Note [generated views].
void generate_views(CodeWriter& out, const vorn_lower::GrammarShape& shape,
                    const std::vector<std::string>& names);

/// The parser type's `parse_view` entry.
void generate_view_entry(CodeWriter& out);

}  // namespace vorn_generator

#endif
