// Writes pages of a web shop's templates: a layout's blocks filled with HTML, product loops,
// conditionals, macros and forms. Every random choice is drawn in a statement of its own (the
// order of evaluation of function arguments is unspecified), so the output is the same
// whatever the compiler.

#include "template_writer.hpp"

#include <string_view>

#include "json/corpus.hpp"

namespace vorn_bench::languages {

namespace {

using vorn_bench::json::Random;

// Names a template uses, a few of them starting with a keyword (`format`, `islast`, `notes`,
// `order`, `index`, `infos`) so the keyword checks cannot take a shortcut.
const char* const names[] = {
    "user", "item",   "items",   "product", "products", "price",  "total",  "title",
    "page", "config", "request", "row",     "rows",     "cell",   "tags",   "category",
    "url",  "count",  "format",  "islast",  "notes",    "order",  "index",  "infos",
    "cart", "entry",  "i",       "n",       "_private", "value2", "locale", "site",
};
// Written after dots, as quoted subscripts, as dictionary keys and as the tail of a macro name, so
// each entry has to be a plain identifier with nothing to escape.
const char* const attributes[] = {
    "name",  "id",          "slug",  "price",  "title", "created_at", "author", "email", "url",
    "count", "description", "stock", "rating", "first", "last",       "length", "index", "revindex",
};
// These are written bare, with no argument list; filters that take arguments are spelled out in
// filter_call.
const char* const filters[] = {
    "upper",      "lower",     "title", "trim", "escape", "e",      "safe",
    "striptags",  "length",    "first", "last", "sort",   "unique", "reverse",
    "capitalize", "wordcount", "abs",   "int",  "float",
};
// No entry holds a quote, a backslash or a brace, so string() can put a word between either kind
// of quotes, and html_line can use it as text, without escaping. Keep that true of new entries.
// The non-ASCII ones take several bytes each in the UTF-8 output.
const char* const words[] = {
    "Free",    "shipping", "on",    "orders",  "over",    "our",      "new",    "collection",
    "arrives", "this",     "week",  "limited", "edition", "handmade", "coffee", "mugs",
    "and",     "cups",     "from",  "the",     "studio",  "in",       "Lisbon", "with",
    "care",    "café",     "naïve", "Zürich",  "crème",   "brûlée",   "東京",   "喫茶店",
    "限定",    "セール",   "😀",     "☕",       "→",       "€12.90",   "©",      "–",
};
const char* const tags[] = {"div", "section", "article", "li", "p", "span", "td", "aside"};
// An entry goes inside a class attribute that is already open, so it may hold several classes
// separated by spaces.
const char* const classes[] = {"card", "grid",  "price", "muted", "btn btn-primary",
                               "row",  "col-6", "badge", "hero",  "nav-item"};
const char* const paths[] = {"partials/header.html", "partials/footer.html", "macros/forms.html",
                             "macros/ui.html",       "layouts/base.html",    "shop/cart.html"};

// Appends template text to one buffer while drawing from one random sequence. Two recursions build
// the nesting: expression and primary call each other, and body calls itself directly or through
// if_block and for_block; each passes a growing depth that ends it. Since all methods share the
// sequence, adding, removing or reordering a single draw changes everything written after it for
// the same seed.
class Writer {
  public:
    Writer(std::uint64_t seed) : random_(seed) {}

    // Moves the buffer out, so it has to be the last call on a writer; the contents of out_ are
    // unspecified afterwards.
    std::string take() { return std::move(out_); }
    // Counts bytes, not characters.
    std::size_t size() const { return out_.size(); }

