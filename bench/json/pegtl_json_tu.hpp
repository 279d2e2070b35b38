#ifndef VORN_BENCH_JSON_PEGTL_JSON_TU_HPP
#define VORN_BENCH_JSON_PEGTL_JSON_TU_HPP

// PEGTL's JSON grammar used the two ways the benchmark uses it, in a translation unit of its
// own (pegtl_json_tu.cpp) so that its compile time can be compared with a generated parser's.

#include <string_view>

namespace vorn_bench::json {

/// `tao::pegtl::json::text` then end of input, on a lazily tracking memory input.
[[nodiscard]] bool pegtl_validate(std::string_view text);

/// The same, building a parse tree that keeps the value, member and key nodes with their
/// content; the tree is destroyed before returning.
[[nodiscard]] bool pegtl_tree(std::string_view text);

}  // namespace vorn_bench::json

#endif
