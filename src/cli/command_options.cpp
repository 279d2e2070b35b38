#include "cli/command_options.hpp"

#include <charconv>
#include <cstddef>
#include <system_error>
#include <utility>

#include "generator/parse_derive.hpp"

namespace vorn_cli {

namespace {

using vorn_generator::GrammarSource;
using vorn_generator::UsageError;

constexpr std::string_view check_usage_text =
    "usage: vorn check (GRAMMAR | --grammar PATH | --grammar-inline TEXT)...\n"
    "                  [--manifest-dir DIR] [--show-optimized]";

constexpr std::string_view check_details =
    "\n"
    "Parses, validates and optimizes the grammar; prints nothing and exits with 0 when it is\n"
    "sound.\n"
    "\n"
    "  GRAMMAR                a grammar file, as with --grammar\n"
    "  --grammar PATH         a grammar file, resolved against the manifest directory and then\n"
    "                         its src/ subdirectory; may be repeated\n"
    "  --grammar-inline TEXT  grammar text; may be repeated\n"
    "  --manifest-dir DIR     where grammar paths resolve (default: $VORN_MANIFEST_DIR, else .)\n"
    "  --show-optimized       print every optimized rule in grammar notation, one per line\n"
    "\n"
    "The grammar sources are joined in command-line order.\n"
    "\n"
    "Exit status: 0 for a sound grammar, 1 for a bad grammar or file (the error goes to standard\n"
    "error), 2 for a bad command line.\n";

constexpr std::string_view parse_usage_text =
    "usage: vorn parse GRAMMAR... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N]\n"
    "       vorn parse (--grammar PATH | --grammar-inline TEXT)... --rule NAME [INPUT | -]\n"
    "                  [--manifest-dir DIR] [--format tree|json|alternate|none]\n"
    "                  [--brief] [--detail] [--call-limit N]";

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
    "\n"
    "Which argument is INPUT: with a --grammar or --grammar-inline option, the one positional\n"
    "argument, if any. Otherwise the last positional argument, those before it being grammar\n"
    "files; but a single positional argument is the grammar, and the input is standard input.\n"
    "So `vorn parse a.vorn b.vorn --rule x -` reads standard input with a grammar of two files.\n"
    "After --, every argument is positional.\n"
    "\n"
    "Exit status: 0 for a successful parse, 1 for a bad grammar, file or input (the error goes\n"
    "to standard error), 2 for a bad command line.\n";

constexpr const char* no_grammar =
    "a grammar is required: a file, --grammar PATH or --grammar-inline TEXT";

// An option a command takes.
struct OptionSpec {
    std::string_view name;
    bool takes_value;
};

// The options every grammar command takes.
constexpr OptionSpec grammar_options[] = {
    {"--grammar", true},
    {"--grammar-inline", true},
    {"--manifest-dir", true},
};

const OptionSpec* find_option(std::string_view name, const std::vector<OptionSpec>& own) {
    for (const OptionSpec& spec : grammar_options) {
        if (spec.name == name) {
            return &spec;
        }
    }
    for (const OptionSpec& spec : own) {
        if (spec.name == name) {
            return &spec;
        }
    }
    return nullptr;
}

// Reads `arguments` in order (see Note [check and parse arguments]): calls
// `on_option(name, value)` for every option of the command (the grammar options and `own`),
// with no value for a flag, and `on_positional(argument)` for every other argument.
template <class OnOption, class OnPositional>
void scan(const std::vector<std::string_view>& arguments, const std::vector<OptionSpec>& own,
          OnOption on_option, OnPositional on_positional) {
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            on_positional(argument);
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string_view::npos) {
            value = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        const OptionSpec* spec = find_option(name, own);
        if (spec == nullptr) {
            throw UsageError("unknown option " + std::string(name));
        }
        if (!spec->takes_value) {
            if (value) {
                throw UsageError("option " + std::string(name) + " takes no value");
            }
            on_option(name, std::optional<std::string>());
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError("option " + std::string(name) + " needs a value");
            }
            value = std::string(arguments[++i]);
        }
        on_option(name, std::move(value));
    }
}

void set_once(std::optional<std::string>& slot, std::string_view option, std::string value) {
    if (slot) {
        throw UsageError("option " + std::string(option) + " given twice");
    }
    slot = std::move(value);
}

void set_flag(bool& flag, std::string_view option) {
    if (flag) {
        throw UsageError("option " + std::string(option) + " given twice");
    }
    flag = true;
}

