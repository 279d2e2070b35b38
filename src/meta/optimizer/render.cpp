/*
 * Turns an expression tree, either the parsed kind or the optimized kind, into grammar text held
 * in a string. One class template serves both kinds: it pops a task, appends whatever text is
 * ready to a shared output buffer, and pushes what must come later. Parentheses come from
 * comparing how tightly a node binds with the least its position accepts. The public functions
 * each run a new printer over the whole tree, and the stream operator inserts the finished string.
 */
#include "meta/optimizer/render.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vorn_meta::optimizer {

namespace {

// How tightly a form binds, loosest first. See Note [grammar notation].
enum Level : int { choice_level, sequence_level, prefix_level, postfix_level, atom_level };

// True for the forms whose operator follows the operand. A form added here also needs a branch in
// `print_suffix`, which would otherwise append nothing for it.
template <class T>
constexpr bool is_postfix_v = false;
template <class Node>
constexpr bool is_postfix_v<nodes::Optional<Node>> = true;
template <class Node>
constexpr bool is_postfix_v<nodes::Repeat<Node>> = true;
template <class Node>
constexpr bool is_postfix_v<nodes::RepeatOnce<Node>> = true;
template <class Node>
constexpr bool is_postfix_v<nodes::RepeatExact<Node>> = true;
template <class Node>
constexpr bool is_postfix_v<nodes::RepeatMin<Node>> = true;
template <class Node>
constexpr bool is_postfix_v<nodes::RepeatMax<Node>> = true;
template <class Node>
constexpr bool is_postfix_v<nodes::RepeatMinMax<Node>> = true;

// True for the two predicates. `print_node` tells them apart with a single test, so another form
// marked here would print as `!` until that test is extended.
template <class T>
constexpr bool is_prefix_v = false;
template <class Node>
constexpr bool is_prefix_v<nodes::PositivePredicate<Node>> = true;
template <class Node>
constexpr bool is_prefix_v<nodes::NegativePredicate<Node>> = true;

// Appends `text` escaped for a literal delimited by `quote`, in the grammar language's own
// escapes (`\x01`, `\0`). These are not the escapes of quoted text in messages (Note [quoted
// text]), and need not agree with them: what this prints is grammar text, which must read back
// as the same literal, while a message's quoting is only for the eye (its `\x{ff}` for a stray
// byte is no grammar syntax at all).
void escape(std::string& out, std::string_view text, char quote) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Plain `char` may be signed, in which case a UTF-8 byte such as 0xC3 would be negative,
        // pass the `< 0x20` test and be escaped. The unsigned copy also keeps the digit indexes
        // within 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                // Only the delimiter in use is escaped: `'` stays bare inside `"it's"` but becomes
                // `\'` in a character literal.
                if (c == quote) {
                    out += '\\';
                    out += c;
                } else if (byte < 0x20 || byte == 0x7f) {
                    // Two digits are written even for small values, high half first: byte 0x1f
                    // gives `\x1F` and byte 0x01 gives `\x01`.
                    out += "\\x";
                    out += digits[byte >> 4];
                    out += digits[byte & 0xf];
                } else {
                    out += c;  // printable ASCII, or part of a UTF-8 sequence
                }
        }
    }
}

void quoted(std::string& out, std::string_view text) {
    out += '"';
    escape(out, text, '"');
    out += '"';
}

void character(std::string& out, std::string_view text) {
    out += '\'';
    escape(out, text, '\'');
    out += '\'';
}

// Prints one tree. Pending work is a stack of tasks: a node to print at a least binding
// level (parenthesised if it binds more loosely), the postfix operator of a node, or a fixed
// text.
template <class Tree>
class Printer {
  public:
    // The root starts at the loosest level, so it never gets parentheses. Tasks point into `root`,
    // which must stay alive and unchanged until this returns.
    std::string print(const Tree& root) {
        pending_.push_back(Task{Task::Kind::node, &root, choice_level, nullptr});
        while (!pending_.empty()) {
            // Copied before the pop, because handling a task may push others and reallocate the
            // stack.
            const Task task = pending_.back();
            pending_.pop_back();
            switch (task.kind) {
                case Task::Kind::node:
                    print_node(*task.expr, task.min_level);
                    break;
                case Task::Kind::suffix:
                    print_suffix(*task.expr);
                    break;
                case Task::Kind::text:
                    out_ += task.text;
                    break;
            }
        }
        // `out_` is a member, so a plain `return` would copy it. The move leaves its contents
        // unspecified, hence one printer per tree.
        return std::move(out_);
    }

  private:
    // Forms with no operator, and those printed as calls, fall through to `atom_level`. No
    // position asks for more than `postfix_level`, so they are never parenthesised.
    template <class T>
    static constexpr Level level_of() {
        if constexpr (std::is_same_v<T, nodes::Choice<Tree>>) {
            return choice_level;
        } else if constexpr (std::is_same_v<T, nodes::Sequence<Tree>>) {
            return sequence_level;
        } else if constexpr (is_prefix_v<T>) {
            return prefix_level;
        } else if constexpr (is_postfix_v<T>) {
            return postfix_level;
        } else {
            return atom_level;
        }
    }

    // Which fields count depends on `kind`: a node uses `expr` and `min_level`, a suffix only
    // `expr`, a text only `text`. Neither pointer owns anything, so `text` should be a string
    // literal.
    struct Task {
        enum class Kind : std::uint8_t { node, suffix, text } kind;
        const Tree* expr;
        Level min_level;
        const char* text;
    };

