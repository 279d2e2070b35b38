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

/// The literal set of a choice of literals, with the array of strings it refers to, which the
/// set's own type leaves to its maker.
struct LiteralTable {
    virtual ~LiteralTable() = default;
    const vorn::LiteralSet* set = nullptr;  ///< the set
};

/// A node that runs. Which fields mean what depends on the lowered node's operation, its row of
/// `vorn_lower::op_table`, with the tables as pointers: `text` a literal, `strings` a list of
/// `size` strings, `set`, `literals` and `symbols` the runtime's tables, `predicate` a Unicode
/// property, `first` and `last` a range's code points or a slice's bounds, `flag` the operand's
/// flag (a lookahead's polarity, an atomicity, a guard's untried result, a slice's end), `child`
/// the child and `children` those of a chain; `rule` is a `Rule` node's rule. A coverage probe
/// holds its item in `first` and the marks in `marks`. Plain fields, as
/// the handlers read them on every node.
struct Node {
    /// How a node runs: `run(node, state)` is the node's emitted call.
    using Handler = bool (*)(const Node&, vorn::ParserState<Rule>&);

    Handler run = nullptr;    ///< the handler
    std::uint8_t flag = 0;    ///< the operand's flag
    Rule rule{};              ///< a `Rule` node's rule
    std::uint32_t first = 0;  ///< a range's first code point, a slice's start
    std::uint32_t last = 0;   ///< a range's last code point, a slice's end
    std::uint32_t size = 0;   ///< the length of `text` or `strings`, the number of `children`
    union {
        const char* text;                      ///< a literal
        bool (*predicate)(char32_t) noexcept;  ///< a Unicode property
        const std::string_view* strings;       ///< a list of strings
        const vorn::ByteSet* set;              ///< a set of characters
        const vorn::LiteralSet* literals;      ///< a choice of literals
        const vorn::NextSymbols* symbols;      ///< a set of next symbols
        std::uint8_t* marks;  ///< a coverage probe's marks (Note [coverage probes])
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
