#ifndef VORN_FUZZ_RANDOM_GRAMMAR_HPP
#define VORN_FUZZ_RANDOM_GRAMMAR_HPP

#include <string>

#include "byte_source.hpp"

namespace vorn_fuzz {

/// Writes the text of a small grammar (a handful of rules `r0`, `r1`, ..., sometimes
/// `WHITESPACE` and `COMMENT`, bodies of bounded depth) decided by `bytes`. Every construct
/// of the grammar language appears across many grammars: the five rule kinds, literals over a
/// small alphabet with multi-byte characters, escapes and the occasional empty literal,
/// case-insensitive literals, ranges, calls, built-ins, the stack operations and slices,
/// predicates, every repetition form, choices, sequences, groups, tags and comments. Most of
/// the grammars pass the front end (see Note [grammars that pass the checks]); the others
/// are fine for a fuzzer too. Any bytes give a grammar, the empty input `r0 = { "a" }` (see
/// Note [choices from bytes]); the same bytes always give the same text.
[[nodiscard]] std::string random_grammar(ByteSource& bytes);

}  // namespace vorn_fuzz

#endif
