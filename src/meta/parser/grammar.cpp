// The meta parser: the parser of vorn's grammar language, written by hand on the runtime in
// exactly the form `vorn generate` gives its output, so that it can later be checked against
// the generator's own output for the grammar of grammars.
//
// There is one function per rule of the grammar of grammars, in the grammar's order, each under
// the rule as written in the grammar language. The rule kind decides the wrapper: a normal rule
// records a pair; a silent one runs its body alone; an atomic one records a pair and runs its
// body atomically; a compound-atomic one switches to compound atomicity and records a pair
// inside; `WHITESPACE` and `COMMENT` run their bodies atomically and record nothing. Outside
// atomic bodies a sequence skips whitespace and comments between its elements (`hidden::skip`)
// and a repetition `e*` is a first `e` followed by repeated skip-then-`e`; inside them neither
// skips. Choices stand in parentheses. Rules call each other as `visible::name(state)`; the
// built-ins the grammar uses (`ANY`, `EOI`, `SOI`) come last.
//
// Five rules run in the form the optimizer gives them, as their comments say: `number` (`e+` as
// `e ~ e*`), `code` and `unicode` (counted repetitions unrolled), `inner_str` and `inner_doc` (a
// scan over every character but a few strings becomes one `skip_until`). No other rewrite is
// applied.
//
// String literals are spelled as the generator spells them: printable ASCII as is, `"` and `\`
// escaped, every other byte as a three-digit octal escape ("\012" is a line feed, "\015" a
// carriage return, "\011" a tab).
//
// The pair tree is read by the validator, the conversion to rules and the doc-comment
// collector: which rules make pairs, and where, is part of their contract.

#include "meta/parser/grammar.hpp"

#include <array>
#include <string_view>

#include "meta/parser/parser.hpp"
#include "vorn/modes.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/state.hpp"

namespace vorn_meta::parser::grammar {

namespace {

// Holds all rule functions as static members of one class, because member bodies are compiled as
// if the class were complete. That is what lets `hidden::skip` call `visible::WHITESPACE`, and
// rules call each other in cycles, without forward declarations.
struct rules {
    // Kept apart from the grammar's own rules, so that the helper's name cannot clash with a rule
    // that happens to be called `skip`.
    struct hidden {
        // The implicit skip between the elements of non-atomic sequences and repetitions:
        // `WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*`, and nothing inside atomic bodies.
        static bool skip(::vorn::ParserState<Rule>& state) {
            // Both `Atomic` and `CompoundAtomic` fail this test, so inside either one the call
            // consumes nothing. The test also ends a cycle: `COMMENT` reaches bodies that call
            // `skip` again, and these calls return at once because `COMMENT` has switched to
            // atomic matching first.
            if (state.atomicity() == ::vorn::Atomicity::NonAtomic) {
                // Every round of the second repetition starts with a comment, so it cannot go
                // round without consuming something. For two spaces, `// x`, a line feed and
                // another space, the first repetition takes the two spaces, then one round takes
                // the comment and the line feed and space behind it.
                return state.sequence([](auto& state) {
                    return state.repeat([](auto& state) { return visible::WHITESPACE(state); }) &&
                           state.repeat([](auto& state) {
                               return state.sequence([](auto& state) {
                                   return visible::COMMENT(state) && state.repeat([](auto& state) {
                                       return visible::WHITESPACE(state);
                                   });
                               });
                           });
                });
            }
            // Skipping nothing counts as success, so that the `&&` chains of the callers carry on
            // with their next element.
            return true;
        }
    };

    // One function per rule, including the silent ones. The lambdas capture nothing; each receives
    // the state as a parameter that hides the outer one of the same name.
    struct visible {
        // grammar_rules = _{ SOI ~ grammar_doc* ~ grammar_rule* ~ EOI }
        static bool grammar_rules(::vorn::ParserState<Rule>& state) {
            // The rule makes no pair of its own, so a parsed grammar is a flat list: the
            // `grammar_doc` pairs, then the `grammar_rule` pairs, then `EOI`. Since the docs come
            // first, a `//!` line after the first rule matches neither repetition, and `skip` does
            // not take it as a comment either, so the parse fails there.
            return state.sequence([](auto& state) {
                return visible::SOI(state) && hidden::skip(state) &&
                       state.sequence([](auto& state) {
                           // This is the shape of every non-atomic `e*` here. The first element
                           // stands alone because the caller has already skipped before it; each
                           // later one shares a sequence with the skip in front of it, so that
                           // blanks count towards a round only if another element follows. The
                           // `optional` around it all lets zero elements succeed.
                           return state.optional([](auto& state) {
                               return visible::grammar_doc(state) && state.repeat([](auto& state) {
                                   return state.sequence([](auto& state) {
                                       return hidden::skip(state) && visible::grammar_doc(state);
                                   });
                               });
                           });
                       }) &&
                       hidden::skip(state) && state.sequence([](auto& state) {
                           // Holds rules and `///` lines alike, since `grammar_rule` covers both,
                           // in the order of the text. An empty grammar passes with no round at
                           // all, leaving `EOI` to match.
                           return state.optional([](auto& state) {
                               return visible::grammar_rule(state) && state.repeat([](auto& state) {
                                   return state.sequence([](auto& state) {
                                       return hidden::skip(state) && visible::grammar_rule(state);
                                   });
                               });
                           });
                       }) &&
                       hidden::skip(state) && visible::EOI(state);
            });
        }

        // grammar_rule = { identifier ~ assignment_operator ~ modifier? ~ opening_brace ~
        //                  expression ~ closing_brace | line_doc }
        static bool grammar_rule(::vorn::ParserState<Rule>& state) {
            // A `///` line also becomes a `grammar_rule` pair, so a reader has to look at the
            // first child: `identifier` for a definition, `line_doc` for documentation. For `a =
            // _{ "b" }` the children are `identifier`, `assignment_operator`, `silent_modifier`,
            // `opening_brace`, `expression` and `closing_brace`; without a modifier that child is
            // simply absent.
            return state.rule(Rule::grammar_rule, [](auto& state) {
                // The two alternatives cannot both match at one place, because no identifier
                // starts with a slash. The definition may therefore come first without hiding the
                // other.
                return (state.sequence([](auto& state) {
                    return visible::identifier(state) && hidden::skip(state) &&
                           visible::assignment_operator(state) && hidden::skip(state) &&
                           state.optional([](auto& state) { return visible::modifier(state); }) &&
                           hidden::skip(state) && visible::opening_brace(state) &&
                           hidden::skip(state) && visible::expression(state) &&
                           hidden::skip(state) && visible::closing_brace(state);
                }) || visible::line_doc(state));
            });
        }