    // Writes one complete page, with every block it opens closed again. The import binds the name
    // forms, which the call blocks and the search inputs written by body refer to.
    void page(std::size_t number) {
        out_ += "{% extends \"layouts/base.html\" %}\n";
        out_ += "{# Page " + std::to_string(number) + ": generated for the parser benchmark #}\n";
        out_ += "{% import \"macros/forms.html\" as forms %}\n";
        out_ += "{% from \"macros/ui.html\" import button, card as ui_card, badge %}\n";
        statement_set();
        macro();
        out_ += "{% block content %}\n";
        // Gives 3 to 6 top-level runs, each starting again at depth 0.
        const std::size_t sections = 3 + random_.below(4);
        for (std::size_t i = 0; i < sections; ++i) {
            body(0);
        }
        out_ += "{% endblock content %}\n";
        // The script's single braces are ordinary page text, which a parser has to tell apart from
        // the two-character openers of template tags.
        out_ += "{% block scripts %}\n<script>\n  window.page = { id: " + std::to_string(number) +
                ", ready: function () { return 1; } };\n</script>\n{% endblock %}\n";
    }

  private:
    // Depth 0 gives 2 spaces and depth 3, the deepest in use, gives 8.
    void indent(std::size_t depth) { out_.append(2 * depth + 2, ' '); }

    void name() { out_ += random_.pick(names); }

    // A path such as `product.price`, `rows[i]`, `row["name"]` or `loop.index`.
    void reference() {
        // Written whether or not a loop encloses it, and with any attribute, so loop.price can
        // appear: the text is meant to parse, not to render.
        if (random_.chance(10)) {
            out_ += "loop.";
            out_ += random_.pick(attributes);
            return;
        }
        name();
        // Zero to two steps follow the name. With two steps of kinds 0 and 5, for example, the
        // result looks like product.price["name"].
        const auto steps = random_.below(3);
        for (std::uint64_t s = 0; s < steps; ++s) {
            const auto kind = random_.below(6);
            if (kind < 4) {
                out_ += '.';
                out_ += random_.pick(attributes);
            } else if (kind == 4) {
                out_ += '[';
                // Any literal form can land here, so a subscript may be 0x1F or 3e3 as well as a
                // small integer.
                number();
                out_ += ']';
            } else {
                out_ += "[\"";
                out_ += random_.pick(attributes);
                out_ += "\"]";
            }
        }
    }

    // Covers the literal spellings: short and long integers, a decimal fraction, a digit
    // separator, hexadecimal and an exponent. No sign is written here; the unary minus comes from
    // expression.
    void number() {
        switch (random_.below(6)) {
            case 0:
                out_ += std::to_string(random_.below(10));
                break;
            case 1:
                out_ += std::to_string(random_.below(100000));
                break;
            case 2:
                out_ += std::to_string(random_.below(1000));
                out_ += '.';
                // Adding 10 keeps the fraction at exactly two digits, 10 to 99: draws of 512 and
                // 40 give 512.50.
                out_ += std::to_string(10 + random_.below(90));
                break;
            case 3:
                out_ += "1_000";
                break;
            case 4:
                out_ += "0x1F";
                break;
            default:
                out_ += std::to_string(1 + random_.below(9));
                out_ += "e3";
                break;
        }
    }

    // A string literal in either quotes, now and then with escapes or non-ASCII text.
    void string() {
        // The choice is kept because the closing quote and the escape below both depend on it.
        const bool single = random_.chance(30);
        const char quote = single ? '\'' : '"';
        out_ += quote;
        const auto count = 1 + random_.below(4);
        for (std::uint64_t w = 0; w < count; ++w) {
            if (w > 0) {
                out_ += ' ';
            }
            out_ += random_.pick(words);
        }
        if (random_.chance(15)) {
            // Escapes the same quote that delimits the literal, so a parser that stops at the
            // first matching quote would cut the string short.
            out_ += single ? "\\'s" : "\\\"ok\\\"";
        }
        if (random_.chance(10)) {
            // These are backslash sequences in the template's own text, not a line break or an
            // accented letter. The last one is an escaped backslash, often right before the
            // closing quote, so a parser has to read backslashes in pairs to see that the quote
            // does end the string.
            out_ += "\\n\\u00e9\\\\";
        }
        out_ += quote;
    }

