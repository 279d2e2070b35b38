// A parser written by hand on the vorn runtime, in the shape `vorn generate` gives its output.
//
// The grammar it implements, in vorn's grammar language:
//
//     config     = { SOI ~ (entry | NEWLINE)* ~ EOI }
//     entry      = { key ~ "=" ~ value }
//     key        = @{ (ASCII_ALPHA | "_")+ }
//     value      = { number | string | list }
//     number     = @{ "-"? ~ ASCII_DIGIT+ }
//     string     = @{ "\"" ~ (!"\"" ~ ANY)* ~ "\"" }
//     list       = { "[" ~ (value ~ ("," ~ value)*)? ~ "]" }
//     WHITESPACE = _{ " " | "\t" }
//     COMMENT    = _{ "#" ~ (!NEWLINE ~ ANY)* }
//
// Usage: hand_parser FILE
// Prints each entry of FILE as a pair tree in alternate form, then the rendered error of a
// broken line, to show both outcomes.

#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "vorn/vorn.hpp"

namespace config {

// Parses a config text by recursive descent and prints the resulting pair tree. Each grammar rule
// is a static function that takes the one shared, mutable `State` and returns whether it matched;
// the functions call each other in the order the grammar lists them, and `&&` stops a sequence at
// its first mismatch. `parse` starts the descent at `config`, which has to reach the end of the
// input. `run` feeds it the file's text, then a fixed broken line whose error it prints.
enum class Rule : std::uint8_t { config, entry, key, value, number, string, list, EOI };

constexpr std::string_view rule_name(Rule rule) noexcept {
    // Indexed by the enumerator's value, so the order must match `Rule`: `Rule::list` is 6 and
    // `names[6]` is "list". A new rule needs its name at the same position, and the array size
    // raised with it.
    constexpr std::array<std::string_view, 8> names = {"config", "entry",  "key",  "value",
                                                       "number", "string", "list", "EOI"};
    return names[static_cast<std::size_t>(rule)];
}

std::ostream& operator<<(std::ostream& out, Rule rule) {
    return out << rule_name(rule);
}

using State = vorn::ParserState<Rule>;

struct rules {
    struct hidden {
        // Implicit whitespace and comments between the elements of non-atomic sequences:
        // the runtime's loop over WHITESPACE and COMMENT.
        static bool skip(State& state) {
            // `visible` is declared further down; this compiles because member function bodies are
            // compiled as if after the whole enclosing class.
            return state.implicit_skip_with([](State& state) { return visible::WHITESPACE(state); },
                                            [](State& state) { return visible::COMMENT(state); });
        }
    };

    struct visible {
        static bool config(State& state) {
            return state.rule(Rule::config, [](auto& state) {
                return state.sequence([](auto& state) {
                    return SOI(state) && hidden::skip(state) && repeat_entries(state) &&
                           hidden::skip(state) && EOI(state);
                });
            });
        }

        // (entry | NEWLINE)*, with implicit skips between the repetitions.
        static bool repeat_entries(State& state) {
            // The outer optional covers zero items. The first item has no skip before it because
            // `config` has just done one; later items put the skip and the item in one sequence,
            // so they match or fail together. No line break is required between entries: `a = 1 b
            // = 2` gives two.
            return state.sequence([](auto& state) {
                return state.optional([](auto& state) {
                    return (entry(state) || NEWLINE(state)) && state.repeat([](auto& state) {
                        return state.sequence([](auto& state) {
                            return hidden::skip(state) && (entry(state) || NEWLINE(state));
                        });
                    });
                });
            });
        }

        static bool entry(State& state) {
            return state.rule(Rule::entry, [](auto& state) {
                return state.sequence([](auto& state) {
                    // Skipping covers blanks and comments but not line breaks, so the key, the
                    // equals sign and the start of the value must share a line.
                    return key(state) && hidden::skip(state) && state.match_string("=") &&
                           hidden::skip(state) && value(state);
                });
            });
        }

