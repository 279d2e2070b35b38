/*
 * Builds a built-in's member function by lowering its name into a fresh program and printing the
 * resulting root node; the locals are taken from the tables only after printing.
 */
#include "generator/builtins.hpp"

#include <cstdint>
#include <string_view>

#include "generator/cpp_forms.hpp"
#include "generator/expr_code.hpp"
#include "generator/fast_forms.hpp"
#include "lower/lower_builtins.hpp"
#include "lower/program.hpp"

namespace vorn_generator {

Doc builtin_doc(std::string_view name) {
    vorn_lower::Program program;
    const std::uint32_t root = vorn_lower::lower_builtin(program, name);
    FastForms tables;
    Doc code = node_doc(program, root, tables);
    return member_function(name, std::move(code), tables.take_locals());
}

}  // namespace vorn_generator
