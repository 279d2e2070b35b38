/*
 * Keeps a stack of open levels, each with the parts appended to it so far. Opening pushes a level;
 * closing pops it, joins its parts and appends the result as one Doc to the level around it. The
 * outermost level is neither group nor indentation, is never popped, and becomes the result in
 * finish.
 */
#include "text/doc_builder.hpp"

#include <cassert>
#include <utility>

namespace vorn_text {

DocBuilder::DocBuilder() {
    open_.push_back(Open{false, 0, {}});
}

void DocBuilder::append(Doc doc) {
    if (!doc.empty()) {
        open_.back().parts.push_back(std::move(doc));
    }
}

void DocBuilder::text(std::string_view text) {
    append(Doc::multiline(text));
}

void DocBuilder::space() {
    append(Doc::space());
}

void DocBuilder::line() {
    append(Doc::line());
}

void DocBuilder::soft_line() {
    append(Doc::softline());
}

void DocBuilder::hard_line() {
    append(Doc::hardline());
}

void DocBuilder::blank_line() {
    append(Doc::blankline());
}

void DocBuilder::if_broken(std::string_view text) {
    append(Doc::if_broken(text));
}

void DocBuilder::indent(std::size_t columns) {
    open_.push_back(Open{false, columns, {}});
}

void DocBuilder::dedent() {
    assert(open_.size() > 1 && !open_.back().group);
    close();
}

void DocBuilder::open_group() {
    open_.push_back(Open{true, 0, {}});
}

void DocBuilder::close_group() {
    if (open_.size() > 1) {
        assert(open_.back().group);
        close();
    }
}

// Replaces the innermost open level by its `Doc`, appended to the level around it.
void DocBuilder::close() {
    // The level is moved out and popped first, because append writes to whatever level is then the
    // innermost.
    Open level = std::move(open_.back());
    open_.pop_back();
    Doc inner = Doc::concat(std::move(level.parts));
    append(level.group ? Doc::group(std::move(inner)) : Doc::nest(std::move(inner), level.columns));
}

Doc DocBuilder::finish() {
    assert(open_.size() == 1);
    Doc doc = Doc::concat(std::move(open_.back().parts));
    // The outermost level stays, now without parts, so the builder can start on another Doc.
    open_.back().parts.clear();
    return doc;
}

}  // namespace vorn_text
