#include "vm/interpreter.hpp"

#include <stdexcept>
#include <utility>

#include "meta/front_end.hpp"
#include "vm/program.hpp"
#include "vorn/state.hpp"

namespace vorn_vm {

struct Interpreter::Grammar {
    RuleNames names;
    Program program;
    std::vector<Rule> rules;
};

namespace {

// Note [interpreter dispatch]
// `eval` runs one node: a `switch` on its operation, with the state's combinators inlined
// into each case and the children run by recursive calls. Nothing is looked up or allocated
// per step. Recursion through the counted combinators is bounded by the state's depth limit;
// the three kinds of node that recurse without one (choices, pushes and stack restores, which
// a grammar may nest arbitrarily deep) ask the state whether the depth limit is reached
// before going down, so that no grammar and no input can overflow the stack.
class Machine {
  public:
    explicit Machine(const Program& program) noexcept
        : nodes_(program.nodes.data()),
          children_(program.children.data()),
          strings_(program.strings.data()) {}

    bool eval(State& state, std::uint32_t index) const {
        const Node& node = nodes_[index];
        switch (node.op) {
            case Op::String:
                return state.match_string(std::string_view(node.text, node.size));
            case Op::Insensitive:
                return state.match_insensitive(std::string_view(node.text, node.size));
            case Op::Range:
                return state.match_range(static_cast<char32_t>(node.first),
                                         static_cast<char32_t>(node.last));
            case Op::CharBy:
                return state.match_char_by(node.predicate);
            case Op::Any:
                return state.skip(1);
            case Op::StartOfInput:
                return state.start_of_input();
            case Op::EndOfInput:
                return state.end_of_input();
            case Op::Peek:
                return state.stack_peek();
            case Op::PeekAll:
                return state.stack_match_peek();
            case Op::Pop:
                return state.stack_pop();
            case Op::PopAll:
                return state.stack_match_pop();
            case Op::Drop:
                return state.stack_drop();
            case Op::PeekSlice: {
                const std::optional<std::int32_t> end =
                    node.flag != 0 ? std::optional<std::int32_t>(static_cast<std::int32_t>(node.last))
                                   : std::nullopt;
                return state.stack_match_peek_slice(static_cast<std::int32_t>(node.first), end,
                                                    vorn::MatchDir::BottomToTop);
            }
            case Op::SkipUntil:
                return node.size == 0 ? state.skip_until(nullptr, 0)
                                      : state.skip_until(strings_ + node.first, node.size);
            case Op::Lookahead:
                return state.lookahead(node.flag != 0, [this, &node](State& inner) {
                    return eval(inner, node.first);
                });
            case Op::Sequence:
                return state.sequence([this, &node](State& inner) { return all(inner, node); });
            case Op::And:
                return all(state, node);
            case Op::Choice:
                if (!state.within_depth_limit()) {
                    return false;
                }
                for (std::uint32_t i = 0; i < node.size; ++i) {
                    if (eval(state, children_[node.first + i])) {
                        return true;
                    }
                }
                return false;
            case Op::Optional:
                return state.optional([this, &node](State& inner) {
                    return eval(inner, node.first);
                });
            case Op::Repeat:
                return state.repeat([this, &node](State& inner) {
                    return eval(inner, node.first);
                });
            case Op::Push:
                if (!state.within_depth_limit()) {
                    return false;
                }
                return state.stack_push([this, &node](State& inner) {
                    return eval(inner, node.first);
                });
            case Op::RestoreOnErr:
                if (!state.within_depth_limit()) {
                    return false;
                }
                return state.restore_on_err([this, &node](State& inner) {
                    return eval(inner, node.first);
                });
            case Op::Rule:
                return state.rule(node.rule, [this, &node](State& inner) {
                    return eval(inner, node.first);
                });
            case Op::Atomic:
                return state.atomic(static_cast<vorn::Atomicity>(node.flag),
                                    [this, &node](State& inner) { return eval(inner, node.first); });
            case Op::ImplicitSkip:
                return state.atomicity() != vorn::Atomicity::NonAtomic || eval(state, node.first);
        }
        return false;
    }

  private:
    bool all(State& state, const Node& node) const {
        for (std::uint32_t i = 0; i < node.size; ++i) {
            if (!eval(state, children_[node.first + i])) {
                return false;
            }
        }
        return true;
    }

    const Node* nodes_;
    const std::uint32_t* children_;
    const std::string_view* strings_;
};

}  // namespace

Interpreter::Interpreter(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                         const std::vector<std::string>& used_builtins)
    : grammar_(new Grammar{RuleNames(rule_names(rules, used_builtins)), Program(), {}}) {
    grammar_->program = lower(rules, used_builtins, grammar_->names);
    grammar_->rules.reserve(grammar_->names.size());
    for (std::size_t i = 0; i < grammar_->names.size(); ++i) {
        grammar_->rules.push_back(grammar_->names.rule(i));
    }
}

Interpreter Interpreter::from_grammar(std::string_view text) {
    const vorn_meta::CheckedGrammar checked = vorn_meta::check_grammar(text);
    return Interpreter(checked.rules, checked.used_builtins);
}

Interpreter::Interpreter(Interpreter&& other) noexcept = default;
Interpreter& Interpreter::operator=(Interpreter&& other) noexcept = default;
Interpreter::~Interpreter() = default;

const std::vector<Rule>& Interpreter::rules() const noexcept {
    return grammar_->rules;
}

std::optional<Rule> Interpreter::find_rule(std::string_view name) const {
    for (const Rule rule : grammar_->rules) {
        if (rule_name(rule) == name) {
            return rule;
        }
    }
    return std::nullopt;
}

namespace {

std::uint32_t node_of(const Program& program, const RuleNames& names, Rule rule) {
    const std::size_t first = names.size() == 0 ? 0 : names.rule(0).id;
    if (rule.id < first || rule.id - first >= names.size()) {
        throw std::invalid_argument("vorn: the rule belongs to another grammar");
    }
    return program.rule_nodes[rule.id - first];
}

}  // namespace

ParseResult Interpreter::parse(Rule rule, std::string_view input) const {
    const std::uint32_t start = node_of(grammar_->program, grammar_->names, rule);
    const Machine machine(grammar_->program);
    return vorn::state<Rule>(input, [&machine, start](State& state) {
        return machine.eval(state, start);
    });
}

bool Interpreter::run(Rule rule, State& state) const {
    const std::uint32_t start = node_of(grammar_->program, grammar_->names, rule);
    return Machine(grammar_->program).eval(state, start);
}

}  // namespace vorn_vm