        // assignment_operator = { "=" }
        static bool assignment_operator(::vorn::ParserState<Rule>& state) {
            // Used after a rule's name and after a tag. Fixed symbols such as this one record
            // pairs too, so readers meet them as children between the meaningful ones and have to
            // step over them.
            return state.rule(Rule::assignment_operator,
                              [](auto& state) { return state.match_string("="); });
        }

        // opening_brace = { "{" }
        static bool opening_brace(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::opening_brace,
                              [](auto& state) { return state.match_string("{"); });
        }

        // closing_brace = { "}" }
        static bool closing_brace(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::closing_brace,
                              [](auto& state) { return state.match_string("}"); });
        }

        // opening_paren = { "(" }
        static bool opening_paren(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::opening_paren,
                              [](auto& state) { return state.match_string("("); });
        }

        // closing_paren = { ")" }
        static bool closing_paren(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::closing_paren,
                              [](auto& state) { return state.match_string(")"); });
        }

        // opening_brack = { "[" }
        static bool opening_brack(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::opening_brack,
                              [](auto& state) { return state.match_string("["); });
        }

        // closing_brack = { "]" }
        static bool closing_brack(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::closing_brack,
                              [](auto& state) { return state.match_string("]"); });
        }

        // modifier = _{ silent_modifier | atomic_modifier | compound_atomic_modifier |
        //               non_atomic_modifier }
        static bool modifier(::vorn::ParserState<Rule>& state) {
            // The alternatives are four different single characters, so their order does not
            // matter. No pair is made for the choice itself; the pair of the symbol that matched
            // lands directly in the `grammar_rule`.
            return (visible::silent_modifier(state) || visible::atomic_modifier(state) ||
                    visible::compound_atomic_modifier(state) ||
                    visible::non_atomic_modifier(state));
        }

        // silent_modifier = { "_" }
        static bool silent_modifier(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::silent_modifier,
                              [](auto& state) { return state.match_string("_"); });
        }

        // atomic_modifier = { "@" }
        static bool atomic_modifier(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::atomic_modifier,
                              [](auto& state) { return state.match_string("@"); });
        }

        // compound_atomic_modifier = { "$" }
        static bool compound_atomic_modifier(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::compound_atomic_modifier,
                              [](auto& state) { return state.match_string("$"); });
        }

        // non_atomic_modifier = { "!" }
        static bool non_atomic_modifier(::vorn::ParserState<Rule>& state) {
            // Same text as `negative_predicate_operator`. The place decides which of the two is
            // tried: this one only between `=` and the opening brace of a rule, the other only in
            // front of a node.
            return state.rule(Rule::non_atomic_modifier,
                              [](auto& state) { return state.match_string("!"); });
        }

        // tag_id = @{ "#" ~ ("_" | alpha) ~ ("_" | alpha_num)* }
        static bool tag_id(::vorn::ParserState<Rule>& state) {
            // The pair covers the leading `#` as well, so a reader that wants the bare tag has to
            // drop the first character. Atomic matching keeps the parts together: `# a` is not a
            // tag.
            return state.rule(Rule::tag_id, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // Digits are allowed from the second character on, so `#a1` matches and
                        // `#1a` does not.
                        return state.match_string("#") &&
                               (state.match_string("_") || visible::alpha(state)) &&
                               state.repeat([](auto& state) {
                                   return (state.match_string("_") || visible::alpha_num(state));
                               });
                    });
                });
            });
        }

        // node_tag = _{ tag_id ~ assignment_operator }
        static bool node_tag(::vorn::ParserState<Rule>& state) {
            // Silent and not atomic: `#t = "a"` may have blanks around the `=`, and its two parts,
            // `tag_id` and `assignment_operator`, become the first children of the `term`.
            return state.sequence([](auto& state) {
                return visible::tag_id(state) && hidden::skip(state) &&
                       visible::assignment_operator(state);
            });
        }

        // expression = { choice_operator? ~ term ~ (infix_operator ~ term)* }
        static bool expression(::vorn::ParserState<Rule>& state) {
            // Gives a flat list with no precedence: `a ~ b | c` yields `term`,
            // `sequence_operator`, `term`, `choice_operator`, `term`, and grouping the operators
            // is left to whoever reads the pairs. A leading `|` is accepted, as in `{ | "a" | "b"
            // }`, so the first child may be a `choice_operator` instead of a `term`.
            return state.rule(Rule::expression, [](auto& state) {
                return state.sequence([](auto& state) {
                    return state.optional(
                               [](auto& state) { return visible::choice_operator(state); }) &&
                           hidden::skip(state) && visible::term(state) && hidden::skip(state) &&
                           state.sequence([](auto& state) {
                               return state.optional([](auto& state) {
                                   // An operator and its right-hand term form one unit. With a
                                   // dangling operator, as in `"a" ~ }`, the unit fails, the
                                   // expression ends before the `~`, and the enclosing rule then
                                   // fails to find its closing brace.
                                   return state.sequence([](auto& state) {
                                       return visible::infix_operator(state) &&
                                              hidden::skip(state) && visible::term(state);
                                   }) && state.repeat([](auto& state) {
                                       return state.sequence([](auto& state) {
                                           return hidden::skip(state) &&
                                                  state.sequence([](auto& state) {
                                                      return visible::infix_operator(state) &&
                                                             hidden::skip(state) &&
                                                             visible::term(state);
                                                  });
                                       });
                                   });
                               });
                           });
                });
            });
        }

        // term = { node_tag? ~ prefix_operator* ~ node ~ postfix_operator* }
        static bool term(::vorn::ParserState<Rule>& state) {
            // Children come in a fixed order: tag parts, prefix operators, the node, postfix
            // operators. `#t = !"a"*` gives `tag_id`, `assignment_operator`,
            // `negative_predicate_operator`, `string`, `repeat_operator`. Whether the `!` or the
            // `*` binds tighter is not expressed here.
            return state.rule(Rule::term, [](auto& state) {
                return state.sequence([](auto& state) {
                    return state.optional([](auto& state) { return visible::node_tag(state); }) &&
                           hidden::skip(state) && state.sequence([](auto& state) {
                               // Several prefixes may be stacked, as in `!&"a"`; they are recorded
                               // from the outside in.
                               return state.optional([](auto& state) {
                                   return visible::prefix_operator(state) &&
                                          state.repeat([](auto& state) {
                                              return state.sequence([](auto& state) {
                                                  return hidden::skip(state) &&
                                                         visible::prefix_operator(state);
                                              });
                                          });
                               });
                           }) &&
                           hidden::skip(state) && visible::node(state) && hidden::skip(state) &&
                           state.sequence([](auto& state) {
                               // The skip just before this lies outside the `optional`, so it
                               // stays consumed even when no postfix operator follows. The pair of
                               // a term such as `"a"` in `"a" | "b"` therefore also covers the
                               // blank after the string. Postfix operators may be stacked:
                               // `"a"{2}?` records `repeat_exact`, then `optional_operator`.
                               return state.optional([](auto& state) {
                                   return visible::postfix_operator(state) &&
                                          state.repeat([](auto& state) {
                                              return state.sequence([](auto& state) {
                                                  return hidden::skip(state) &&
                                                         visible::postfix_operator(state);
                                              });
                                          });
                               });
                           });
                });
            });
        }

        // node = _{ opening_paren ~ expression ~ closing_paren | terminal }
        static bool node(::vorn::ParserState<Rule>& state) {
            // Silent, so a parenthesised group puts `opening_paren`, `expression` and
            // `closing_paren` straight into the `term`, while a terminal puts a single pair there.
            // This is where `expression`, `term` and `node` close their cycle; the parenthesis is
            // consumed before `expression` runs again, so every turn makes progress, and each
            // level of nesting adds a level of calls.
            return (state.sequence([](auto& state) {
                return visible::opening_paren(state) && hidden::skip(state) &&
                       visible::expression(state) && hidden::skip(state) &&
                       visible::closing_paren(state);
            }) || visible::terminal(state));
        }

        // terminal = _{ _push_literal | _push | peek_slice | identifier | string |
        //               insensitive_string | range }
        static bool terminal(::vorn::ParserState<Rule>& state) {
            // `peek_slice` has to come before `identifier`: `PEEK` alone is a valid identifier, so
            // in the other order `PEEK[0..1]` would be read as a name and leave the bracket
            // unmatched. The `PUSH` forms have no such conflict, since `identifier` refuses them.
            // The last three start with different characters: a double quote, `^` and a single
            // quote.
            return (visible::_push_literal(state) || visible::_push(state) ||
                    visible::peek_slice(state) || visible::identifier(state) ||
                    visible::string(state) || visible::insensitive_string(state) ||
                    visible::range(state));
        }

        // prefix_operator = _{ positive_predicate_operator | negative_predicate_operator }
        static bool prefix_operator(::vorn::ParserState<Rule>& state) {
            // Silent, so the predicate's own pair becomes a child of the `term`.
            return (visible::positive_predicate_operator(state) ||
                    visible::negative_predicate_operator(state));
        }

        // infix_operator = _{ sequence_operator | choice_operator }
        static bool infix_operator(::vorn::ParserState<Rule>& state) {
            // The only two operators that join terms. The pair recorded is that of the operator
            // found, which is how a reader of `expression` tells a sequence from a choice.
            return (visible::sequence_operator(state) || visible::choice_operator(state));
        }

        // postfix_operator = _{ optional_operator | repeat_operator | repeat_once_operator |
        //                       repeat_exact | repeat_min | repeat_max | repeat_min_max }
        static bool postfix_operator(::vorn::ParserState<Rule>& state) {
            // The four brace forms exclude one another, so their order affects only the work done.
            // `{2,5}` is read from the brace four times: `repeat_exact` stops at the comma,
            // `repeat_min` at the `5`, `repeat_max` at the `2`, and `repeat_min_max` matches. When
            // none does, the error can name several of them.
            return (visible::optional_operator(state) || visible::repeat_operator(state) ||
                    visible::repeat_once_operator(state) || visible::repeat_exact(state) ||
                    visible::repeat_min(state) || visible::repeat_max(state) ||
                    visible::repeat_min_max(state));
        }

        // positive_predicate_operator = { "&" }
        static bool positive_predicate_operator(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::positive_predicate_operator,
                              [](auto& state) { return state.match_string("&"); });
        }

        // negative_predicate_operator = { "!" }
        static bool negative_predicate_operator(::vorn::ParserState<Rule>& state) {
            // In front of a node only; compare `non_atomic_modifier`, which matches the same
            // character in front of a rule's brace.
            return state.rule(Rule::negative_predicate_operator,
                              [](auto& state) { return state.match_string("!"); });
        }

        // sequence_operator = { "~" }
        static bool sequence_operator(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::sequence_operator,
                              [](auto& state) { return state.match_string("~"); });
        }

        // choice_operator = { "|" }
        static bool choice_operator(::vorn::ParserState<Rule>& state) {
            // Serves both as the separator between terms and as the optional leading bar of an
            // `expression`.
            return state.rule(Rule::choice_operator,
                              [](auto& state) { return state.match_string("|"); });
        }

        // optional_operator = { "?" }
        static bool optional_operator(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::optional_operator,
                              [](auto& state) { return state.match_string("?"); });
        }

        // repeat_operator = { "*" }
        static bool repeat_operator(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::repeat_operator,
                              [](auto& state) { return state.match_string("*"); });
        }

        // repeat_once_operator = { "+" }
        static bool repeat_once_operator(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::repeat_once_operator,
                              [](auto& state) { return state.match_string("+"); });
        }

        // repeat_exact = { opening_brace ~ number ~ closing_brace }
        static bool repeat_exact(::vorn::ParserState<Rule>& state) {
            // Blanks are allowed inside the braces, as in `{ 3 }`. Only the form is checked:
            // `{0}`, or a number too long for any integer type, matches just as well, so whoever
            // converts the digits has to deal with the value. The same holds for the three forms
            // below.
            return state.rule(Rule::repeat_exact, [](auto& state) {
                return state.sequence([](auto& state) {
                    return visible::opening_brace(state) && hidden::skip(state) &&
                           visible::number(state) && hidden::skip(state) &&
                           visible::closing_brace(state);
                });
            });
        }

        // repeat_min = { opening_brace ~ number ~ comma ~ closing_brace }
        static bool repeat_min(::vorn::ParserState<Rule>& state) {
            // Holds the same children as `repeat_max` in a different order: here the `number`
            // comes before the `comma`. The pair's rule already tells them apart, so a reader need
            // not compare positions.
            return state.rule(Rule::repeat_min, [](auto& state) {
                return state.sequence([](auto& state) {
                    return visible::opening_brace(state) && hidden::skip(state) &&
                           visible::number(state) && hidden::skip(state) && visible::comma(state) &&
                           hidden::skip(state) && visible::closing_brace(state);
                });
            });
        }

        // repeat_max = { opening_brace ~ comma ~ number ~ closing_brace }
        static bool repeat_max(::vorn::ParserState<Rule>& state) {
            // Both the comma and the number are required, so neither `{,}` nor `{}` is a
            // repetition of any form.
            return state.rule(Rule::repeat_max, [](auto& state) {
                return state.sequence([](auto& state) {
                    return visible::opening_brace(state) && hidden::skip(state) &&
                           visible::comma(state) && hidden::skip(state) && visible::number(state) &&
                           hidden::skip(state) && visible::closing_brace(state);
                });
            });
        }

        // repeat_min_max = { opening_brace ~ number ~ comma ~ number ~ closing_brace }
        static bool repeat_min_max(::vorn::ParserState<Rule>& state) {
            // The two numbers are the minimum and the maximum in text order and are not compared,
            // so `{5,2}` parses. The unroller has a defined result for such a pair: five as the
            // minimum and two as the maximum give two plain copies.
            return state.rule(Rule::repeat_min_max, [](auto& state) {
                return state.sequence([](auto& state) {
                    return visible::opening_brace(state) && hidden::skip(state) &&
                           visible::number(state) && hidden::skip(state) && visible::comma(state) &&
                           hidden::skip(state) && visible::number(state) && hidden::skip(state) &&
                           visible::closing_brace(state);
                });
            });
        }

        // number = @{ '0'..'9'+ }, run as '0'..'9' ~ '0'..'9'*
        static bool number(::vorn::ParserState<Rule>& state) {
            // Atomic, so `1 2` is not a single number. Leading zeros are allowed, as in `007`.
            return state.rule(Rule::number, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // The first digit is matched outside the repetition, which is what makes
                        // an empty number fail.
                        return state.match_range(U'0', U'9') && state.repeat([](auto& state) {
                            return state.match_range(U'0', U'9');
                        });
                    });
                });
            });
        }

        // integer = @{ number | "-" ~ "0"* ~ '1'..'9' ~ number? }
        static bool integer(::vorn::ParserState<Rule>& state) {
            // Used for the bounds of `PEEK[..]`. A minus sign needs a nonzero digit after any
            // zeros, so `-0` does not match although `0` does.
            return state.rule(Rule::integer, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return (visible::number(state) || state.sequence([](auto& state) {
                        // For `-012` the repetition takes `0`, the range takes `1` and the
                        // optional `number` takes `2`. The repetition cannot swallow a digit that
                        // the range needs, because the two accept different characters. For `-3`
                        // the first and last parts match nothing.
                        return state.match_string("-") &&
                               state.repeat([](auto& state) { return state.match_string("0"); }) &&
                               state.match_range(U'1', U'9') &&
                               state.optional([](auto& state) { return visible::number(state); });
                    }));
                });
            });
        }

        // comma = { "," }
        static bool comma(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::comma, [](auto& state) { return state.match_string(","); });
        }

        // _push = { "PUSH" ~ opening_paren ~ expression ~ closing_paren }
        static bool _push(::vorn::ParserState<Rule>& state) {
            // Takes a whole expression, so pushes may be nested. On `PUSH_LITERAL("a")` the
            // keyword matches but the parenthesis does not, since `_` follows, so the two rules
            // cannot be confused in either order. Blanks may stand between the keyword and the
            // parenthesis.
            return state.rule(Rule::_push, [](auto& state) {
                return state.sequence([](auto& state) {
                    return state.match_string("PUSH") && hidden::skip(state) &&
                           visible::opening_paren(state) && hidden::skip(state) &&
                           visible::expression(state) && hidden::skip(state) &&
                           visible::closing_paren(state);
                });
            });
        }

        // _push_literal = { "PUSH_LITERAL" ~ opening_paren ~ string ~ closing_paren }
        static bool _push_literal(::vorn::ParserState<Rule>& state) {
            // Unlike `_push`, accepts exactly one `string` between the parentheses: neither an
            // expression nor a case-insensitive string will do. The keyword itself makes no pair,
            // so the children are `opening_paren`, `string` and `closing_paren`.
            return state.rule(Rule::_push_literal, [](auto& state) {
                return state.sequence([](auto& state) {
                    return state.match_string("PUSH_LITERAL") && hidden::skip(state) &&
                           visible::opening_paren(state) && hidden::skip(state) &&
                           visible::string(state) && hidden::skip(state) &&
                           visible::closing_paren(state);
                });
            });
        }

        // peek_slice = { "PEEK" ~ opening_brack ~ integer? ~ range_operator ~ integer? ~
        //                closing_brack }
        static bool peek_slice(::vorn::ParserState<Rule>& state) {
            // Either bound may be left out: `PEEK[..]`, `PEEK[1..]` and `PEEK[..-1]` all match. An
            // omitted bound leaves no placeholder, so a reader has to compare an `integer` with
            // the position of the `range_operator` to know which end it is: in `[1..]` it comes
            // before, in `[..1]` after. The brackets are required; plain `PEEK` is an
            // `identifier`.
            return state.rule(Rule::peek_slice, [](auto& state) {
                return state.sequence([](auto& state) {
                    return state.match_string("PEEK") && hidden::skip(state) &&
                           visible::opening_brack(state) && hidden::skip(state) &&
                           state.optional([](auto& state) { return visible::integer(state); }) &&
                           hidden::skip(state) && visible::range_operator(state) &&
                           hidden::skip(state) &&
                           state.optional([](auto& state) { return visible::integer(state); }) &&
                           hidden::skip(state) && visible::closing_brack(state);
                });
            });
        }

        // identifier = @{ !"PUSH" ~ ("_" | alpha) ~ ("_" | alpha_num)* }
        static bool identifier(::vorn::ParserState<Rule>& state) {
            // Only `PUSH` is reserved. Other built-in names, such as `ANY`, `POP` or a bare
            // `PEEK`, are recorded as ordinary identifiers, and telling them from grammar rules is
            // left to the reader of the pairs.
            return state.rule(Rule::identifier, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // The lookahead with `false` succeeds when its body does not match, and
                        // consumes nothing. It tests a prefix, not a whole word, so a rule called
                        // `PUSHED` is refused as well, while `push` and `MY_PUSH` are fine.
                        return state.lookahead(
                                   false, [](auto& state) { return state.match_string("PUSH"); }) &&
                               (state.match_string("_") || visible::alpha(state)) &&
                               state.repeat([](auto& state) {
                                   return (state.match_string("_") || visible::alpha_num(state));
                               });
                    });
                });
            });
        }

        // alpha = _{ 'a'..'z' | 'A'..'Z' }
        static bool alpha(::vorn::ParserState<Rule>& state) {
            // ASCII letters only, so names in the grammar language cannot contain accented or
            // other non-ASCII letters.
            return (state.match_range(U'a', U'z') || state.match_range(U'A', U'Z'));
        }

        // alpha_num = _{ alpha | '0'..'9' }
        static bool alpha_num(::vorn::ParserState<Rule>& state) {
            return (visible::alpha(state) || state.match_range(U'0', U'9'));
        }

        // string = ${ quote ~ inner_str ~ quote }
        static bool string(::vorn::ParserState<Rule>& state) {
            // Without implicit skips, blanks and `//` between the quotes belong to the string. The
            // children are `quote`, `inner_str`, `quote`, even for `""`, where `inner_str` is
            // empty. The text is recorded as written, with its escapes unresolved; `unescape` is
            // the function that resolves them.
            return state.atomic(::vorn::Atomicity::CompoundAtomic, [](auto& state) {
                return state.rule(Rule::string, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return visible::quote(state) && visible::inner_str(state) &&
                               visible::quote(state);
                    });
                });
            });
        }

        // insensitive_string = { "^" ~ string }
        static bool insensitive_string(::vorn::ParserState<Rule>& state) {
            // Not atomic itself, so `^ "a"` with a blank is accepted; the inner `string` switches
            // to compound atomic matching on its own. The `^` makes no pair, leaving `string` as
            // the only child.
            return state.rule(Rule::insensitive_string, [](auto& state) {
                return state.sequence([](auto& state) {
                    return state.match_string("^") && hidden::skip(state) && visible::string(state);
                });
            });
        }

        // range = { character ~ range_operator ~ character }
        static bool range(::vorn::ParserState<Rule>& state) {
            // The children are `character`, `range_operator`, `character`. The ends are not
            // compared, so `'z'..'a'` parses.
            return state.rule(Rule::range, [](auto& state) {
                return state.sequence([](auto& state) {
                    return visible::character(state) && hidden::skip(state) &&
                           visible::range_operator(state) && hidden::skip(state) &&
                           visible::character(state);
                });
            });
        }

        // character = ${ single_quote ~ inner_chr ~ single_quote }
        static bool character(::vorn::ParserState<Rule>& state) {
            // Built like `string`, but `inner_chr` must match exactly one character or escape, so
            // neither `''` nor `'ab'` is accepted.
            return state.atomic(::vorn::Atomicity::CompoundAtomic, [](auto& state) {
                return state.rule(Rule::character, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return visible::single_quote(state) && visible::inner_chr(state) &&
                               visible::single_quote(state);
                    });
                });
            });
        }

        // inner_str = @{ (!("\"" | "\\") ~ ANY)* ~ (escape ~ inner_str)? }, run with the scan
        // as a skip to the next quote or backslash
        static bool inner_str(::vorn::ParserState<Rule>& state) {
            // Reads plain text up to a quote or backslash, then an escape, then calls itself for
            // the rest. For `a\nb` the scan takes `a`, `escape` takes `\n`, and the inner call
            // takes `b`. Each escape therefore adds a level of calls, so the depth grows with the
            // number of escapes and not with the length of the string.
            return state.rule(Rule::inner_str, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // The optional part makes the rule end quietly in front of anything that
                        // is not an escape. At a closing quote that is the normal end; at an
                        // unknown escape such as `\q` the rule stops before the backslash, and
                        // `string` fails because it finds no quote there.
                        return state.skip_until("\"", "\\") && state.optional([](auto& state) {
                            return state.sequence([](auto& state) {
                                return visible::escape(state) && visible::inner_str(state);
                            });
                        });
                    });
                });
            });
        }

        // inner_chr = @{ escape | !("'" | "\\") ~ ANY }
        static bool inner_chr(::vorn::ParserState<Rule>& state) {
            // The plain alternative excludes the backslash, so a malformed escape cannot pass as
            // an ordinary character. A double quote needs no escape here: `'"'` matches.
            return state.rule(Rule::inner_chr, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return (visible::escape(state) || state.sequence([](auto& state) {
                        return state.lookahead(false, [](auto& state) {
                            return (state.match_string("'") || state.match_string("\\"));
                        }) && visible::ANY(state);
                    }));
                });
            });
        }

        // escape = @{ "\\" ~ ("\"" | "\\" | "r" | "n" | "t" | "0" | "'" | code | unicode) }
        static bool escape(::vorn::ParserState<Rule>& state) {
            // Accepts the same set of escape letters as `unescape`, and the two have to change
            // together: one added only here would parse and then fail to resolve. Both quote
            // characters may be escaped in either kind of literal, so `"\'"` and `'\"'` are valid.
            return state.rule(Rule::escape, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return state.match_string("\\") &&
                               (state.match_string("\"") || state.match_string("\\") ||
                                state.match_string("r") || state.match_string("n") ||
                                state.match_string("t") || state.match_string("0") ||
                                state.match_string("'") || visible::code(state) ||
                                visible::unicode(state));
                    });
                });
            });
        }

        // code = @{ "x" ~ hex_digit{2} }, run with the repetition unrolled
        static bool code(::vorn::ParserState<Rule>& state) {
            // Exactly two digits: `\x4` followed by a quote fails, and in `\x414` the last `4` is
            // ordinary text after the escape.
            return state.rule(Rule::code, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return state.match_string("x") && visible::hex_digit(state) &&
                               visible::hex_digit(state);
                    });
                });
            });
        }

        // unicode = @{ "u" ~ opening_brace ~ hex_digit{2, 6} ~ closing_brace }, run with the
        // repetition unrolled into two digits and four optional ones, all in one sequence
        static bool unicode(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::unicode, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return state.match_string("u") && visible::opening_brace(state) &&
                               visible::hex_digit(state) && visible::hex_digit(state) &&
                               state.optional(
                                   [](auto& state) { return visible::hex_digit(state); }) &&
                               state.optional(
                                   [](auto& state) { return visible::hex_digit(state); }) &&
                               state.optional(
                                   [](auto& state) { return visible::hex_digit(state); }) &&
                               state.optional(
                                   [](auto& state) { return visible::hex_digit(state); }) &&
                               visible::closing_brace(state);
                    });
                });
            });
        }

        // hex_digit = @{ '0'..'9' | 'a'..'f' | 'A'..'F' }
        static bool hex_digit(::vorn::ParserState<Rule>& state) {
            // The three ranges are those that `hex_value` accepts, so digits that got through the
            // parser also convert.
            return state.rule(Rule::hex_digit, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return (state.match_range(U'0', U'9') || state.match_range(U'a', U'f') ||
                            state.match_range(U'A', U'F'));
                });
            });
        }

        // quote = { "\"" }
        static bool quote(::vorn::ParserState<Rule>& state) {
            // Records a pair at both ends of a `string`, which puts the text itself in the second
            // child.
            return state.rule(Rule::quote, [](auto& state) { return state.match_string("\""); });
        }

        // single_quote = { "'" }
        static bool single_quote(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::single_quote,
                              [](auto& state) { return state.match_string("'"); });
        }

        // range_operator = { ".." }
        static bool range_operator(::vorn::ParserState<Rule>& state) {
            // Shared by `range` and `peek_slice`. Since `number` takes digits only, `0..1` splits
            // cleanly into bound, operator and bound.
            return state.rule(Rule::range_operator,
                              [](auto& state) { return state.match_string(".."); });
        }

        // newline = _{ "\n" | "\r\n" }
        static bool newline(::vorn::ParserState<Rule>& state) {
            // A carriage return counts only together with the line feed after it. On its own it is
            // neither blank space nor the end of a line comment.
            return (state.match_string("\012") || state.match_string("\015\012"));
        }

        // WHITESPACE = _{ " " | "\t" | newline }
        static bool WHITESPACE(::vorn::ParserState<Rule>& state) {
            // Matches one blank, tab or line end per call; `hidden::skip` does the repeating. It
            // must always consume something, because an empty match would let that repetition go
            // round without progress.
            return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                return (state.match_string(" ") || state.match_string("\011") ||
                        visible::newline(state));
            });
        }

        // line_comment = _{ "//" ~ !("/" | "!") ~ (!newline ~ ANY)* }
        //
        // Non-atomic as written; it only runs inside `COMMENT`, which is atomic, so its
        // implicit skips do nothing there.
        static bool line_comment(::vorn::ParserState<Rule>& state) {
            // Stops in front of the line end, which `hidden::skip` then takes as whitespace, so a
            // comment on the last line needs no line feed after it. Text starting with `///` or
            // `//!` is refused, as otherwise the implicit skip would swallow documentation before
            // `line_doc` or `grammar_doc` saw it. For the same reason a `///` line inside a rule
            // body is not skipped and makes the rule fail.
            return state.sequence([](auto& state) {
                return state.match_string("//") && hidden::skip(state) &&
                       state.lookahead(
                           false,
                           [](auto& state) {
                               return (state.match_string("/") || state.match_string("!"));
                           }) &&
                       hidden::skip(state) && state.sequence([](auto& state) {
                           return state.optional([](auto& state) {
                               // Takes one character that does not start a line end. The test has
                               // to be made before every character, because `ANY` alone would run
                               // on through the following lines.
                               return state.sequence([](auto& state) {
                                   return state.lookahead(false,
                                                          [](auto& state) {
                                                              return visible::newline(state);
                                                          }) &&
                                          hidden::skip(state) && visible::ANY(state);
                               }) && state.repeat([](auto& state) {
                                   return state.sequence([](auto& state) {
                                       return hidden::skip(state) &&
                                              state.sequence([](auto& state) {
                                                  return state.lookahead(
                                                             false,
                                                             [](auto& state) {
                                                                 return visible::newline(state);
                                                             }) &&
                                                         hidden::skip(state) && visible::ANY(state);
                                              });
                                   });
                               });
                           });
                       });
            });
        }

        // block_comment = _{ "/*" ~ (block_comment | !"*/" ~ ANY)* ~ "*/" }
        //
        // Non-atomic as written, like `line_comment`.
        static bool block_comment(::vorn::ParserState<Rule>& state) {
            return state.sequence([](auto& state) {
                return state.match_string("/*") && hidden::skip(state) &&
                       state.sequence([](auto& state) {
                           return state.optional([](auto& state) {
                               return (visible::block_comment(state) ||
                                       state.sequence([](auto& state) {
                                           return state.lookahead(
                                                      false,
                                                      [](auto& state) {
                                                          return state.match_string("*/");
                                                      }) &&
                                                  hidden::skip(state) && visible::ANY(state);
                                       })) &&
                                      state.repeat([](auto& state) {
                                          return state.sequence([](auto& state) {
                                              return hidden::skip(state) &&
                                                     (visible::block_comment(state) ||
                                                      state.sequence([](auto& state) {
                                                          return state.lookahead(
                                                                     false,
                                                                     [](auto& state) {
                                                                         return state.match_string(
                                                                             "*/");
                                                                     }) &&
                                                                 hidden::skip(state) &&
                                                                 visible::ANY(state);
                                                      }));
                                          });
                                      });
                           });
                       }) &&
                       hidden::skip(state) && state.match_string("*/");
            });
        }

        // COMMENT = _{ block_comment | line_comment }
        static bool COMMENT(::vorn::ParserState<Rule>& state) {
            // The openings differ in their second character, so at most one alternative can match.
            // The atomic switch is needed beyond speed: both bodies call `hidden::skip`, which
            // would otherwise look for comments inside the comment.
            return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                return (visible::block_comment(state) || visible::line_comment(state));
            });
        }

        // space = _{ " " | "\t" }
        static bool space(::vorn::ParserState<Rule>& state) {
            // Leaves out line ends, unlike `WHITESPACE`, so that an empty doc line does not run on
            // into the next line.
            return (state.match_string(" ") || state.match_string("\011"));
        }

        // grammar_doc = ${ "//!" ~ space? ~ inner_doc }
        static bool grammar_doc(::vorn::ParserState<Rule>& state) {
            // At most one space or tab after the marker is dropped, and it makes no pair. Further
            // indentation stays in the text: with three spaces after `//!`, `inner_doc` starts
            // with two. The documentation is thus the `inner_doc` child, not the text of this
            // pair, which includes the marker.
            return state.atomic(::vorn::Atomicity::CompoundAtomic, [](auto& state) {
                return state.rule(Rule::grammar_doc, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return state.match_string("//!") &&
                               state.optional([](auto& state) { return visible::space(state); }) &&
                               visible::inner_doc(state);
                    });
                });
            });
        }

        // line_doc = ${ "///" ~ space? ~ inner_doc }
        static bool line_doc(::vorn::ParserState<Rule>& state) {
            // Differs from `grammar_doc` in its marker and its place: it is reached through
            // `grammar_rule`, so it may stand before, between or after definitions. A row of
            // slashes such as `////` also matches, with the fourth slash becoming part of the
            // text.
            return state.atomic(::vorn::Atomicity::CompoundAtomic, [](auto& state) {
                return state.rule(Rule::line_doc, [](auto& state) {
                    return state.sequence([](auto& state) {
                        return state.match_string("///") &&
                               state.optional([](auto& state) { return visible::space(state); }) &&
                               visible::inner_doc(state);
                    });
                });
            });
        }

        // inner_doc = @{ (!("\n" | "\r\n") ~ ANY)* }, run as a skip to the next line end
        static bool inner_doc(::vorn::ParserState<Rule>& state) {
            // May be empty, for a bare `///`. Naming both line ends matters: with the line feed
            // alone, a text with `\r\n` line ends would keep a carriage return at the end of each
            // doc line. The line end itself is left for the next skip.
            return state.rule(Rule::inner_doc, [](auto& state) {
                return state.atomic(::vorn::Atomicity::Atomic, [](auto& state) {
                    return state.skip_until("\012", "\015\012");
                });
            });
        }

        // Built-in rules.

        static bool ANY(::vorn::ParserState<Rule>& state) { return state.skip(1); }

        // Unlike `SOI`, this records a pair, so the list made by `grammar_rules` ends with an
        // `EOI` entry that readers have to expect.
        static bool EOI(::vorn::ParserState<Rule>& state) {
            return state.rule(Rule::EOI, [](auto& state) { return state.end_of_input(); });
        }

        // Only a test of the position: it makes no pair, and as the first element of
        // `grammar_rules` it comes before any skip.
        static bool SOI(::vorn::ParserState<Rule>& state) { return state.start_of_input(); }
    };
};

}  // namespace

