/*
 * Records layout calls as a flat list of operations over one shared text buffer, then prints that
 * list in a single forward pass. While recording, a stack of open group indexes lets each close
 * fill in its opener and carry forced breaks outward, so groups must be closed before printing.
 * While printing, an unforced group that is not inside a flat one measures itself ahead against
 * the room left, and the answer stays on a stack until the group ends. Spaces and breaks are held
 * back until the next text, which settles the whitespace written before it.
 */
#include "fmt/layout.hpp"

namespace vorn_fmt {

namespace {

// The number of code points in `text`: its bytes that are not UTF-8 continuation bytes.
std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Continuation bytes have the form 10xxxxxx, so the top two bits are enough to tell them
        // apart: a two-byte "é" counts once.
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

}  // namespace

void Layout::add_text(Kind kind, std::string_view text) {
    Op op{kind};
    op.start = texts_.size();
    op.length = text.size();
    op.multiline = text.find('\n') != std::string_view::npos;
    // Only the first line of a multiline text lands on the current line, so only that is measured:
    // "ab", a line feed and "cde" give width 2.
    op.width = code_points(op.multiline ? text.substr(0, text.find('\n')) : text);
    texts_ += text;
    // Marks the innermost group alone; close_group passes the mark outward. An if_broken text
    // needs no mark, since it is written only where its group is already broken.
    if (op.multiline && kind == Kind::Text && !open_groups_.empty()) {
        ops_[open_groups_.back()].forced = true;
    }
    ops_.push_back(op);
}

void Layout::text(std::string_view text) {
    add_text(Kind::Text, text);
}

void Layout::space() {
    ops_.push_back(Op{Kind::Space});
}

void Layout::line() {
    ops_.push_back(Op{Kind::Line});
}

void Layout::soft_line() {
    ops_.push_back(Op{Kind::SoftLine});
}

void Layout::hard_line() {
    if (!open_groups_.empty()) {
        ops_[open_groups_.back()].forced = true;
    }
    ops_.push_back(Op{Kind::HardLine});
}

void Layout::blank_line() {
    if (!open_groups_.empty()) {
        ops_[open_groups_.back()].forced = true;
    }
    ops_.push_back(Op{Kind::BlankLine});
}

void Layout::if_broken(std::string_view text) {
    add_text(Kind::IfBroken, text);
}

void Layout::indent(int columns) {
    Op op{Kind::Indent};
    op.columns = columns;
    ops_.push_back(op);
}

void Layout::dedent() {
    ops_.push_back(Op{Kind::Dedent});
}

void Layout::open_group() {
    // An index rather than a pointer, because later pushes can reallocate `ops_`.
    open_groups_.push_back(ops_.size());
    ops_.push_back(Op{Kind::GroupOpen});
}

void Layout::close_group() {
    if (open_groups_.empty()) {
        return;
    }
    Op& open = ops_[open_groups_.back()];
    // This is the index GroupClose gets from the push at the end. That push can invalidate `open`,
    // so it has to come after the last use of the reference.
    open.close = ops_.size();
    open_groups_.pop_back();
    // A forced break breaks every group around it: pass it on one level at a time.
    if (open.forced && !open_groups_.empty()) {
        ops_[open_groups_.back()].forced = true;
    }
    ops_.push_back(Op{Kind::GroupClose});
}

// Whether the group opened at `open` fits flat in `room` columns, followed by what comes after
// it up to the next break. What follows is in broken groups (a group is measured only inside a
// broken one), so its first line break of any kind ends the line.
bool Layout::fits(std::size_t open, std::size_t room) const {
    std::size_t used = 0;
    const std::size_t close = ops_[open].close;
    // Measures the group as if flat, nested groups included: if_broken texts and soft lines add
    // nothing, a line adds one column. A text of 3, a line, a text of 1, a space and a text of 1
    // need 7.
    for (std::size_t i = open + 1; i < close; ++i) {
        const Op& op = ops_[i];
        switch (op.kind) {
            case Kind::Text:
                if (op.multiline) {
                    return false;
                }
                used += op.width;
                break;
            case Kind::Space:
            case Kind::Line:
                used += 1;
                break;
            case Kind::HardLine:
            case Kind::BlankLine:
                return false;
            default:
                break;
        }
        if (used > room) {
            return false;
        }
    }
    // The tail shares the group's last line, so a closing brace or comma after it must fit too.
    for (std::size_t i = close + 1; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        switch (op.kind) {
            case Kind::IfBroken:
                // The extra column is the space print puts after an if_broken text, so "|" takes
                // 2.
                used += 1;
                [[fallthrough]];
            case Kind::Text:
                used += op.width;
                // Its width already covers just the part before its first line feed, where the
                // current line ends.
                if (op.multiline) {
                    return used <= room;
                }
                break;
            case Kind::Space:
                used += 1;
                break;
            case Kind::Line:
            case Kind::SoftLine:
            case Kind::HardLine:
            case Kind::BlankLine:
                return used <= room;
            default:
                break;
        }
        if (used > room) {
            return false;
        }
    }
    return true;
}

std::string Layout::print(std::size_t width) const {
    enum class Pending : unsigned char { None, Space, Break };
    // See Note [line layout]: deep nesting must not make the text grow with the square of its
    // depth.
    const std::size_t max_indent = width * 3 / 5;
    std::string out;
    std::vector<bool> flat_groups;
    std::vector<std::size_t> indents{0};
    Pending pending = Pending::None;
    bool blank = false;
    std::size_t break_indent = 0;
    std::size_t column = 0;
    bool line_has_text = false;

    const auto write = [&](const Op& op) {
        // A break pending before any output matches neither branch, so the result never starts
        // with an empty line or indentation.
        if (pending == Pending::Break && !out.empty()) {
            out += '\n';
            if (blank) {
                out += '\n';
            }
            out.append(break_indent, ' ');
            column = break_indent;
        } else if (pending == Pending::Space) {
            out += ' ';
            ++column;
        }
        pending = Pending::None;
        const std::string_view text(texts_.data() + op.start, op.length);
        out += text;
        if (op.multiline) {
            // The next text continues the last line of this one, so the column restarts from that
            // line's length.
            column = code_points(text.substr(text.rfind('\n') + 1));
        } else {
            column += op.width;
        }
        line_has_text = true;
    };
    const auto space = [&] {
        if (pending == Pending::None && line_has_text) {
            pending = Pending::Space;
        }
    };
    const auto line_break = [&](bool empty_line) {
        // An earlier request for an empty line survives only while its break is still pending;
        // once text has been written, the old flag is stale and is ignored.
        blank = (pending == Pending::Break && blank) || empty_line;
        pending = Pending::Break;
        // The indentation is fixed when the break is requested, so an indent or dedent must come
        // before the break it is meant to affect. The cap applies here and not on the stack, which
        // keeps dedent exact: at width 100, a depth of 64 prints as 60.
        break_indent = indents.back() < max_indent ? indents.back() : max_indent;
        line_has_text = false;
    };

    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        // Outside every group this is false, so top-level lines break and if_broken texts are
        // written.
        const bool flat = !flat_groups.empty() && flat_groups.back();
        switch (op.kind) {
            case Kind::Text:
                write(op);
                break;
            case Kind::IfBroken:
                if (!flat) {
                    write(op);
                    space();
                }
                break;
            case Kind::Space:
                space();
                break;
            case Kind::Line:
                if (flat) {
                    space();
                } else {
                    line_break(false);
                }
                break;
            case Kind::SoftLine:
                if (!flat) {
                    line_break(false);
                }
                break;
            case Kind::HardLine:
                line_break(false);
                break;
            case Kind::BlankLine:
                line_break(true);
                break;
            case Kind::Indent:
                indents.push_back(indents.back() + static_cast<std::size_t>(op.columns));
                break;
            case Kind::Dedent:
                if (indents.size() > 1) {
                    indents.pop_back();
                }
                break;
            // Every branch pushes one entry, which the matching GroupClose pops.
            case Kind::GroupOpen:
                if (flat) {
                    flat_groups.push_back(true);
                } else if (op.forced) {
                    flat_groups.push_back(false);
                } else {
                    // The group's first text has not been placed yet, so pending whitespace counts
                    // towards its start: at column 12 with a space pending, it starts at 13 and
                    // has 87 of 100 columns.
                    std::size_t start = column;
                    if (pending == Pending::Break) {
                        start = break_indent;
                    } else if (pending == Pending::Space) {
                        start = column + 1;
                    }
                    // The comparison keeps the unsigned subtraction from wrapping when the line is
                    // already full.
                    flat_groups.push_back(fits(i, start < width ? width - start : 0));
                }
                break;
            case Kind::GroupClose:
                if (!flat_groups.empty()) {
                    flat_groups.pop_back();
                }
                break;
        }
    }
    if (!out.empty()) {
        out += '\n';
    }
    return out;
}

}  // namespace vorn_fmt