    // Writes the filter without its pipe, since callers need different text before it: a spaced
    // pipe, a tight one, or the opening of a filter block.
    void filter_call() {
        if (random_.chance(75)) {
            out_ += random_.pick(filters);
            return;
        }
        switch (random_.below(4)) {
            case 0:
                out_ += "default(";
                string();
                out_ += ')';
                break;
            case 1:
                out_ += "join(\", \")";
                break;
            case 2:
                out_ += "truncate(";
                out_ += std::to_string(20 + random_.below(100));
                out_ += ", killwords=true)";
                break;
            default:
                out_ += "round(2, 'floor')";
                break;
        }
    }

    // Beyond depth 2 only kinds 0 to 3 can be drawn: references, strings and numbers. None of them
    // calls expression, which is what ends the recursion.
    void primary(int depth) {
        const auto kind = random_.below(depth > 2 ? 4 : 10);
        switch (kind) {
            case 0:
            case 1:
                reference();
                break;
            case 2:
                string();
                break;
            case 3:
                number();
                break;
            case 4: {
                out_ += '[';
                // A count of 0 is possible and writes an empty list, while the dictionary below
                // has at least one entry.
                const auto count = random_.below(4);
                for (std::uint64_t i = 0; i < count; ++i) {
                    out_ += i > 0 ? ", " : "";
                    expression(depth + 1);
                }
                out_ += ']';
                break;
            }
            case 5: {
                out_ += "{";
                const auto count = 1 + random_.below(3);
                for (std::uint64_t i = 0; i < count; ++i) {
                    // The separator also carries the opening quote of the key, and the text after
                    // the key closes it.
                    out_ += i > 0 ? ", \"" : "\"";
                    out_ += random_.pick(attributes);
                    out_ += "\": ";
                    expression(depth + 1);
                }
                out_ += "}";
                break;
            }
            case 6:
                out_ += '(';
                expression(depth + 1);
                out_ += ')';
                break;
            case 7:
                out_ += random_.chance(50) ? "true" : "none";
                break;
            case 8:
                out_ += "url_for(\"shop.product\", slug=";
                reference();
                out_ += ", page=";
                number();
                out_ += ')';
                break;
            default:
                reference();
                out_ += '(';
                expression(depth + 1);
                out_ += ')';
                break;
        }
        // Applies to every kind above, brackets and calls included. Chained filters give both
        // spacings, as in price | upper|trim.
        if (random_.chance(35)) {
            out_ += " | ";
            filter_call();
            if (random_.chance(30)) {
                out_ += "|";
                filter_call();
            }
        }
    }

    // An expression with operators of every precedence level, nested up to a few levels.
    void expression(int depth) {
        // Depth 4 is the deepest reached, and there the result is a plain primary. The test
        // short-circuits, so no random number is drawn for the chance at that depth; swapping the
        // operands would change the output.
        if (depth > 3 || random_.chance(45)) {
            primary(depth);
            return;
        }
        switch (random_.below(12)) {
            case 0:
                primary(depth);
                out_ += " + ";
                primary(depth);
                out_ += " * ";
                primary(depth);
                break;
            case 1:
                primary(depth);
                out_ += " ~ \" \" ~ ";
                primary(depth);
                break;
            case 2:
                primary(depth);
                // Drawn between the two operands, so the order of these statements is part of what
                // a seed produces.
                out_ += random_.pick({" == ", " != ", " >= ", " < "});
                primary(depth);
                break;
            case 3:
                // Both sides may hold operators of their own and get no parentheses, so the
                // grouping is left to the parser's precedence rules.
                expression(depth + 1);
                out_ += " and not ";
                expression(depth + 1);
                break;
            case 4:
                primary(depth);
                out_ += " or ";
                expression(depth + 1);
                break;
            case 5:
                primary(depth);
                out_ += random_.chance(50) ? " in " : " not in ";
                reference();
                break;
            case 6:
                reference();
                out_ += random_.pick({" is defined", " is not none", " is divisibleby(3)",
                                      " is odd", " is sameas false"});
                break;
            case 7:
                // The condition binds tighter than a conditional: a primary, not one.
                expression(depth + 1);
                // If the expression before it is itself a conditional, the text becomes a chain
                // such as a if b else c if d else e.
                out_ += " if ";
                primary(depth);
                out_ += " else ";
                primary(depth);
                break;
            case 8:
                // Puts a unary minus, a power, a // and a % next to each other in one expression,
                // to exercise how tightly each binds.
                out_ += '-';
                primary(depth);
                out_ += " ** 2 // ";
                number();
                out_ += " % 7";
                break;
            case 9:
                out_ += "not ";
                primary(depth);
                break;
            case 10:
                reference();
                out_ += "[1:";
                number();
                out_ += "]";
                break;
            default:
                primary(depth);
                out_ += " - ";
                primary(depth);
                out_ += " / ";
                number();
                break;
        }
    }

