/*
 * Checks how load_grammar joins file and inline sources into one text and how manifest_root picks
 * the directory that file names start from. The fixture builds a fresh directory tree for each
 * test, and the tests pass its root to load_grammar. They then compare the joined text, the offset
 * where each source starts, the resolved paths and the exact failure messages. The manifest_root
 * test needs no directory and works on the process environment instead.
 */
#include "cli/grammar_sources.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/failure.hpp"

namespace {

namespace fs = std::filesystem;
using vorn_cli::GrammarSource;

// A scratch directory with a few grammar files, removed afterwards.
class GrammarSources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run at once in
        // separate processes don't delete each other's files.
        root_ =
            fs::temp_directory_path() /
            ("vorn-sources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that stopped before TearDown may have left files here, which could change what a
        // name resolves to.
        fs::remove_all(root_);
        fs::create_directories(root_ / "src" / "dir");
        // The two files named both.vorn hold different text, so the loaded text tells which one
        // was picked.
        write("both.vorn", "root");
        write("src/both.vorn", "src");
        write("src/only.vorn", "only");
        // The byte FF can't occur in UTF-8. It is the eighth byte of the line, hence the place 1:8
        // in the message that Failures expects.
        write("bad.vorn", std::string("a = { \"\xFF\" }"));
    }
    void TearDown() override { fs::remove_all(root_); }

    // Binary mode keeps \r\n and lone \r as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a test loads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }

    static GrammarSource file(std::string path) {
        return {GrammarSource::Kind::File, std::move(path)};
    }
    static GrammarSource inline_text(std::string text) {
        return {GrammarSource::Kind::Inline, std::move(text)};
    }

    // Returns the message of the Failure thrown, or a fixed text when nothing is thrown, so that a
    // missing error shows up as a plain mismatch. Other exception types pass through to the test
    // framework.
    std::string failure(const std::vector<GrammarSource>& sources) {
        try {
            static_cast<void>(vorn_cli::load_grammar(sources, root_));
        } catch (const vorn_base::Failure& e) {
            return e.what();
        }
        return "no failure";
    }

    fs::path root_;
};

// both.vorn exists in both places and the root wins; only.vorn is found in src alone. Inline
// sources add to the text but not to paths, names or file_texts.
TEST_F(GrammarSources, ResolvesAgainstTheRootThenSrc) {
    const auto grammar = vorn_cli::load_grammar(
        {inline_text("A"), file("both.vorn"), file("only.vorn"), inline_text("Z")}, root_);
    EXPECT_EQ(grammar.text, "A\nroot\nonly\nZ");
    ASSERT_EQ(grammar.paths.size(), 2U);
    EXPECT_EQ(grammar.paths[0], root_ / "both.vorn");
    EXPECT_EQ(grammar.paths[1], root_ / "src" / "only.vorn");
    EXPECT_EQ(grammar.names, (std::vector<std::string>{"both.vorn", "only.vorn"}));
    EXPECT_EQ(grammar.file_texts, (std::vector<std::string>{"root", "only"}));
}

