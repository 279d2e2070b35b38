#ifndef VORN_VM_MACHINE_HPP
#define VORN_VM_MACHINE_HPP

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lower/program.hpp"
#include "vm/rule.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/next_symbols.hpp"
#include "vorn/parser_state.hpp"

namespace vorn_vm {

// Note [interpreted forms]
// A grammar is interpreted in the forms the generator emits: both run the one program of
// operations that src/lower makes of it (Note [the program]), the generator by printing each
// node as a call of the parser state, the interpreter by running each node as that call. So the
// interpreter calls the state's operations in exactly the order generated code would, in the
// plain and the fast forms alike, and the pairs, errors, call counts and depth limits come out
// the same.
//
// Linking turns the program's nodes into nodes that run: each gets its handler (Note
// [interpreter dispatch]), its children as pointers and its tables as the runtime's own
// (`ByteSet`, `LiteralSet`, `NextSymbols`). Calls of rules and of the skip are resolved as the
// program is linked: a child that is a call is the called routine's own node, with nothing
// looked up while parsing, and a silent rule, which has no wrapper, is its body's node. A skip
// of a grammar without `WHITESPACE` and `COMMENT` does nothing and is left out of its chain.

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

/// A grammar's program, linked to run (see Note [interpreted forms]).
struct Program {
    std::vector<Node> nodes;          ///< every node, as the lowered program's
    std::vector<const Node*> linked;  ///< the children of chains
    std::deque<std::string> texts;    ///< what literal nodes point into
    std::deque<std::vector<std::string_view>> string_lists;   ///< what `strings` point into
    std::deque<std::vector<vorn::SetMember>> set_members;     ///< what `sets` are made of
    std::deque<vorn::ByteSet> sets;                           ///< what `set`s point to
    std::deque<vorn::NextSymbols> symbol_sets;                ///< what `symbols` point to
    std::vector<std::unique_ptr<StringTable>> string_tables;  ///< what `table`s point to
    /// The node of each rule, in the order of `vorn_lower::rule_names` (`EOI` first when
    /// called).
    std::vector<const Node*> rule_nodes;
};

/// Links `lowered`, the whole program of a grammar whose rules `names` holds in the order of
/// `rule_names` (see Note [interpreted forms]). Throws `vorn_meta::Failure` for rules that
/// are nothing but calls of each other.
std::unique_ptr<Program> link(const vorn_lower::Program& lowered,
                              const std::vector<std::string>& rule_names, const RuleNames& names);

/// Runs node `node` of a linked program on `state`.
inline bool run_node(const Node& node, vorn::ParserState<Rule>& state) {
    return node.run(node, state);
}

}  // namespace vorn_vm

#endif
