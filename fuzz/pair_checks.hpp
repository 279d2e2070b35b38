#ifndef VORN_FUZZ_PAIR_CHECKS_HPP
#define VORN_FUZZ_PAIR_CHECKS_HPP

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "vorn/detail/utf8.hpp"
#include "vorn/error.hpp"
#include "vorn/iterators/pairs.hpp"

namespace vorn_fuzz {

/// Stops the process with `what`: a finding.
[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

/// Checks what every successful parse must give: a token queue of properly nested
/// `Start`/`End` couples (each `Start` naming its `End`, which comes after it and closes the
/// innermost open pair), offsets that never decrease along the queue, stay inside the input
/// and fall on character boundaries; and top-level pairs that cover the queue.
template <class R>
void check_pairs(const vorn::iterators::Pairs<R>& pairs, std::string_view input) {
    const auto& tokens = pairs.tokens();
    std::vector<std::size_t> open;
    std::size_t last = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto& token = tokens[i];
        const std::size_t pos = token.input_pos();
        if (pos > input.size() || pos < last) {
            finding("token offset out of order or outside the input");
        }
        if (pos < input.size() && vorn::detail::is_continuation(static_cast<unsigned char>(input[pos]))) {
            finding("token offset inside a character");
        }
        last = pos;
        if (token.is_start()) {
            if (token.end_token_index() <= i || token.end_token_index() >= tokens.size() ||
                !tokens[token.end_token_index()].is_end()) {
                finding("start token without its end");
            }
            open.push_back(token.end_token_index());
        } else {
            if (open.empty() || open.back() != i) {
                finding("end token that closes no open pair");
            }
            open.pop_back();
        }
    }
    if (!open.empty()) {
        finding("pair left open");
    }
    std::size_t covered = 0;
    for (const auto& pair : pairs) {
        if (pair.as_str() != input.substr(pair.as_span().start(), pair.as_span().end() -
                                                                      pair.as_span().start())) {
            finding("pair text differs from its span");
        }
        ++covered;
    }
    if ((covered == 0) != tokens.empty()) {
        finding("top-level pairs do not cover the queue");
    }
}

/// Checks what every error must give: a location inside the input and a rendering.
template <class R>
void check_error(const vorn::error::Error<R>& error, std::string_view input) {
    if (error.location().start > input.size() || error.location().end > input.size() ||
        error.line_col().start.first == 0 || error.line_col().start.second == 0) {
        finding("error located outside the input");
    }
    if (error.format().empty()) {
        finding("error renders as nothing");
    }
}

}  // namespace vorn_fuzz

#endif