// A line break goes between two sources only when the text so far is not empty and doesn't end in
// \n. It is added even if the source that follows is empty: in "a byte order mark dropped" the
// text ends with \n and bom_only.vorn starts at 12, which is 2 + 9 + 1.
TEST_F(GrammarSources, EachSourceEndsItsLastLine) {
    // Without an added break, the rule that follows would become part of this comment. The text is
    // 22 bytes long, so the next source starts at 23.
    write("comment.vorn", "a = { b } // ends here");
    write("crlf.vorn", "a = { b }\r\n");
    write("cr.vorn", "a = { b } // \r");
    // The literal is split because a hex escape takes in every hex digit after it, and the grammar
    // starts with "a".
    write("bom.vorn",
          "\xEF\xBB\xBF"
          "a = { b }");
    write("bom_only.vorn", "\xEF\xBB\xBF");
    struct Row {
        const char* name;
        std::vector<GrammarSource> sources;
        std::string text;
        vorn_meta::SourceNames names;
    };
    const Row rows[] = {
        {"a line break after a comment",
         {file("comment.vorn"), inline_text("b = { \"b\" }")},
         "a = { b } // ends here\nb = { \"b\" }",
         {{"comment.vorn", 0}, {"<inline 1>", 23}}},
        {"none after a source ending with one",
         {file("crlf.vorn"), inline_text("x")},
         "a = { b }\r\nx",
         {{"crlf.vorn", 0}, {"<inline 1>", 11}}},
        {"a lone carriage return becomes a line break",
         {file("cr.vorn"), inline_text("x")},
         "a = { b } // \r\nx",
         {{"cr.vorn", 0}, {"<inline 1>", 15}}},
        {"none after the last",
         {inline_text("x"), inline_text("y"), file("comment.vorn")},
         "x\ny\na = { b } // ends here",
         {{"<inline 1>", 0}, {"<inline 2>", 2}, {"comment.vorn", 4}}},
        {"empty sources",
         {inline_text(""), inline_text("x"), inline_text(""), inline_text("y")},
         "x\ny",
         {{"<inline 1>", 0}, {"<inline 2>", 0}, {"<inline 3>", 2}, {"<inline 4>", 2}}},
        {"a byte order mark dropped",
         {inline_text("x"), file("bom.vorn"), file("bom_only.vorn")},
         "x\na = { b }\n",
         {{"<inline 1>", 0}, {"bom.vorn", 2}, {"bom_only.vorn", 12}}},
        {"a byte order mark kept in inline text",
         {inline_text("\xEF\xBB\xBF"
                      "x")},
         "\xEF\xBB\xBF"
         "x",
         {{"<inline 1>", 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto grammar = vorn_cli::load_grammar(row.sources, root_);
        EXPECT_EQ(grammar.text, row.text);
        // The loop below indexes both lists by the same i, so a difference in size has to end the
        // test here.
        ASSERT_EQ(grammar.sources.size(), row.names.size());
        for (std::size_t i = 0; i < row.names.size(); ++i) {
            EXPECT_EQ(grammar.sources[i].name, row.names[i].name) << i;
            EXPECT_EQ(grammar.sources[i].offset, row.names[i].offset) << i;
        }
    }
}

// The text of bom.vorn comes back without the line break that joining puts after it.
TEST_F(GrammarSources, FileTextsAsReadWithoutAByteOrderMark) {
    write("bom.vorn",
          "\xEF\xBB\xBF"
          "a = { b }");
    const auto grammar = vorn_cli::load_grammar({file("bom.vorn"), file("both.vorn")}, root_);
    EXPECT_EQ(grammar.file_texts, (std::vector<std::string>{"a = { b }", "root"}));
}

// The root given doesn't exist, so the text can only come from the absolute path itself.
TEST_F(GrammarSources, AbsolutePathsStay) {
    const auto grammar =
        vorn_cli::load_grammar({file((root_ / "src" / "both.vorn").string())}, "/nonexistent");
    EXPECT_EQ(grammar.text, "src");
}

TEST_F(GrammarSources, Failures) {
    // The file's name quoted, then its path as resolved against the root.
    const std::string in_root = "\n --> " + root_.string() + "/";
    // When neither place has the file, the message names the candidate in src, the last one tried.
    EXPECT_EQ(
        failure({file("missing.vorn")}),
        "error opening \"missing.vorn\": No such file or directory" + in_root + "src/missing.vorn");
    // The quoted name shows the control character as an escape, while the path line holds the raw
    // byte.
    EXPECT_EQ(
        failure({file("a\x01.vorn")}),
        R"(error opening "a\u{01}.vorn": No such file or directory)" + in_root + "src/a\x01.vorn");
    EXPECT_EQ(failure({file("dir")}),
              "error opening \"dir\": Is a directory" + in_root + "src/dir");
    EXPECT_EQ(failure({file("dir/")}),
              "error opening \"dir\": Is a directory" + in_root + "src/dir/");
    EXPECT_EQ(failure({file("..")}), "grammar option should point to a file");
    // Text that is not UTF-8: the place of its first bad byte in place of the path line.
    EXPECT_EQ(failure({file("bad.vorn")}),
              "error opening \"bad.vorn\": stream did not contain valid UTF-8" + in_root +
                  "bad.vorn:1:8\n"
                  "  |\n"
                  "1 | a = { \"\xFF\" }\n"
                  "  |        ^---\n"
                  "  |\n"
                  "  = input is not valid UTF-8");
}

// The variable belongs to the whole process, so it is cleared first, lest a value from the
// caller's shell decide the result, and cleared again at the end.
TEST(ManifestRoot, OptionThenEnvironmentThenDot) {
    ::unsetenv("VORN_MANIFEST_DIR");
    EXPECT_EQ(vorn_cli::manifest_root(std::nullopt), fs::path("."));
    ::setenv("VORN_MANIFEST_DIR", "", 1);
    // A variable that is set but empty counts as not set.
    EXPECT_EQ(vorn_cli::manifest_root(std::nullopt), fs::path("."));
    ::setenv("VORN_MANIFEST_DIR", "/from/env", 1);
    EXPECT_EQ(vorn_cli::manifest_root(std::nullopt), fs::path("/from/env"));
    // The variable still holds /from/env here, which shows that the option wins over it.
    EXPECT_EQ(vorn_cli::manifest_root(std::string("/given")), fs::path("/given"));
    ::unsetenv("VORN_MANIFEST_DIR");
}

}  // namespace