// Takes a grammar option into `grammar`; false for any other option.
bool take_grammar_option(GrammarOptions& grammar, std::string_view name,
                         std::optional<std::string>& value) {
    if (name == "--grammar") {
        grammar.sources.push_back({GrammarSource::Kind::File, std::move(*value)});
    } else if (name == "--grammar-inline") {
        grammar.sources.push_back({GrammarSource::Kind::Inline, std::move(*value)});
    } else if (name == "--manifest-dir") {
        set_once(grammar.manifest_dir, name, std::move(*value));
    } else {
        return false;
    }
    return true;
}

PairFormat format_named(const std::string& name) {
    if (name == "tree") {
        return PairFormat::Tree;
    }
    if (name == "json") {
        return PairFormat::Json;
    }
    if (name == "alternate") {
        return PairFormat::Alternate;
    }
    if (name == "none") {
        return PairFormat::None;
    }
    throw UsageError("option --format: unknown format " + name +
                     " (tree, json, alternate or none)");
}

// The value of `--call-limit`: decimal digits only, no sign.
std::size_t call_limit_from(const std::string& value) {
    if (value.empty()) {
        throw UsageError("option --call-limit needs a value");
    }
    std::size_t limit = 0;
    const char* const end = value.data() + value.size();
    const std::from_chars_result read = std::from_chars(value.data(), end, limit);
    if (value.front() < '0' || value.front() > '9' || read.ptr != end) {
        throw UsageError("option --call-limit: " + value +
                         " is not a number of calls (0 for no limit)");
    }
    if (read.ec == std::errc::result_out_of_range) {
        throw UsageError("option --call-limit: " + value + " is too large");
    }
    return limit;
}

}  // namespace

std::string_view check_usage() noexcept {
    return check_usage_text;
}

std::string check_help() {
    return std::string(check_usage_text) + '\n' + std::string(check_details);
}

std::string_view parse_usage() noexcept {
    return parse_usage_text;
}

std::string parse_help() {
    return std::string(parse_usage_text) + '\n' + std::string(parse_details);
}

CheckCommand parse_check_command(const std::vector<std::string_view>& arguments) {
    CheckCommand command;
    scan(
        arguments, {{"--show-optimized", false}},
        [&command](std::string_view name, std::optional<std::string> value) {
            if (!take_grammar_option(command.grammar, name, value)) {
                set_flag(command.show_optimized, name);
            }
        },
        [&command](std::string_view argument) {
            command.grammar.sources.push_back({GrammarSource::Kind::File, std::string(argument)});
        });
    if (command.grammar.sources.empty()) {
        throw UsageError(no_grammar);
    }
    return command;
}

ParseCommand parse_parse_command(const std::vector<std::string_view>& arguments) {
    ParseCommand command;
    std::optional<std::string> rule;
    std::optional<std::string> format;
    std::optional<std::string> call_limit;
    std::vector<std::string_view> positional;
    scan(
        arguments,
        {{"--rule", true},
         {"--format", true},
         {"--detail", false},
         {"--brief", false},
         {"--call-limit", true}},
        [&](std::string_view name, std::optional<std::string> value) {
            if (take_grammar_option(command.grammar, name, value)) {
                return;
            }
            if (name == "--rule") {
                set_once(rule, name, std::move(*value));
            } else if (name == "--format") {
                set_once(format, name, std::move(*value));
            } else if (name == "--brief") {
                set_flag(command.brief, name);
            } else if (name == "--call-limit") {
                set_once(call_limit, name, std::move(*value));
            } else {
                set_flag(command.detail, name);
            }
        },
        [&positional](std::string_view argument) { positional.push_back(argument); });

    // See Note [check and parse arguments].
    std::optional<std::string_view> input;
    if (!command.grammar.sources.empty()) {
        if (positional.size() > 1) {
            std::string inputs;
            for (const std::string_view argument : positional) {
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
        const std::size_t grammar_files = positional.size() == 1 ? 1 : positional.size() - 1;
        for (std::size_t i = 0; i < grammar_files; ++i) {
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
    if (input && *input != "-") {
        command.input = std::string(*input);
    }

    if (!rule) {
        throw UsageError("option --rule is required");
    }
    if (rule->empty()) {
        throw UsageError("option --rule needs a value");
    }
    command.rule = std::move(*rule);
    if (format) {
        command.format = format_named(*format);
    }
    if (call_limit) {
        command.call_limit = call_limit_from(*call_limit);
    }
    return command;
}

}  // namespace vorn_cli
