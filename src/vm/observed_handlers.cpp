// The observing nodes' handlers and the observer of the running parse (Note [observing a
// parse]).

#include "vm/observed_handlers.hpp"

namespace vorn_vm {

namespace {

using State = vorn::ParserState<Rule>;

// The observer of this thread's parse; nullptr inside the skip.
thread_local Observer* current = nullptr;

bool observed_rule(const Node& node, State& state) {
    Observer* const observer = current;
    if (observer == nullptr) {
        return node.child->run(*node.child, state);
    }
    const Place place{node.rule, node.first};
    const std::size_t start = state.position().pos();
    observer->rule_entered(place, start);
    const bool ok = node.child->run(*node.child, state);
    if (ok) {
        observer->rule_succeeded(place, start, state.position().pos());
    } else {
        observer->rule_failed(place, start);
    }
    return ok;
}

bool unobserved_skip(const Node& node, State& state) {
    Observer* const observer = current;
    current = nullptr;
    // Put back even when the skip throws, as the scope of the whole parse would.
    struct Restore {
        Observer* observer;
        ~Restore() { current = observer; }
    } const restore{observer};
    return node.child->run(*node.child, state);
}

}  // namespace

Node::Handler observed_rule_handler() noexcept {
    return observed_rule;
}

Node::Handler unobserved_skip_handler() noexcept {
    return unobserved_skip;
}

ObserverScope::ObserverScope(Observer& observer) noexcept : before_(current) {
    current = &observer;
}

ObserverScope::~ObserverScope() {
    current = before_;
}

}  // namespace vorn_vm