    // The dashes at the two ends are drawn separately, so an output can trim whitespace on one
    // side, both or neither.
    void output() {
        out_ += random_.chance(10) ? "{{- " : "{{ ";
        expression(0);
        out_ += random_.chance(10) ? " -}}" : " }}";
    }

    // A line of HTML: an element with classes and text, outputs among the words.
    void html_line(std::size_t depth) {
        indent(depth);
        // Picked once and reused at the end of the line, so the closing element matches the
        // opening one.
        const char* tag = random_.pick(tags);
        out_ += '<';
        out_ += tag;
        out_ += " class=\"";
        out_ += random_.pick(classes);
        if (random_.chance(30)) {
            out_ += ' ';
            // Places an output inside a quoted HTML attribute, where its expression may contain
            // double quotes of its own.
            output();
        }
        out_ += "\">";
        // Gives 3 to 12 pieces, each a word or an output.
        const auto count = 3 + random_.below(10);
        for (std::uint64_t w = 0; w < count; ++w) {
            out_ += ' ';
            if (random_.chance(12)) {
                output();
            } else {
                out_ += random_.pick(words);
            }
        }
        out_ += " </";
        out_ += tag;
        out_ += ">\n";
    }

    // Only opens the tag. The caller may append more and must then call end_tag, which supplies
    // the space before the closing delimiter. That is why text ends in a space when something
    // follows it, as in "if ", and not when it stands alone, as in "endif".
    void tag(std::size_t depth, std::string_view text) {
        indent(depth);
        out_ += random_.chance(15) ? "{%- " : "{% ";
        out_ += text;
    }
    void end_tag() { out_ += random_.chance(15) ? " -%}\n" : " %}\n"; }

    // Starts at depth 1, leaving one level less of nesting than an output has.
    void statement_set() {
        out_ += "{% set ";
        name();
        out_ += " = ";
        expression(1);
        out_ += " %}\n";
    }

    // Only the suffix of the name varies, so pages can define macros of the same name.
    void macro() {
        out_ += "{% macro render_";
        out_ += random_.pick(attributes);
        out_ += "(row, columns=none, striped=true, label=\"Row\") %}\n  <tr>\n";
        out_ += "  {%- for column in columns %}\n    <td>{{ row[column] | default(\"–\") }}</td>\n";
        out_ += "  {%- endfor %}\n  </tr>\n{% endmacro %}\n";
    }

