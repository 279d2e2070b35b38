#ifndef VORN_BENCH_LANGUAGES_TEMPLATE_WRITER_HPP
#define VORN_BENCH_LANGUAGES_TEMPLATE_WRITER_HPP

// The template benchmark's document: pages of a web site written in the template language of
// template.vorn, generated from a seed through splitmix64, so the same seed and size give the
// same bytes with every compiler.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn_bench::languages {

/// A template document of about `size` bytes (it ends with the page that passes `size`): HTML
/// text with output tags, filters, nested `if`/`for`/`with`/`filter`/`call` blocks, macros,
/// `set`, imports and includes, raw blocks, comments and whitespace control.
std::string template_document(std::size_t size, std::uint64_t seed);

}  // namespace vorn_bench::languages

#endif