// Lists silent rules too, although they never appear as pairs, so this is the list of rule values
// and not of possible pairs. The reference stays valid after the call because the array is static.
const std::array<Rule, 66>& all_rules() noexcept {
    // `EOI` comes first, then the rules in the order of the grammar. A new rule has to be added
    // here and counted in the size, both here and in the return type: an array with too few
    // entries still compiles and fills the rest with the zero value.
    static constexpr std::array<Rule, 66> rules = {
        Rule::EOI,
        Rule::grammar_rules,
        Rule::grammar_rule,
        Rule::assignment_operator,
        Rule::opening_brace,
        Rule::closing_brace,
        Rule::opening_paren,
        Rule::closing_paren,
        Rule::opening_brack,
        Rule::closing_brack,
        Rule::modifier,
        Rule::silent_modifier,
        Rule::atomic_modifier,
        Rule::compound_atomic_modifier,
        Rule::non_atomic_modifier,
        Rule::tag_id,
        Rule::node_tag,
        Rule::expression,
        Rule::term,
        Rule::node,
        Rule::terminal,
        Rule::prefix_operator,
        Rule::infix_operator,
        Rule::postfix_operator,
        Rule::positive_predicate_operator,
        Rule::negative_predicate_operator,
        Rule::sequence_operator,
        Rule::choice_operator,
        Rule::optional_operator,
        Rule::repeat_operator,
        Rule::repeat_once_operator,
        Rule::repeat_exact,
        Rule::repeat_min,
        Rule::repeat_max,
        Rule::repeat_min_max,
        Rule::number,
        Rule::integer,
        Rule::comma,
        Rule::_push,
        Rule::_push_literal,
        Rule::peek_slice,
        Rule::identifier,
        Rule::alpha,
        Rule::alpha_num,
        Rule::string,
        Rule::insensitive_string,
        Rule::range,
        Rule::character,
        Rule::inner_str,
        Rule::inner_chr,
        Rule::escape,
        Rule::code,
        Rule::unicode,
        Rule::hex_digit,
        Rule::quote,
        Rule::single_quote,
        Rule::range_operator,
        Rule::newline,
        Rule::WHITESPACE,
        Rule::line_comment,
        Rule::block_comment,
        Rule::COMMENT,
        Rule::space,
        Rule::grammar_doc,
        Rule::line_doc,
        Rule::inner_doc,
    };
    return rules;
}

