#include "report/pair_output.hpp"

#include <charconv>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/output_buffer.hpp"
#include "vorn/detail/quoted_text.hpp"
#include "vorn/detail/utf8.hpp"

namespace vorn_report {

namespace {

using Queue = vorn::TokenQueue<vorn_vm::Rule>;
using vorn::detail::append_escaped;
using vorn::detail::append_quoted;
using vorn::detail::EscapeStyle;

// Where a token is: its line and column, both counted from 0 so that they fit 32 bits for any
// input a token can point into (fewer than 2^32 bytes).
struct Place {
    std::uint32_t line;
    std::uint32_t column;
};

// The place of every token of `queue` over `input`, in one forward pass (see Note [walking the
// queue]).
std::vector<Place> token_places(const Queue& queue, std::string_view input) {
    std::vector<Place> places;
    places.reserve(queue.size());
    std::size_t offset = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    for (const auto& token : queue) {
        const std::size_t target = token.input_pos();
        if (target > input.size()) {
            throw std::logic_error("vorn: a token points past the end of the input");
        }
        if (target < offset) {
            // Never so in a parse's queue; counting again from the start stays right.
            offset = 0;
            line = 0;
            column = 0;
        }
        for (; offset < target; ++offset) {
            const auto byte = static_cast<unsigned char>(input[offset]);
            if (byte == '\n') {
                ++line;
                column = 0;
            } else if (!vorn::detail::is_continuation(byte)) {
                ++column;
            }
        }
        places.push_back({line, column});
    }
    return places;
}

// Throws unless `pairs` are all the top-level pairs of their queue: the forms walk the whole
// queue.
void check_whole_parse(const vorn_vm::Pairs& pairs) {
    const Queue& queue = pairs.tokens();
    std::size_t count = 0;
    for (std::size_t i = 0; i < queue.size(); i = queue[i].end_token_index() + 1) {
        if (!queue[i].is_start() || queue[i].end_token_index() <= i ||
            queue[i].end_token_index() >= queue.size()) {
            throw std::logic_error("vorn: the token queue is not properly nested");
        }
        ++count;
    }
    if (count != pairs.len() || (count != 0 && pairs.pair() != queue[0].end_token_index())) {
        throw std::logic_error("vorn: the pairs to print are not the top level of a parse");
    }
}

void append_number(std::string& out, std::uint64_t value) {
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

// `line:column`, both counted from 1.
void append_place(std::string& out, Place place) {
    append_number(out, std::uint64_t{place.line} + 1);
    out += ':';
    append_number(out, std::uint64_t{place.column} + 1);
}

// `text` as a JSON string; see Note [JSON form].
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    append_escaped(out, text, EscapeStyle::Json);
    out += '"';
}

// `{"offset":B,"line":L,"column":C}`.
void append_json_place(std::string& out, std::size_t offset, Place place) {
    out += "{\"offset\":";
    append_number(out, offset);
    out += ",\"line\":";
    append_number(out, std::uint64_t{place.line} + 1);
    out += ",\"column\":";
    append_number(out, std::uint64_t{place.column} + 1);
    out += '}';
}

// The text a pair matched, from its `Start` and `End` tokens.
std::string_view matched(std::string_view input, const Queue& queue, std::size_t start,
                         std::size_t end) {
    const std::size_t from = queue[start].input_pos();
    return input.substr(from, queue[end].input_pos() - from);
}

// See Note [tree form] and Note [walking the queue].
void write_tree(const vorn_vm::Pairs& pairs, OutputBuffer& out) {
    const Queue& queue = pairs.tokens();
    const std::string_view input = pairs.get_input();
    const std::vector<Place> places = token_places(queue, input);
    std::size_t depth = 0;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const vorn::QueueableToken<vorn_vm::Rule>& token = queue[i];
        if (token.is_end()) {
            --depth;
            continue;
        }
        const std::size_t end = token.end_token_index();
        std::string& text = out.text();
        if (depth < tree_indent_levels) {
            text.append(2 * depth, ' ');
        } else {
            text.append(2 * tree_indent_levels, ' ');
            text += '[';
            append_number(text, depth + 1);
            text += "] ";
        }
        text += vorn_vm::rule_name(queue[end].rule());
        text += ' ';
        append_place(text, places[i]);
        text += '-';
        append_place(text, places[end]);
        if (end == i + 1) {
            text += ' ';
            append_quoted(text, matched(input, queue, i, end), tree_text_limit);
        }
        text += '\n';
        ++depth;
        out.item_done();
    }
}

// See Note [JSON form] and Note [walking the queue].
void write_json(const vorn_vm::Pairs& pairs, OutputBuffer& out) {
    const Queue& queue = pairs.tokens();
    const std::string_view input = pairs.get_input();
    const std::vector<Place> places = token_places(queue, input);
    out.text() += '[';
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const vorn::QueueableToken<vorn_vm::Rule>& token = queue[i];
        std::string& text = out.text();
        if (token.is_end()) {
            text += "]}";
            continue;
        }
        // A pair right after a sibling's end follows it in the same array.
        if (i > 0 && queue[i - 1].is_end()) {
            text += ',';
        }
        const std::size_t end = token.end_token_index();
        text += "{\"rule\":";
        append_json_string(text, vorn_vm::rule_name(queue[end].rule()));
        text += ",\"start\":";
        append_json_place(text, token.input_pos(), places[i]);
        text += ",\"end\":";
        append_json_place(text, queue[end].input_pos(), places[end]);
        if (end == i + 1) {
            text += ",\"text\":";
            append_json_string(text, matched(input, queue, i, end));
        }
        text += ",\"children\":[";
        out.item_done();
    }
    out.text() += "]\n";
}

}  // namespace

void write_pairs(const vorn_vm::Pairs& pairs, PairFormat format, std::ostream& out) {
    OutputBuffer buffer(out);
    switch (format) {
        case PairFormat::Tree:
            check_whole_parse(pairs);
            write_tree(pairs, buffer);
            break;
        case PairFormat::Json:
            check_whole_parse(pairs);
            write_json(pairs, buffer);
            break;
        case PairFormat::Alternate:
            buffer.text() += pairs.to_alternate_string();
            buffer.text() += '\n';
            break;
        case PairFormat::None:
            break;
    }
}

}  // namespace vorn_report
