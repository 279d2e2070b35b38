#ifndef VORN_GENERATOR_FAST_FORMS_HPP
#define VORN_GENERATOR_FAST_FORMS_HPP

#include <string>
#include <utility>
#include <vector>

#include "generator/layout.hpp"
#include "lower/program.hpp"
#include "lower/symbol_set.hpp"
#include "vorn/byte_set.hpp"

namespace vorn_generator {

// Note [fast forms in code]
// The fast forms of a rule function refer to tables made at compile time: each set of
// characters its code tests is a `static constexpr` local of the function, defined before its
// `return` statement, as a list of members and the `::vorn::ByteSet` made of them:
//
//     static constexpr ::vorn::SetMember set_0_members[] = {...};
//     static constexpr ::vorn::ByteSet set_0{set_0_members};
//
// A search for strings and a choice of literals keep their strings in an array, the choice
// also a `::vorn::LiteralSet` made of it:
//
//     static constexpr ::std::string_view strings_0[] = {"{{", "{%"};
//     static constexpr ::vorn::LiteralSet literals_0{strings_0};
//
// The symbols at which an alternative certainly fails are a `::vorn::NextSymbols` local too,
// written as the bytes it holds or those it leaves out, whichever is shorter:
//
//     static constexpr ::vorn::NextSymbols fails_0 =
//         ::vorn::NextSymbols::all_but("{");
//
// The closures of the function use them by name (static storage needs no capture). Sets
// are numbered per function in the order the code needs them, an equal set defined once, so the
// code of each rule is made on its own and comes out the same on every run. Which operations
// the fast forms use where is the lowering's (Note [the program] in src/lower): each rule
// function is lowered on its own, with its own tables, and printed node by node.

/// The definitions the code of one rule function refers to, each named once, made while its
/// code is made.
class FastForms {
  public:
    /// The name of the `::vorn::NextSymbols` of `symbols`, defined among the locals (once per
    /// distinct set).
    std::string next_symbols(const vorn_lower::SymbolSet& symbols);

    /// The name of the set of `members`, defined among the locals (once per distinct set).
    std::string byte_set(const std::vector<vorn::SetMember>& members);

    /// The name of an array of `std::string_view`s of `strings`, defined among the locals (once
    /// per distinct list), with a `::vorn::LiteralSet` of them when `as_set`.
    std::string strings(const std::vector<std::string>& strings, bool as_set);

    /// The definitions made so far, in order, leaving none.
    [[nodiscard]] std::vector<Doc> take_locals() { return std::move(locals_); }

  private:
    std::vector<std::pair<std::vector<vorn::SetMember>, std::string>> sets_;
    std::vector<std::pair<vorn_lower::SymbolSet, std::string>> symbol_sets_;
    struct StringList {
        std::vector<std::string> strings;
        bool as_set;
        std::string name;
    };
    std::vector<StringList> string_lists_;
    std::vector<Doc> locals_;
};

}  // namespace vorn_generator

#endif