// Any rule can be the starting point, which allows fragments to be parsed on their own. Of the
// rules written in the grammar only `grammar_rules` demands the end of the input; starting from
// `identifier`, `ab = {` succeeds after `ab` and leaves the rest unread.
vorn::Result<vorn::iterators::Pairs<Rule>, vorn::error::Error<Rule>> VornParser::parse(
    Rule rule, std::string_view input) {
    return ::vorn::state<Rule>(input, [rule](::vorn::ParserState<Rule>& state) -> bool {
        // There is no `default`, so compilers that warn about unhandled enumerators point out a
        // rule missing from this list.
        switch (rule) {
            case Rule::grammar_rules:
                return rules::visible::grammar_rules(state);
            case Rule::grammar_rule:
                return rules::visible::grammar_rule(state);
            case Rule::assignment_operator:
                return rules::visible::assignment_operator(state);
            case Rule::opening_brace:
                return rules::visible::opening_brace(state);
            case Rule::closing_brace:
                return rules::visible::closing_brace(state);
            case Rule::opening_paren:
                return rules::visible::opening_paren(state);
            case Rule::closing_paren:
                return rules::visible::closing_paren(state);
            case Rule::opening_brack:
                return rules::visible::opening_brack(state);
            case Rule::closing_brack:
                return rules::visible::closing_brack(state);
            // Starting from a silent rule yields no pair for that rule, only those made inside it:
            // `modifier` on `@` gives a single `atomic_modifier`. Rules such as `alpha` or
            // `newline`, with nothing but silent parts, succeed with no pairs at all.
            case Rule::modifier:
                return rules::visible::modifier(state);
            case Rule::silent_modifier:
                return rules::visible::silent_modifier(state);
            case Rule::atomic_modifier:
                return rules::visible::atomic_modifier(state);
            case Rule::compound_atomic_modifier:
                return rules::visible::compound_atomic_modifier(state);
            case Rule::non_atomic_modifier:
                return rules::visible::non_atomic_modifier(state);
            case Rule::tag_id:
                return rules::visible::tag_id(state);
            case Rule::node_tag:
                return rules::visible::node_tag(state);
            case Rule::expression:
                return rules::visible::expression(state);
            case Rule::term:
                return rules::visible::term(state);
            case Rule::node:
                return rules::visible::node(state);
            case Rule::terminal:
                return rules::visible::terminal(state);
            case Rule::prefix_operator:
                return rules::visible::prefix_operator(state);
            case Rule::infix_operator:
                return rules::visible::infix_operator(state);
            case Rule::postfix_operator:
                return rules::visible::postfix_operator(state);
            case Rule::positive_predicate_operator:
                return rules::visible::positive_predicate_operator(state);
            case Rule::negative_predicate_operator:
                return rules::visible::negative_predicate_operator(state);
            case Rule::sequence_operator:
                return rules::visible::sequence_operator(state);
            case Rule::choice_operator:
                return rules::visible::choice_operator(state);
            case Rule::optional_operator:
                return rules::visible::optional_operator(state);
            case Rule::repeat_operator:
                return rules::visible::repeat_operator(state);
            case Rule::repeat_once_operator:
                return rules::visible::repeat_once_operator(state);
            case Rule::repeat_exact:
                return rules::visible::repeat_exact(state);
            case Rule::repeat_min:
                return rules::visible::repeat_min(state);
            case Rule::repeat_max:
                return rules::visible::repeat_max(state);
            case Rule::repeat_min_max:
                return rules::visible::repeat_min_max(state);
            case Rule::number:
                return rules::visible::number(state);
            case Rule::integer:
                return rules::visible::integer(state);
            case Rule::comma:
                return rules::visible::comma(state);
            case Rule::_push:
                return rules::visible::_push(state);
            case Rule::_push_literal:
                return rules::visible::_push_literal(state);
            case Rule::peek_slice:
                return rules::visible::peek_slice(state);
            case Rule::identifier:
                return rules::visible::identifier(state);
            case Rule::alpha:
                return rules::visible::alpha(state);
            case Rule::alpha_num:
                return rules::visible::alpha_num(state);
            case Rule::string:
                return rules::visible::string(state);
            case Rule::insensitive_string:
                return rules::visible::insensitive_string(state);
            case Rule::range:
                return rules::visible::range(state);
            case Rule::character:
                return rules::visible::character(state);
            case Rule::inner_str:
                return rules::visible::inner_str(state);
            case Rule::inner_chr:
                return rules::visible::inner_chr(state);
            case Rule::escape:
                return rules::visible::escape(state);
            case Rule::code:
                return rules::visible::code(state);
            case Rule::unicode:
                return rules::visible::unicode(state);
            case Rule::hex_digit:
                return rules::visible::hex_digit(state);
            case Rule::quote:
                return rules::visible::quote(state);
            case Rule::single_quote:
                return rules::visible::single_quote(state);
            case Rule::range_operator:
                return rules::visible::range_operator(state);
            case Rule::newline:
                return rules::visible::newline(state);
            case Rule::WHITESPACE:
                return rules::visible::WHITESPACE(state);
            case Rule::line_comment:
                return rules::visible::line_comment(state);
            case Rule::block_comment:
                return rules::visible::block_comment(state);
            case Rule::COMMENT:
                return rules::visible::COMMENT(state);
            case Rule::space:
                return rules::visible::space(state);
            case Rule::grammar_doc:
                return rules::visible::grammar_doc(state);
            case Rule::line_doc:
                return rules::visible::line_doc(state);
            case Rule::inner_doc:
                return rules::visible::inner_doc(state);
            case Rule::EOI:
                return rules::visible::EOI(state);
        }
        // Reached only if `rule` holds none of the listed values; it counts as a failed match.
        return false;
    });
}

}  // namespace vorn_meta::parser::grammar

