#include "cli/parse_command.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "cli/command_options.hpp"
#include "cli/coverage_options.hpp"
#include "cli/finish.hpp"
#include "cli/grammar_sources.hpp"
#include "cli/input_file.hpp"
#include "cli/parse_observers.hpp"
#include "meta/coverage_items.hpp"
#include "meta/front_end.hpp"
#include "report/error_detail.hpp"
#include "report/pair_output.hpp"
#include "report/unknown_rule.hpp"
#include "report/visible_message.hpp"
#include "vm/interpreter.hpp"
#include "vorn/settings.hpp"

namespace vorn_cli {

namespace {

vorn_vm::Rule find_rule(const vorn_vm::Interpreter& interpreter, const std::string& name) {
    if (const std::optional<vorn_vm::Rule> rule = interpreter.find_rule(name)) {
        return *rule;
    }
    throw vorn_base::Failure(vorn_report::unknown_rule_message(interpreter, name));
}

}  // namespace

// Note [the error of vorn parse]
// A failed parse reports by default the error rebuilt from the parse's attempts
// (`vorn::error::from_attempts`): the farthest position the parse reached and the terminals
// that could have continued the input there. That needs the record, which only a tracking run
// keeps, so the parse runs with token-level errors on (Note [token-level errors]): a parse that
// succeeds runs as fast as a generated parser's, and one that fails runs once more, tracking,
// for its error. `--brief` reports the rule-level error of the library's default instead,
// exactly as a generated parser does by default. `--detail` adds the record itself after the
// error (Note [error detail]), with either error: it turns error detail on for the whole parse,
// so that the record is there with `--brief` too, the main error staying the rule-level one.

void run_parse(const std::vector<std::string_view>& arguments) {
    const ParseCommand command = parse_parse_command(arguments);
    // The grammar text must outlive the checked grammar, and the interpreter the pairs and
    // errors, which name their rules through it.
    const LoadedGrammar grammar =
        load_grammar(command.grammar.sources, manifest_root(command.grammar.manifest_dir));
    const vorn_meta::FrontEndResult checked =
        vorn_meta::check_grammar(grammar.text, grammar.sources);
    // A grammar too deep to lower names its deepest rule, as the front end's stages do.
    const std::vector<vorn_meta::CoverageItem> items =
        command.coverage.on ? vorn_meta::coverage_items(checked.positioned_rules)
                            : std::vector<vorn_meta::CoverageItem>{};
    const vorn_vm::Interpreter interpreter = [&] {
        try {
            if (command.coverage.on) {
                return vorn_vm::Interpreter(checked.rules, checked.used_builtins, items);
            }
            return vorn_vm::Interpreter(checked.rules, checked.used_builtins, command.forms);
        } catch (const vorn_base::Failure& failure) {
            throw vorn_base::Failure(
                vorn_meta::failure_rejection(failure, grammar.text, checked, grammar.sources)
                    .message);
        }
    }();
    const vorn_vm::Rule rule = find_rule(interpreter, command.rule);
    // See Note [tracing vorn parse].
    ParseObservers observers(command, interpreter);

    if (!command.input && ::isatty(STDIN_FILENO) == 1) {
        // Without this a user who forgot the input file sees the command wait, silently.
        std::cerr << "vorn parse: reading the input from standard input (end it with Ctrl-D)\n";
    }
    const std::string input =
        command.input ? read_input_file(*command.input) : read_standard_input();
    // See Note [the error of vorn parse].
    vorn::set_token_errors(!command.brief);
    vorn::set_error_detail(command.detail);
    if (const std::optional<std::size_t> limit = observers.call_limit()) {
        vorn::set_call_limit(*limit);
    }
    // Deep input nests far on the command's large stack: see Note [running on a large stack].
    // The coverage report comes after the result: the error or the pairs, and the statistics.
    const auto report = [&] {
        if (command.coverage.on) {
            std::cout.flush();
            const std::vector<std::uint8_t> found = interpreter.coverage();
            report_coverage(command.coverage, {items, found, grammar.text, grammar.sources},
                            std::cerr);
        }
    };
    const vorn_vm::ParseResult result = observers.parse(rule, input);
    observers.write_trace(input, std::cout);
    if (!result) {
        const vorn_vm::Error& error = result.error();
        std::string text = vorn_report::visible_message(
            error.with_path(command.input.value_or("<stdin>")).format());
        text += '\n';
        if (command.detail) {
            text += '\n';
            text += vorn_report::describe_attempts(error.parse_attempts(), input);
        }
        std::cerr << text;
        observers.write_stats(result, std::cout);
        report();
        finish(1);
    }
    vorn_report::write_pairs(*result, command.format, std::cout);
    observers.write_stats(result, std::cout);
    report();
    // See Note [leaving the trees to the system].
    finish(0);
}

}  // namespace vorn_cli
