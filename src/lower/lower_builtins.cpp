// The built-ins of a whole grammar's program, in the forms of the generator's built-in table
// (Note [the built-in table]).

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "lower/program.hpp"
#include "meta/builtins.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_lower {

namespace {

std::uint32_t add(Program& program, Op op, std::uint32_t first = 0, std::uint32_t last = 0) {
    if (program.nodes.size() >= no_node - 1) {
        throw vorn_base::Failure("grammar is too large to lower");
    }
    Node node;
    node.op = op;
    node.first = first;
    node.last = last;
    program.nodes.push_back(node);
    return static_cast<std::uint32_t>(program.nodes.size() - 1);
}

std::uint32_t with_text(Program& program, Op op, std::string_view text, std::uint32_t child = 0) {
    const std::uint32_t node = add(program, op, child);
    program.nodes[node].index = static_cast<std::uint32_t>(program.texts.size());
    program.texts.emplace_back(text);
    return node;
}

std::uint32_t choice(Program& program, const std::vector<std::uint32_t>& alternatives) {
    const std::uint32_t node =
        add(program, Op::Choice, static_cast<std::uint32_t>(program.children.size()));
    program.nodes[node].size = static_cast<std::uint32_t>(alternatives.size());
    program.children.insert(program.children.end(), alternatives.begin(), alternatives.end());
    return node;
}

std::uint32_t fixed_builtin(Program& program, const vorn_meta::FixedBuiltin& entry) {
    using vorn_meta::BuiltinKind;
    switch (entry.kind) {
        case BuiltinKind::Any:
            return add(program, Op::Any);
        case BuiltinKind::EndOfInput:
            return with_text(program, Op::Rule, entry.name, add(program, Op::EndOfInput));
        case BuiltinKind::StartOfInput:
            return add(program, Op::StartOfInput);
        case BuiltinKind::Peek:
            return add(program, Op::Peek);
        case BuiltinKind::PeekAll:
            return add(program, Op::PeekAll);
        case BuiltinKind::Pop:
            return add(program, Op::Pop);
        case BuiltinKind::PopAll:
            return add(program, Op::PopAll);
        case BuiltinKind::Drop:
            return add(program, Op::Drop);
        case BuiltinKind::CharClass: {
            if (entry.range_count == 1) {
                return add(program, Op::Range, entry.ranges[0].first, entry.ranges[0].second);
            }
            std::vector<std::uint32_t> alternatives;
            for (std::size_t i = 0; i < entry.range_count; ++i) {
                alternatives.push_back(
                    add(program, Op::Range, entry.ranges[i].first, entry.ranges[i].second));
            }
            return choice(program, alternatives);
        }
        case BuiltinKind::Newline: {
            std::vector<std::uint32_t> alternatives;
            alternatives.reserve(std::size(vorn_meta::newline_alternatives));
            for (const std::string_view text : vorn_meta::newline_alternatives) {
                alternatives.push_back(with_text(program, Op::String, text));
            }
            return choice(program, alternatives);
        }
    }
    vorn::detail::throw_unreachable();
}

}  // namespace

std::uint32_t lower_builtin(Program& program, const std::string& name) {
    if (const vorn_meta::FixedBuiltin* entry = vorn_meta::find_fixed_builtin(name)) {
        return fixed_builtin(program, *entry);
    }
    const std::optional<std::size_t> property = vorn_meta::find_unicode_property(name);
    if (!property) {
        // The front end lets no other name through.
        throw vorn_base::Failure("rule " + name + " is undefined");
    }
    const std::uint32_t node = add(program, Op::CharBy);
    program.nodes[node].index = static_cast<std::uint32_t>(*property);
    return node;
}

}  // namespace vorn_lower
