// simdjson: its DOM parser on a padded copy of the input. The parser object is kept across
// parses, as simdjson's documentation recommends, and its buffers are allocated before timing.

#include <benchmark/benchmark.h>

#include <memory>

#include <simdjson.h>

#include "contenders.hpp"

namespace vorn_bench::json {

std::vector<Contender> simdjson_contenders() {
    // simdjson picks its kernel for the machine at run time; say which one was measured.
    benchmark::AddCustomContext("simdjson implementation",
                                std::string(simdjson::get_active_implementation()->name()));
    return {
        {"simdjson_dom",
         [](const std::string& text) -> Parse {
             auto padded = std::make_shared<simdjson::padded_string>(text);
             auto parser = std::make_shared<simdjson::dom::parser>();
             // Sized up front, so no timed parse pays for the allocation.
             if (parser->allocate(padded->size()) != simdjson::SUCCESS) {
                 return [] { return false; };
             }
             // Its heap is the parser's buffers, allocated here rather than by a parse: not
             // counted as a parse's peak.
             return [padded, parser] {
                 simdjson::dom::element root;
                 return parser->parse(*padded).get(root) == simdjson::SUCCESS;
             };
         },
         false},
    };
}

}  // namespace vorn_bench::json
