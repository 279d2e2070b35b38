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
#include "vm/coverage_probes.hpp"
#include "vm/handlers.hpp"
#include "vm/machine.hpp"
#include "vm/observed_handlers.hpp"
#include "vorn/unicode.hpp"

namespace vorn_vm {

namespace {

using vorn_lower::no_node;
using vorn_lower::Op;

// A list of `N` strings as an array and the literal set of them, which refers to the array.
template <std::size_t N>
struct StringArray final : LiteralTable {
    // A struct around the array, because a function cannot return a bare array and `copied` has to
    // hand one back by value.
    struct Items {
        std::string_view at[N];
    };

    explicit StringArray(const std::vector<std::string_view>& from)
        : items(copied(from)), literal_set(items.at) {
        set = &literal_set;
    }

    static Items copied(const std::vector<std::string_view>& from) {
        Items made{};
        for (std::size_t i = 0; i < N; ++i) {
            made.at[i] = from[i];
        }
        return made;
    }

    Items items;
    vorn::LiteralSet literal_set;
};

using MakeTable = std::unique_ptr<LiteralTable> (*)(const std::vector<std::string_view>&);

template <std::size_t N>
std::unique_ptr<LiteralTable> make_array(const std::vector<std::string_view>& from) {
    return std::make_unique<StringArray<N>>(from);
}

// The sequence counts from 0 and lengths from 1, so entry 0 makes arrays of one string and entry
// `i` arrays of `i + 1`; no array of length zero is ever named.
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
           const RuleNames& names, std::size_t observed_rules, const Probes& probes)
        : lowered_(lowered),
          names_(names),
          program_(std::make_unique<Program>()),
          observed_rules_(observed_rules),
          probes_(probes) {
        for (std::size_t i = 0; i < rule_names.size(); ++i) {
            enumerators_.emplace(rule_names[i], i);
        }
        for (const vorn_lower::Routine& routine : lowered.routines) {
            routines_.emplace(routine.name, routine.root);
        }
        skips_ = lowered.skip != no_node &&
                 lowered.nodes[lowered.skip].skip_shape() != vorn_lower::SkipShape::None;
        // The observing nodes follow the program's own (see `observe`).
        for (std::size_t i = 0; i < observed_rules_; ++i) {
            observers_.emplace(lowered.routines[i].name,
                               static_cast<std::uint32_t>(lowered.nodes.size() + i));
        }
    }

