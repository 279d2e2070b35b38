// The editor's descriptions of the built-ins.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "lsp/builtin_docs.hpp"
#include "meta/builtins.hpp"

namespace {

// Every built-in of the table has a description of its own, so that a new row cannot go
// undocumented; a name that is no built-in has none.
TEST(BuiltinDocs, EveryBuiltinIsDescribed) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < vorn_meta::builtin_count; ++i) {
        const std::string_view name = vorn_meta::builtin_name(i);
        const std::optional<std::string> doc = vorn_lsp::describe_builtin(name);
        ASSERT_TRUE(doc.has_value()) << name;
        EXPECT_FALSE(doc->empty()) << name;
        if (vorn_meta::find_fixed_builtin(name) != nullptr) {
            // The fixed ones describe what each matches, none alike.
            EXPECT_TRUE(seen.insert(*doc).second) << name << ": " << *doc;
        }
    }
    EXPECT_FALSE(vorn_lsp::describe_builtin("PUSH").has_value());
    EXPECT_FALSE(vorn_lsp::describe_builtin("ascii_digit").has_value());
}

// A class is described by its ranges, as a grammar writes them.
TEST(BuiltinDocs, ClassesListTheirRanges) {
    EXPECT_EQ(vorn_lsp::describe_builtin("ASCII_HEX_DIGIT"),
              "one character in '0'..'9' | 'a'..'f' | 'A'..'F'");
    EXPECT_EQ(vorn_lsp::describe_builtin("ASCII"), "one character in '\\u{0}'..'\\u{7f}'");
}

}  // namespace
