/*
 * Reads the `vorn test` arguments, runs the corpus files found one at a time, and turns their
 * results into printed reports, rewritten expectations and an exit status. `run_test` drives it:
 * each file's result goes to `report_file`, which under `--update` hands it to `update_file`
 * before counting, because the outcome of the write decides what counts as failed. One `Tally`
 * passes through both and settles the final status. With coverage on, the cases parse through a
 * function bound to `CoverageRun`, which gathers marks across files and is asked for its report
 * after the last one.
 */
#include "cli/test_command.hpp"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "base/failure.hpp"
#include "cli/corpus_run.hpp"
#include "cli/coverage_options.hpp"
#include "cli/finish.hpp"
#include "cli/pending_file.hpp"
#include "cli/usage_error.hpp"
#include "meta/coverage_items.hpp"
#include "report/visible_message.hpp"
#include "text/line_diff.hpp"
#include "vm/interpreter.hpp"

namespace vorn_cli {

namespace {

// Has no line break at its end; `test_help` adds one, and the details open with another, which
// leaves one empty line between the two texts.
constexpr std::string_view test_usage_text =
    "usage: vorn test [PATH...] [--grammar PATH | --grammar-inline TEXT]...\n"
    "                 [--manifest-dir DIR] [--filter TEXT] [--update]\n"
    "                 [--coverage [--coverage-format text|lcov] [--coverage-output FILE]]";

constexpr std::string_view test_details =
    "\n"
    "Runs the cases of corpus files with their grammars, on the grammar interpreter, and prints\n"
    "each failed case with a diff of what it expected and what the parse gave, then a summary.\n"
    "\n"
    "  PATH                   a corpus file, or a directory to walk for *.vorntest files\n"
    "                         (default: .)\n"
    "  --grammar PATH         the grammar of corpus files without a grammar: line, resolved\n"
    "                         against the manifest directory and then its src/ subdirectory;\n"
    "                         may be repeated\n"
    "  --grammar-inline TEXT  grammar text for those files; may be repeated\n"
    "  --manifest-dir DIR     where --grammar paths resolve (default: $VORN_MANIFEST_DIR,\n"
    "                         else .)\n"
    "  --filter TEXT          run only the cases whose names contain TEXT\n"
    "  --update               rewrite the expectations of failed cases from what the parse\n"
    "                         gives, and list the cases changed\n"
    "  --coverage             after the summary, report for each grammar which rules,\n"
    "                         alternatives, optionals and repetitions the cases matched, what\n"
    "                         never matched first (the cases run in the plain forms)\n"
    "  --coverage-format FMT  text (the default) or lcov: an LCOV file over the grammar\n"
    "                         files, with the totals on standard output\n"
    "  --coverage-output FILE where the LCOV file goes (default vorn.lcov)\n"
    "\n"
    "Exit status: 0 when every case passed, 1 when a case failed, 2 for a bad command line or a\n"
    "path that could not be run (a file that cannot be read or is no corpus file; the error\n"
    "goes to standard error).\n";

// The coverage of a run: a coverage interpreter per grammar, made at its first case, which
// runs every case of the grammar and keeps what they matched.
class CoverageRun {
  public:
    // The returned function holds `this`, so the object must stay alive and in place for as long
    // as cases are parsed with it.
    CaseParser parser() {
        return [this](const CorpusGrammar& grammar, vorn_vm::Rule rule,
                      std::string_view input) -> vorn_vm::ParseResult {
            const Covered& covered = of(grammar);
            // The rule by name: each interpreter names its rules on its own.
            const std::optional<vorn_vm::Rule> same =
                covered.interpreter.find_rule(vorn_vm::rule_name(rule));
            // A rule the coverage interpreter does not know by name still gets parsed, by the
            // grammar's own interpreter, but that parse leaves no marks for the report.
            return same ? covered.interpreter.parse(*same, input)
                        : grammar.interpreter->parse(rule, input);
        };
    }

    // The report of every grammar run, in the order of their first cases.
    void report(const CoverageOptions& options, std::ostream& out) const {
        std::vector<vorn_meta::CoverageItem> items;
        std::vector<std::uint8_t> found;
        std::string text;
        vorn_meta::SourceNames sources;
        // One report over all grammars: their texts joined, each source at its offset.
        for (const auto& [grammar, covered] : order_) {
            // `marks[i]` belongs to `items[i]`: the interpreter was built from the same list in
            // `of`.
            const std::vector<std::uint8_t> marks = covered->interpreter.coverage();
            // Taken before this grammar's text is appended, so it is where that text will begin.
            // After a first grammar of 100 bytes, an item at 5 to 12 of the second moves to 105 to
            // 112, and a source at offset 0 moves to 100.
            const auto offset = static_cast<std::uint32_t>(text.size());
            for (std::size_t i = 0; i < covered->items.size(); ++i) {
                vorn_meta::CoverageItem item = covered->items[i];
                item.place =
                    vorn_meta::SourcePlace::of(item.place.start + offset, item.place.end + offset);
                items.push_back(std::move(item));
                found.push_back(marks[i]);
            }
            for (const vorn_meta::SourceName& source : grammar->loaded.sources) {
                sources.push_back({source.name, source.offset + offset});
            }
            // Without this entry nothing in `sources` would tell where the text of a grammar with
            // no named source begins.
            if (grammar->loaded.sources.empty()) {
                sources.push_back({"<grammar>", offset});
            }
            text += grammar->loaded.text;
        }
        report_coverage(options, {items, found, text, sources}, out);
    }

