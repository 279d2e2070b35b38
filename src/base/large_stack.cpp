#include "base/large_stack.hpp"

#include <cstddef>
#include <exception>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#define VORN_CLI_HAVE_PTHREAD 1
#endif

namespace vorn_base {

// Note [running on a large stack]
// Every command runs on a thread with a 256 MiB stack. Grammar trees can be deep (a rule of
// 100,000 alternatives, a chain of 100,000 terms), and the stages that walk them recursively
// end with "grammar is nested too deeply" when a thread's stack runs low (see Note [deep
// grammars]); a parse may nest as deep as its stack budget lets it, and the interpreter spends
// several times the stack per nesting level that generated code spends (a frame per node of
// the grammar against one per rule): on the main thread's usual 8 MiB, JSON arrays nest some
// 6,700 levels deep interpreted. The memory is only reserved, the pages nothing reaches are
// never touched, and both limits measure the thread they run on, so deeper input and grammars
// still end in a clear error, only some thirty times deeper.

namespace {

constexpr std::size_t large_stack_size = std::size_t{256} << 20;

#if defined(VORN_CLI_HAVE_PTHREAD)
struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

extern "C" void* run_job(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    try {
        (*job.work)();
    } catch (...) {
        job.failure = std::current_exception();
    }
    return nullptr;
}
#endif

}  // namespace

void run_on_large_stack(const std::function<void()>& work) {
#if defined(VORN_CLI_HAVE_PTHREAD)
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        Job job{&work, nullptr};
        pthread_t thread;
        const bool started = pthread_attr_setstacksize(&attributes, large_stack_size) == 0 &&
                             pthread_create(&thread, &attributes, run_job, &job) == 0;
        pthread_attr_destroy(&attributes);
        if (started) {
            pthread_join(thread, nullptr);
            if (job.failure) {
                std::rethrow_exception(job.failure);
            }
            return;
        }
    }
#endif
    work();
}

}  // namespace vorn_base
