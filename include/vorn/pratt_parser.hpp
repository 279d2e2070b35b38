#ifndef VORN_PRATT_PARSER_HPP
#define VORN_PRATT_PARSER_HPP

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/internal_error.hpp"

namespace vorn::pratt_parser {

/// How operators of equal precedence group.
enum class Associativity : std::uint8_t {
    Left,   ///< `a - b - c` is `(a - b) - c`
    Right,  ///< `a ^ b ^ c` is `a ^ (b ^ c)`
};

/// An operator's kind: prefix, postfix, or infix with an associativity.
struct Affix {
    /// The three kinds.
    enum class Kind : std::uint8_t { Prefix, Postfix, Infix };

    Kind kind;                                          ///< which kind
    Associativity associativity = Associativity::Left;  ///< meaningful for `Infix` only

    /// A prefix operator (`-x`).
    [[nodiscard]] static constexpr Affix prefix() noexcept { return {Kind::Prefix}; }
    /// A postfix operator (`x!`).
    [[nodiscard]] static constexpr Affix postfix() noexcept { return {Kind::Postfix}; }
    /// An infix operator (`x + y`).
    [[nodiscard]] static constexpr Affix infix(Associativity a) noexcept {
        return {Kind::Infix, a};
    }

    friend constexpr bool operator==(const Affix& a, const Affix& b) noexcept {
        return a.kind == b.kind && (a.kind != Kind::Infix || a.associativity == b.associativity);
    }
    friend constexpr bool operator!=(const Affix& a, const Affix& b) noexcept { return !(a == b); }
};

/// One operator declaration, or a chain of them joined with `|` that `PrattParser::op`
/// registers at one precedence level: `Op::infix(add, Left) | Op::infix(sub, Left)`.
template <class R>
class Op {
  public:
    /// One declaration: the pairs of rule `rule` are an operator of kind `affix`.
    Op(R rule, Affix affix) : chain_{{rule, affix}} {}

    /// An infix operator.
    [[nodiscard]] static Op infix(R rule, Associativity a) { return Op(rule, Affix::infix(a)); }
    /// A prefix operator.
    [[nodiscard]] static Op prefix(R rule) { return Op(rule, Affix::prefix()); }
    /// A postfix operator.
    [[nodiscard]] static Op postfix(R rule) { return Op(rule, Affix::postfix()); }

    /// The declarations of the chain, in order.
    [[nodiscard]] const std::vector<std::pair<R, Affix>>& chain() const noexcept { return chain_; }

    /// The chain of `lhs`'s declarations followed by `rhs`'s.
    friend Op operator|(Op lhs, const Op& rhs) {
        lhs.chain_.insert(lhs.chain_.end(), rhs.chain_.begin(), rhs.chain_.end());
        return lhs;
    }

  private:
    std::vector<std::pair<R, Affix>> chain_;
};

template <class R, class Primary, class Prefix, class Postfix, class Infix>
class PrattParserMap;

namespace detail {
/// Marks a mapping function that was not given.
struct NoFunction {};
}  // namespace detail

/// Folds runs of operand and operator pairs into trees by precedence and associativity
/// (top-down operator precedence). Register operators with `op`, each call opening a tighter
/// level; then `map_primary(...)` (and `map_prefix`, `map_postfix`, `map_infix`) supply the
/// functions that build results, and `parse(pairs)` runs them.
///
/// ```cpp
/// const auto pratt = vorn::pratt_parser::PrattParser<Rule>()
///     .op(Op<Rule>::infix(Rule::add, Associativity::Left) |
///         Op<Rule>::infix(Rule::sub, Associativity::Left))
///     .op(Op<Rule>::infix(Rule::mul, Associativity::Left))
///     .op(Op<Rule>::prefix(Rule::neg));
/// double value = pratt
///     .map_primary([](const Pair& p) { return std::stod(std::string(p.as_str())); })
///     .map_infix([](double l, const Pair& op, double r) { ... })
///     .parse(pair.into_inner());
/// ```
///
/// The parser must be a variable (as `pratt` is): the map refers to it. docs/runtime.md has a
/// recursive evaluator.
template <class R>
class PrattParser {
  public:
    /// Precedence: larger binds tighter.
    using Precedence = std::uint32_t;

