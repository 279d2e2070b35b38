// Linking a lowered program to run: handlers, children as pointers, the runtime's tables, and
// calls resolved (Note [interpreted forms]).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "lower/skip_shape.hpp"
#include "vm/handlers.hpp"
#include "vm/machine.hpp"
#include "vorn/unicode.hpp"

namespace vorn_vm {

namespace {

using vorn_lower::no_node;
using vorn_lower::Op;

// A list of `N` strings as an array, the literal set of them made where asked for.
template <std::size_t N>
struct StringArray final : StringTable {
    struct Items {
        std::string_view at[N];
    };

    StringArray(const std::vector<std::string_view>& from, bool as_set) : items(copied(from)) {
        strings = items.at;
        size = N;
        array = &items.at;
        if (as_set) {
            literal_set.emplace(items.at);
            set = &*literal_set;
        }
    }

    static Items copied(const std::vector<std::string_view>& from) {
        Items made{};
        for (std::size_t i = 0; i < N; ++i) {
            made.at[i] = from[i];
        }
        return made;
    }

    Items items;
    std::optional<vorn::LiteralSet> literal_set;
};

// A list of strings longer than any array type made for it: no array, no set.
struct StringList final : StringTable {
    explicit StringList(std::vector<std::string_view> from) : items(std::move(from)) {
        strings = items.data();
        size = items.size();
    }

    std::vector<std::string_view> items;
};

using MakeTable = std::unique_ptr<StringTable> (*)(const std::vector<std::string_view>&, bool);

template <std::size_t N>
std::unique_ptr<StringTable> make_array(const std::vector<std::string_view>& from, bool as_set) {
    return std::make_unique<StringArray<N>>(from, as_set);
}

template <std::size_t... N>
constexpr std::array<MakeTable, sizeof...(N)> array_makers(std::index_sequence<N...>) {
    return {make_array<N + 1>...};
}

// Array types for every list a literal set may hold.
constexpr std::array<MakeTable, vorn::LiteralSet::max_size> makers =
    array_makers(std::make_index_sequence<vorn::LiteralSet::max_size>());

class Linker {
  public:
    Linker(const vorn_lower::Program& lowered, const std::vector<std::string>& rule_names,
           const RuleNames& names)
        : lowered_(lowered), names_(names), program_(std::make_unique<Program>()) {
        for (std::size_t i = 0; i < rule_names.size(); ++i) {
            enumerators_.emplace(rule_names[i], i);
        }
        for (const vorn_lower::Routine& routine : lowered.routines) {
            routines_.emplace(routine.name, routine.root);
        }
        skips_ = lowered.skip != no_node &&
                 static_cast<vorn_lower::SkipShape>(lowered.nodes[lowered.skip].flag) !=
                     vorn_lower::SkipShape::None;
    }

    std::unique_ptr<Program> run(const std::vector<std::string>& rule_names) {
        const std::vector<vorn_lower::Node>& nodes = lowered_.nodes;
        program_->nodes.resize(nodes.size());
        // Children as indices first, as pointers once the array holding them is complete.
        std::vector<std::pair<std::size_t, std::size_t>> slices(nodes.size(), {0, 0});
        std::vector<std::uint32_t> children;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const vorn_lower::Node& from = nodes[i];
            Node& node = program_->nodes[i];
            node.flag = from.flag;
            node.first = from.first;
            node.last = from.last;
            node.size = from.size;
            Op fast = Op::Call;
            const std::size_t start = children.size();
            fill(from, node, children, fast);
            slices[i] = {start, children.size() - start};
            node.run = handler(from.op, fast, node);
        }
        std::vector<const Node*>& linked = program_->linked;
        linked.reserve(children.size());
        for (const std::uint32_t child : children) {
            linked.push_back(child == no_node ? nullptr : &program_->nodes[child]);
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (has_children(nodes[i].op)) {
                program_->nodes[i].children = linked.data() + slices[i].first;
                program_->nodes[i].size = static_cast<std::uint32_t>(slices[i].second);
            }
        }
        for (const std::string& name : rule_names) {
            program_->rule_nodes.push_back(&program_->nodes[resolve(call_of(name))]);
        }
        return std::move(program_);
    }

  private:
    static bool has_children(Op op) {
        return op == Op::Sequence || op == Op::And || op == Op::Choice || op == Op::BareSequence ||
               op == Op::AtomicOr || op == Op::SkipFunction;
    }

    // The node of the routine `name`: a rule the grammar defines wins over a built-in of the
    // same name, as in generated code (the lowering makes no built-in of such a name).
    std::uint32_t call_of(const std::string& name) const {
        const auto routine = routines_.find(name);
        if (routine == routines_.end()) {
            throw vorn_base::Failure("rule " + name + " is undefined");
        }
        return routine->second;
    }

    // The node that runs for child `index`: calls followed to the called routine's own node,
    // the skip to the skip function; `no_node` for a skip that does nothing.
    std::uint32_t resolve(std::uint32_t index) const {
        std::size_t steps = 0;
        for (;;) {
            const vorn_lower::Node& node = lowered_.nodes[index];
            if (node.op == Op::Skip) {
                return skips_ ? lowered_.skip : no_node;
            }
            if (node.op != Op::Call) {
                return index;
            }
            if (++steps > lowered_.routines.size()) {
                // Rules that are nothing but calls of each other: left recursion, which the
                // front end rejects.
                throw vorn_base::Failure("rule " + lowered_.texts[node.index] +
                                         " calls itself without consuming input");
            }
            index = call_of(lowered_.texts[node.index]);
        }
    }

