// A parse given a larger stack than its caller's: on a POSIX thread of its own, with the stack
// size set through pthread_attr_setstacksize (std::thread has no way to set one). The parse's
// automatic stack budget measures the thread it runs on, so the larger stack is all it takes for
// a deeper input to pass. docs/cli.md shows run_with_stack.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>

#include "Nesting.hpp"

namespace {

extern "C" void* run_job(void* job) {
    (*static_cast<std::function<void()>*>(job))();
    return nullptr;
}

// Runs `work` on a new thread with a stack of `bytes` and waits for it to finish; false if
// the thread could not be started.
bool run_with_stack(std::size_t bytes, std::function<void()> work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                         pthread_create(&thread, &attributes, run_job, &work) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_join(thread, nullptr);
    }
    return started;
}

TEST(LargeStack, DeeperInputPassesOnALargerThreadStack) {
    // 10,000 levels: more than a 256 KiB stack holds in any build (a level takes far more than
    // the 25 bytes that would fit), and well within 64 MiB even unoptimised and sanitized (some
    // 3 KiB a level).
    constexpr std::size_t depth = 10000;
    const std::string input = std::string(depth, '[') + std::string(depth, ']');
    struct Row {
        const char* name;
        std::size_t stack;
        const char* expected;
    };
    const Row rows[] = {
        {"256 KiB", std::size_t{256} << 10, "nesting depth limit reached"},
        {"64 MiB", std::size_t{64} << 20, "parsed"},
    };
    for (const Row& row : rows) {
        std::string outcome;
        ASSERT_TRUE(run_with_stack(row.stack, [&] {
            const auto result = gen::nesting::Nesting::parse(gen::nesting::Rule::a, input);
            outcome = result ? "parsed" : result.error().message();
        })) << row.name;
        EXPECT_EQ(outcome, row.expected) << row.name;
    }
}

}  // namespace
