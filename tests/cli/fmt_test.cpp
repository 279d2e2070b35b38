// vorn fmt: files in place, --check, the standard input, and files that cannot be formatted.

#include "cli_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace cli_test;

// Holds what the formatter has to repair: no spaces round `=`, the braces and `|`, three blank
// lines that shrink to one, and no line break at the end. The second rule is already in its final
// form.
constexpr const char* messy = "a={b|c}\n\n\n\nb = _{ \"x\" }";
constexpr const char* formatted = "a = { b | c }\n\nb = _{ \"x\" }\n";
// The `~` has no right operand, so the error falls on the closing brace, which is column 11.
constexpr const char* bad = "a = { b ~ }\n";
// The whole error output for this text when it is read from a file named bad.vorn; the tests
// compare it exactly, so the caret's column counts too.
constexpr const char* bad_message =
    "error: error parsing\n"
    " --> bad.vorn:1:11\n"
    "  |\n"
    "1 | a = { b ~ }\n"
    "  |           ^---\n"
    "  |\n"
    "  = expected term\n";

TEST_F(Cli, FmtRewritesFilesInPlace) {
    write("messy.vorn", messy);
    write("tidy.vorn", formatted);
    // The byte order mark has to come through the rewrite: the expected text is the same three
    // bytes followed by the formatted grammar.
    write("bom.vorn", std::string("\xEF\xBB\xBF") + messy);
    fs::permissions(work_ / "messy.vorn", fs::perms::owner_read | fs::perms::owner_write);
    // Taken before the run, since a write of identical text would show only in the file's time.
    const fs::file_time_type tidy_time = fs::last_write_time(work_ / "tidy.vorn");
    const Outcome outcome = run(fmt({"messy.vorn", "tidy.vorn", "bom.vorn"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(read("messy.vorn"), formatted);
    EXPECT_EQ(read("bom.vorn"), std::string("\xEF\xBB\xBF") + formatted);
    // A formatted file is not written at all; a rewritten one keeps its permissions.
    EXPECT_EQ(fs::last_write_time(work_ / "tidy.vorn"), tidy_time);
    EXPECT_EQ(fs::status(work_ / "messy.vorn").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // The exact set of names also shows that the rewrite leaves no extra file behind in the
    // directory.
    EXPECT_EQ(files(), (std::set<std::string>{"bom.vorn", "messy.vorn", "tidy.vorn"}));
}

// Were the link itself replaced by a new file, it would stop being a link and its target would
// stay messy; the last two checks catch one each.
TEST_F(Cli, FmtRewritesTheFileALinkNames) {
    write("target.vorn", messy);
    fs::create_symlink("target.vorn", work_ / "link.vorn");
    EXPECT_EQ(run(fmt({"link.vorn"})).status, 0);
    EXPECT_TRUE(fs::is_symlink(work_ / "link.vorn"));
    EXPECT_EQ(read("target.vorn"), formatted);
}

TEST_F(Cli, FmtCheckListsTheFilesThatWouldChange) {
    struct Row {
        const char* name;
        Args files;
        int status;
        std::string out;
    };
    // The listing follows argument order and leaves out formatted files. Naming one file twice is
    // accepted, unlike a second `-`, which is a usage error.
    const std::vector<Row> rows = {
        {"all formatted", {"tidy.vorn", "tidy.vorn"}, 0, ""},
        {"some would change",
         {"messy.vorn", "tidy.vorn", "messy2.vorn"},
         1,
         "messy.vorn\nmessy2.vorn\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written afresh for each row, so that no row depends on what an earlier run left.
        write("messy.vorn", messy);
        write("messy2.vorn", messy);
        write("tidy.vorn", formatted);
        Args args = row.files;
        args.insert(args.begin(), "--check");
        const Outcome outcome = run(fmt(args));
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, "");
        // With --check the run only reports, so both files must still hold the messy text.
        EXPECT_EQ(read("messy.vorn"), messy);
        EXPECT_EQ(read("messy2.vorn"), messy);
    }
}

TEST_F(Cli, FmtReadsTheStandardInput) {
    struct Row {
        const char* name;
        Args args;
        int status;
        std::string out;
    };
    // Plain `-` prints the formatted text and exits 0 although the input was messy; with --check
    // the text gives way to the name `<stdin>` and the status is 1.
    const std::vector<Row> rows = {
        {"formatted to the standard output", {"-"}, 0, formatted},
        {"with --check", {"--check", "-"}, 1, "<stdin>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_input(fmt(row.args), messy);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, "");
    }
    // Input that does not parse gives no output at all, not even the original text, and the error
    // names `<stdin>` as its file.
    const Outcome outcome = run_with_input(fmt({"-"}), bad);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(" --> <stdin>:1:11\n"), std::string::npos) << outcome.err;
}

TEST_F(Cli, FmtReportsFilesItCannotFormatAndGoesOn) {
    struct Row {
        const char* name;
        std::string file;
        std::string err;
    };
    // Only errors with a place in the text show a source line; a file that cannot be read gets
    // just its path after the arrow.
    const std::vector<Row> rows = {
        {"a syntax error", "bad.vorn", bad_message},
        {"a missing file", "missing.vorn",
         "error: error opening \"missing.vorn\": No such file or directory\n --> missing.vorn\n"},
        {"a directory", "dir", "error: error opening \"dir\": Is a directory\n --> dir\n"},
        {"invalid UTF-8", "latin1.vorn",
         "error: error parsing\n"
         " --> latin1.vorn:1:11\n"
         "  |\n"
         "1 | a = { } //\\x{e9}\n"
         "  |           ^---\n"
         "  |\n"
         "  = input is not valid UTF-8\n"},
    };
    write("bad.vorn", bad);
    // The byte E9 opens a three-byte sequence in UTF-8, but a line break follows it, so the text
    // is invalid at column 11, inside a comment.
    write("latin1.vorn", "a = { } //\xE9\n");
    make_dir("dir");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool check : {false, true}) {
            // The pass without --check formats this file, so it must be made messy again before
            // each run.
            write("messy.vorn", messy);
            // The failing file comes first: the good one is handled only if the run goes on after
            // the error.
            Args args = {row.file, "messy.vorn"};
            if (check) {
                args.insert(args.begin(), "--check");
            }
            const Outcome outcome = run(fmt(args));
            // One failed file is enough for status 1, even where the other was formatted.
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err, row.err);
            EXPECT_EQ(outcome.out, check ? "messy.vorn\n" : "");
            EXPECT_EQ(read("messy.vorn"), check ? messy : formatted);
        }
    }
    EXPECT_EQ(read("bad.vorn"), bad);
    // A missing file must not be created by the attempt to format it, so its name is absent here.
    EXPECT_EQ(files(), (std::set<std::string>{"bad.vorn", "dir/", "latin1.vorn", "messy.vorn"}));
}

TEST_F(Cli, FmtUsageErrors) {
    struct Row {
        Args args;
        std::string message;
    };
    // An option alone does not count as a file, so `--check` without a path gives the same message
    // as no arguments.
    const std::vector<Row> rows = {
        {fmt({}), "a grammar file is required"},
        {fmt({"--check"}), "a grammar file is required"},
        {fmt({"--grammar", "a.vorn"}), "unknown option --grammar"},
        {fmt({"-", "-"}), "the standard input (-) given twice"},
        {fmt({"--check", "--check", "a.vorn"}), "option --check given twice"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // The usage follows the message after a blank line, and the comparison covers the whole
        // error output.
        EXPECT_EQ(outcome.err, "error: " + row.message + "\n\n" + fmt_usage + "\n");
    }
}

}  // namespace
