#include "meta/validator/expansion_limit.hpp"

#include <cstdint>
#include <string>
#include <variant>

#include "base/depth_guard.hpp"
#include "meta/validator/findings.hpp"

namespace vorn_meta::validator {

using parser::Errors;
using parser::ParserExpr;
using parser::ParserNode;
using parser::ParserRule;

namespace {

// Note [expansion limit]
// The optimizer writes counted repetitions out: `e{n}` becomes n copies of `e`, and counts
// nest, so a few characters of grammar (`"a"{4000000000}`, `("a"{1000}){1000}`) can ask for
// more expressions than memory holds, and every later stage (the interpreter, the generated
// code, its compilation) grows with them. The generated code of a repetition outside atomic
// rules holds its operand twice (once before the loop, once inside it), so nested
// repetitions double the code at every level, and `e+`, written out as `e ~ e*`, triples it:
// `ANY` with seventeen `+` would make a source of billions of lines. A rule may expand to at
// most `max_expansion` expressions, counting each repetition's operand twice; the check adds
// up, without building anything, how many its body becomes. 4,194,304 is forty times the
// largest repetition in vorn's own tests and a generated source of several hundred megabytes.

constexpr std::uint64_t max_expansion = std::uint64_t{1} << 22;

// Sums and products of sizes, held at `max_expansion + 1` once past the limit, so that every
// size past it compares equal and the outermost repetition is the largest.
constexpr std::uint64_t too_large = max_expansion + 1;

std::uint64_t saturated_add(std::uint64_t a, std::uint64_t b) {
    return a >= too_large || b >= too_large || a + b >= too_large ? too_large : a + b;
}

std::uint64_t saturated_mul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) {
        return 0;
    }
    return a >= too_large || b >= too_large || a > too_large / b ? too_large : a * b;
}

// How many expressions `node` becomes once its counted repetitions are written out (capped
// just above the limit), and the largest counted repetition in it.
struct Expansion {
    std::uint64_t size = 0;
    const ParserNode* largest = nullptr;
    std::uint64_t largest_size = 0;
};

Expansion expansion(const ParserNode& node);

// Keeps the largest counted repetition of `inner` in `result` if it is larger (the leftmost of
// equal ones).
void keep_largest(Expansion& result, const Expansion& inner) {
    if (inner.largest != nullptr && inner.largest_size > result.largest_size) {
        result.largest = inner.largest;
        result.largest_size = inner.largest_size;
    }
}

// The expansion of a chain of sequences or choices: its operands' and one node per link,
// the operands handled in a loop (see Note [flat chains]).
template <class Binary>
Expansion chain_expansion(const Binary& chain) {
    Expansion result;
    std::uint64_t operands = 0;
    parser::for_each_chain_operand(chain, [&](const ParserNode& operand) {
        const Expansion inner = expansion(operand);
        result.size = saturated_add(result.size, inner.size);
        keep_largest(result, inner);
        ++operands;
    });
    result.size = saturated_add(result.size, operands - 1);
    return result;
}

Expansion expansion(const ParserNode& node) {
    const vorn_base::DepthGuard guard;
    if (const auto* sequence = std::get_if<parser::Sequence>(&node.expr)) {
        return chain_expansion(*sequence);
    }
    if (const auto* choice = std::get_if<parser::Choice>(&node.expr)) {
        return chain_expansion(*choice);
    }
    Expansion result;
    std::uint64_t children = 0;
    std::uint64_t operand = 0;
    nodes::for_each_child(node.expr, [&](const Box<ParserNode>& child) {
        const Expansion inner = expansion(*child);
        children = saturated_add(children, inner.size);
        operand = inner.size;
        keep_largest(result, inner);
    });
    // The copies, each with the sequence node that chains it and the optional around it.
    const auto copies = [&](std::uint64_t count, std::uint64_t optional_copies) {
        return saturated_add(saturated_mul(count, saturated_add(operand, 1)), optional_copies);
    };
    // `x*`: the operand twice, with the sequence, optional and repetition around them.
    const std::uint64_t loop = saturated_add(saturated_mul(2, operand), 3);
    const ParserExpr& expr = node.expr;
    bool counted = true;
    if (std::holds_alternative<parser::RepeatOnce>(expr)) {
        result.size = saturated_add(copies(1, 0), loop);
    } else if (const auto* exact = std::get_if<parser::RepeatExact>(&expr)) {
        result.size = copies(exact->count, 0);
    } else if (const auto* min = std::get_if<parser::RepeatMin>(&expr)) {
        result.size = saturated_add(copies(min->min, 0), loop);
    } else if (const auto* max = std::get_if<parser::RepeatMax>(&expr)) {
        result.size = copies(max->max, max->max);
    } else if (const auto* min_max = std::get_if<parser::RepeatMinMax>(&expr)) {
        result.size = copies(min_max->max, min_max->max);
    } else if (std::holds_alternative<parser::Repeat>(expr)) {
        counted = false;
        result.size = loop;
    } else {
        counted = false;
        result.size = saturated_add(children, 1);
    }
    if (counted && result.size >= result.largest_size) {
        result.largest = &node;
        result.largest_size = result.size;
    }
    return result;
}

}  // namespace

Errors expansion_errors(const std::vector<ParserRule>& rules) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        const Expansion found = expansion(rule.node);
        if (found.size > max_expansion) {
            const vorn::Span& at = found.largest != nullptr ? found.largest->span : rule.node.span;
            errors.push_back(error_at(at, "repetitions make rule " + rule.name + " larger than " +
                                              std::to_string(max_expansion) + " expressions"));
        }
    }
    return errors;
}

}  // namespace vorn_meta::validator