    const Node* child(std::uint32_t index) const { return &program_->nodes[resolve(index)]; }

    const vorn::ByteSet* byte_set(std::uint32_t index) {
        const std::vector<vorn::SetMember>& kept =
            program_->set_members.emplace_back(lowered_.sets[index]);
        return &program_->sets.emplace_back(kept.data(), kept.size());
    }

    const vorn::NextSymbols* symbols(std::uint32_t index) {
        const vorn_lower::SymbolSet& set = lowered_.symbol_sets[index];
        return &program_->symbol_sets.emplace_back(vorn::NextSymbols::where(
            [&set](std::size_t symbol) { return set.contains(static_cast<int>(symbol)); }));
    }

    const std::vector<std::string_view>& strings(std::uint32_t index) {
        std::vector<std::string_view> list;
        for (const std::string& text : lowered_.string_lists[index]) {
            list.push_back(program_->texts.emplace_back(text));
        }
        return program_->string_lists.emplace_back(std::move(list));
    }

    const StringTable* table(std::uint32_t index, bool as_set) {
        const std::vector<std::string_view>& list = strings(index);
        std::unique_ptr<StringTable> made = list.size() >= 1 && list.size() <= makers.size()
                                                ? makers[list.size() - 1](list, as_set)
                                                : std::make_unique<StringList>(list);
        return program_->string_tables.emplace_back(std::move(made)).get();
    }

    // The fields of `node` from `from`; the children of a chain go to `children`.
    void fill(const vorn_lower::Node& from, Node& node, std::vector<std::uint32_t>& children,
              Op& fast) {
        switch (from.op) {
            case Op::String:
            case Op::Insensitive: {
                const std::string& kept = program_->texts.emplace_back(lowered_.texts[from.index]);
                node.text = kept.data();
                node.size = static_cast<std::uint32_t>(kept.size());
                return;
            }
            case Op::CharBy:
                node.predicate = vorn::detail::unicode_tables::predicates[from.index];
                return;
            case Op::SkipUntil: {
                const std::vector<std::string_view>& list = strings(from.index);
                node.strings = list.empty() ? nullptr : list.data();
                node.size = static_cast<std::uint32_t>(list.size());
                return;
            }
            case Op::MatchLiterals:
            case Op::SkipLiterals:
                node.literals = table(from.index, true)->set;
                return;
            case Op::RepeatUntil:
                node.table = table(from.index, false);
                return;
            case Op::MatchSet:
            case Op::RepeatSet:
            case Op::RepeatNotSet:
            case Op::SkipSet:
                node.set = byte_set(from.index);
                return;
            case Op::RepeatSetOr:
            case Op::RepeatNotSetOr:
                node.set = byte_set(from.index);
                node.child = child(from.first);
                return;
            case Op::Guard:
                node.symbols = symbols(from.index);
                node.child = child(from.first);
                return;
            case Op::Rule:
                node.rule = names_.rule(enumerators_.at(lowered_.texts[from.index]));
                node.child = child(from.first);
                return;
            case Op::Lookahead:
            case Op::Optional:
            case Op::Repeat:
            case Op::Push:
            case Op::RestoreOnErr:
            case Op::Atomic:
            case Op::BareOptional:
            case Op::BareRepeat:
            case Op::BareAtomic:
                node.child = child(from.first);
                return;
            case Op::Sequence:
            case Op::And:
            case Op::Choice:
            case Op::BareSequence:
            case Op::AtomicOr:
                for (std::uint32_t i = 0; i < from.size; ++i) {
                    const std::uint32_t at = resolve(lowered_.children_of(from)[i]);
                    if (at != no_node) {
                        children.push_back(at);
                    }
                }
                return;
            case Op::SkipFunction:
                link_skip(from, node, children, fast);
                return;
            case Op::SkipComments:
                node.symbols = symbols(from.index);
                children.push_back(from.first);
                children.push_back(resolve(from.last));
                return;
            case Op::SkipQuiet:
                node.symbols = symbols(from.index);
                return;
            default:
                return;
        }
    }

    // The skip function with its fast path folded in: the fast path's fields are its own, and
    // its handler is the fast path's.
    void link_skip(const vorn_lower::Node& from, Node& node, std::vector<std::uint32_t>& children,
                   Op& fast) {
        if (from.first == no_node) {
            return;
        }
        node.child = child(from.first);
        if (from.last == no_node) {
            return;
        }
        const vorn_lower::Node& path = lowered_.nodes[from.last];
        fast = path.op;
        fill(path, node, children, fast);
    }

    const vorn_lower::Program& lowered_;
    const RuleNames& names_;
    std::unique_ptr<Program> program_;
    std::unordered_map<std::string, std::size_t> enumerators_;
    std::unordered_map<std::string, std::uint32_t> routines_;
    bool skips_ = false;
};

}  // namespace

std::unique_ptr<Program> link(const vorn_lower::Program& lowered,
                              const std::vector<std::string>& rule_names, const RuleNames& names) {
    return Linker(lowered, rule_names, names).run(rule_names);
}

}  // namespace vorn_vm
