#ifndef VORN_VM_OBSERVER_HPP
#define VORN_VM_OBSERVER_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/rule.hpp"
#include "vorn/parser_state.hpp"

namespace vorn_vm {

/// The parser state an interpreted grammar runs on.
using State = vorn::ParserState<Rule>;

// Note [observing a parse]
// A parse may be watched by an `Observer`, which the interpreter tells of every attempt of a
// rule the grammar defines: when it starts, and whether it succeeded (with its span) or failed.
// The trace and the statistics of `vorn parse` are observers; none changes what the parse does.
//
// It costs nothing when no observer is given: the observing is done by nodes of their own,
// which only a second linking of the program has (Note [interpreted forms]). That linking
// puts an observing node in front of each rule the grammar defines, silent rules included
// (whose calls otherwise go straight to the body), and makes every call of the rule go
// through it; the start rule too. An unobserved parse runs the program linked without them,
// the very handlers it ran before observers existed. The observing program is linked the
// first time a parse asks for one and kept with the grammar.
//
// What is observed, and what is not:
// - The grammar's own rules, silent and atomic ones alike. Built-ins (`ASCII_DIGIT`, `EOI`,
//   ...) are not: they are terminals to the user, however they are made. A rule the optimizer
//   inlined into its callers runs as part of them, so it is not attempted on its own.
// - Nothing the implicit skip runs: `WHITESPACE` and `COMMENT` where the skip calls them,
//   and whatever they call. The fast forms skip most whitespace without calling the rules at
//   all, so showing those calls would show the forms, not the grammar. A rule that calls
//   `WHITESPACE` itself is observed calling it.
// - Every run: a parse in the fast forms that fails runs again exactly (Note [two runs]), and
//   a failure may be run once more to record its attempts (Note [token-level errors]). Each
//   run starts with `run_started`, on a fresh state, and ends with `run_ended`; the last run
//   is the one whose outcome is the result.
// - Attempts the parse makes. In the fast forms a guard may decide a rule cannot match
//   without running it (Note [guards]): such a rule is not attempted, so not observed.
//
// The observer gets the very state the parse runs on, read-only, and the events are made
// without calling the state: pairs, errors, attempts and call counts come out the same as
// without an observer. The observing nodes take more machine stack per nesting level, so an
// observed parse of deep input may meet the nesting depth limit (Note [nesting depth limit])
// where the unobserved one would not, or sooner. So the result is never taken from a run that
// met it: the parse is then run once more, unobserved, and that is the result. The observer
// has seen the observed run end at the limit (`run_ended`, with the state's
// `depth_limit_position`), and can say that what it saw stops there.
//
// The observer of the running parse is kept per thread (parses on several threads each have
// their own), set by `Interpreter::parse` for the length of the parse; the observing nodes
// read it. Inside the skip it is cleared, which is how the skip's rules go unobserved.
//
// Adding an event: give `Observer` a virtual function with an empty body (so existing
// observers need not change), give the node kind to watch an observing handler in
// observed_handlers.cpp that calls it around the node's own handler, and have the linker
// put that handler on such nodes when it links for observing (`Linker::observe` in
// machine.cpp). The `Place` of an event names the rule and the lowered node it came from, by
// which an observer can tell places apart and find them in the lowered program.

/// Where an observed event happened in the grammar: the rule, and the index of the lowered
/// node the event belongs to (for a rule's attempt, the root of its routine).
struct Place {
    Rule rule;           ///< the rule
    std::uint32_t node;  ///< the lowered program's node
};

/// Which run of a parse an observer is shown (see Note [two runs] in the runtime).
enum class RunKind : std::uint8_t {
    Fast,      ///< the first run of the fast forms, taking their fast paths
    Exact,     ///< an exact run: the plain forms, a call limit, or a failed fast run again
    Detailed,  ///< an exact run that records every attempt, for a token-level error
};

/// What watches an interpreted parse (see Note [observing a parse]). Positions are byte
/// offsets into the input. Every function has an empty default, so that an observer overrides
/// what it cares for. An observer must not throw out of an event other than to end the parse
/// (the exception leaves `Interpreter::parse`).
class Observer {
  public:
    Observer() = default;
    Observer(const Observer&) = default;
    Observer& operator=(const Observer&) = default;
    Observer(Observer&&) = default;
    Observer& operator=(Observer&&) = default;
    virtual ~Observer() = default;

    /// A run of the parse begins on `state`, fresh, of kind `kind`.
    virtual void run_started(RunKind kind, const State& state);
    /// The run on `state` is over; it succeeded iff `ok` (before any depth limit is applied).
    virtual void run_ended(const State& state, bool ok);

    /// An attempt of `place`'s rule begins at `start`.
    virtual void rule_entered(Place place, std::size_t start);
    /// The attempt of `place`'s rule that began at `start` matched up to `end`.
    virtual void rule_succeeded(Place place, std::size_t start, std::size_t end);
    /// The attempt of `place`'s rule that began at `start` failed.
    virtual void rule_failed(Place place, std::size_t start);
};

/// Observers watching one parse together: each event goes to each of them, in order. Holds
/// them by reference; they must outlive it.
class ObserverList final : public Observer {
  public:
    /// Observes with each of `observers`, none of them null.
    explicit ObserverList(std::vector<Observer*> observers);

    void run_started(RunKind kind, const State& state) override;
    void run_ended(const State& state, bool ok) override;
    void rule_entered(Place place, std::size_t start) override;
    void rule_succeeded(Place place, std::size_t start, std::size_t end) override;
    void rule_failed(Place place, std::size_t start) override;

  private:
    std::vector<Observer*> observers_;
};

}  // namespace vorn_vm

#endif