    std::unique_ptr<Program> run(const std::vector<std::string>& rule_names) {
        const std::vector<vorn_lower::Node>& nodes = lowered_.nodes;
        const std::size_t observing = observed_rules_ == 0 ? 0 : observed_rules_ + 1;
        const std::vector<Probe>* probes = probes_.probes;
        probe_base_ = nodes.size() + observing;
        program_->nodes.resize(probe_base_ + (probes ? probes->size() : 0));
        if (probes != nullptr) {
            // Each node's probes in a row in front of it: the first is what its parents reach.
            for (std::size_t k = probes->size(); k-- > 0;) {
                probed_[(*probes)[k].node] = static_cast<std::uint32_t>(probe_base_ + k);
            }
        }
        // Children as indices first, as pointers once the array holding them is complete.
        std::vector<std::pair<std::size_t, std::size_t>> slices(nodes.size(), {0, 0});
        std::vector<std::uint32_t> children;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const vorn_lower::Node& from = nodes[i];
            Node& node = program_->nodes[i];
            const std::size_t start = children.size();
            if (from.op() == Op::SkipFunction) {
                node.run = link_skip(from, node, children);
            } else {
                fill(from, node, children);
                node.run = handler(from.op(), node);
            }
            slices[i] = {start, children.size() - start};
        }
        std::vector<const Node*>& linked = program_->linked;
        linked.reserve(children.size());
        for (const std::uint32_t child : children) {
            linked.push_back(child == no_node ? nullptr : &program_->nodes[child]);
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (slices[i].second != 0) {
                program_->nodes[i].children = linked.data() + slices[i].first;
                program_->nodes[i].size = static_cast<std::uint32_t>(slices[i].second);
            }
        }
        if (observed_rules_ != 0) {
            observe();
        }
        if (probes != nullptr) {
            link_probes(*probes);
        }
        for (const std::string& name : rule_names) {
            const auto observer = observers_.find(name);
            program_->rule_nodes.push_back(
                &program_->nodes[observer != observers_.end() ? observer->second
                                                              : target(call_of(name))]);
        }
        return std::move(program_);
    }

  private:
    // The observing nodes, after the program's own (Note [observing a parse]): one per
    // observed rule, which every call of the rule reaches instead of the rule's routine, and
    // the one that runs the skip unobserved, which every skip reaches instead of the skip
    // function.
    void observe() {
        const std::size_t base = lowered_.nodes.size();
        for (std::size_t i = 0; i < observed_rules_; ++i) {
            const vorn_lower::Routine& routine = lowered_.routines[i];
            Node& node = program_->nodes[base + i];
            node.run = observed_rule_handler();
            node.rule = names_.rule(enumerators_.at(routine.name));
            node.first = routine.root;
            node.child = child(routine.root);
        }
        Node& skip = program_->nodes[skip_observer()];
        skip.run = unobserved_skip_handler();
        skip.child = lowered_.skip == no_node ? nullptr : &program_->nodes[lowered_.skip];
    }

    // The node that runs the skip unobserved.
    std::uint32_t skip_observer() const {
        return static_cast<std::uint32_t>(lowered_.nodes.size() + observed_rules_);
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
            if (node.op() == Op::Skip) {
                if (!skips_) {
                    return no_node;
                }
                return observed_rules_ == 0 ? lowered_.skip : skip_observer();
            }
            if (node.op() != Op::Call) {
                return index;
            }
            if (const auto observer = observers_.find(lowered_.text_of(node));
                observer != observers_.end()) {
                return observer->second;
            }
            if (++steps > lowered_.routines.size()) {
                // Rules that are nothing but calls of each other: left recursion, which the
                // front end rejects.
                throw vorn_base::Failure("rule " + lowered_.text_of(node) +
                                         " calls itself without consuming input");
            }
            index = call_of(lowered_.text_of(node));
        }
    }

    // What a parent of child `index` runs: the first probe of the first node on the way to
    // what `resolve` finds (the child itself, the calls it follows, the called routine's
    // node) that has any (Note [coverage probes]), else what `resolve` finds.
    std::uint32_t target(std::uint32_t index) const {
        for (std::size_t steps = 0;; ++steps) {
            if (const auto probe = probed_.find(index); probe != probed_.end()) {
                return probe->second;
            }
            const vorn_lower::Node& node = lowered_.nodes[index];
            if (node.op() != Op::Call || !observers_.empty() || steps > lowered_.routines.size()) {
                return resolve(index);  // which fails for calls that go round
            }
            index = call_of(lowered_.text_of(node));
        }
    }

    // What runs for `index` once its own probes have run: for a call, the called rule's
    // observer where rules are observed, else the called routine's first probe or node.
    std::uint32_t beyond(std::uint32_t index) const {
        const vorn_lower::Node& node = lowered_.nodes[index];
        return node.op() == Op::Call && observers_.empty() ? target(call_of(lowered_.text_of(node)))
                                                           : resolve(index);
    }

    const Node* child(std::uint32_t index) const { return &program_->nodes[target(index)]; }

    // The probe nodes after the program's own, each running the next probe of its node or, the
    // last, what the node resolves to.
    void link_probes(const std::vector<Probe>& probes) {
        for (std::size_t k = 0; k < probes.size(); ++k) {
            Node& node = program_->nodes[probe_base_ + k];
            node.run = probe_handler(probes[k].advances);
            node.first = probes[k].item;
            node.marks = probes_.marks;
            if (k + 1 < probes.size() && probes[k + 1].node == probes[k].node) {
                node.child = &program_->nodes[probe_base_ + k + 1];
                continue;
            }
            node.child = &program_->nodes[beyond(probes[k].node)];
        }
    }

    // The members are copied into the program first, as the set is built from their address. Both
    // containers are deques, whose elements stay put when more are appended, so the pointers given
    // out earlier remain good.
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

    // The views look into copies owned by the program, not into `lowered_`, which need not outlive
    // linking. `texts` has to be a deque: a growing vector would move its strings, and the views
    // of short ones, stored inside the string object, would dangle.
    const std::vector<std::string_view>& strings(std::uint32_t index) {
        std::vector<std::string_view> list;
        for (const std::string& text : lowered_.string_lists[index]) {
            list.push_back(program_->texts.emplace_back(text));
        }
        return program_->string_lists.emplace_back(std::move(list));
    }

    // The literal set of list `index`: an array of its strings made for it.
    const vorn::LiteralSet* literal_set(std::uint32_t index) {
        const std::vector<std::string_view>& list = strings(index);
        std::unique_ptr<LiteralTable> made = list.size() >= 1 && list.size() <= makers.size()
                                                 ? makers[list.size() - 1](list)
                                                 : nullptr;
        if (made == nullptr) {
            // The lowering makes no choice of literals longer than a literal set holds.
            throw vorn_base::Failure("too many literals for one set");
        }
        return program_->literal_tables.emplace_back(std::move(made))->set;
    }

    // The fields of `node` from `from`, as its operation's row of the table says (Note [the
    // program]); the children of a chain go to `children`.
    void fill(const vorn_lower::Node& from, Node& node, std::vector<std::uint32_t>& children) {
        const vorn_lower::OpInfo& info = vorn_lower::op_info(from.op());
        switch (info.operand) {
            case vorn_lower::Operand::None:
                break;
            case vorn_lower::Operand::Text:
                if (from.op() == Op::Rule) {
                    node.rule = names_.rule(enumerators_.at(lowered_.text_of(from)));
                } else if (from.op() != Op::Call) {
                    const std::string& kept = program_->texts.emplace_back(lowered_.text_of(from));
                    node.text = kept.data();
                    node.size = static_cast<std::uint32_t>(kept.size());
                }
                break;
            case vorn_lower::Operand::Range:
                node.first = from.range_first();
                node.last = from.range_last();
                break;
            case vorn_lower::Operand::Slice:
                node.first = static_cast<std::uint32_t>(from.slice_start());
                node.flag = from.slice_end() ? 1 : 0;
                node.last = static_cast<std::uint32_t>(from.slice_end().value_or(0));
                break;
            case vorn_lower::Operand::Property:
                node.predicate = vorn::detail::unicode_tables::predicates[from.property()];
                break;
            case vorn_lower::Operand::Strings: {
                const std::vector<std::string_view>& list = strings(from.strings_index());
                node.strings = list.empty() ? nullptr : list.data();
                node.size = static_cast<std::uint32_t>(list.size());
                break;
            }
            case vorn_lower::Operand::Literals:
                node.literals = literal_set(from.strings_index());
                break;
            case vorn_lower::Operand::Set:
                node.set = byte_set(from.set_index());
                break;
            case vorn_lower::Operand::Symbols:
                node.symbols = symbols(from.symbols_index());
                break;
            case vorn_lower::Operand::Polarity:
                node.flag = from.positive() ? 1 : 0;
                break;
            case vorn_lower::Operand::Atomicity:
                node.flag = static_cast<std::uint8_t>(from.atomicity());
                break;
            case vorn_lower::Operand::Shape:
                break;
        }
        switch (info.arity) {
            case vorn_lower::Arity::Leaf:
                break;
            case vorn_lower::Arity::One:
                node.child = child(from.child());
                break;
            case vorn_lower::Arity::Aside:
                // A part the node reads: the node itself, not what it may call.
                node.child = from.child() == no_node ? nullptr : &program_->nodes[from.child()];
                break;
            case vorn_lower::Arity::Chain:
                for (std::uint32_t i = 0; i < from.chain_size(); ++i) {
                    const std::uint32_t at = target(lowered_.children_of(from)[i]);
                    if (at != no_node) {
                        children.push_back(at);
                    }
                }
                break;
        }
        if (from.op() == Op::Guard) {
            node.flag = from.untried() ? 1 : 0;
        }
    }

    // The skip function, its handler returned: the nodes of the rules its loop calls as its
    // two children (`no_node` for a rule it does not call), and its fast path folded in, whose
    // fields are the skip's own (see `skip_handler`).
    Node::Handler link_skip(const vorn_lower::Node& from, Node& node,
                            std::vector<std::uint32_t>& children) {
        const vorn_lower::SkipShape shape = from.skip_shape();
        Op fast = Op::Call;
        Op whitespace_fast = Op::Call;
        if (shape != vorn_lower::SkipShape::None) {
            children.push_back(
                rule_node(vorn_lower::skips_whitespace(shape), vorn_lower::whitespace_rule));
            children.push_back(
                rule_node(vorn_lower::skips_comments(shape), vorn_lower::comment_rule));
        }
        if (from.child() != no_node) {
            const vorn_lower::Node& path = lowered_.nodes[from.child()];
            fast = path.op();
            fill(path, node, children);
            if (fast == Op::SkipComments && path.child() != no_node) {
                whitespace_fast = lowered_.nodes[path.child()].op();
            }
        }
        return skip_handler(shape, fast, whitespace_fast);
    }

    // The node that runs for the rule `name` where the skip calls it (`called`), else
    // `no_node`.
    std::uint32_t rule_node(bool called, std::string_view name) const {
        return called ? target(call_of(std::string(name))) : no_node;
    }

    const vorn_lower::Program& lowered_;
    const RuleNames& names_;
    std::unique_ptr<Program> program_;
    std::unordered_map<std::string, std::size_t> enumerators_;
    std::unordered_map<std::string, std::uint32_t> routines_;
    bool skips_ = false;
    std::size_t observed_rules_;
    Probes probes_;
    std::size_t probe_base_ = 0;                               // the first probe's node
    std::unordered_map<std::uint32_t, std::uint32_t> probed_;  // a node's first probe
    // The observing node of each observed rule (Note [observing a parse]).
    std::unordered_map<std::string, std::uint32_t> observers_;
};

}  // namespace

std::unique_ptr<Program> link(const vorn_lower::Program& lowered,
                              const std::vector<std::string>& rule_names, const RuleNames& names,
                              std::size_t observed_rules, const Probes& probes) {
    return Linker(lowered, rule_names, names, observed_rules, probes).run(rule_names);
}

}  // namespace vorn_vm