namespace vorn_meta::parser {

// Forwards unchanged, so callers outside the `grammar` namespace need not name the parser class.
vorn::Result<Pairs, vorn::error::Error<grammar::Rule>> parse(grammar::Rule rule,
                                                             std::string_view text) {
    return grammar::VornParser::parse(rule, text);
}

// Chooses the wording for a rule as a reader of a grammar would know it: symbols by their text in
// backticks, keywords by their spelling, everything else by its rule name. The names are not
// unique, as `!` stands for both the non-atomic modifier and the negative predicate, so they suit
// display and cannot be mapped back to a rule.
std::string_view rename_meta_rule(grammar::Rule rule) noexcept {
    using grammar::Rule;
    switch (rule) {
        case Rule::grammar_rule:
            return "rule";
        case Rule::assignment_operator:
            return "`=`";
        case Rule::opening_brace:
            return "`{`";
        case Rule::closing_brace:
            return "`}`";
        case Rule::opening_paren:
            return "`(`";
        case Rule::closing_paren:
            return "`)`";
        case Rule::opening_brack:
            return "`[`";
        case Rule::closing_brack:
            return "`]`";
        case Rule::silent_modifier:
            return "`_`";
        case Rule::atomic_modifier:
            return "`@`";
        case Rule::compound_atomic_modifier:
            return "`$`";
        case Rule::non_atomic_modifier:
            return "`!`";
        case Rule::positive_predicate_operator:
            return "`&`";
        case Rule::negative_predicate_operator:
            return "`!`";
        case Rule::sequence_operator:
            return "`~`";
        case Rule::choice_operator:
            return "`|`";
        case Rule::optional_operator:
            return "`?`";
        case Rule::repeat_operator:
            return "`*`";
        case Rule::repeat_once_operator:
            return "`+`";
        case Rule::comma:
            return "`,`";
        case Rule::_push:
            return "PUSH";
        case Rule::_push_literal:
            return "PUSH_LITERAL";
        // Named after its first character, the part that sets it apart from a plain `string`,
        // which keeps its rule name.
        case Rule::insensitive_string:
            return "`^`";
        case Rule::quote:
            return "`\"`";
        case Rule::single_quote:
            return "`'`";
        case Rule::range_operator:
            return "`..`";
        case Rule::grammar_doc:
            return "//!";
        case Rule::line_doc:
            return "///";
        // Covers the rules with no fixed spelling, such as `expression`, `term` or `number`. A new
        // symbol rule lands here too and shows its rule name until it gets a case above.
        default:
            return rule_name(rule);
    }
}

}  // namespace vorn_meta::parser
