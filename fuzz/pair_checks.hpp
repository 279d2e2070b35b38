#ifndef VORN_FUZZ_PAIR_CHECKS_HPP
#define VORN_FUZZ_PAIR_CHECKS_HPP

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/detail/utf8.hpp"
#include "vorn/error.hpp"
#include "vorn/iterators/pairs.hpp"

namespace vorn_fuzz {

namespace detail {

// The context of Note [finding context].
inline std::string& finding_context() {
    static std::string context;
    return context;
}

}  // namespace detail

// Note [finding context]
// A finding must show what led to it, but the checks that stop the process know only a result
// and an input. A target that makes up its cases (a grammar, a rule, an input) says which one
// it is checking with a `FindingContext`, and `finding` prints that first.

/// Makes `finding` print `context` before its message while the object lives (see Note
/// [finding context]); puts the previous context back when destroyed.
class FindingContext {
  public:
    /// Prints `context` with every finding from now on.
    explicit FindingContext(std::string context) : previous_(std::move(context)) {
        std::swap(previous_, detail::finding_context());
    }
    FindingContext(const FindingContext&) = delete;
    FindingContext& operator=(const FindingContext&) = delete;
    ~FindingContext() { std::swap(previous_, detail::finding_context()); }

  private:
    std::string previous_;
};

/// Stops the process with `what`, after the current `FindingContext`'s text: a finding.
[[noreturn]] inline void finding(const char* what) {
    if (!detail::finding_context().empty()) {
        std::fprintf(stderr, "%s\n", detail::finding_context().c_str());
    }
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
        if (pos < input.size() &&
            vorn::detail::is_continuation(static_cast<unsigned char>(input[pos]))) {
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
        if (pair.as_str() !=
            input.substr(pair.as_span().start(), pair.as_span().end() - pair.as_span().start())) {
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
