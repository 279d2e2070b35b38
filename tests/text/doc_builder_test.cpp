// A Doc built in reading order: each call lands in the innermost group or indentation open.

#include "text/doc_builder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "text/doc.hpp"

namespace {

using vorn_text::DocBuilder;

std::string tidy(const vorn_text::Doc& doc, std::size_t width) {
    vorn_text::Style style;
    style.width = width;
    style.spacing = vorn_text::Spacing::tidy;
    return render(doc, style);
}

TEST(DocBuilder, CallsNestAsTheyOpenAndClose) {
    // name = { x ~ (y | z) }, with the parenthesized part a group of its own inside the body.
    DocBuilder out;
    out.text("name");
    out.space();
    out.text("=");
    out.space();
    out.open_group();
    out.text("{");
    out.indent(4);
    out.line();
    out.text("x ~");
    out.space();
    out.open_group();
    out.text("(");
    out.indent(2);
    out.soft_line();
    out.text("y | z");
    out.dedent();
    out.soft_line();
    out.text(")");
    out.close_group();
    out.dedent();
    out.line();
    out.text("}");
    out.close_group();
    out.close_group();  // none open: nothing
    const vorn_text::Doc doc = out.finish();
    EXPECT_EQ(tidy(doc, 100), "name = { x ~ (y | z) }\n");
    EXPECT_EQ(tidy(doc, 20), "name = {\n    x ~ (y | z)\n}\n");
    EXPECT_EQ(tidy(doc, 14), "name = {\n    x ~ (\n      y | z\n    )\n}\n");
}

TEST(DocBuilder, ALineFeedInATextBreaksTheGroupsAroundIt) {
    DocBuilder out;
    out.open_group();
    out.text("a");
    out.line();
    out.open_group();
    out.text("/* b\nc */");
    out.close_group();
    out.close_group();
    EXPECT_EQ(tidy(out.finish(), 100), "a\n/* b\nc */\n");
}

}  // namespace