  private:
    // The items are kept beside their interpreter because its `coverage()` gives bare marks, which
    // mean something only by their position in this list.
    struct Covered {
        std::vector<vorn_meta::CoverageItem> items;
        vorn_vm::Interpreter interpreter;
    };

    // Finds the grammar's entry or makes it on first use. Grammars are told apart by address, so a
    // `CorpusGrammar` must not move or be destroyed during the run, and two objects with equal
    // text count as two grammars.
    const Covered& of(const CorpusGrammar& grammar) {
        for (const auto& [known, covered] : order_) {
            if (known == &grammar) {
                return *covered;
            }
        }
        std::vector<vorn_meta::CoverageItem> items =
            vorn_meta::coverage_items(grammar.checked.positioned_rules);
        // Must come before the next statement, which moves `items` away.
        vorn_vm::Interpreter interpreter(grammar.checked.rules, grammar.checked.used_builtins,
                                         items);
        order_.emplace_back(
            &grammar, std::make_unique<Covered>(Covered{std::move(items), std::move(interpreter)}));
        return *order_.back().second;
    }

    // The order of insertion is the order of the report. Each `Covered` has its own allocation, so
    // a reference returned by `of` survives the growth of the vector; the grammars themselves are
    // not owned.
    std::vector<std::pair<const CorpusGrammar*, std::unique_ptr<Covered>>> order_;
};

// Counts of a run, for the summary.
struct Tally {
    std::size_t passed = 0;
    // Leaves out the cases that `--update` rewrote.
    std::size_t failed = 0;
    // Grows only once a file has been written.
    std::size_t updated = 0;
    // Also set when a rewrite or the coverage report fails. It outranks `failed`: a run with both
    // ends with status 2.
    bool path_errors = false;
};

// What a failed case's diff shows of the parse's texts: those the case shows, or all of them
// when it shows no tree (see Note [corpus trees]).
TextShown texts_to_show(const Expectation& expected) {
    if (expected.kind == Expectation::Kind::Tree) {
        return {false, rules_with_text(expected.tree)};
    }
    return {};
}

// `PATH:LINE: NAME`, naming a case.
std::string case_place(const FileResult& file, const CorpusCase& test) {
    return file.path + ':' + std::to_string(test.line) + ": " + test.name;
}

// The report of a failed case: its place, then why no parse ran, or the diff from what it
// expects to what the parse gave.
std::string failure_report(const FileResult& file, const CaseResult& result) {
    const CorpusCase& test = file.corpus.cases[result.index];
    std::string text = "FAIL " + case_place(file, test) + '\n';
    // Has to come first: the diff below dereferences `actual`, which counts on a result without a
    // problem having one.
    if (result.problem) {
        return text + *result.problem + '\n';
    }
    if (test.expected.kind == Expectation::Kind::Missing) {
        text += "no expectation yet (vorn test --update writes what the parse gives)\n";
    }
    text += vorn_text::unified_diff(expectation_lines(test.expected, TextShown{}),
                                    expectation_lines(*result.actual, texts_to_show(test.expected)),
                                    "expected", "actual");
    return text;
}

// Rewrites the expectations of `file`'s failed cases that parsed; false when the file could
// not be written.
bool update_file(const FileResult& file, Tally& tally, std::string& out) {
    std::vector<std::pair<std::size_t, std::vector<std::string>>> replacements;
    std::string names;
    for (const CaseResult& result : file.cases) {
        // A failed case without a parse result has nothing to write; `report_file` still counts it
        // as failed.
        if (result.passed || !result.actual) {
            continue;
        }
        const CorpusCase& test = file.corpus.cases[result.index];
        // Built with the same arguments as the "actual" side of `failure_report`, so an update
        // writes just what the diff would have shown.
        replacements.emplace_back(result.index,
                                  expectation_lines(*result.actual, texts_to_show(test.expected)));
        names += "updated " + case_place(file, test) + '\n';
    }
    // Nothing to change is no failure, and the file is left untouched.
    if (replacements.empty()) {
        return true;
    }
    try {
        // All replacements of a file go in one step, so a failed write leaves its old text, and
        // none of its cases is listed or counted as updated.
        replace_file(file.path, rewrite_corpus(file.text, file.corpus, replacements));
    } catch (const vorn_base::Failure& failure) {
        std::cerr << "error: " << vorn_report::visible_message(failure.message()) << '\n';
        return false;
    }
    out += names;
    tally.updated += replacements.size();
    return true;
}

// Prints what became of `file`'s cases and counts them.
void report_file(const TestCommand& command, const FileResult& file,
                 std::set<const CorpusGrammar*>& failed_grammars, Tally& tally) {
    // Returns before `file.grammar` is used. Such a file adds nothing to the passed or failed
    // counts, only to the exit status.
    if (file.error) {
        std::cerr << "error: " << vorn_report::visible_message(*file.error) << '\n';
        tally.path_errors = true;
        return;
    }
    std::string out;
    // With a failing grammar but no cases, control falls through and nothing is counted.
    if (file.grammar->failure && !file.cases.empty()) {
        out += "FAIL " + file.path + ": the grammar does not check, so its " +
               std::to_string(file.cases.size()) +
               (file.cases.size() == 1 ? " case fails\n" : " cases fail\n");
        // The grammar's message once, however many files run on it.
        out += failed_grammars.insert(file.grammar).second
                   ? "error: " + *file.grammar->failure + '\n'
                   : std::string("(its error is shown above)\n");
        out += '\n';
        // These cases count as failed under `--update` too, since the return below skips the
        // rewriting.
        tally.failed += file.cases.size();
        std::cout << vorn_report::visible_message(out);
        return;
    }
    // Stays true without `--update`, where no write is attempted.
    bool written = true;
    if (command.update) {
        written = update_file(file, tally, out);
        tally.path_errors = tally.path_errors || !written;
    }
    for (const CaseResult& result : file.cases) {
        if (result.passed) {
            // A failed case that was rewritten takes neither branch, being in `updated` already.
            // Of three failed cases, one without a parse result, a successful write gives 2
            // updated and 1 failed; a failed write gives 0 updated and 3 failed, each with its
            // report.
            ++tally.passed;
        } else if (!command.update || !result.actual || !written) {
            ++tally.failed;
            out += failure_report(file, result) + '\n';
        }
    }
    std::cout << vorn_report::visible_message(out);
}

}  // namespace

std::string_view test_usage() noexcept {
    return test_usage_text;
}

std::string test_help() {
    return std::string(test_usage_text) + '\n' + std::string(test_details);
}

TestCommand parse_test_command(const std::vector<std::string_view>& arguments) {
    TestCommand command;
    std::optional<std::string> filter;
    scan(
        arguments, with_coverage_options({{"--filter", true}, {"--update", false}}),
        [&](std::string_view name, std::optional<std::string> value) {
            if (take_grammar_option(command.grammar, name, value) ||
                take_coverage_option(command.coverage, name, value)) {
                return;
            }
            // The `else` takes whatever name is left as `--update`, so a new option in the list
            // above needs a branch of its own.
            if (name == "--filter") {
                set_once(filter, name, std::move(*value));
            } else {
                set_flag(command.update, name);
            }
        },
        [&command](std::string_view argument, bool) { command.paths.emplace_back(argument); });
    if (filter) {
        // Every name contains the empty text, so an empty filter would select all cases.
        if (filter->empty()) {
            throw UsageError("option --filter needs a value");
        }
        command.filter = std::move(filter);
    }
    // Added after the scan, so that `.` never joins paths that were given.
    if (command.paths.empty()) {
        command.paths.emplace_back(".");
    }
    // Waits for the end of the scan because the options may come in any order.
    check_coverage_options(command.coverage);
    return command;
}

void run_test(const std::vector<std::string_view>& arguments) {
    const TestCommand command = parse_test_command(arguments);
    // Declared before the runner, which is given a function that points into it.
    CoverageRun coverage;
    CorpusRunner runner({command.grammar, command.filter},
                        command.coverage.on ? coverage.parser() : CaseParser{});
    // Lives for the whole run, so a grammar's message appears with the first file it fails. This
    // compares addresses, and works across files when the runner gives them the same object.
    std::set<const CorpusGrammar*> failed_grammars;
    Tally tally;
    for (const CorpusPath& path : find_corpus_files(command.paths)) {
        // A bad path does not stop the run; the remaining ones are still tried.
        if (path.error) {
            std::cerr << "error: " << vorn_report::visible_message(*path.error) << '\n';
            tally.path_errors = true;
            continue;
        }
        report_file(command, runner.run_file(path.path), failed_grammars, tally);
        // Shows each file's results as soon as it is done, even in a long run.
        std::cout.flush();
    }
    std::cout << tally.passed << " passed, " << tally.failed << " failed";
    if (command.update) {
        std::cout << ", " << tally.updated << " updated";
    }
    std::cout << '\n';
    if (command.coverage.on) {
        // The results and the summary are already printed, so a failure here changes only the exit
        // status.
        try {
            coverage.report(command.coverage, std::cout);
        } catch (const vorn_base::Failure& failure) {
            std::cerr << "error: " << vorn_report::visible_message(failure.message()) << '\n';
            tally.path_errors = true;
        }
    }
    // See Note [leaving the trees to the system].
    finish(tally.path_errors ? 2 : tally.failed > 0 ? 1 : 0);
}

}  // namespace vorn_cli
