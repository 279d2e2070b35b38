#ifndef VORN_BASE_CHUNKS_HPP
#define VORN_BASE_CHUNKS_HPP

#include <algorithm>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vorn_base {

// Note [rules in parallel chunks]
// The stages that treat each rule on its own (conversion, the optimizer's rewrites and its
// restoring, code generation) split a large grammar into consecutive chunks of rules and treat
// the chunks on threads of their own, the first on the calling thread. Each chunk yields its
// own result and the results are joined in chunk order, so the output is the same whatever
// the number of threads: the bytes of the generated files never depend on the machine. A
// chunk stops at its first exception; the one rethrown is that of the lowest chunk, which is
// the one a single pass in rule order would have met first. Grammars below `min_chunk` rules
// per thread, which is to say every hand-written one, take a single chunk on the calling
// thread and start no thread at all. The walks check their depth against the stack of the
// thread they run on (see `DepthGuard`), so a rule nested too deeply for a worker's stack (as
// large as the stack limit, like the main thread's, unless that is unlimited) fails with the
// same error as on the main thread instead of crashing.

/// `task()` on a thread of its own, its result (or exception) in the future; where no thread
/// can be started (a process or user limit reached, or a build without threads, such as the
/// playground's WebAssembly engine), `task()` deferred instead, to run on the thread that asks
/// the future for its result.
template <class Task>
[[nodiscard]] auto start_task(const Task& task) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // Without threads, std::async(std::launch::async) never runs the task at all.
    return std::async(std::launch::deferred, task);
#endif
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, task);
    }
}

/// Fewer rules than this per thread are not worth a thread of their own: the `min_chunk` of
/// the stages that go over rules.
inline constexpr std::size_t min_rules_per_thread = 256;

/// The most threads `map_chunks` uses.
inline constexpr std::size_t max_chunk_threads = 8;

/// How many chunks `map_chunks` splits `count` items into: at least `min_chunk` items each,
/// at most one per hardware thread and `max_chunk_threads`; never less than one.
[[nodiscard]] inline std::size_t chunk_count(std::size_t count, std::size_t min_chunk) {
    const std::size_t hardware = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    const std::size_t by_size = min_chunk == 0 ? count : count / min_chunk;
    return std::max<std::size_t>(std::min({hardware, max_chunk_threads, by_size}), 1);
}

/// `work(begin, end)` over consecutive chunks `[begin, end)` of `[0, count)`, in parallel (see
/// Note [rules in parallel chunks]), each result handed to `take` on the calling thread in
/// chunk order as soon as it and those before it are done. `work` must be safe to run on
/// several threads at once. Rethrows the exception of the lowest chunk that threw (after
/// `take` had the results before it), once every chunk has finished.
template <class Work, class Take>
void take_chunks(std::size_t count, std::size_t min_chunk, const Work& work, const Take& take) {
    using Result = decltype(work(std::size_t{}, std::size_t{}));
    const std::size_t chunks = chunk_count(count, min_chunk);
    const auto bound = [count, chunks](std::size_t chunk) { return count * chunk / chunks; };
    std::vector<std::future<Result>> others;
    others.reserve(chunks - 1);
    for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
        others.push_back(start_task(
            [&work, begin = bound(chunk), end = bound(chunk + 1)] { return work(begin, end); }));
    }
    // Should anything throw, the futures wait for their threads as they are destroyed.
    take(work(0, bound(1)));
    for (std::future<Result>& other : others) {
        take(other.get());
    }
}

/// `take_chunks` collecting the results: `work(begin, end)` of every chunk, in chunk order.
template <class Work>
[[nodiscard]] auto map_chunks(std::size_t count, std::size_t min_chunk, const Work& work) {
    using Result = decltype(work(std::size_t{}, std::size_t{}));
    std::vector<Result> results;
    results.reserve(chunk_count(count, min_chunk));
    take_chunks(count, min_chunk, work,
                [&results](Result result) { results.push_back(std::move(result)); });
    return results;
}

}  // namespace vorn_base

#endif
