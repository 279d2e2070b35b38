// PEGTL's JSON grammar (tao/pegtl/contrib/json.hpp): validation and a parse tree.

#include "pegtl_json_tu.hpp"

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/json.hpp>
#include <tao/pegtl/contrib/parse_tree.hpp>

namespace vorn_bench::json {

namespace {

namespace pegtl = tao::pegtl;

struct document : pegtl::seq<pegtl::json::text, pegtl::eof> {};

// One node per value (with object and array holding their members and elements), per member
// and per key, each with its begin and end: about the pairs of a vorn tree of the same text
// (which has one more, `contents`, inside each string).
template <class Rule>
using selector =
    pegtl::parse_tree::selector<Rule,
                                pegtl::parse_tree::store_content::on<
                                    pegtl::json::object, pegtl::json::member, pegtl::json::key,
                                    pegtl::json::array, pegtl::json::string, pegtl::json::number,
                                    pegtl::json::true_, pegtl::json::false_, pegtl::json::null>>;

}  // namespace

bool pegtl_validate(std::string_view text) {
    pegtl::memory_input<pegtl::tracking_mode::lazy> in(text.data(), text.size(), "");
    return pegtl::parse<document>(in);
}

bool pegtl_tree(std::string_view text) {
    pegtl::memory_input<pegtl::tracking_mode::lazy> in(text.data(), text.size(), "");
    return pegtl::parse_tree::parse<document, selector>(in) != nullptr;
}

}  // namespace vorn_bench::json
