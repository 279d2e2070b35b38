#include "fmt/format.hpp"

#include <optional>
#include <string>
#include <vector>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "fmt/comments.hpp"
#include "meta/front_end.hpp"
#include "meta/parser/parser.hpp"
#include "meta/source_names.hpp"
#include "text/doc_builder.hpp"

namespace vorn_fmt {

namespace {

using vorn_meta::parser::Pair;
using vorn_meta::parser::Pairs;
using vorn_meta::parser::grammar::Rule;

// Note [comments in the layout]
// The meta parser's pairs give the grammar's tokens; ordinary comments lie in the gaps between
// them. Each token is written in source order, and the comments of the gap after it are
// written next to it: those that start on its line (a trailing comment) right after it, on the
// same line, and the others (own-line comments) each on a line of its own, before the next
// token. A line comment ends its line. A token the layout leaves out (a leading `|`) still
// places its comments as if it were there. Between top-level items (rules, doc comments and
// the comments between them) one empty line is kept where the text has at least one; inside a
// rule, none are.

// Lays out one grammar from its meta parser pairs, as a `Doc` built in the order of its tokens.
class GrammarWriter {
  public:
    explicit GrammarWriter(std::string_view text) : text_(text) {}

    void grammar(const Pairs& top) {
        for (const Pair& pair : top) {
            switch (pair.as_rule()) {
                case Rule::grammar_doc:
                    doc_comment(pair);
                    break;
                case Rule::grammar_rule:
                    grammar_rule(pair);
                    break;
                default:
                    break;
            }
        }
        own_line_comments(text_.size(), true);
    }

    // The grammar laid out; once.
    [[nodiscard]] std::string print() {
        vorn_text::Style style;
        style.width = line_width;
        // Indentation stops at three fifths of the width; see Note [laying out text].
        style.max_indent = line_width * 3 / 5;
        style.spacing = vorn_text::Spacing::tidy;
        return vorn_text::render(out_.finish(), style);
    }

  private:
    static std::size_t start_of(const Pair& pair) { return pair.as_span().start(); }
    static std::size_t end_of(const Pair& pair) { return pair.as_span().end(); }

    // The token `shown` over [start, end) of the text, with the comments around it; a top-level
    // item starts on a line of its own, after an empty line where the text has one.
    void token(std::size_t start, std::size_t end, std::string_view shown, bool top_level = false,
               bool closes_group = false) {
        own_line_comments(start, top_level);
        if (top_level && wrote_) {
            std::size_t newlines = 0;
            for (std::size_t i = last_end_; i < start; ++i) {
                newlines += text_[i] == '\n' ? 1 : 0;
            }
            if (newlines >= 2) {
                out_.blank_line();
            } else {
                out_.hard_line();
            }
        }
        out_.text(shown);
        wrote_ = true;
        last_end_ = end;
        if (closes_group) {
            // What follows the group's last token on its line is outside the group: a comment
            // there does not break it.
            out_.close_group();
        }
        trailing_comments();
    }

    void token(const Pair& pair, std::string_view shown) {
        token(start_of(pair), end_of(pair), shown);
    }

    // The last token of the innermost group, which it closes.
    void closing_token(const Pair& pair, std::string_view shown) {
        token(start_of(pair), end_of(pair), shown, false, true);
    }

    void verbatim(const Pair& pair, bool top_level = false) {
        token(start_of(pair), end_of(pair), pair.as_str(), top_level);
    }

    // A doc comment, which runs to the end of its line: to `\n` or to `\r\n`. One whose text
    // ends with a carriage return gets a second one, so that the `\n` after it leaves the
    // first in the text.
    void doc_comment(const Pair& pair) {
        const std::string_view text = pair.as_str();
        if (!text.empty() && text.back() == '\r') {
            token(start_of(pair), end_of(pair), std::string(text) + '\r', true);
        } else {
            verbatim(pair, true);
        }
    }

    // A token the layout leaves out (a leading `|`). The comments before it are placed as if it
    // were there; those that trailed it go on lines of their own, since where a comment after
    // nothing written would land depends on how the rule's line breaks, and a later run reads
    // a comment on a line of its own as one before the next token.
    void dropped(const Pair& pair) {
        own_line_comments(start_of(pair), false);
        last_end_ = end_of(pair);
        std::size_t newlines = 0;
        bool any = false;
        while (const std::optional<Comment> found =
                   next_comment(text_, last_end_, text_.size(), newlines)) {
            if (newlines != 0) {
                break;
            }
            if (!any) {
                out_.hard_line();
            }
            comment(*found);
            any = true;
            if (found->line) {
                break;
            }
        }
        if (any) {
            out_.hard_line();
        }
    }

