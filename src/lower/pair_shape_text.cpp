// The text and JSON forms of the pair shapes: see Note [the shape's text and JSON].

#include "lower/pair_shape_text.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "vorn/detail/quoted_text.hpp"

namespace vorn_lower {

namespace {

// `1st`, `2nd`, `3rd`, `4th`, ..., `11th`, ..., `21st`.
std::string ordinal(std::size_t number) {
    // The last two digits settle the exception first: 11, 12 and 13 take `th` whatever their last
    // digit, so 112 gives `112th`, while 122 reaches the switch and gives `122nd`.
    const std::size_t tens = number % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (number % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(number) + suffix;
}

// Only `one_or_more` reads differently in the text form; the JSON calls `cardinality_name`
// directly and so keeps the underscores.
std::string_view cardinality_words(Cardinality cardinality) {
    return cardinality == Cardinality::one_or_more ? "one or more" : cardinality_name(cardinality);
}

// Both passes of `shape_text`, the measuring and the printing one, take the label from here, so
// the padding always fits what is printed.
std::string child_label(const ShapeChild& child) {
    return child.tag.empty() ? child.rule : "#" + child.tag + " = " + child.rule;
}

// Which of the parent's pairs of its rule a tagged child names.
std::string position(const ShapeChild& child) {
    // `index` counts the pairs before the tagged ones, so index 1 reads `2nd`.
    const std::string nth = ordinal(child.index + 1);
    // A run of at most one pair names a single place. A longer run reaches to the parent's last
    // pair of the rule, so index 2 of `a` reads "the a pairs from the 3rd on".
    if (child.cardinality == Cardinality::one || child.cardinality == Cardinality::optional) {
        return "the " + nth + " " + child.rule;
    }
    return "the " + child.rule + " pairs from the " + nth + " on";
}

// The children as a grammar writes them: `a b? #t=c*`.
std::string compact(const std::vector<ShapeChild>& children) {
    if (children.empty()) {
        return "(no children)";
    }
    std::string out;
    for (const ShapeChild& child : children) {
        out += out.empty() ? "" : " ";
        // No spaces around `=`, unlike `child_label`, because here a space separates one child
        // from the next.
        out += child.tag.empty() ? child.rule : "#" + child.tag + "=" + child.rule;
        switch (child.cardinality) {
            case Cardinality::one:
                break;
            case Cardinality::optional:
                out += '?';
                break;
            case Cardinality::many:
                out += '*';
                break;
            case Cardinality::one_or_more:
                out += '+';
                break;
        }
    }
    return out;
}

// Adds the quotes and the escaping itself, so callers pass raw text; names and tags must go
// through here for the JSON to stay well formed.
void append_string(std::string& out, std::string_view text) {
    out += '"';
    vorn::detail::append_escaped(out, text, vorn::detail::EscapeStyle::Json);
    out += '"';
}

// Writes both a rule's merged children and each of its alternatives, which keeps the fields of the
// two identical.
void append_children(std::string& out, const std::vector<ShapeChild>& children) {
    out += '[';
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ShapeChild& child = children[i];
        out += i == 0 ? "{\"rule\":" : ",{\"rule\":";
        append_string(out, child.rule);
        out += ",\"cardinality\":";
        append_string(out, cardinality_name(child.cardinality));
        out += ",\"tag\":";
        // Both keys are written either way. An untagged child's `index` is null and not 0, since 0
        // is a real position: the first pair of the rule.
        if (child.tag.empty()) {
            out += "null,\"index\":null}";
        } else {
            append_string(out, child.tag);
            out += ",\"index\":" + std::to_string(child.index) + "}";
        }
    }
    out += ']';
}

}  // namespace

std::string shape_text(const PairShape& shape) {
    std::string out = shape.rule + "\n";
    if (shape.children.empty()) {
        out += "  (no children)\n";
    }
    // The widest label is needed before any line can be padded, hence two passes over the
    // children.
    std::size_t width = 0;
    for (const ShapeChild& child : shape.children) {
        width = std::max(width, child_label(child).size());
    }
    for (const ShapeChild& child : shape.children) {
        const std::string label = child_label(child);
        // `width` is at least every label's size, so the unsigned subtraction cannot wrap. With
        // labels `key` and `#v = value` the width is 10, and `key` is followed by 10 - 3 + 2 = 9
        // spaces.
        std::string line = "  " + label + std::string(width - label.size() + 2, ' ');
        line += cardinality_words(child.cardinality);
        if (!child.tag.empty()) {
            line += ", " + position(child);
        }
        out += line + "\n";
    }
    for (const ShapeAlternative& alternative : shape.alternatives) {
        out += "  | " + compact(alternative.children) + "\n";
    }
    return out;
}

// Blocks follow each other without a blank line; a grammar with no shapes gives an empty string.
std::string shape_text(const GrammarShape& shape) {
    std::string out;
    for (const PairShape& rule : shape.rules) {
        out += shape_text(rule);
    }
    return out;
}

std::string shape_json(const GrammarShape& shape) {
    std::string out = "{\"rules\":[";
    for (std::size_t i = 0; i < shape.rules.size(); ++i) {
        const PairShape& rule = shape.rules[i];
        out += i == 0 ? "{\"rule\":" : ",{\"rule\":";
        append_string(out, rule.rule);
        out += ",\"children\":";
        append_children(out, rule.children);
        out += ",\"alternatives\":[";
        // Each alternative is a bare array of children, not an object, so `alternatives` is an
        // array of arrays, `[]` when there are none.
        for (std::size_t k = 0; k < rule.alternatives.size(); ++k) {
            out += k == 0 ? "" : ",";
            append_children(out, rule.alternatives[k].children);
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

}  // namespace vorn_lower
