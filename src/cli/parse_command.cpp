#include "cli/parse_command.hpp"

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>

#include "base/failure.hpp"
#include "cli/command_options.hpp"
#include "cli/finish.hpp"
#include "cli/grammar_sources.hpp"
#include "cli/input_file.hpp"
#include "meta/front_end.hpp"
#include "report/error_detail.hpp"
#include "report/pair_output.hpp"
#include "report/visible_message.hpp"
#include "vm/interpreter.hpp"
#include "vorn/attempts_error.hpp"
#include "vorn/settings.hpp"

namespace vorn_cli {

namespace {

// How many rule names the message for an unknown rule lists.
constexpr std::size_t listed_rules = 20;

vorn_vm::Rule find_rule(const vorn_vm::Interpreter& interpreter, const std::string& name) {
    if (const std::optional<vorn_vm::Rule> rule = interpreter.find_rule(name)) {
        return *rule;
    }
    const std::vector<vorn_vm::Rule>& rules = interpreter.rules();
    std::string message = "no rule " + name + " in the grammar (rules: ";
    for (std::size_t i = 0; i < rules.size() && i < listed_rules; ++i) {
        message += i == 0 ? "" : ", ";
        message += vorn_vm::rule_name(rules[i]);
    }
    if (rules.size() > listed_rules) {
        message += ", and " + std::to_string(rules.size() - listed_rules) + " more";
    }
    throw vorn_base::Failure(message + ")");
}

}  // namespace

// Note [the error of vorn parse]
// A failed parse reports by default the error rebuilt from the parse's attempts
// (`vorn::error::from_attempts`): the farthest position the parse reached and the terminals
// that could have continued the input there. That needs the record, so error detail is on for
// every parse. `--brief` reports the rule-level error of the library's default instead and
// parses without error detail, exactly as a generated parser does by default. `--detail` adds
// the record itself after the error (Note [error detail]), with either error: with `--brief`
// it turns error detail back on, the main error staying the rule-level one.

void run_parse(const std::vector<std::string_view>& arguments) {
    const ParseCommand command = parse_parse_command(arguments);
    // The grammar text must outlive the checked grammar, and the interpreter the pairs and
    // errors, which name their rules through it.
    const LoadedGrammar grammar =
        load_grammar(command.grammar.sources, manifest_root(command.grammar.manifest_dir));
    const vorn_meta::FrontEndResult checked =
        vorn_meta::check_grammar(grammar.text, grammar.sources);
    const vorn_vm::Interpreter interpreter(checked.rules, checked.used_builtins, command.forms);
    const vorn_vm::Rule rule = find_rule(interpreter, command.rule);

    const std::string input =
        command.input ? read_input_file(*command.input) : read_standard_input();
    // See Note [the error of vorn parse].
    if (!command.brief || command.detail) {
        vorn::set_error_detail(true);
    }
    if (command.call_limit) {
        vorn::set_call_limit(*command.call_limit);
    }
    // Deep input nests far on the command's large stack: see Note [running on a large stack].
    const vorn_vm::ParseResult result = interpreter.parse(rule, input);
    if (!result) {
        const vorn_vm::Error& error = result.error();
        const vorn_vm::Error shown =
            command.brief ? error : vorn::error::from_attempts(error, std::string_view(input));
        std::string text = vorn_report::visible_message(
            shown.with_path(command.input.value_or("<stdin>")).format());
        text += '\n';
        if (command.detail) {
            text += '\n';
            text += vorn_report::describe_attempts(error.parse_attempts(), input);
        }
        std::cerr << text;
        finish(1);
    }
    vorn_report::write_pairs(*result, command.format, std::cout);
    // See Note [leaving the trees to the system].
    finish(0);
}

}  // namespace vorn_cli