    void then_node(const Tree& expr, Level min_level) {
        pending_.push_back(Task{Task::Kind::node, &expr, min_level, nullptr});
    }
    void then_text(const char* text) {
        pending_.push_back(Task{Task::Kind::text, nullptr, {}, text});
    }

    // Tasks run last pushed first, so each form pushes its pieces from right to left.
    void print_node(const Tree& expr, Level min_level) {
        std::visit(
            [&](const auto& node) {
                using T = std::decay_t<decltype(node)>;
                // The closing parenthesis is pushed before any piece of the node, so it surfaces
                // after all of them. For `(a | b)*` the choice is asked for at `postfix_level`: it
                // writes `(`, then `a`, ` | `, `b` and `)` come off the stack, and last the `*`
                // pushed earlier by the repetition.
                if (level_of<T>() < min_level) {
                    out_ += '(';
                    then_text(")");
                }
                if constexpr (std::is_same_v<T, nodes::Literal>) {
                    quoted(out_, node.value);
                } else if constexpr (std::is_same_v<T, nodes::InsensitiveLiteral>) {
                    out_ += '^';
                    quoted(out_, node.value);
                } else if constexpr (std::is_same_v<T, nodes::CharRange>) {
                    character(out_, node.start);
                    out_ += "..";
                    character(out_, node.end);
                } else if constexpr (std::is_same_v<T, nodes::Identifier>) {
                    out_ += node.name;
                } else if constexpr (std::is_same_v<T, nodes::PeekSlice>) {
                    out_ += "PEEK[" + std::to_string(node.start) + "..";
                    // An absent end leaves the slice open, as in `PEEK[1..]`.
                    if (node.end) {
                        out_ += std::to_string(*node.end);
                    }
                    out_ += ']';
                } else if constexpr (std::is_same_v<T, nodes::SkipUntil>) {
                    out_ += "SKIP_UNTIL(";
                    for (std::size_t i = 0; i < node.strings.size(); ++i) {
                        out_ += i == 0 ? "" : ", ";
                        quoted(out_, node.strings[i]);
                    }
                    out_ += ')';
                } else if constexpr (std::is_same_v<T, nodes::Sequence<Tree>>) {
                    // The right operand may itself be a sequence without parentheses, while the
                    // left must bind tighter. This asymmetry is what keeps `a ~ (b ~ c)` and `(a ~
                    // b) ~ c` distinct in print.
                    then_node(*node.right, sequence_level);
                    then_text(" ~ ");
                    then_node(*node.left, prefix_level);
                } else if constexpr (std::is_same_v<T, nodes::Choice<Tree>>) {
                    then_node(*node.right, choice_level);
                    then_text(" | ");
                    then_node(*node.left, sequence_level);
                } else if constexpr (is_prefix_v<T>) {
                    out_ += std::is_same_v<T, nodes::PositivePredicate<Tree>> ? '&' : '!';
                    // Asking for the same level lets predicates stack bare, as in `!&a`, while a
                    // sequence below one prints as `!(a ~ b)`.
                    then_node(*node.expr, prefix_level);
                } else if constexpr (is_postfix_v<T>) {
                    // The operator waits under the operand, and the task keeps the whole node
                    // because the counts are read from it later.
                    pending_.push_back(Task{Task::Kind::suffix, &expr, {}, nullptr});
                    then_node(*node.expr, postfix_level);
                } else {
                    // `PUSH(e)`, and the optimizer's `RESTORE_ON_ERR(e)`.
                    out_ += std::is_same_v<T, nodes::Push<Tree>> ? "PUSH(" : "RESTORE_ON_ERR(";
                    // The call's own parentheses delimit the operand, so it prints at the loosest
                    // level: `PUSH(a | b)`, not `PUSH((a | b))`.
                    then_text(")");
                    then_node(*node.expr, choice_level);
                }
            },
            expr.value());
    }

    // Runs once the operand's text is complete. The visitor is instantiated for each form the tree
    // can hold, but only postfix nodes are queued for it.
    void print_suffix(const Tree& expr) {
        std::visit(
            [this](const auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, nodes::Optional<Tree>>) {
                    out_ += '?';
                } else if constexpr (std::is_same_v<T, nodes::Repeat<Tree>>) {
                    out_ += '*';
                } else if constexpr (std::is_same_v<T, nodes::RepeatOnce<Tree>>) {
                    out_ += '+';
                } else if constexpr (std::is_same_v<T, nodes::RepeatExact<Tree>>) {
                    out_ += '{' + std::to_string(node.count) + '}';
                } else if constexpr (std::is_same_v<T, nodes::RepeatMin<Tree>>) {
                    out_ += '{' + std::to_string(node.min) + ",}";
                } else if constexpr (std::is_same_v<T, nodes::RepeatMax<Tree>>) {
                    out_ += "{," + std::to_string(node.max) + '}';
                } else if constexpr (std::is_same_v<T, nodes::RepeatMinMax<Tree>>) {
                    out_ += '{' + std::to_string(node.min) + ", " + std::to_string(node.max) + '}';
                }
            },
            expr.value());
    }

    std::vector<Task> pending_;
    std::string out_;
};

}  // namespace

std::string to_string(const OptimizedExpr& expr) {
    return Printer<OptimizedExpr>().print(expr);
}

std::string to_string(const ast::Expr& expr) {
    return Printer<ast::Expr>().print(expr);
}

// The text is inserted as one string, so a field width set on the stream pads the whole
// expression, not its first piece.
std::ostream& operator<<(std::ostream& out, const OptimizedExpr& expr) {
    return out << to_string(expr);
}

}  // namespace vorn_meta::optimizer
