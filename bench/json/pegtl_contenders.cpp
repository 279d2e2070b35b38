// PEGTL: its JSON grammar validating, and building a parse tree (pegtl_json_tu.cpp).

#include "contenders.hpp"
#include "pegtl_json_tu.hpp"

namespace vorn_bench::json {

std::vector<Contender> pegtl_contenders() {
    return {
        {"pegtl_validate",
         [](const std::string& text) -> Parse { return [&text] { return pegtl_validate(text); }; },
         true},
        {"pegtl_tree",
         [](const std::string& text) -> Parse { return [&text] { return pegtl_tree(text); }; },
         true},
    };
}

}  // namespace vorn_bench::json
