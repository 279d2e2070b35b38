/*
 * Turns the arguments of `vorn generate` into one filled-in command, in two stages. The scan only
 * stores raw values, with grammar sources going to a collection of their own, so options may come
 * in any order. The names, the forms and the output paths are then checked against each other, and
 * the first problem found is thrown. The check for distinct outputs reads the paths from the
 * command, so it has to follow the step that sets them.
 */
#include "cli/generate_options.hpp"

#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

#include "base/failure.hpp"
#include "cli/usage_error.hpp"
#include "generator/parser_names.hpp"

namespace vorn_cli {

namespace {

constexpr std::string_view usage_text =
    "usage: vorn generate --name NAME [--namespace NS]\n"
    "                     (GRAMMAR | - | --grammar PATH | --grammar-inline TEXT)...\n"
    "                     [--manifest-dir DIR]\n"
    "                     (--out PREFIX | --header FILE [--source FILE])\n"
    "                     [--header-only] [--no-include-grammar] [--no-views]\n"
    "                     [--forms fast|plain]\n"
    "                     [--depfile FILE]\n"
    "                     [-- GRAMMAR...]";

// The options as given, before they are checked against each other.
struct GivenOptions {
    // An empty optional means the option was not given, which differs from an empty value: without
    // `--name`, `derive_from` reports it as required, while `--name ""` goes on to the identifier
    // check.
    std::optional<std::string> name;
    std::optional<std::string> namespace_path;
    std::optional<std::string> out;
    std::optional<std::string> header;
    std::optional<std::string> source;
    std::optional<std::string> depfile;
    std::optional<std::string> forms;
    bool header_only = false;
    bool no_include = false;
    bool no_views = false;
};

// The options of `vorn generate` besides the grammar options.
const std::vector<OptionSpec> generate_options = {
    {"--name", true},      {"--namespace", true},    {"--out", true},
    {"--header", true},    {"--source", true},       {"--depfile", true},
    {"--forms", true},     {"--header-only", false}, {"--no-include-grammar", false},
    {"--no-views", false},
};

// Options naming a file to write: an empty value names no file.
bool names_output(std::string_view option) {
    return option == "--out" || option == "--header" || option == "--source" ||
           option == "--depfile";
}

// Takes one option of the command, with its value (nothing for a flag), into `given` or
// `grammar`.
void take_option(GivenOptions& given, GrammarOptions& grammar, std::string_view option,
                 std::optional<std::string> value) {
    // Without this check `--out ""` would go on to name the files `.hpp` and `.cpp`. A flag
    // carries no value and passes.
    if (value && value->empty() && names_output(option)) {
        throw UsageError("option " + std::string(option) + " needs a value");
    }
    // Grammar options are tried first. `value` is passed without a move because the branches below
    // still need it when this returns false.
    if (take_grammar_option(grammar, option, value)) {
        return;
    }
    if (option == "--header-only") {
        set_flag(given.header_only, option);
    } else if (option == "--no-include-grammar") {
        set_flag(given.no_include, option);
    } else if (option == "--no-views") {
        set_flag(given.no_views, option);
    } else if (option == "--name") {
        // Dereferencing `value` here and below relies on `generate_options` marking these options
        // as taking a value.
        set_once(given.name, option, std::move(*value));
    } else if (option == "--namespace") {
        set_once(given.namespace_path, option, std::move(*value));
    } else if (option == "--out") {
        set_once(given.out, option, std::move(*value));
    } else if (option == "--header") {
        set_once(given.header, option, std::move(*value));
    } else if (option == "--source") {
        set_once(given.source, option, std::move(*value));
    } else if (option == "--forms") {
        set_once(given.forms, option, std::move(*value));
    } else {
        // What is left can only be `--depfile`. An option added to `generate_options` needs its
        // own branch above, or its value would be stored as the dependency file.
        set_once(given.depfile, option, std::move(*value));
    }
}

// Reads every argument in order into `given` and `grammar` (see Note [generate arguments]).
GivenOptions read_options(const std::vector<std::string_view>& arguments, GrammarOptions& grammar) {
    GivenOptions given;
    // Both callbacks add to the same `grammar` as the scan meets each argument, which is what
    // keeps grammar options and plain arguments in command-line order.
    scan(
        arguments, generate_options,
        [&given, &grammar](std::string_view name, std::optional<std::string> value) {
            take_option(given, grammar, name, std::move(value));
        },
        [&grammar](std::string_view argument, bool after_options) {
            take_grammar_argument(grammar, argument, after_options);
        });
    return given;
}

// `--namespace`: usable identifiers joined by `::`.
void check_namespace(const std::string& namespace_path) {
    std::string_view rest = namespace_path;
    for (;;) {
        // For `acme::json` the first pass finds 4, checks `acme` and leaves `json`; the second
        // finds no `::`, checks all of `json` and returns. A leading, trailing or doubled `::`
        // yields an empty piece, which goes through the same check.
        const std::size_t colons = rest.find("::");
        if (!vorn_generator::is_usable_identifier(rest.substr(0, colons))) {
            throw UsageError("option --namespace: " + namespace_path +
                             " is not a C++ namespace name");
        }
        if (colons == std::string_view::npos) {
            return;
        }
        rest = rest.substr(colons + 2);
    }
}

// The parser's names and mode, checked.
ParsedDerive derive_from(const GivenOptions& given) {
    if (!given.name) {
        throw UsageError("option --name is required");
    }
    const std::string& name = *given.name;
    if (!vorn_generator::is_usable_identifier(name)) {
        throw UsageError("option --name: " + name + " is not a usable C++ identifier");
    }
    ParsedDerive derive;
    derive.name = name;
    if (given.namespace_path) {
        check_namespace(*given.namespace_path);
        derive.namespace_path = *given.namespace_path;
    }
    // Needs `namespace_path` set already: the clash check is told whether the parser will sit in
    // the global namespace.
    if (vorn_generator::clashes_with_emitted_code(name, derive.namespace_path.empty())) {
        throw UsageError("option --name: " + name + " clashes with a name the generated code uses");
    }
    derive.header_only = given.header_only;
    return derive;
}

// The files to write, from `--out` or `--header` and `--source`, and `--depfile`.
void set_outputs(GenerateCommand& command, const GivenOptions& given) {
    // The branch for `--out` below never looks at the other two, so without this check they would
    // be silently ignored.
    if (given.out && (given.header || given.source)) {
        throw UsageError("option --out cannot be combined with --header or --source");
    }
    if (given.out) {
        // The suffix is appended, not swapped for an existing extension: `--out gen/json.v2` gives
        // `gen/json.v2.hpp`.
        command.header = *given.out + ".hpp";
        if (!given.header_only) {
            command.source = *given.out + ".cpp";
        }
    } else if (given.header) {
        command.header = *given.header;
        if (given.header_only && given.source) {
            throw UsageError("option --source cannot be combined with --header-only");
        }
        // With `--header-only` the source stays absent, which is how `run_generate` knows to write
        // none.
        if (!given.header_only) {
            if (!given.source) {
                throw UsageError("option --source is required with --header");
            }
            command.source = *given.source;
        }
    } else {
        // `--source` given alone ends up here too.
        throw UsageError("option --out or --header is required");
    }
    if (given.depfile) {
        command.depfile = *given.depfile;
    }
}

// Two outputs at one path would overwrite each other. `out` tells whether the header and
// source came from `--out`, which the message then names.
void check_distinct_outputs(const GenerateCommand& command, bool out) {
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    // The label is the option the user typed. With `--out p --depfile p.hpp` the message is that
    // `--depfile` names the same file as `--out`.
    outputs.emplace_back(out ? "--out" : "--header", command.header);
    if (command.source) {
        outputs.emplace_back(out ? "--out" : "--source", *command.source);
    }
    if (command.depfile) {
        outputs.emplace_back("--depfile", *command.depfile);
    }
    std::vector<std::filesystem::path> normal;
    for (const auto& output : outputs) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(output.second, error);
        // Makes different spellings comparable: `gen/../p.hpp` and `p.hpp` become the same path,
        // and neither file has to exist yet. If no absolute path can be formed, the path as given
        // is normalized instead.
        normal.push_back((error ? output.second : absolute).lexically_normal());
    }
    // Compares each pair once, so the message names the later output first. `normal` and `outputs`
    // share their indexes.
    for (std::size_t later = 1; later < outputs.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (normal[earlier] == normal[later]) {
                throw UsageError("option " + outputs[later].first + " names the same file as " +
                                 outputs[earlier].first);
            }
        }
    }
}

}  // namespace

std::string_view generate_usage() noexcept {
    return usage_text;
}

GenerateCommand parse_generate_command(const std::vector<std::string_view>& arguments) {
    GenerateCommand command;
    const GivenOptions given = read_options(arguments, command.grammar);
    command.derive = derive_from(given);
    command.include_grammar = !given.no_include;
    command.views = !given.no_views;
    // Without `--forms` the command keeps its default, `Fast`.
    if (given.forms) {
        const std::optional<vorn_lower::Forms> forms = vorn_lower::forms_named(*given.forms);
        if (!forms) {
            throw UsageError("option --forms: " + *given.forms + " is not fast or plain");
        }
        command.forms = *forms;
    }
    set_outputs(command, given);
    check_distinct_outputs(command, given.out.has_value());
    // Comes last, so a bad option is reported before a missing grammar. It throws `Failure`, not
    // `UsageError`, so callers see a failed run and not a bad command line.
    if (command.grammar.sources.empty()) {
        throw vorn_base::Failure(
            "a grammar file needs to be provided with the --grammar PATH or --grammar-inline "
            "\"GRAMMAR CONTENTS\" option");
    }
    return command;
}

}  // namespace vorn_cli
