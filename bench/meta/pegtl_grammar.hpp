#ifndef VORN_BENCH_META_PEGTL_GRAMMAR_HPP
#define VORN_BENCH_META_PEGTL_GRAMMAR_HPP

// The entry points of the PEGTL translation units vorn_write_pegtl_grammar writes (which
// declare them themselves, so that they compile with PEGTL alone).

#include <cstddef>
#include <string_view>

namespace vorn_bench::pegtl_grammar {

/// Matches rule `rule` (`r<rule>`) at the start of `text` with PEGTL's `parse` and no actions:
/// true and the end offset in `end` when it matched.
bool parse_validate(std::size_t rule, std::string_view text, std::size_t& end);

/// The same through `parse_tree::parse`, with a node for every rule that makes a pair in vorn:
/// also the number of nodes below the root in `nodes`.
bool parse_tree(std::size_t rule, std::string_view text, std::size_t& end, std::size_t& nodes);

}  // namespace vorn_bench::pegtl_grammar

#endif
