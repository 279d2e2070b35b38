#ifndef VORN_VM_OBSERVED_HANDLERS_HPP
#define VORN_VM_OBSERVED_HANDLERS_HPP

#include "vm/node.hpp"
#include "vm/observer.hpp"

namespace vorn_vm {

/// The handler of a node that observes a rule's attempts (see Note [observing a parse]): its
/// `rule` the rule, `first` the lowered node of the rule's routine, `child` what runs for the
/// rule unobserved.
[[nodiscard]] Node::Handler observed_rule_handler() noexcept;

/// The handler of a node that runs its `child`, the skip function, with nothing observed.
[[nodiscard]] Node::Handler unobserved_skip_handler() noexcept;

/// Makes `observer` the observer of this thread's parses for the object's life, then puts
/// back the one before. Not copyable.
class ObserverScope {
  public:
    /// Observes with `observer`.
    explicit ObserverScope(Observer& observer) noexcept;
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;
    ObserverScope(ObserverScope&&) = delete;
    ObserverScope& operator=(ObserverScope&&) = delete;
    /// Puts back the observer before.
    ~ObserverScope();

  private:
    Observer* before_;
};

}  // namespace vorn_vm

#endif
