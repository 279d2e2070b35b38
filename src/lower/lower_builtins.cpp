// The built-ins as nodes of the program (Note [the built-in table]): the one place that decides
// what each kind of built-in does.

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lower/lower_builtins.hpp"
#include "meta/builtins.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_lower {

namespace {

// Turns a built-in's name into nodes appended to a caller's program. `lower_builtin` looks the
// name up among the fixed built-ins, whose kind picks the node here, and then among the Unicode
// properties. The same path serves a grammar's own program and the shared one that `Builtins`
// fills by lowering every name in turn, so analyses and lowered grammars see the same shapes.
std::uint32_t fixed_builtin(ProgramBuilder& build, const vorn_meta::FixedBuiltin& entry) {
    using vorn_meta::BuiltinKind;
    switch (entry.kind) {
        case BuiltinKind::Any:
            return build.leaf(Op::Any);
        case BuiltinKind::EndOfInput:
            // The `Op::Rule` node around the leaf is what `rule_names` tests for when it lists the
            // built-ins that have a pair of their own.
            return build.rule(entry.name, build.leaf(Op::EndOfInput));
        case BuiltinKind::StartOfInput:
            return build.leaf(Op::StartOfInput);
        case BuiltinKind::Peek:
            return build.leaf(Op::Peek);
        case BuiltinKind::PeekAll:
            return build.leaf(Op::PeekAll);
        case BuiltinKind::Pop:
            return build.leaf(Op::Pop);
        case BuiltinKind::PopAll:
            return build.leaf(Op::PopAll);
        case BuiltinKind::Drop:
            return build.leaf(Op::Drop);
        case BuiltinKind::CharClass: {
            std::vector<std::uint32_t> alternatives;
            for (std::size_t i = 0; i < entry.range_count; ++i) {
                alternatives.push_back(
                    build.add(Node::range(entry.ranges[i].first, entry.ranges[i].second)));
            }
            // A single range stands as its own node; three ranges, say, become three range nodes
            // under one choice.
            return alternatives.size() == 1 ? alternatives.front()
                                            : build.chain(Op::Choice, alternatives);
        }
        case BuiltinKind::Newline: {
            std::vector<std::uint32_t> alternatives;
            alternatives.reserve(std::size(vorn_meta::newline_alternatives));
            // Table order is kept because a choice takes the first alternative that matches: a
            // text that is a prefix of another must come after it.
            for (const std::string_view text : vorn_meta::newline_alternatives) {
                alternatives.push_back(build.text(Op::String, text));
            }
            return build.chain(Op::Choice, alternatives);
        }
    }
    vorn::detail::throw_unreachable();
}

// Every built-in lowered, and where each one's node is.
struct Builtins {
    Program program;
    // Holds indices, not pointers, since `program.nodes` may move while it grows.
    std::unordered_map<std::string_view, std::uint32_t> roots;

    Builtins() {
        program.routines.reserve(vorn_meta::builtin_count);
        for (std::size_t i = 0; i < vorn_meta::builtin_count; ++i) {
            const std::string_view name = vorn_meta::builtin_name(i);
            program.routines.push_back(Routine{std::string(name), lower_builtin(program, name)});
        }
        // The names point into the constant tables, not into the routines.
        for (std::size_t i = 0; i < vorn_meta::builtin_count; ++i) {
            roots.emplace(vorn_meta::builtin_name(i), program.routines[i].root);
        }
    }
};

const Builtins& builtins() {
    // The constructor runs inside this initialisation, so nothing it calls, `lower_builtin`
    // included, may call `builtins()` again.
    static const Builtins made;
    return made;
}

}  // namespace

std::uint32_t lower_builtin(Program& program, std::string_view name) {
    ProgramBuilder build(program);
    if (const vorn_meta::FixedBuiltin* entry = vorn_meta::find_fixed_builtin(name)) {
        return fixed_builtin(build, *entry);
    }
    const std::optional<std::size_t> property = vorn_meta::find_unicode_property(name);
    if (!property) {
        // The front end lets no other name through.
        throw vorn_base::Failure("rule " + std::string(name) + " is undefined");
    }
    // The node carries the property's index in the table, not its name.
    return build.add(Node::char_by(static_cast<std::uint32_t>(*property)));
}

const Program& builtin_program() {
    return builtins().program;
}

const Node* builtin_node(std::string_view name) {
    const Builtins& all = builtins();
    const auto found = all.roots.find(name);
    // The pointer stays valid because the shared program gains no nodes once constructed.
    return found == all.roots.end() ? nullptr : &all.program.nodes[found->second];
}

}  // namespace vorn_lower