    void comment(const Comment& found) {
        out_.text(comment_text(text_, found));
        wrote_ = true;
        last_end_ = found.end;
        if (found.line) {
            out_.hard_line();
        } else {
            out_.space();
        }
    }

    // The comments that start on the line of what was written last. See Note [comments in
    // the layout].
    void trailing_comments() {
        std::size_t newlines = 0;
        while (const std::optional<Comment> found =
                   next_comment(text_, last_end_, text_.size(), newlines)) {
            if (newlines != 0) {
                return;
            }
            out_.space();
            comment(*found);
            if (found->line) {
                return;
            }
        }
    }

    // The comments before `start` that trailing_comments left: each on a line of its own,
    // followed by any that start on its line.
    void own_line_comments(std::size_t start, bool top_level) {
        std::size_t newlines = 0;
        bool any = false;
        while (const std::optional<Comment> found =
                   next_comment(text_, last_end_, start, newlines)) {
            if (newlines == 0 && wrote_) {
                out_.space();
            } else if (newlines >= 2 && top_level && wrote_) {
                out_.blank_line();
            } else {
                out_.hard_line();
            }
            comment(*found);
            any = true;
        }
        if (any) {
            out_.hard_line();
        }
    }

    void open_group_at(std::size_t start) {
        own_line_comments(start, false);
        out_.open_group();
    }

    void grammar_rule(const Pair& rule) {
        Pairs inner = rule.into_inner();
        const std::optional<Pair> first = inner.next();
        if (!first) {
            return;
        }
        if (first->as_rule() == Rule::line_doc) {
            doc_comment(*first);
            return;
        }
        token(start_of(*first), end_of(*first), first->as_str(), true);
        for (std::optional<Pair> pair = inner.next(); pair; pair = inner.next()) {
            switch (pair->as_rule()) {
                case Rule::assignment_operator:
                    out_.space();
                    token(*pair, "=");
                    out_.space();
                    break;
                case Rule::opening_brace:
                    body(*pair, inner);
                    return;
                default:  // the modifier, right before the brace
                    verbatim(*pair);
                    break;
            }
        }
    }

    // A rule's body from its opening brace `open`; `rest` holds the expression and the closing
    // brace.
    void body(const Pair& open, Pairs& rest) {
        const std::optional<Pair> expression = rest.next();
        const std::optional<Pair> close = rest.next();
        if (!expression || !close) {
            return;
        }
        open_group_at(start_of(open));
        token(open, "{");
        out_.indent(4);
        out_.line();
        expression_in_group(*expression);
        out_.dedent();
        out_.line();
        closing_token(*close, "}");
    }

    // The alternatives of an `expression` pair, as the caller's group breaks them: one per
    // line, each after a `|`, when it is broken; a sequence in a group of its own.
    void expression_in_group(const Pair& expression) {
        const vorn_base::DepthGuard guard;
        std::vector<Pair> items;
        for (const Pair& pair : expression.into_inner()) {
            items.push_back(pair);
        }
        std::size_t at = 0;
        std::optional<Pair> leading;
        if (!items.empty() && items[0].as_rule() == Rule::choice_operator) {
            leading = items[0];
            at = 1;
        }
        bool choice = false;
        for (std::size_t i = at; i < items.size(); ++i) {
            choice = choice || items[i].as_rule() == Rule::choice_operator;
        }
        if (choice) {
            if (leading) {
                own_line_comments(start_of(*leading), false);
            }
            out_.if_broken("|");
            if (leading) {
                last_end_ = end_of(*leading);
                trailing_comments();
            }
        } else if (leading) {
            dropped(*leading);
        }
        while (at < items.size()) {
            // One alternative: the terms up to the next `|`.
            std::size_t end = at;
            while (end < items.size() && items[end].as_rule() != Rule::choice_operator) {
                ++end;
            }
            if (choice) {
                out_.indent(2);
            }
            sequence(items, at, end);
            if (choice) {
                out_.dedent();
            }
            if (end < items.size()) {
                out_.line();
                token(items[end], "|");
                out_.space();
            }
            at = end + 1;
        }
    }

