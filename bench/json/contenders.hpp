#ifndef VORN_BENCH_JSON_CONTENDERS_HPP
#define VORN_BENCH_JSON_CONTENDERS_HPP

// The parsers the JSON benchmark compares, one source file each: vorn_contenders.cpp,
// pegtl_contenders.cpp, rapidjson_contenders.cpp and simdjson_contenders.cpp. A peer's file is
// compiled only when its library was found.

#include <functional>
#include <string>
#include <vector>

namespace vorn_bench::json {

/// One full parse of a prepared input: true when the parser accepts the whole input. Whatever
/// the parse builds (tree, DOM) is built and destroyed inside the call.
using Parse = std::function<bool()>;

/// A parser under test.
struct Contender {
    /// The benchmark name: `<library>_<what it builds>`.
    std::string name;
    /// Prepares parses of `text`, which must outlive the returned function: copies the text
    /// into the parser's own input form where it has one (simdjson's padded string), so the
    /// copy is not timed.
    std::function<Parse(const std::string& text)> prepare;
    /// True when heap_counter.hpp sees the memory its parses allocate (see there).
    bool heap_counted = false;
};

/// vorn_tree, vorn_tree_plain, vorn_validate and vorn_interpreted.
std::vector<Contender> vorn_contenders();
/// pegtl_validate and pegtl_tree.
std::vector<Contender> pegtl_contenders();
/// rapidjson_sax and rapidjson_dom.
std::vector<Contender> rapidjson_contenders();
/// simdjson_dom.
std::vector<Contender> simdjson_contenders();

}  // namespace vorn_bench::json

#endif
