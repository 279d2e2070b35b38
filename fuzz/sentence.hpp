#ifndef VORN_FUZZ_SENTENCE_HPP
#define VORN_FUZZ_SENTENCE_HPP

#include <string>
#include <string_view>
#include <vector>

#include "byte_source.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_fuzz {

/// Writes an input that the rule called `start` of `rules` (a checked grammar's optimized
/// rules) probably accepts, every choice left to `bytes`: literals as written (case-insensitive
/// ones with their letters' cases mixed), a character of each range and character class, one
/// alternative of each choice, a few rounds of each repetition, optional parts at times, and
/// the rules called, followed as deep as a limit and along their shortest sentences beyond
/// it. Between the elements of sequences and repetitions outside atomic rules it sometimes
/// writes what the grammar's `WHITESPACE` and `COMMENT` rules accept. Pushed text is kept on a
/// stack, so that `POP`, `PEEK`, `PEEK_ALL`, `POP_ALL`, `DROP` and slices write what the
/// parser will match; predicates write nothing, but a character written right after a `!`
/// of literals is not one they start with. See Note [what a sentence misses].
///
/// A `start` that names no rule (a built-in such as `EOI`) gives the empty text. The output
/// is at most a few kilobytes; the same rules and bytes give the same text. Not for several
/// threads at once: the characters found for Unicode properties are cached process-wide.
[[nodiscard]] std::string write_sentence(
    const std::vector<vorn_meta::optimizer::OptimizedRule>& rules, std::string_view start,
    ByteSource& bytes);

/// `text` after a few edits decided by `bytes`, so that failures are explored too: none at
/// all for about half of the byte values (and once `bytes` has run out), else one to three
/// of deleting a few bytes, inserting a byte or a character (a lone UTF-8 lead or
/// continuation byte among them), swapping two bytes, and cutting the text short.
[[nodiscard]] std::string mutate_sentence(std::string text, ByteSource& bytes);

}  // namespace vorn_fuzz

#endif
