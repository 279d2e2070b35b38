// Arbitrary bytes into the generated meta parser (the parser of the grammar language), from
// its top rule: a result or an error, and when it is a result, pairs that nest inside the
// input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "meta/parser/parser.hpp"
#include "pair_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto result =
        vorn_meta::parser::parse(vorn_meta::parser::grammar::Rule::grammar_rules, input);
    if (result) {
        vorn_fuzz::check_pairs(*result, input);
    } else {
        vorn_fuzz::check_error(result.error(), input);
    }
    return 0;
}