        static bool key(State& state) {
            return state.rule(Rule::key, [](auto& state) {
                return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // The first character is matched outside the repeat because at least one
                        // is required. Digits are not accepted: in `a1 = 2` the key ends after
                        // `a`, and the entry then fails at `1`.
                        return (ASCII_ALPHA(state) || state.match_string("_")) &&
                               state.repeat([](auto& state) {
                                   return ASCII_ALPHA(state) || state.match_string("_");
                               });
                    });
                });
            });
        }

        static bool value(State& state) {
            return state.rule(Rule::value, [](auto& state) {
                // The first alternative that matches wins. They start with different characters (a
                // minus or digit, a quote, a bracket), so the order does not change the result.
                // Lists call back into this function, so nesting deepens the call stack.
                return (number(state) || string(state) || list(state));
            });
        }

        static bool number(State& state) {
            return state.rule(Rule::number, [](auto& state) {
                return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // The sign is optional but a digit must follow: `-12` takes `-`, `1`, then
                        // `2` in the repeat, while a lone `-` fails.
                        return state.optional([](auto& state) {
                            return state.match_string("-");
                        }) && ASCII_DIGIT(state) &&
                               state.repeat([](auto& state) { return ASCII_DIGIT(state); });
                    });
                });
            });
        }

        static bool string(State& state) {
            return state.rule(Rule::string, [](auto& state) {
                return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                    return state.sequence([](auto& state) {
                        // The search stops in front of the closing quote, which is then matched
                        // separately. Backslash has no special meaning, so a quote after one still
                        // ends the string.
                        return state.match_string("\"") && state.skip_until("\"") &&
                               state.match_string("\"");
                    });
                });
            });
        }

        static bool list(State& state) {
            return state.rule(Rule::list, [](auto& state) {
                return state.sequence([](auto& state) {
                    // The optional part admits `[]`. Each comma shares a sequence with the value
                    // after it, so in `[2, 3,, 5]` the repetition after `3` fails at the second
                    // comma, and the bracket does not match there either. A trailing comma is
                    // rejected the same way.
                    return state.match_string("[") && hidden::skip(state) &&
                           state.optional([](auto& state) {
                               return state.sequence([](auto& state) {
                                   return value(state) && hidden::skip(state) &&
                                          state.repeat([](auto& state) {
                                              return state.sequence([](auto& state) {
                                                  return hidden::skip(state) &&
                                                         state.match_string(",") &&
                                                         hidden::skip(state) && value(state);
                                              });
                                          });
                               });
                           }) &&
                           hidden::skip(state) && state.match_string("]");
                });
            });
        }

        static bool WHITESPACE(State& state) {
            // There is no `rule` call here or in `COMMENT`, so skipped text leaves no pair in the
            // tree.
            return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                return (state.match_string(" ") || state.match_string("\t"));
            });
        }

        static bool COMMENT(State& state) {
            return state.atomic(vorn::Atomicity::Atomic, [](auto& state) {
                return state.sequence([](auto& state) {
                    // Stops before the line break, which is left for `NEWLINE` in
                    // `repeat_entries`.
                    return state.match_string("#") && state.skip_until("\n", "\r");
                });
            });
        }

        // Built-in rules.
        static bool SOI(State& state) { return state.start_of_input(); }
        static bool EOI(State& state) {
            // Goes through `rule`, unlike `SOI`, so the end of input gets a pair of its own.
            return state.rule(Rule::EOI, [](auto& state) { return state.end_of_input(); });
        }
        static bool NEWLINE(State& state) {
            // The two-character form is tried before the lone carriage return, so a CRLF counts as
            // one line break instead of two.
            return state.match_string("\n") || state.match_string("\r\n") ||
                   state.match_string("\r");
        }
        static bool ASCII_DIGIT(State& state) { return state.match_range(U'0', U'9'); }
        static bool ASCII_ALPHA(State& state) {
            return state.match_range(U'a', U'z') || state.match_range(U'A', U'Z');
        }
    };
};

/// Parses `input` as a whole config file.
vorn::Result<vorn::iterators::Pairs<Rule>, vorn::error::Error<Rule>> parse(std::string_view input) {
    return vorn::state<Rule>(input, [](State& state) { return rules::visible::config(state); });
}

}  // namespace config

namespace {

int run(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hand_parser FILE\n";
        return 2;
    }
    // Binary mode keeps carriage returns as they are in the file, so the parser sees its exact
    // bytes.
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "error: cannot open " << argv[1] << "\n";
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());

    const auto parsed = config::parse(text);
    if (!parsed) {
        std::cout << parsed.error().with_path(argv[1]) << "\n";
        return 1;
    }
    // The one top-level pair is `config`; show its entries one per line.
    for (const auto& entry : parsed->peek()->into_inner()) {
        // The children of `config` include the `EOI` pair, so it is printed after the entries.
        std::cout << entry.to_alternate_string() << "\n";
    }

    const std::string broken = "primes = [2, 3,, 5]\n";
    // Drops the final newline from the printed copy only; the parser still gets the whole line.
    std::cout << "\nparsing " << std::quoted(broken.substr(0, broken.size() - 1)) << ":\n";
    const auto failed = config::parse(broken);
    // The test is inverted here: a successful parse means the demonstration went wrong.
    if (failed) {
        std::cerr << "error: the broken input parsed\n";
        return 1;
    }
    std::cout << failed.error() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Only allocation can throw in `run`: a failure is reported rather than left to abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return 1;
    }
}
