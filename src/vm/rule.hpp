#ifndef VORN_VM_RULE_HPP
#define VORN_VM_RULE_HPP

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// The grammar interpreter: runs a grammar's optimized rules on the runtime's parser state,
/// with the same meaning as the code generated from them.
namespace vorn_vm {

/// A rule of an interpreted grammar: the run-time counterpart of a generated `enum class
/// Rule`. It is two bytes, as the runtime's tokens require, and orders as the generated
/// enumeration does (`EOI` first when the grammar calls it, then the rules in definition
/// order), so that error messages list rules alike. Its name comes from the process-wide
/// table the owning grammar registered it in (see Note [interpreted rule names]).
struct Rule {
    std::uint16_t id = 0;  ///< the rule's slot in the name table

    /// Same slot.
    friend constexpr bool operator==(Rule a, Rule b) noexcept { return a.id == b.id; }
    /// Different slots.
    friend constexpr bool operator!=(Rule a, Rule b) noexcept { return a.id != b.id; }
    /// Definition order within one grammar.
    friend constexpr bool operator<(Rule a, Rule b) noexcept { return a.id < b.id; }
};

/// The rule's name as the grammar writes it; empty for a rule whose grammar is gone. Found by
/// argument-dependent lookup, as the runtime's error messages and pair forms expect.
[[nodiscard]] std::string_view rule_name(Rule rule) noexcept;

/// Writes the rule's name.
std::ostream& operator<<(std::ostream& out, Rule rule);

// Note [interpreted rule names]
// The runtime names a rule through `rule_name(r)` alone, with no grammar at hand: a generated
// parser answers from a `switch`, an interpreted one from a process-wide table. Each
// interpreted grammar takes a run of consecutive slots in it for its rules, in the order of
// the generated enumeration, so that `<` on slots orders rules as the enumeration would, and
// gives the run back when it is destroyed. There are 65,536 slots, shared by the grammars
// alive at one time. A grammar's pairs and errors name their rules through its slots, so they
// must not outlive it (as they must not outlive their input). Slots are taken and returned
// under a lock; reading a name takes none (a live slot does not change).

/// A run of slots in the name table, holding a grammar's rule names; returns them when
/// destroyed. Movable, not copyable.
class RuleNames {
  public:
    /// Takes `names.size()` consecutive slots and stores the names in them. Throws
    /// `vorn_base::Failure` when the table has no run that long left.
    explicit RuleNames(const std::vector<std::string>& names);
    /// Takes over `other`'s slots; `other` holds none afterwards.
    RuleNames(RuleNames&& other) noexcept;
    /// Returns this object's slots and takes over `other`'s.
    RuleNames& operator=(RuleNames&& other) noexcept;
    RuleNames(const RuleNames&) = delete;
    RuleNames& operator=(const RuleNames&) = delete;
    /// Returns the slots.
    ~RuleNames();

    /// The rule of the `index`-th name given to the constructor.
    [[nodiscard]] Rule rule(std::size_t index) const noexcept {
        return Rule{static_cast<std::uint16_t>(first_ + index)};
    }
    /// The number of slots held.
    [[nodiscard]] std::size_t size() const noexcept { return size_; }

  private:
    void release() noexcept;

    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

}  // namespace vorn_vm

#endif
