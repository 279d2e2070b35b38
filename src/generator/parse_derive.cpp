/*
 * Turns the command-line arguments of the generate command into a `GenerateCommand`, or throws.
 * One pass over the arguments collects raw values in local optionals, which record whether an
 * option was given at all. Checks that involve several options run after that pass, so options may
 * come in any order. The name and namespace are settled first, then the output paths, then the
 * presence of a grammar, and the first violated rule decides which error is reported. Nothing is
 * read from or written to the named files here.
 */
#include "generator/parse_derive.hpp"

#include <cctype>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

#include "generator/identifiers.hpp"
#include "meta/failure.hpp"

namespace vorn_generator {

namespace {

constexpr std::string_view usage_text =
    "usage: vorn generate --name NAME [--namespace NS]\n"
    "                     (--grammar PATH | --grammar-inline TEXT)...\n"
    "                     [--manifest-dir DIR]\n"
    "                     (--out PREFIX | --header FILE [--source FILE])\n"
    "                     [--header-only] [--no-include-grammar] [--depfile FILE]";

// Options that take a value, and those that do not.
bool takes_value(std::string_view option) {
    return option == "--name" || option == "--namespace" || option == "--grammar" ||
           option == "--grammar-inline" || option == "--manifest-dir" || option == "--out" ||
           option == "--header" || option == "--source" || option == "--depfile";
}

// An option belongs either here or in `takes_value`; the argument loop asks this one first and
// rejects what neither knows.
bool is_flag(std::string_view option) {
    return option == "--header-only" || option == "--no-include-grammar";
}

// An empty string still counts as given, since the test is on the optional and not on its content.
// `option` is used only for the message.
void set_once(std::optional<std::string>& slot, std::string_view option, std::string value) {
    if (slot) {
        throw UsageError("option " + std::string(option) + " given twice");
    }
    slot = std::move(value);
}

// Options naming a file to write: an empty value names no file.
bool names_output(std::string_view option) {
    return option == "--out" || option == "--header" || option == "--source" ||
           option == "--depfile";
}

// Names the parser type cannot have although they are usable identifiers: the members the
// emitted type declares (a member may not share its class's name), and, in the global
// namespace, the namespaces the emitted code refers to.
bool clashes_with_emitted_code(std::string_view name, bool global) {
    // The last two names matter only without a namespace: `--name std --namespace app` passes this
    // test.
    return name == "parse" || name == "rule_type" || (global && (name == "std" || name == "vorn"));
}

// Two outputs at one path would overwrite each other. Each entry is the option a path came from
// and the path.
void check_distinct_outputs(
    const std::vector<std::pair<std::string, std::filesystem::path>>& outputs) {
    std::vector<std::filesystem::path> normal;
    for (const auto& output : outputs) {
        std::error_code error;
        // The overload taking an error code does not throw for a failed lookup; the path is then
        // compared as it was given.
        const std::filesystem::path absolute = std::filesystem::absolute(output.second, error);
        // Normalizing is purely textual, so the files need not exist: from `/w`, both
        // `gen/../a.hpp` and `a.hpp` become `/w/a.hpp`.
        normal.push_back((error ? output.second : absolute).lexically_normal());
    }
    // Compares each path with those before it, so the message names the later option first.
    // `normal` and `outputs` must keep the same order, as one index serves both.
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
    // The view refers to a string literal and so stays valid for the whole run; the text has no
    // trailing line feed.
    return usage_text;
}

bool is_usable_identifier(std::string_view text) {
    // The emptiness test must come first, as `front` needs a character. The cast, here and below,
    // keeps bytes above 0x7F from reaching the character functions as negative values, which they
    // do not accept.
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front())) != 0) {
        return false;
    }
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') {
            return false;
        }
    }
    // C++ reserves names holding a double underscore anywhere, and names starting with an
    // underscore and a capital: `a__b` and `_Ab` are refused here, while `_ab` is not.
    const bool reserved = text.find("__") != std::string_view::npos ||
                          (text.size() > 1 && text[0] == '_' &&
                           std::isupper(static_cast<unsigned char>(text[1])) != 0);
    return !reserved && !needs_escape(text);
}

