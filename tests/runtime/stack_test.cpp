/*
 * Exercises a stack of strings whose snapshots can be undone or kept. `snapshot` opens a level,
 * `restore` closes the innermost level and brings back the contents it saw, and `clear_snapshot`
 * closes it while keeping the changes. The small tests cover one level, then two nested ones, and
 * the calls made with no level open. The last test runs a long mixed sequence against a model that
 * stores full copies.
 */
#include "vorn/stack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Stack = vorn::Stack<std::string>;

std::vector<std::string> contents(const Stack& stack) {
    return stack.elements();
}

TEST(Stack, RestoreWithoutSnapshotEmptiesAndClearWithoutSnapshotDoesNothing) {
    Stack stack;
    stack.push("a");
    stack.clear_snapshot();
    EXPECT_EQ(stack.len(), 1U);
    stack.restore();
    EXPECT_TRUE(stack.is_empty());
}

TEST(Stack, RestoreUndoesPopsAndPushes) {
    Stack stack;
    stack.push("a");
    stack.push("b");
    stack.snapshot();
    // Both elements seen by the snapshot are popped before "c" goes in. Cutting the stack back to
    // its old length would not be enough, so the restore has to drop "c" and put the popped values
    // back in order.
    EXPECT_TRUE(stack.pop());
    EXPECT_TRUE(stack.pop());
    stack.push("c");
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"c"}));
    stack.restore();
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stack.snapshot_depth(), 0U);
}

TEST(Stack, ClearSnapshotKeepsChanges) {
    Stack stack;
    stack.push("a");
    stack.snapshot();
    stack.pop();
    stack.push("b");
    stack.clear_snapshot();
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"b"}));
    stack.restore();  // no snapshot left: empties
    EXPECT_TRUE(stack.is_empty());
}

TEST(Stack, InnerSnapshotClosedThenOuterRestored) {
    // The outer snapshot must get back what the inner one saw popped.
    Stack stack;
    stack.push("a");
    stack.push("b");
    stack.push("c");
    stack.snapshot();  // outer: a b c
    stack.pop();       // a b
    stack.snapshot();  // inner: a b
    stack.pop();
    stack.pop();  // empty
    stack.push("x");
    // Closing the inner level must pass its popped "a" and "b" on to the outer one, which itself
    // only saw "c" popped. If they were forgotten here, the restore below could not rebuild all
    // three.
    stack.clear_snapshot();
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"x"}));
    stack.restore();
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Stack, InnerRestoreLeavesOuterChanges) {
    Stack stack;
    stack.push("a");
    stack.snapshot();  // outer: a
    stack.push("b");
    stack.snapshot();  // inner: a b
    stack.pop();
    stack.pop();
    // This uses up the inner snapshot, so the next restore reaches the outer one and drops "b",
    // which was pushed after it.
    stack.restore();  // back to a b
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"a", "b"}));
    stack.restore();  // back to a
    EXPECT_EQ(contents(stack), (std::vector<std::string>{"a"}));
}

TEST(Stack, RandomOperationsAgreeWithCopies) {
    // Model: each snapshot is a full copy. Deterministic pseudo-random operations.
    Stack stack;
    // Holds one entry per open snapshot, innermost last, so its size is also the model's snapshot
    // depth.
    std::vector<std::vector<std::string>> copies;
    unsigned seed = 12345;
    auto next = [&seed] {
        // The unsigned arithmetic wraps without undefined behaviour. The result is taken from bit
        // 16 upwards because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % 6;
    };
    for (int step = 0; step < 20000; ++step) {
        switch (next()) {
            case 0:
            case 1:
                // The step number makes each pushed value distinct, so a wrong or misplaced
                // element cannot pass for the right one.
                stack.push(std::to_string(step));
                break;
            case 2:
                stack.pop();
                break;
            case 3:
                stack.snapshot();
                copies.push_back(stack.elements());
                break;
            case 4:
                // Without an open snapshot there is no copy to drop, so the step does nothing. A
                // bad merge on closing shows up when an enclosing level is restored.
                if (!copies.empty()) {
                    stack.clear_snapshot();
                    copies.pop_back();
                }
                break;
            case 5:
                if (!copies.empty()) {
                    stack.restore();
                    // Stops at the first difference, since the later steps would build on contents
                    // that are already wrong.
                    ASSERT_EQ(stack.elements(), copies.back()) << "step " << step;
                    copies.pop_back();
                }
                break;
        }
    }
}

}  // namespace
