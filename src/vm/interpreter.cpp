#include "vm/interpreter.hpp"

#include <stdexcept>
#include <utility>

#include "lower/program.hpp"
#include "meta/front_end.hpp"
#include "vm/coverage_probes.hpp"
#include "vm/machine.hpp"
#include "vorn/state.hpp"

namespace vorn_vm {

struct Interpreter::Grammar {
    RuleNames names;
    std::unique_ptr<Program> program;
    std::vector<Rule> rules;
    vorn::Run run;  // the fast forms parse fast first (Note [two runs])
    // With coverage: the probes linked into `program`, the marks they set and which items
    // they watch (Note [coverage probes]).
    std::vector<Probe> probes{};
    std::unique_ptr<std::uint8_t[]> marks{};
    std::vector<bool> tracked{};
};

Interpreter::Interpreter(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                         const std::vector<std::string>& used_builtins, vorn_lower::Forms forms)
    : grammar_(new Grammar{RuleNames(vorn_lower::rule_names(rules, used_builtins)),
                           nullptr,
                           {},
                           forms == vorn_lower::Forms::Fast ? vorn::Run::Fast : vorn::Run::Exact}) {
    grammar_->program = link(vorn_lower::lower(rules, used_builtins, forms),
                             vorn_lower::rule_names(rules, used_builtins), grammar_->names);
    grammar_->rules.reserve(grammar_->names.size());
    for (std::size_t i = 0; i < grammar_->names.size(); ++i) {
        grammar_->rules.push_back(grammar_->names.rule(i));
    }
}

Interpreter::Interpreter(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                         const std::vector<std::string>& used_builtins,
                         const std::vector<vorn_meta::CoverageItem>& items)
    : grammar_(new Grammar{RuleNames(vorn_lower::rule_names(rules, used_builtins)),
                           nullptr,
                           {},
                           vorn::Run::Exact,
                           {},
                           std::make_unique<std::uint8_t[]>(items.size() + 1),
                           {}}) {
    const vorn_lower::Program lowered =
        vorn_lower::lower(rules, used_builtins, vorn_lower::Forms::Plain);
    ProbePlan plan = plan_probes(lowered, items);
    grammar_->probes = std::move(plan.probes);
    grammar_->tracked = std::move(plan.tracked);
    grammar_->program = link(lowered, vorn_lower::rule_names(rules, used_builtins), grammar_->names,
                             Probes{&grammar_->probes, grammar_->marks.get()});
    grammar_->rules.reserve(grammar_->names.size());
    for (std::size_t i = 0; i < grammar_->names.size(); ++i) {
        grammar_->rules.push_back(grammar_->names.rule(i));
    }
}

std::vector<std::uint8_t> Interpreter::coverage() const {
    std::vector<std::uint8_t> found(grammar_->tracked.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i] = !grammar_->tracked[i]     ? coverage_untracked
                   : grammar_->marks[i] != 0 ? coverage_matched
                                             : coverage_unmatched;
    }
    return found;
}

Interpreter Interpreter::from_grammar(std::string_view text, vorn_lower::Forms forms) {
    const vorn_meta::FrontEndResult checked = vorn_meta::check_grammar(text);
    return Interpreter(checked.rules, checked.used_builtins, forms);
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

const Node& node_of(const Program& program, const RuleNames& names, Rule rule) {
    const std::size_t first = names.size() == 0 ? 0 : names.rule(0).id;
    if (rule.id < first || rule.id - first >= names.size()) {
        throw std::invalid_argument("vorn: the rule belongs to another grammar");
    }
    return *program.rule_nodes[rule.id - first];
}

}  // namespace

ParseResult Interpreter::parse(Rule rule, std::string_view input) const {
    const Node& start = node_of(*grammar_->program, grammar_->names, rule);
    return vorn::state<Rule>(
        input, [&start](State& state) { return run_node(start, state); }, grammar_->run);
}

bool Interpreter::run(Rule rule, State& state) const {
    return run_node(node_of(*grammar_->program, grammar_->names, rule), state);
}

}  // namespace vorn_vm
