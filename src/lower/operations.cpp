// The one builder of programs: nodes and their table entries.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "lower/operations.hpp"

namespace vorn_lower {

namespace {

// The index the next entry of `table` gets; throws where it would not fit 32 bits, short of
// `no_node`.
template <class Table>
std::uint32_t next_index(const Table& table) {
    // `no_node` is 4294967295, so a table of 4294967294 entries is refused and the highest index
    // given out is 4294967293; no real entry can be mistaken for an absent child.
    if (table.size() >= no_node - 1) {
        throw vorn_base::Failure("grammar is too large to lower");
    }
    return static_cast<std::uint32_t>(table.size());
}

}  // namespace

std::uint32_t ProgramBuilder::add(const Node& node) {
    // Taken before the push, while the size still equals the new node's position; a throw here
    // leaves the nodes unchanged.
    const std::uint32_t index = next_index(program_.nodes);
    program_.nodes.push_back(node);
    return index;
}

std::uint32_t ProgramBuilder::text(Op op, std::string_view value) {
    const std::uint32_t index = next_index(program_.texts);
    // Equal texts are not merged: each call appends its own entry.
    program_.texts.emplace_back(value);
    return add(Node::text(op, index));
}

std::uint32_t ProgramBuilder::rule(std::string_view name, std::uint32_t child) {
    const std::uint32_t index = next_index(program_.texts);
    program_.texts.emplace_back(name);
    return add(Node::rule(index, child));
}

std::uint32_t ProgramBuilder::chain(Op op, const std::vector<std::uint32_t>& children) {
    // The children are copied as one contiguous slice, which `Program::children_of` relies on.
    // With 5 entries present, children {2, 7} land at 5 and 6, and the node holds begin 5, size 2.
    const std::uint32_t begin = next_index(program_.children);
    program_.children.insert(program_.children.end(), children.begin(), children.end());
    return add(Node::chain(op, begin, static_cast<std::uint32_t>(children.size())));
}

std::uint32_t ProgramBuilder::set(Op op, std::vector<vorn::SetMember> members,
                                  std::uint32_t child) {
    const std::uint32_t index = next_index(program_.sets);
    program_.sets.push_back(std::move(members));
    return add(Node::set(op, index, child));
}

std::uint32_t ProgramBuilder::strings(Op op, std::vector<std::string> strings) {
    const std::uint32_t index = next_index(program_.string_lists);
    program_.string_lists.push_back(std::move(strings));
    return add(Node::strings(op, index));
}

// The result indexes `Program::symbol_sets`, not the nodes; it is the operand for `Node::guard`,
// `Node::skip_comments` or `Node::skip_quiet`, whose node goes through `add` separately.
std::uint32_t ProgramBuilder::symbol_set(const SymbolSet& symbols) {
    const std::uint32_t index = next_index(program_.symbol_sets);
    program_.symbol_sets.push_back(symbols);
    return index;
}

}  // namespace vorn_lower