    // The terms of `items` in [from, to), with `~` between them.
    void sequence(const std::vector<Pair>& items, std::size_t from, std::size_t to) {
        if (to <= from) {
            return;
        }
        const bool several = to - from > 1;
        if (several) {
            open_group_at(start_of(items[from]));
        }
        for (std::size_t i = from; i < to; ++i) {
            if (items[i].as_rule() == Rule::sequence_operator) {
                out_.line();
                token(items[i], "~");
                out_.space();
            } else {
                term(items[i]);
            }
        }
        if (several) {
            out_.close_group();
        }
    }

    void term(const Pair& term) {
        Pairs inner = term.into_inner();
        for (std::optional<Pair> pair = inner.next(); pair; pair = inner.next()) {
            switch (pair->as_rule()) {
                case Rule::tag_id:
                    verbatim(*pair);
                    break;
                case Rule::assignment_operator:  // of the tag
                    out_.space();
                    token(*pair, "=");
                    out_.space();
                    break;
                case Rule::opening_paren: {
                    const std::optional<Pair> expression = inner.next();
                    const std::optional<Pair> close = inner.next();
                    if (expression && close) {
                        parenthesized(*pair, *expression, *close);
                    }
                    break;
                }
                default:
                    node(*pair);
                    break;
            }
        }
    }

    // `(` expression `)`, broken like a rule's body when it does not fit.
    void parenthesized(const Pair& open, const Pair& expression, const Pair& close) {
        open_group_at(start_of(open));
        token(open, "(");
        out_.indent(4);
        out_.soft_line();
        expression_in_group(expression);
        out_.dedent();
        out_.soft_line();
        closing_token(close, ")");
    }

    // A keyword that is no pair of its own, at the start of `pair`.
    void keyword(const Pair& pair, std::string_view word) {
        token(start_of(pair), start_of(pair) + word.size(), word);
    }

    // A prefix or postfix operator, or a terminal.
    void node(const Pair& pair) {
        switch (pair.as_rule()) {
            case Rule::_push: {
                keyword(pair, "PUSH");
                Pairs inner = pair.into_inner();
                const std::optional<Pair> open = inner.next();
                const std::optional<Pair> expression = inner.next();
                const std::optional<Pair> close = inner.next();
                if (open && expression && close) {
                    parenthesized(*open, *expression, *close);
                }
                return;
            }
            case Rule::_push_literal:
                keyword(pair, "PUSH_LITERAL");
                tight(pair);
                return;
            case Rule::peek_slice:
                keyword(pair, "PEEK");
                tight(pair);
                return;
            case Rule::insensitive_string:
                keyword(pair, "^");
                tight(pair);
                return;
            case Rule::range:
            case Rule::repeat_exact:
            case Rule::repeat_min:
            case Rule::repeat_max:
                tight(pair);
                return;
            case Rule::repeat_min_max:
                for (const Pair& part : pair.into_inner()) {
                    verbatim(part);
                    if (part.as_rule() == Rule::comma) {
                        out_.space();
                    }
                }
                return;
            default:  // an operator, identifier, string or character
                verbatim(pair);
                return;
        }
    }

    // The inner pairs of `pair`, each as written, nothing between them.
    void tight(const Pair& pair) {
        for (const Pair& part : pair.into_inner()) {
            verbatim(part);
        }
    }

    std::string_view text_;
    vorn_text::DocBuilder out_;
    std::size_t last_end_ = 0;
    bool wrote_ = false;
};

std::string format_with_names(std::string_view text, const vorn_meta::SourceNames& sources) {
    // The front end up to conversion, which finds what the meta parser lets through (a bad
    // escape, a count out of range), and without the name checks: a grammar with an undefined
    // rule still formats.
    vorn_meta::FrontEndOptions options;
    options.sources = sources;
    options.check_names = false;
    options.last = vorn_meta::LastStage::convert;
    const vorn_meta::FrontEndResult grammar = vorn_meta::run_front_end(text, options);
    if (grammar.rejection) {
        throw vorn_base::Failure(grammar.rejection->message);
    }
    GrammarWriter writer(text);
    writer.grammar(*grammar.pairs);
    return writer.print();
}

}  // namespace

std::string format_grammar(std::string_view text) {
    return format_with_names(text, {});
}

std::string format_grammar(std::string_view text, std::string_view name) {
    return format_with_names(text, {{std::string(name), 0}});
}

}  // namespace vorn_fmt
