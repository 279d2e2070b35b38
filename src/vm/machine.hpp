#ifndef VORN_VM_MACHINE_HPP
#define VORN_VM_MACHINE_HPP

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lower/program.hpp"
#include "vm/node.hpp"
#include "vm/rule.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/next_symbols.hpp"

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

/// A grammar's program, linked to run (see Note [interpreted forms]).
struct Program {
    std::vector<Node> nodes;          ///< every node, as the lowered program's
    std::vector<const Node*> linked;  ///< the children of chains
    std::deque<std::string> texts;    ///< what literal nodes point into
    std::deque<std::vector<std::string_view>> string_lists;     ///< what `strings` point into
    std::deque<std::vector<vorn::SetMember>> set_members;       ///< what `sets` are made of
    std::deque<vorn::ByteSet> sets;                             ///< what `set`s point to
    std::deque<vorn::NextSymbols> symbol_sets;                  ///< what `symbols` point to
    std::vector<std::unique_ptr<LiteralTable>> literal_tables;  ///< what `literals` point into
    /// The node of each rule, in the order of `vorn_lower::rule_names` (`EOI` first when
    /// called).
    std::vector<const Node*> rule_nodes;
};

struct Probe;

/// The coverage probes to link into a program, and where they mark (see Note [coverage
/// probes]); none by default.
struct Probes {
    /// The probes, those of one node next to each other; nullptr for none.
    const std::vector<Probe>* probes = nullptr;
    /// One mark per item, set to 1 when the item matched; must outlive the program.
    std::uint8_t* marks = nullptr;
};

/// Links `lowered`, the whole program of a grammar whose rules `names` holds in the order of
/// `rule_names` (see Note [interpreted forms]), observing the rules of the first
/// `observed_rules` routines (the grammar's own rules: see Note [observing a parse]; 0 for a
/// program that observes nothing), with `probes` in front of the nodes they watch (inside
/// the observers: an observed rule's observer runs first, then the probes of its routine). Throws
/// `vorn_base::Failure` for rules that are nothing but calls of each other.
[[nodiscard]] std::unique_ptr<Program> link(const vorn_lower::Program& lowered,
                                            const std::vector<std::string>& rule_names,
                                            const RuleNames& names, std::size_t observed_rules = 0,
                                            const Probes& probes = {});

}  // namespace vorn_vm

#endif
