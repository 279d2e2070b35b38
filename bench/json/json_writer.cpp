// The corpus generators' JSON text writer and string escaping.

#include "corpus.hpp"
#include "vorn/detail/utf8.hpp"

namespace vorn_bench::json {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Emits four lowercase hex digits, highest nibble first, zero-padded: 0x1F becomes 001f. Only the
// low 16 bits of `unit` are written, so larger code points must be split by the caller.
void append_u_escape(std::string& out, std::uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(hex_digits[(unit >> shift) & 0xF]);
    }
}

}  // namespace

void append_escaped(std::string& out, std::u32string_view text, Escaping escaping,
                    bool escape_slash, Random& random) {
    for (const char32_t c : text) {
        // `continue` moves on to the next character; only the default case reaches the code below
        // the switch.
        switch (c) {
            case U'"':
                out += "\\\"";
                continue;
            case U'\\':
                out += "\\\\";
                continue;
            case U'/':
                out += escape_slash ? "\\/" : "/";
                continue;
            case U'\n':
                out += "\\n";
                continue;
            case U'\r':
                out += "\\r";
                continue;
            case U'\t':
                out += "\\t";
                continue;
            case U'\b':
                out += "\\b";
                continue;
            case U'\f':
                out += "\\f";
                continue;
            default:
                break;
        }
        const auto v = static_cast<std::uint32_t>(c);
        if (v < 0x20) {
            append_u_escape(out, v);
            continue;
        }
        if (v < 0x80) {
            out.push_back(static_cast<char>(v));
            continue;
        }
        // The short-circuit draws from `random` only in mixed mode, so the other modes leave the
        // seeded sequence untouched.
        const bool escape =
            escaping == Escaping::escaped || (escaping == Escaping::mixed && random.chance(50));
        if (!escape) {
            vorn::detail::append_utf8(out, c);
        } else if (v < 0x10000) {
            append_u_escape(out, v);
        } else {
            // Surrogate pair: U+1F600 has offset 0xF600, whose top ten bits 0x3D give d83d and low
            // ten bits 0x200 give de00.
            const std::uint32_t offset = v - 0x10000;
            append_u_escape(out, 0xD800 + (offset >> 10));
            append_u_escape(out, 0xDC00 + (offset & 0x3FF));
        }
    }
}

void JsonWriter::key(std::string_view escaped) {
    before_value();
    out_.push_back('"');
    out_ += escaped;
    out_ += indent_ > 0 ? "\": " : "\":";
    after_key_ = true;
}

void JsonWriter::string(std::string_view escaped) {
    before_value();
    out_.push_back('"');
    out_ += escaped;
    out_.push_back('"');
}

void JsonWriter::literal(std::string_view text) {
    before_value();
    out_ += text;
}

void JsonWriter::open(char bracket) {
    // Must precede the push, so that the comma and the item flag go to the parent container.
    before_value();
    out_.push_back(bracket);
    has_items_.push_back(false);
}

// Needs an open container. Its entry is popped first, so the bracket is indented at the parent's
// depth; an empty container closes on the same line.
void JsonWriter::close(char bracket) {
    const bool had_items = has_items_.back();
    has_items_.pop_back();
    if (had_items) {
        new_line(has_items_.size());
    }
    out_.push_back(bracket);
}

// Separates items. A value after a key adds nothing, since the key already placed the comma and
// line break; a top-level value needs neither. For [1,2], the first item sets the flag and the
// second sees it and writes the comma.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) {
        return;
    }
    if (has_items_.back()) {
        out_.push_back(',');
    }
    has_items_.back() = true;
    new_line(has_items_.size());
}

void JsonWriter::new_line(std::size_t depth) {
    if (indent_ > 0) {
        out_.push_back('\n');
        out_.append(depth * static_cast<std::size_t>(indent_), ' ');
    }
}

}  // namespace vorn_bench::json