GenerateCommand parse_derive(const std::vector<std::string_view>& arguments) {
    GenerateCommand command;
    std::optional<std::string> name;
    std::optional<std::string> namespace_path;
    std::optional<std::string> out;
    std::optional<std::string> header;
    std::optional<std::string> source;
    std::optional<std::string> depfile;
    bool header_only = false;
    bool no_include = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        std::optional<std::string> value;
        // Only arguments starting with `--` are split, and only at the first equals sign, so
        // `--grammar-inline=a = b` keeps `a = b` as its value. Any other argument stays whole for
        // the error message.
        if (const std::size_t equals = option.find('=');
            option.rfind("--", 0) == 0 && equals != std::string_view::npos) {
            value = std::string(option.substr(equals + 1));
            option = option.substr(0, equals);
        }
        if (is_flag(option)) {
            if (value) {
                throw UsageError("option " + std::string(option) + " takes no value");
            }
            // Binds to the variable behind the option, so one test and one assignment serve both
            // flags. A third flag in `is_flag` would need its own case here, or it would set
            // `no_include`.
            bool& flag = option == "--header-only" ? header_only : no_include;
            if (flag) {
                throw UsageError("option " + std::string(option) + " given twice");
            }
            flag = true;
            continue;
        }
        if (!takes_value(option)) {
            throw UsageError(option.rfind("-", 0) == 0
                                 ? "unknown option " + std::string(option)
                                 : "unexpected argument " + std::string(option));
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError("option " + std::string(option) + " needs a value");
            }
            // Advancing `i` consumes the value, so the loop does not read it as an option. It is
            // taken even when it starts with dashes.
            value = std::string(arguments[++i]);
        }
        // Reached by both spellings, so `--out=` and `--out` followed by an empty argument fail
        // alike.
        if (value->empty() && names_output(option)) {
            throw UsageError("option " + std::string(option) + " needs a value");
        }
        if (option == "--grammar") {
            // Grammar options may repeat; files and inline texts go into one list, which keeps
            // their command-line order.
            command.sources.push_back({GrammarSource::Kind::File, std::move(*value)});
        } else if (option == "--grammar-inline") {
            command.sources.push_back({GrammarSource::Kind::Inline, std::move(*value)});
        } else if (option == "--name") {
            set_once(name, option, std::move(*value));
        } else if (option == "--namespace") {
            set_once(namespace_path, option, std::move(*value));
        } else if (option == "--manifest-dir") {
            set_once(command.manifest_dir, option, std::move(*value));
        } else if (option == "--out") {
            set_once(out, option, std::move(*value));
        } else if (option == "--header") {
            set_once(header, option, std::move(*value));
        } else if (option == "--source") {
            set_once(source, option, std::move(*value));
        } else {
            // Only `--depfile` is left at this point. An option added to `takes_value` needs a
            // branch above, or its value would land here.
            set_once(depfile, option, std::move(*value));
        }
    }

    if (!name) {
        throw UsageError("option --name is required");
    }
    if (!is_usable_identifier(*name)) {
        throw UsageError("option --name: " + *name + " is not a usable C++ identifier");
    }
    command.derive.name = *name;
    if (namespace_path) {
        std::string_view rest = *namespace_path;
        // Checks one component per round: `a::b` tests `a`, then `b`, and stops as no separator is
        // left. An empty component is refused, so `::a`, `a::` and an empty value all fail.
        for (;;) {
            const std::size_t colons = rest.find("::");
            if (!is_usable_identifier(rest.substr(0, colons))) {
                throw UsageError("option --namespace: " + *namespace_path +
                                 " is not a C++ namespace name");
            }
            if (colons == std::string_view::npos) {
                break;
            }
            rest = rest.substr(colons + 2);
        }
        command.derive.namespace_path = *namespace_path;
    }
    // Must follow the namespace handling, because an empty path is what marks the global
    // namespace.
    if (clashes_with_emitted_code(*name, command.derive.namespace_path.empty())) {
        throw UsageError("option --name: " + *name +
                         " clashes with a name the generated code uses");
    }
    command.derive.header_only = header_only;
    command.include_grammar = !no_include;

    // `--out` derives both paths itself, so an explicit path beside it would compete with the
    // derived one.
    if (out && (header || source)) {
        throw UsageError("option --out cannot be combined with --header or --source");
    }
    if (out) {
        // The suffix is appended and replaces nothing: the prefix `gen/x.y` gives `gen/x.y.hpp`.
        command.header = *out + ".hpp";
        if (!header_only) {
            command.source = *out + ".cpp";
        }
    } else if (header) {
        command.header = *header;
        if (header_only && source) {
            throw UsageError("option --source cannot be combined with --header-only");
        }
        if (!header_only) {
            if (!source) {
                throw UsageError("option --source is required with --header");
            }
            command.source = *source;
        }
    } else {
        // Also reached when `--source` is given alone, since a source path does not determine a
        // header.
        throw UsageError("option --out or --header is required");
    }
    if (depfile) {
        command.depfile = *depfile;
    }
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    // Derived paths are listed under `--out`, the option the user typed: `--out p --depfile p.hpp`
    // reports that `--depfile` names the same file as `--out`.
    outputs.emplace_back(out ? "--out" : "--header", command.header);
    if (command.source) {
        outputs.emplace_back(out ? "--out" : "--source", *command.source);
    }
    if (command.depfile) {
        outputs.emplace_back("--depfile", *command.depfile);
    }
    check_distinct_outputs(outputs);
    // Comes last and throws a different type from the other checks, so a missing grammar is
    // reported only when the rest of the command line is valid.
    if (command.sources.empty()) {
        throw vorn_meta::Failure(
            "a grammar file needs to be provided with the --grammar PATH or --grammar-inline "
            "\"GRAMMAR CONTENTS\" option");
    }
    return command;
}

}  // namespace vorn_generator
