// The unified diff of lines that `vorn test` shows a failed case with.

#include "text/line_diff.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Lines "1" .. "n".
Lines numbered(int n) {
    Lines lines;
    for (int i = 1; i <= n; ++i) {
        lines.push_back(std::to_string(i));
    }
    return lines;
}

TEST(LineDiff, HunksOfChangesWithContext) {
    Lines ten_changed = numbered(10);
    ten_changed[4] = "five";
    Lines twenty_two_changes = numbered(20);
    twenty_two_changes[2] = "three";
    twenty_two_changes[16] = "seventeen";
    Lines close_changes = numbered(12);
    close_changes[2] = "three";
    close_changes[8] = "nine";
    Lines inserted = numbered(4);
    inserted.insert(inserted.begin() + 2, "new");
    struct Row {
        const char* name;
        Lines old_lines;
        Lines new_lines;
        std::string diff;
    };
    const std::vector<Row> rows = {
        {"equal", numbered(3), numbered(3), ""},
        {"both empty", {}, {}, ""},
        {"one line replaced, context cut to three", numbered(10), ten_changed,
         "--- a\n+++ b\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        {"changes far apart make two hunks", numbered(20), twenty_two_changes,
         "--- a\n+++ b\n"
         "@@ -1,6 +1,6 @@\n 1\n 2\n-3\n+three\n 4\n 5\n 6\n"
         "@@ -14,7 +14,7 @@\n 14\n 15\n 16\n-17\n+seventeen\n 18\n 19\n 20\n"},
        {"changes six lines apart share a hunk", numbered(12), close_changes,
         "--- a\n+++ b\n@@ -1,12 +1,12 @@\n 1\n 2\n-3\n+three\n 4\n 5\n 6\n 7\n 8\n-9\n+nine\n"
         " 10\n 11\n 12\n"},
        {"an inserted line", numbered(4), inserted,
         "--- a\n+++ b\n@@ -1,4 +1,5 @@\n 1\n 2\n+new\n 3\n 4\n"},
        {"a removed line", inserted, numbered(4),
         "--- a\n+++ b\n@@ -1,5 +1,4 @@\n 1\n 2\n-new\n 3\n 4\n"},
        {"from nothing: the empty side starts at line 0",
         {},
         {"x", "y"},
         "--- a\n+++ b\n@@ -0,0 +1,2 @@\n+x\n+y\n"},
        {"to nothing", {"x"}, {}, "--- a\n+++ b\n@@ -1,1 +0,0 @@\n-x\n"},
        {"lines kept in the middle of a change",
         {"a", "b", "c", "d"},
         {"x", "b", "c", "y"},
         "--- a\n+++ b\n@@ -1,4 +1,4 @@\n-a\n+x\n b\n c\n-d\n+y\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vorn_text::unified_diff(row.old_lines, row.new_lines, "a", "b"), row.diff);
    }
}

TEST(LineDiff, ContextOfZeroShowsTheChangesAlone) {
    Lines changed = numbered(5);
    changed[2] = "three";
    // The last argument is the number of context lines; without it the rows above get three.
    EXPECT_EQ(vorn_text::unified_diff(numbered(5), changed, "a", "b", 0),
              "--- a\n+++ b\n@@ -3,1 +3,1 @@\n-3\n+three\n");
}

// Past the bound on the compared middle, the middle is shown replaced whole: still a correct
// diff (applying it gives the new lines), and found without the quadratic table.
TEST(LineDiff, LargeMiddlesAreReplacedWhole) {
    Lines old_lines;
    Lines new_lines;
    for (int i = 0; i < 3000; ++i) {
        old_lines.push_back("o" + std::to_string(i));
        // Even i gives new text, odd i the old line after it: o2 to o2998 occur on both sides, so
        // a minimal diff would keep some of them. The counts below reach 3000 just when none is
        // kept.
        new_lines.push_back(i % 2 == 0 ? "n" + std::to_string(i) : "o" + std::to_string(i + 1));
    }
    // An equal first line lies outside the middle and stays as context, so the header counts 3001
    // lines while 3000 are replaced.
    old_lines.insert(old_lines.begin(), "same");
    new_lines.insert(new_lines.begin(), "same");
    const std::string diff = vorn_text::unified_diff(old_lines, new_lines, "a", "b");
    EXPECT_EQ(diff.substr(0, 34), "--- a\n+++ b\n@@ -1,3001 +1,3001 @@\n");
    std::size_t removed = 0;
    std::size_t added = 0;
    // Looks at the two characters after each line feed. At the final one, at + 1 equals the size,
    // which compare accepts as an empty piece that matches nothing.
    for (std::size_t at = diff.find('\n'); at != std::string::npos; at = diff.find('\n', at + 1)) {
        removed += diff.compare(at + 1, 2, "-o") == 0 ? 1 : 0;
        added += diff.compare(at + 1, 2, "+n") == 0 || diff.compare(at + 1, 2, "+o") == 0 ? 1 : 0;
    }
    EXPECT_EQ(removed, 3000U);
    EXPECT_EQ(added, 3000U);
}

}  // namespace