    // A run of lines and blocks; blocks nest up to three deep.
    void body(std::size_t depth) {
        const auto count = 2 + random_.below(5);
        for (std::uint64_t i = 0; i < count; ++i) {
            // At depth 3 only kinds 0 to 2 remain, all plain lines of HTML, so no block opens
            // there and the recursion stops.
            const auto kind = random_.below(depth >= 3 ? 3 : 16);
            switch (kind) {
                case 0:
                case 1:
                case 2:
                    html_line(depth);
                    break;
                case 3:
                case 4:
                    if_block(depth);
                    break;
                case 5:
                case 6:
                    for_block(depth);
                    break;
                case 7:
                    tag(depth, "set ");
                    name();
                    out_ += " = ";
                    expression(1);
                    end_tag();
                    break;
                case 8:
                    tag(depth, "with ");
                    name();
                    out_ += " = ";
                    expression(1);
                    end_tag();
                    body(depth + 1);
                    // Uses the depth of the opening tag, not that of the body, so the two line up.
                    tag(depth, "endwith");
                    end_tag();
                    break;
                case 9:
                    indent(depth);
                    // The braces inside belong to the comment: a parser that looked for outputs
                    // here would fail on the words between them.
                    out_ += "{# TODO: ";
                    out_ += random_.pick(words);
                    out_ += " {{ not an output }} #}\n";
                    break;
                case 10:
                    tag(depth, "include \"");
                    out_ += random_.pick(paths);
                    // Both choices begin with the quote that closes the path.
                    out_ += random_.chance(50) ? "\" ignore missing with context" : "\"";
                    end_tag();
                    break;
                case 11:
                    tag(depth, "call(row) forms.table(");
                    reference();
                    out_ += ", striped=false)";
                    end_tag();
                    body(depth + 1);
                    tag(depth, "endcall");
                    end_tag();
                    break;
                case 12:
                    tag(depth, "filter ");
                    // The first filter follows the keyword directly, without a pipe; a second one
                    // is always chained after it.
                    filter_call();
                    out_ += " | trim";
                    end_tag();
                    body(depth + 1);
                    tag(depth, "endfilter");
                    end_tag();
                    break;
                case 13:
                    indent(depth);
                    // Inside raw, the if tag without a condition or an end is plain text, so the
                    // parser must look for nothing but endraw.
                    out_ += "{% raw %}<code>{{ user.name }} {% if %}</code>{% endraw %}\n";
                    break;
                case 14:
                    indent(depth);
                    // Braces and a # that form no template opener, since the two are not adjacent.
                    out_ += "<style> .card { margin: 0 auto; } .price{color:#c00} </style>\n";
                    break;
                default:
                    indent(depth);
                    out_ += "<p>";
                    output();
                    out_ +=
                        " {{ forms.input(\"q\", value=request.args.q, type='search') }}"
                        "</p>\n";
                    break;
            }
        }
    }

    // Writes one to four bodies: the if, up to two elif branches and perhaps an else, which has to
    // come last.
    void if_block(std::size_t depth) {
        tag(depth, "if ");
        expression(0);
        end_tag();
        body(depth + 1);
        const auto elifs = random_.below(3);
        for (std::uint64_t e = 0; e < elifs; ++e) {
            tag(depth, "elif ");
            expression(0);
            end_tag();
            body(depth + 1);
        }
        if (random_.chance(50)) {
            tag(depth, "else");
            end_tag();
            body(depth + 1);
        }
        tag(depth, "endif");
        end_tag();
    }

    // Builds the head piece by piece, for example: for item in rows | sort(attribute="price") if
    // user is defined. The sort and the condition are optional and independent, but have to stay
    // in this order.
    void for_block(std::size_t depth) {
        if (random_.chance(30)) {
            tag(depth, "for key, value in ");
        } else {
            tag(depth, "for ");
            name();
            out_ += " in ";
        }
        reference();
        if (random_.chance(30)) {
            out_ += " | sort(attribute=\"price\")";
        }
        if (random_.chance(20)) {
            out_ += " if ";
            reference();
            out_ += " is defined";
        }
        end_tag();
        body(depth + 1);
        if (random_.chance(25)) {
            tag(depth, "else");
            end_tag();
            indent(depth + 1);
            // A fixed line rather than another body, which keeps the else branch of a loop small.
            out_ += "<p class=\"empty\">Nothing here yet.</p>\n";
        }
        tag(depth, "endfor");
        end_tag();
    }

    Random random_;
    // Holds the whole document in memory until take() hands it over.
    std::string out_;
};

}  // namespace

// The size only decides when to stop and does not influence the draws, so with one seed a smaller
// document is a prefix of a larger one.
std::string template_document(std::size_t size, std::uint64_t seed) {
    Writer writer(seed);
    std::size_t number = 0;
    // Tested only between pages, so the last page is always complete and a size of 0 gives an
    // empty string. The loop ends because every page adds some fixed text.
    while (writer.size() < size) {
        writer.page(number++);
    }
    return writer.take();
}

}  // namespace vorn_bench::languages
