/*
 * Splits a command's arguments into options and positionals and hands each to a callback as soon
 * as it is read, so callbacks run in command-line order. `scan` checks only whether an option is
 * known and has a value where it needs one; what the value means is up to the callback. The
 * functions after it are for use in such callbacks: they store a value or flag once, or add to the
 * grammar's sources. Files, inline texts and standard input all go into one list, which keeps
 * their relative order. An error is thrown on the spot, when the callbacks for earlier arguments
 * have already run.
 */
#include "cli/option_scanner.hpp"

#include <cstddef>
#include <utility>

#include "cli/usage_error.hpp"

namespace vorn_cli {

namespace {

// The options every grammar command takes.
constexpr OptionSpec grammar_options[] = {
    {"--grammar", true},
    {"--grammar-inline", true},
    {"--manifest-dir", true},
};

// The common options are searched first, so an entry in `own` with the same name would never be
// found. The result may point into `own` and is valid only as long as that vector.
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

}  // namespace

void scan(const std::vector<std::string_view>& arguments, const std::vector<OptionSpec>& own,
          const OnOption& on_option, const OnPositional& on_positional) {
    // Never reset, so a second `--` is passed on as a positional argument.
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
            continue;
        }
        // The size test lets the empty argument and a lone `-` through as positionals, and also
        // guards the access to `argument[0]`.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            on_positional(argument, options_ended);
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string> value;
        // Only names with two dashes are split, at the first `=`: `--rule=a=b` gives `--rule` and
        // `a=b`, while `-x=1` is looked up whole. `--rule=` gives an empty value, which still
        // counts as a value.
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
            if (value && !spec->value_after_equals) {
                throw UsageError("option " + std::string(name) + " takes no value");
            }
            on_option(name, std::move(value));
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError("option " + std::string(name) + " needs a value");
            }
            // The next argument is taken whatever it looks like: in `--rule --brief`, `--brief`
            // becomes the rule's name. Advancing `i` keeps it from being read again as an option.
            value = std::string(arguments[++i]);
        }
        on_option(name, std::move(value));
    }
}

// An empty value also fills the slot, so `--manifest-dir= --manifest-dir=x` is an error.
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

void take_grammar_argument(GrammarOptions& grammar, std::string_view argument, bool after_options) {
    // After `--`, a `-` means a file of that name.
    if (argument != "-" || after_options) {
        grammar.sources.push_back({GrammarSource::Kind::File, std::string(argument)});
        return;
    }
    // Standard input can be read to its end only once, so a second `-` is refused, while files may
    // repeat.
    for (const GrammarSource& source : grammar.sources) {
        if (source.kind == GrammarSource::Kind::StandardInput) {
            throw UsageError("the standard input (-) given twice");
        }
    }
    grammar.sources.push_back({GrammarSource::Kind::StandardInput, {}});
}

// `value` must be set for the three grammar options, which `scan` ensures because their specs take
// a value. It is moved from only when the name matches, so after false the caller can still use
// it.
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

}  // namespace vorn_cli
