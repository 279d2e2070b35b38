#include "generator/rule_code.hpp"

#include <string>

#include "generator/cpp_forms.hpp"
#include "generator/expr_code.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "lower/program.hpp"

namespace vorn_generator {

Doc rule_doc(const vorn_meta::optimizer::OptimizedRule& rule,
             const vorn_lower::Lowering* lowering) {
    vorn_lower::Program program;
    const std::uint32_t root = lowering_or_plain(lowering).rule(program, rule);
    FastForms tables;
    Doc code = node_doc(program, root, tables);
    return member_function(cpp_identifier(rule.name), std::move(code), tables.take_locals());
}

}  // namespace vorn_generator
