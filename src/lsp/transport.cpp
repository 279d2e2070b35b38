#include "lsp/transport.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <istream>
#include <optional>
#include <ostream>
#include <utility>

namespace vorn_lsp {

namespace {

// Of a header line longer than this, only about its last this many bytes are kept: enough for
// the `Content-Length` that ends a line of stray bytes.
constexpr std::size_t max_header_line = 4096;

constexpr std::string_view length_field = "content-length:";

// The next header line without its line break, or nothing at the end of the input.
std::optional<std::string> read_line(std::istream& in) {
    std::string line;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        line.push_back(static_cast<char>(c));
        if (line.size() == 2 * max_header_line) {
            line.erase(0, max_header_line);
        }
    }
    return std::nullopt;  // the input ended, perhaps inside a line: no header either way
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where `Content-Length:` starts in `line` (any case, the last one), or npos.
std::size_t find_length_field(std::string_view line) {
    constexpr std::string_view field = length_field;
    for (std::size_t i = line.size() >= field.size() ? line.size() - field.size() + 1 : 0;
         i-- > 0;) {
        if (equal_ignoring_case(line.substr(i, field.size()), field)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// What a `Content-Length` value says: a length, or why it is none.
struct Length {
    std::optional<std::size_t> value;  ///< the length, if the value is one
    std::string_view problem;          ///< why it is not, otherwise
};

// The length a `Content-Length` value states. A number too large for `std::size_t` is no
// usable length either: no body that long can follow, and skipping it would swallow the rest of
// the session.
Length parse_length(std::string_view value) {
    constexpr std::string_view not_a_number = "the Content-Length header is not a number";
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.remove_suffix(1);
    }
    if (value.empty()) {
        return {std::nullopt, not_a_number};
    }
    std::size_t length = 0;
    bool too_large = false;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return {std::nullopt, not_a_number};
        }
        const auto digit = static_cast<std::size_t>(c - '0');
        if (length > (static_cast<std::size_t>(-1) - digit) / 10) {
            too_large = true;  // the digits after it are still checked
        } else {
            length = length * 10 + digit;
        }
    }
    if (too_large) {
        return {std::nullopt, "the Content-Length header is too large"};
    }
    return {length, {}};
}

// Reads and drops `length` bytes; false if the input ends first.
bool skip_bytes(std::istream& in, std::size_t length) {
    std::array<char, 65536> buffer{};
    while (length > 0) {
        const std::size_t chunk = std::min(length, buffer.size());
        in.read(buffer.data(), static_cast<std::streamsize>(chunk));
        if (static_cast<std::size_t>(in.gcount()) != chunk) {
            return false;
        }
        length -= chunk;
    }
    return true;
}

}  // namespace

Incoming read_message(std::istream& in, std::size_t max_body) {
    std::optional<std::size_t> length;
    std::string problem;
    bool any_header = false;
    while (true) {
        std::optional<std::string> line = read_line(in);
        if (!line) {
            return {Incoming::Kind::End, {}};
        }
        if (line->empty()) {
            if (!any_header) {
                continue;  // blank lines between messages
            }
            break;
        }
        any_header = true;
        const std::size_t field = find_length_field(*line);
        if (field == std::string_view::npos) {
            continue;
        }
        const Length parsed =
            parse_length(std::string_view(*line).substr(field + length_field.size()));
        length = parsed.value;
        problem = parsed.problem;
    }
    if (!length) {
        return {Incoming::Kind::BadHeader,
                problem.empty() ? "the header has no Content-Length" : problem};
    }
    if (*length > max_body) {
        if (!skip_bytes(in, *length)) {
            return {Incoming::Kind::End, {}};
        }
        return {Incoming::Kind::TooLarge, {}};
    }
    std::string body(*length, '\0');
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    if (static_cast<std::size_t>(in.gcount()) != body.size()) {
        return {Incoming::Kind::End, {}};
    }
    return {Incoming::Kind::Message, std::move(body)};
}

void write_message(std::ostream& out, std::string_view body) {
    out << "Content-Length: " << body.size() << "\r\n\r\n";
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
}

}  // namespace vorn_lsp
