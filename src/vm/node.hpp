#ifndef VORN_VM_NODE_HPP
#define VORN_VM_NODE_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vm/rule.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/next_symbols.hpp"
#include "vorn/parser_state.hpp"

namespace vorn_vm {

/// A list of strings as an array of `std::string_view`s, for the operations that take one by
/// reference, and the `vorn::LiteralSet` made of it where one is needed.
struct StringTable {
    virtual ~StringTable() = default;
    const std::string_view* strings = nullptr;  ///< the first string
    std::size_t size = 0;                       ///< the number of strings
    /// The array, a `const std::string_view(*)[size]`, where the size has a type of its own.
    const void* array = nullptr;
    const vorn::LiteralSet* set = nullptr;  ///< the set, where made
};

/// A node that runs. Which fields mean what depends on the lowered node's `op`, as there
/// (`vorn_lower::Node`), with the tables as pointers: `text` a literal, `strings` a list of
/// `size` strings, `table` such a list as an array, `set`, `literals` and `symbols` the runtime's
/// tables, `child` the child and `children` those of a chain; `rule` is a `Rule` node's rule.
struct Node {
    /// How a node runs: `run(node, state)` is the node's emitted call.
    using Handler = bool (*)(const Node&, vorn::ParserState<Rule>&);

    Handler run = nullptr;    ///< the handler
    std::uint8_t flag = 0;    ///< as the lowered node's
    Rule rule{};              ///< a `Rule` node's rule
    std::uint32_t first = 0;  ///< as the lowered node's
    std::uint32_t last = 0;   ///< as the lowered node's
    std::uint32_t size = 0;   ///< the length of `text` or `strings`, the number of `children`
    union {
        const char* text;                      ///< a literal
        bool (*predicate)(char32_t) noexcept;  ///< a Unicode property
        const std::string_view* strings;       ///< a list of strings
        const vorn::ByteSet* set;              ///< a set of characters
        const vorn::LiteralSet* literals;      ///< a choice of literals
        const vorn::NextSymbols* symbols;      ///< a set of next symbols
        const StringTable* table;              ///< a list of strings as an array
    };
    const Node* child = nullptr;            ///< the child
    const Node* const* children = nullptr;  ///< the children of a chain

    Node() : text(nullptr) {}
};

/// Runs node `node` of a linked program on `state`.
inline bool run_node(const Node& node, vorn::ParserState<Rule>& state) {
    return node.run(node, state);
}

}  // namespace vorn_vm

#endif
