// Arbitrary bytes into the generated JSON parser: a result or an error, and when it is a
// result, pairs that nest inside the input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "JsonParser.hpp"
#include "pair_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto result = json::JsonParser::parse(json::Rule::json, input);
    if (result) {
        vorn_fuzz::check_pairs(*result, input);
    } else {
        vorn_fuzz::check_error(result.error(), input);
    }
    return 0;
}