    /// A parser with no operators.
    PrattParser() = default;

    /// Raises the precedence by 10 and registers every declaration of `op` at it. Registering a
    /// rule again replaces its earlier entry.
    PrattParser& op(const Op<R>& op) & {
        prec_ += 10;
        for (const auto& [rule, affix] : op.chain()) {
            ops_.insert_or_assign(rule, std::make_pair(affix, prec_));
        }
        return *this;
    }

    /// As above, for a parser being built in one expression.
    PrattParser op(const Op<R>& op) && {
        static_cast<PrattParser&>(*this).op(op);
        return std::move(*this);
    }

    /// The registered kind and precedence of `rule`, or nothing.
    [[nodiscard]] std::optional<std::pair<Affix, Precedence>> get(R rule) const {
        const auto found = ops_.find(rule);
        if (found == ops_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    /// Starts a mapping with `primary` (pair → T), which builds the result of every operand;
    /// T is its result type. The map refers to this parser, which must outlive it (so the
    /// call is refused on a temporary parser).
    template <class Primary>
    [[nodiscard]] PrattParserMap<R, Primary, detail::NoFunction, detail::NoFunction,
                                 detail::NoFunction>
    map_primary(Primary primary) const& {
        return {this, std::move(primary), {}, {}, {}};
    }

    template <class Primary>
    void map_primary(Primary primary) && = delete;

  private:
    Precedence prec_ = 10;
    std::map<R, std::pair<Affix, Precedence>> ops_;
};

/// A `PrattParser` with the functions that build the caller's results: `primary` (pair → T),
/// and optionally `prefix` ((op, T) → T), `postfix` ((T, op) → T) and `infix` ((T, op, T) →
/// T). They are called in the order the fold needs them and may keep state between calls
/// (pass `std::ref(f)` to keep the state outside).
template <class R, class Primary, class Prefix, class Postfix, class Infix>
class PrattParserMap {
    template <class, class, class, class, class>
    friend class PrattParserMap;
    friend class PrattParser<R>;

  public:
    /// Sets the infix function, replacing any earlier one.
    template <class F>
    [[nodiscard]] PrattParserMap<R, Primary, Prefix, Postfix, F> map_infix(F infix) && {
        return {parser_, std::move(primary_), std::move(prefix_), std::move(postfix_),
                std::move(infix)};
    }

    /// Sets the prefix function, replacing any earlier one.
    template <class F>
    [[nodiscard]] PrattParserMap<R, Primary, F, Postfix, Infix> map_prefix(F prefix) && {
        return {parser_, std::move(primary_), std::move(prefix), std::move(postfix_),
                std::move(infix_)};
    }

    /// Sets the postfix function, replacing any earlier one.
    template <class F>
    [[nodiscard]] PrattParserMap<R, Primary, Prefix, F, Infix> map_postfix(F postfix) && {
        return {parser_, std::move(primary_), std::move(prefix_), std::move(postfix),
                std::move(infix_)};
    }

    /// Folds `pairs`, any range of pairs (a `Pairs`, a vector of `Pair`s, ...), into one
    /// result. Throws `InternalError` when the pairs do not alternate as registered (messages
    /// name the offending pair's text): "Pratt parsing expects non-empty Pairs", "Expected
    /// prefix or primary expression, found {}", "Expected operator, found {}", "Expected
    /// postfix or infix expression, found {}", or "Could not map {}, no `.map_infix(...)`
    /// specified" (likewise `.map_prefix(...)`, `.map_postfix(...)`) for a missing function.
    ///
    /// Complexity: linear in the pairs. The fold keeps its own stack, so long runs of prefix
    /// or right-associative operators do not deepen the machine stack.
    template <class Range>
    auto parse(Range&& pairs) {
        auto it = std::begin(pairs);
        const auto end = std::end(pairs);
        using PairType = std::decay_t<decltype(*it)>;
        using T = std::decay_t<std::invoke_result_t<Primary&, PairType>>;
        return fold<T, PairType>(it, end);
    }

  private:
    PrattParserMap(const PrattParser<R>* parser, Primary primary, Prefix prefix, Postfix postfix,
                   Infix infix)
        : parser_(parser),
          primary_(std::move(primary)),
          prefix_(std::move(prefix)),
          postfix_(std::move(postfix)),
          infix_(std::move(infix)) {}

    template <class PairType>
    [[noreturn]] static void stop(const char* before, const PairType& pair, const char* after) {
        throw InternalError(std::string(before) + std::string(pair.as_str()) + after);
    }

    // Note [iterative Pratt fold]
    // The textbook fold is recursive: expr(rbp) takes an operand (nud), then folds operators
    // (led) while the next one binds tighter than rbp; a prefix operator and the right operand
    // of an infix operator each start a nested expr. Here every nested expr is a frame on an
    // explicit stack, holding what to do with its result (apply the prefix operator, or the
    // infix operator with the saved left operand) and the rbp of the expr it returns to. The
    // mapping functions are called in exactly the order the recursive fold would call them.
    template <class T, class PairType, class It, class End>
    T fold(It& it, const End& end) {
        struct Frame {
            PairType op;
            std::optional<T> left;  // the infix operator's left operand; none for a prefix
            std::uint32_t outer_rbp;
        };
        std::vector<Frame> frames;
        std::uint32_t rbp = 0;
        for (;;) {
            // nud: an operand, or a prefix operator opening a nested expr.
            if (it == end) {
                throw InternalError("Pratt parsing expects non-empty Pairs");
            }
            PairType pair = *it;
            ++it;
            const auto entry = parser_->get(pair.as_rule());
            if (entry && entry->first.kind == Affix::Kind::Prefix) {
                frames.push_back(Frame{std::move(pair), std::nullopt, rbp});
                rbp = entry->second - 1;
                continue;
            }
            if (entry) {
                stop("Expected prefix or primary expression, found ", pair, "");
            }
            T value = primary_(std::move(pair));

            // led while the next operator binds tighter; finished exprs return to their frames.
            for (;;) {
                std::optional<std::pair<Affix, std::uint32_t>> next;
                if (it != end) {
                    next = parser_->get((*it).as_rule());
                    if (!next) {
                        stop("Expected operator, found ", *it, "");
                    }
                }
                const std::uint32_t lbp = next ? next->second : 0;
                if (rbp < lbp) {
                    PairType op = *it;
                    ++it;
                    const Affix affix = next->first;
                    if (affix.kind == Affix::Kind::Postfix) {
                        value = apply_postfix(std::move(value), std::move(op));
                        continue;
                    }
                    if (affix.kind != Affix::Kind::Infix) {
                        stop("Expected postfix or infix expression, found ", op, "");
                    }
                    const std::uint32_t p = next->second;
                    frames.push_back(Frame{std::move(op), std::move(value), rbp});
                    rbp = affix.associativity == Associativity::Left ? p : p - 1;
                    break;  // the right operand starts with a nud
                }
                if (frames.empty()) {
                    return value;
                }
                Frame frame = std::move(frames.back());
                frames.pop_back();
                rbp = frame.outer_rbp;
                value = frame.left ? apply_infix(std::move(*frame.left), std::move(frame.op),
                                                 std::move(value))
                                   : apply_prefix(std::move(frame.op), std::move(value));
            }
        }
    }

    template <class T, class PairType>
    T apply_prefix(PairType op, T right) {
        if constexpr (std::is_same_v<Prefix, detail::NoFunction>) {
            stop("Could not map ", op, ", no `.map_prefix(...)` specified");
        } else {
            return prefix_(std::move(op), std::move(right));
        }
    }

    template <class T, class PairType>
    T apply_postfix(T left, PairType op) {
        if constexpr (std::is_same_v<Postfix, detail::NoFunction>) {
            stop("Could not map ", op, ", no `.map_postfix(...)` specified");
        } else {
            return postfix_(std::move(left), std::move(op));
        }
    }

    template <class T, class PairType>
    T apply_infix(T left, PairType op, T right) {
        if constexpr (std::is_same_v<Infix, detail::NoFunction>) {
            stop("Could not map ", op, ", no `.map_infix(...)` specified");
        } else {
            return infix_(std::move(left), std::move(op), std::move(right));
        }
    }

    const PrattParser<R>* parser_;
    Primary primary_;
    Prefix prefix_;
    Postfix postfix_;
    Infix infix_;
};

}  // namespace vorn::pratt_parser

#endif
