// The sizes of the runtime's hot value types, printed once in the benchmark context (the
// header block before the results, and the "context" object of JSON output).

#include <benchmark/benchmark.h>

#include <string>

#include "bench_grammar.hpp"

namespace {

const bool sizes_registered = [] {
    benchmark::AddCustomContext("sizeof(QueueableToken<Rule>)",
                                std::to_string(sizeof(vorn::QueueableToken<vorn_bench::Rule>)));
    benchmark::AddCustomContext("sizeof(Position)", std::to_string(sizeof(vorn::Position)));
    benchmark::AddCustomContext("sizeof(Span)", std::to_string(sizeof(vorn::Span)));
    return true;
}();

}  // namespace
