/*
 * Turns the arguments of `vorn check` and `vorn parse` into filled-in command structs, or throws
 * `UsageError` at the first problem found, and holds the usage and help texts of both. Each parse
 * function hands `scan` a list of its own options and two callbacks, one for options and one for
 * positional arguments. `check` stores what it meets straight into its command. `parse` first
 * gathers strings and positional arguments, because what a positional argument means depends on
 * the whole line, and interprets them once the scan is over. No file is opened here and no rule
 * name is looked up.
 */
#include "cli/command_options.hpp"

#include <charconv>
#include <cstddef>
#include <system_error>
#include <utility>

#include "cli/option_scanner.hpp"
#include "cli/usage_error.hpp"

namespace vorn_cli {

namespace {

// Has no newline at its end: `check_help` adds one, while `check_usage` hands the text out as it
// stands. The synopsis is kept by hand, so a change to the options in `parse_check_command` needs
// one here and in the details below.
constexpr std::string_view check_usage_text =
    "usage: vorn check (GRAMMAR | - | --grammar PATH | --grammar-inline TEXT)...\n"
    "                  [--manifest-dir DIR] [--show-optimized] [--shape[=text|json]]";

// Starts with a newline of its own, which after the one `check_help` puts behind the usage text
// makes the blank line between the two.
constexpr std::string_view check_details =
    "\n"
    "Parses, validates and optimizes the grammar; prints nothing and exits with 0 when it is\n"
    "sound.\n"
    "\n"
    "  GRAMMAR                a grammar file, as with --grammar\n"
    "  -                      the grammar text on standard input (once)\n"
    "  --grammar PATH         a grammar file, resolved against the manifest directory and then\n"
    "                         its src/ subdirectory; may be repeated\n"
    "  --grammar-inline TEXT  grammar text; may be repeated\n"
    "  --manifest-dir DIR     where grammar paths resolve (default: $VORN_MANIFEST_DIR, else .)\n"
    "  --show-optimized       print every optimized rule in grammar notation, one per line\n"
    "  --shape[=FORMAT]       print the shape of every rule's pairs: its child rules, how many\n"
    "                         of each it holds, their tags; text (the default): a block per\n"
    "                         rule; json: one JSON object\n"
    "\n"
    "The grammar sources are joined in command-line order.\n"
    "\n"
    "Exit status: 0 for a sound grammar, 1 for a bad grammar or file (the error goes to standard\n"
    "error), 2 for a bad command line.\n";

// Two forms, because the grammar comes either from positional files or from options, and that
// choice decides how `parse_parse_command` reads the positional arguments.
constexpr std::string_view parse_usage_text =
    "usage: vorn parse GRAMMAR... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N] [--forms fast|plain]\n"
    "       vorn parse (--grammar PATH | --grammar-inline TEXT)... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N] [--forms fast|plain]";

// The defaults named here are not read from the code: the format and the forms come from the
// initializers in `ParseCommand`, so the two places have to change together.
constexpr std::string_view parse_details =
    "\n"
    "Parses INPUT from the rule NAME of the grammar and prints the pairs.\n"
    "\n"
    "  GRAMMAR                a grammar file, as with --grammar\n"
    "  INPUT                  the file to parse, read as it is; - or none: standard input\n"
    "  --grammar PATH         a grammar file, resolved against the manifest directory and then\n"
    "                         its src/ subdirectory; may be repeated\n"
    "  --grammar-inline TEXT  grammar text; may be repeated\n"
    "  --manifest-dir DIR     where grammar paths resolve (default: $VORN_MANIFEST_DIR, else .)\n"
    "  --rule NAME            the rule to parse from (required)\n"
    "  --format FORMAT        tree (the default): a line per pair, indented by depth, with its\n"
    "                           span as line:column-line:column and, for a pair without\n"
    "                           children, its text; past 64 levels, lines keep the 65th\n"
    "                           level's indentation and start with their level, [65]\n"
    "                         json: a JSON array of the pairs, on one line\n"
    "                         alternate: the runtime's form, rule(start, end, [children])\n"
    "                         none: nothing; the exit status and the error tell the outcome\n"
    "  --brief                report a failure by the rules that failed where a rule was last\n"
    "                         attempted, as a generated parser does by default, and parse\n"
    "                         without error detail (the default report names the terminals\n"
    "                         expected at the farthest position reached)\n"
    "  --detail               after a failure, print the tokens expected and met at the\n"
    "                         farthest position and the rule call stacks that led there\n"
    "  --call-limit N         end the parse with \"call limit reached\" after N counted calls\n"
    "                         (rules, sequences, repetitions, ...); 0: no limit (the default)\n"
    "  --forms FORMS          fast (the default): the rules with the fast passes applied;\n"
    "                         plain: one call per grammar expression; both parse alike\n"
    "\n"
    "Which argument is INPUT: with a --grammar or --grammar-inline option, the one positional\n"
    "argument, if any. Otherwise the last positional argument, those before it being grammar\n"
    "files; but a single positional argument is the grammar, and the input is standard input.\n"
    "So `vorn parse a.vorn b.vorn --rule x -` reads standard input with a grammar of two files.\n"
    "After --, every argument is positional.\n"
    "\n"
    "Exit status: 0 for a successful parse, 1 for a bad grammar, file or input (the error goes\n"
    "to standard error), 2 for a bad command line.\n";

// Shared by both commands, so that a missing grammar reads the same whichever was run.
constexpr const char* no_grammar =
    "a grammar is required: a file, --grammar PATH or --grammar-inline TEXT";

// Names match exactly, case included, so `Tree` is refused as unknown. An empty value matches
// nothing either and ends in the same error.
vorn_report::PairFormat format_named(const std::string& name) {
    if (name == "tree") {
        return vorn_report::PairFormat::Tree;
    }
    if (name == "json") {
        return vorn_report::PairFormat::Json;
    }
    if (name == "alternate") {
        return vorn_report::PairFormat::Alternate;
    }
    if (name == "none") {
        return vorn_report::PairFormat::None;
    }
    // The names in parentheses repeat the comparisons above; a new format needs both, as well as
    // the usage and help texts.
    throw UsageError("option --format: unknown format " + name +
                     " (tree, json, alternate or none)");
}

// Matches as exactly as `format_named`. A bare `--shape` never depends on this function for its
// default: the caller passes `text` in that case.
ShapeFormat shape_format_named(const std::string& name) {
    if (name == "text") {
        return ShapeFormat::Text;
    }
    if (name == "json") {
        return ShapeFormat::Json;
    }
    throw UsageError("option --shape: unknown format " + name + " (text or json)");
}

// The value of `--call-limit`: decimal digits only, no sign.
std::size_t call_limit_from(const std::string& value) {
    // Has to come before the check of the first character, since `front()` on an empty string is
    // undefined.
    if (value.empty()) {
        throw UsageError("option --call-limit needs a value");
    }
    // Keeps the zero if `from_chars` fails, but every failure throws below, so a returned 0 was
    // really typed.
    std::size_t limit = 0;
    const char* const end = value.data() + value.size();
    // Reads base 10 and stops at the first character that is not a digit, leaving `ptr` there: for
    // `12x` it points at the `x`, short of `end`, and the value is refused instead of being taken
    // as 12.
    const std::from_chars_result read = std::from_chars(value.data(), end, limit);
    if (value.front() < '0' || value.front() > '9' || read.ptr != end) {
        throw UsageError("option --call-limit: " + value +
                         " is not a number of calls (0 for no limit)");
    }
    // Tested after the syntax, because on overflow `from_chars` still moves `ptr` past all the
    // digits. A long run of digits thus gets here and is called too large, while the same digits
    // followed by a letter are reported as no number.
    if (read.ec == std::errc::result_out_of_range) {
        throw UsageError("option --call-limit: " + value + " is too large");
    }
    return limit;
}

}  // namespace

// The view refers to a constant with static storage, so it stays valid for the whole run.
std::string_view check_usage() noexcept {
    return check_usage_text;
}

// Builds a new string on each call: usage, a line break, then the details, which end in a newline
// themselves.
std::string check_help() {
    return std::string(check_usage_text) + '\n' + std::string(check_details);
}

std::string_view parse_usage() noexcept {
    return parse_usage_text;
}

std::string parse_help() {
    return std::string(parse_usage_text) + '\n' + std::string(parse_details);
}

// Sources are added as the scan meets them, so files and grammar options mixed on one line keep
// their order.
CheckCommand parse_check_command(const std::vector<std::string_view>& arguments) {
    CheckCommand command;
    scan(
        arguments, {{"--show-optimized", false}, {"--shape", false, true}},
        [&command](std::string_view name, std::optional<std::string> value) {
            // Asked first, because the last branch below takes whatever name is left for
            // `--show-optimized`. An option added to the list needs a branch of its own before
            // that one.
            if (take_grammar_option(command.grammar, name, value)) {
                return;
            }
            if (name == "--shape") {
                // Looks at the stored format before reading the new one, so `--shape --shape=xml`
                // is reported as given twice, not as an unknown format.
                if (command.shape) {
                    throw UsageError("option --shape given twice");
                }
                // Without `=FORMAT` there is no value, and `text` stands in for it.
                command.shape = shape_format_named(value.value_or("text"));
            } else {
                set_flag(command.show_optimized, name);
            }
        },
        [&command](std::string_view argument, bool after_options) {
            take_grammar_argument(command.grammar, argument, after_options);
        });
    // Can only be decided after the scan, as a source may be the last argument.
    if (command.grammar.sources.empty()) {
        throw UsageError(no_grammar);
    }
    return command;
}

// Problems met during the scan are reported first, then those of the positional arguments, then
// `--rule`, `--format`, `--call-limit` and `--forms` in that order. With an unknown format and no
// rule, the user hears about the rule.
ParseCommand parse_parse_command(const std::vector<std::string_view>& arguments) {
    ParseCommand command;
    // These stay optional strings until the scan is over, which keeps an option that was not given
    // apart from one given an empty value.
    std::optional<std::string> rule;
    std::optional<std::string> format;
    std::optional<std::string> call_limit;
    std::optional<std::string> forms;
    // Views into the caller's arguments; those that end up in the command are copied into strings
    // below.
    std::vector<std::string_view> positional;
    scan(
        arguments,
        {{"--rule", true},
         {"--format", true},
         {"--detail", false},
         {"--brief", false},
         {"--call-limit", true},
         {"--forms", true}},
        [&](std::string_view name, std::optional<std::string> value) {
            // As in `parse_check_command`, the grammar options are taken out first, since the
            // final branch treats any remaining name as `--detail`.
            if (take_grammar_option(command.grammar, name, value)) {
                return;
            }
            if (name == "--rule") {
                // The value is dereferenced unchecked, which relies on the option being listed
                // with `true` above. The same holds for the other `set_once` calls here.
                set_once(rule, name, std::move(*value));
            } else if (name == "--format") {
                set_once(format, name, std::move(*value));
            } else if (name == "--brief") {
                set_flag(command.brief, name);
            } else if (name == "--call-limit") {
                set_once(call_limit, name, std::move(*value));
            } else if (name == "--forms") {
                set_once(forms, name, std::move(*value));
            } else {
                set_flag(command.detail, name);
            }
        },
        [&positional](std::string_view argument, bool) { positional.push_back(argument); });

    // See Note [check and parse arguments].
    std::optional<std::string_view> input;
    // At this point the sources can only come from grammar options, as positional files are added
    // further down. That is what makes this test tell the two forms of the command line apart.
    if (!command.grammar.sources.empty()) {
        if (positional.size() > 1) {
            std::string inputs;
            for (const std::string_view argument : positional) {
                // The separator goes before every argument but the first: `a` and `b` give `a, b`.
                inputs += (inputs.empty() ? "" : ", ") + std::string(argument);
            }
            throw UsageError("more than one input: " + inputs +
                             " (with --grammar or --grammar-inline, every other argument is "
                             "input)");
        }
        if (!positional.empty()) {
            input = positional.front();
        }
    } else {
        if (positional.empty()) {
            throw UsageError(no_grammar);
        }
        // One argument gives one grammar file and no input; three give two grammar files, with the
        // third as input. The empty list has thrown above, so the subtraction cannot wrap around.
        const std::size_t grammar_files = positional.size() == 1 ? 1 : positional.size() - 1;
        for (std::size_t i = 0; i < grammar_files; ++i) {
            // The loop leaves out the last of several arguments, so `g.vorn -` passes, while `-
            // in.txt` and a lone `-` are refused.
            if (positional[i] == "-") {
                throw UsageError("a grammar file cannot be - (standard input is for the input)");
            }
            command.grammar.sources.push_back(
                {GrammarSource::Kind::File, std::string(positional[i])});
        }
        if (positional.size() > 1) {
            input = positional.back();
        }
    }
    // Both a missing input and `-` leave `command.input` empty, which stands for standard input.
    if (input && *input != "-") {
        command.input = std::string(*input);
    }

    if (!rule) {
        throw UsageError("option --rule is required");
    }
    // An empty name gets its own message, so that `--rule ""` is not reported as a missing option.
    if (rule->empty()) {
        throw UsageError("option --rule needs a value");
    }
    command.rule = std::move(*rule);
    // Each option that was not given leaves the command's default in place.
    if (format) {
        command.format = format_named(*format);
    }
    // `--call-limit 0` stores a 0, which the command keeps distinct from no option at all.
    if (call_limit) {
        command.call_limit = call_limit_from(*call_limit);
    }
    if (forms) {
        // An unknown name yields nothing here instead of throwing, so the usage error is made on
        // the spot.
        const std::optional<vorn_lower::Forms> named = vorn_lower::forms_named(*forms);
        if (!named) {
            throw UsageError("option --forms: " + *forms + " is not fast or plain");
        }
        command.forms = *named;
    }
    return command;
}

}  // namespace vorn_cli
