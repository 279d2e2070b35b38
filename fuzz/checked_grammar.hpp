#ifndef VORN_FUZZ_CHECKED_GRAMMAR_HPP
#define VORN_FUZZ_CHECKED_GRAMMAR_HPP

#include <optional>
#include <string_view>

#include "base/failure.hpp"
#include "lower/pair_shape.hpp"
#include "meta/front_end.hpp"
#include "vm/interpreter.hpp"

namespace vorn_fuzz {

/// A grammar text as the structure-aware targets take it: checked, with its interpreter and
/// the shapes of its rules' pairs. Stays where it is made (the interpreter refers into it).
struct CheckedGrammar {
    std::optional<vorn_meta::FrontEndResult> grammar;  ///< the front end's result
    std::optional<vorn_vm::Interpreter> interpreter;   ///< the interpreter of its rules
    vorn_lower::GrammarShape shape;                    ///< the shapes of its pairs

    /// Checks `text`, which must outlive this; false (and nothing made) for a grammar that the
    /// front end, the interpreter or the shape analysis rejects.
    [[nodiscard]] bool check(std::string_view text) {
        try {
            grammar = vorn_meta::check_grammar(text);
            interpreter.emplace(grammar->rules, grammar->used_builtins);
            shape = vorn_lower::pair_shapes(grammar->positioned_rules);
            return true;
        } catch (const vorn_base::Failure&) {
            interpreter.reset();
            grammar.reset();
            return false;
        }
    }
};

}  // namespace vorn_fuzz

#endif
