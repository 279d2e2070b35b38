/*
 * Prepares a grammar's optimized rules for running and parses input with them. Both constructors
 * lower the rules and link the lowered form into a program of nodes; the second also links probes
 * that set a mark for each item matched. A parse finds the start node of its rule and lets
 * `vorn::state` drive `run_node` from it. An observed parse uses a second program, linked from the
 * same lowered form the first time one is asked for. What the programs point into lives in one
 * heap-allocated `Grammar`, so moving an interpreter moves only a pointer.
 */
#include "vm/interpreter.hpp"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "lower/program.hpp"
#include "meta/front_end.hpp"
#include "vm/coverage_probes.hpp"
#include "vm/machine.hpp"
#include "vm/observed_handlers.hpp"
#include "vorn/state.hpp"

namespace vorn_vm {

struct Interpreter::Grammar {
    RuleNames names;
    std::unique_ptr<Program> program;
    std::vector<Rule> rules;
    vorn::Run run;  // the fast forms parse fast first (Note [two runs])
    // What the observing program is linked from, and it, once a parse asks for it (Note
    // [observing a parse]).
    vorn_lower::Program lowered;
    std::vector<std::string> rule_names;
    // How many routines, counted from the first in `lowered`, get an observing node in `observed`;
    // linking with 0 instead observes nothing.
    std::size_t defined_rules = 0;
    std::once_flag observed_once;
    std::unique_ptr<Program> observed;
    // With coverage: the probes linked into `program`, the marks they set and which items
    // they watch (Note [coverage probes]).
    std::vector<Probe> probes{};
    // Null without coverage, which is how an observed parse knows whether to link probes. Probe
    // nodes of both programs keep this pointer, so the array must stay in place as long as they
    // do.
    std::unique_ptr<std::uint8_t[]> marks{};
    std::vector<bool> tracked{};
};

Interpreter::Interpreter(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                         const std::vector<std::string>& used_builtins, vorn_lower::Forms forms)
    : grammar_(new Grammar{RuleNames(vorn_lower::rule_names(rules, used_builtins)),
                           nullptr,
                           {},
                           forms == vorn_lower::Forms::Fast ? vorn::Run::Fast : vorn::Run::Exact,
                           vorn_lower::lower(rules, used_builtins, forms),
                           vorn_lower::rule_names(rules, used_builtins),
                           rules.size(),
                           {},
                           nullptr}) {
    // Linked only once the `Grammar` exists, since linking reads its `lowered`, `rule_names` and
    // `names`.
    grammar_->program = link(grammar_->lowered, grammar_->rule_names, grammar_->names);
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
                           vorn_lower::lower(rules, used_builtins, vorn_lower::Forms::Plain),
                           vorn_lower::rule_names(rules, used_builtins),
                           rules.size(),
                           {},
                           nullptr}) {
    ProbePlan plan = plan_probes(grammar_->lowered, items);
    // Moved into the grammar before linking, because the observed program is linked from the same
    // probes later.
    grammar_->probes = std::move(plan.probes);
    grammar_->tracked = std::move(plan.tracked);
    grammar_->marks = std::make_unique<std::uint8_t[]>(items.size() + 1);
    grammar_->program = link(grammar_->lowered, grammar_->rule_names, grammar_->names, 0,
                             Probes{&grammar_->probes, grammar_->marks.get()});
    grammar_->rules.reserve(grammar_->names.size());
    for (std::size_t i = 0; i < grammar_->names.size(); ++i) {
        grammar_->rules.push_back(grammar_->names.rule(i));
    }
}

// Without coverage `marks` is null and `tracked` empty, so the range filled is empty.
void Interpreter::reset_coverage() const noexcept {
    std::fill(grammar_->marks.get(), grammar_->marks.get() + grammar_->tracked.size(),
              std::uint8_t{0});
}

std::vector<std::uint8_t> Interpreter::coverage() const {
    std::vector<std::uint8_t> found(grammar_->tracked.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Being untracked is tested first, so a mark counts only for an item that some probe
        // watches.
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

// Defaulted here and not in the header because destroying the `unique_ptr` needs `Grammar` to be
// complete.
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

// A grammar's rules have consecutive ids, so the offset from the first is the index into
// `rule_nodes`. With three rules starting at id 40, id 42 gives index 2, while 39 and 43 throw. An
// empty grammar has no first rule to ask for, and its size of 0 refuses any id.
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

ParseResult Interpreter::parse(Rule rule, std::string_view input, Observer& observer) const {
    Grammar& grammar = *grammar_;
    node_of(*grammar.program, grammar.names, rule);  // the same check, before linking
    // If linking throws, the flag stays unset and the next observed parse tries again.
    std::call_once(grammar.observed_once, [&grammar] {
        // A grammar with coverage counts in its observed parses too.
        grammar.observed =
            link(grammar.lowered, grammar.rule_names, grammar.names, grammar.defined_rules,
                 grammar.marks ? Probes{&grammar.probes, grammar.marks.get()} : Probes{});
    });
    const Node& start = node_of(*grammar.observed, grammar.names, rule);
    bool depth_limited = false;
    ParseResult result = [&] {
        // Ends with the enclosing lambda, before any repeated parse below.
        const ObserverScope scope(observer);
        return vorn::state<Rule>(
            input,
            [&start, &observer, &depth_limited](State& state) {
                // Fast paths are asked about first, so such a run is reported as fast whether or
                // not it tracks attempts.
                const RunKind kind = state.fast_paths()                          ? RunKind::Fast
                                     : state.parse_attempts().tracking_enabled() ? RunKind::Detailed
                                                                                 : RunKind::Exact;
                observer.run_started(kind, state);
                const bool ok = run_node(start, state);
                // Overwritten by each run, so the last run decides whether the parse is repeated.
                depth_limited = state.depth_limit_position().has_value();
                // Not reached when `run_node` throws, so an observer can see a run start without
                // seeing it end.
                observer.run_ended(state, ok);
                return ok;
            },
            grammar.run);
    }();
    if (depth_limited) {
        // The observing nodes take more stack per level: the result is the unobserved parse's
        // (see Note [observing a parse]).
        return parse(rule, input);
    }
    return result;
}

// Works on the caller's state, so the grammar's own `run` setting plays no part here; probes still
// set their marks.
bool Interpreter::run(Rule rule, State& state) const {
    return run_node(node_of(*grammar_->program, grammar_->names, rule), state);
}

}  // namespace vorn_vm
