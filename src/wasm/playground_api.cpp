// The engine's exports to JavaScript: plain C functions over UTF-8 text given as pointer and
// size, each answering JSON (see Note [the engine's JSON]) in a buffer that stays valid until
// the next call. playground/engine/vorn_engine.js wraps them.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "wasm/engine.hpp"
#include "wasm/json_text.hpp"

namespace {

vorn_wasm::Engine& engine() {
    static vorn_wasm::Engine instance;
    return instance;
}

// The answer of the last call.
std::string& answer() {
    static std::string text;
    return text;
}

std::string_view text_of(const char* data, std::size_t size) noexcept {
    return data == nullptr ? std::string_view() : std::string_view(data, size);
}

// `work()`'s answer, or the crash answer when it throws: a fault inside the engine, after
// which the JavaScript side drops the module.
template <class Work>
const char* answer_with(const Work& work) {
    std::string& out = answer();
    try {
        out = work();
    } catch (const std::bad_alloc&) {
        out = "{\"ok\":false,\"crash\":\"out of memory\"}";
    } catch (const std::exception& e) {
        out = "{\"ok\":false,\"crash\":";
        vorn_wasm::append_json_string(out, std::string("internal error: ") + e.what());
        out += '}';
    }
    return out.c_str();
}

}  // namespace

extern "C" {

/// Checks the grammar `grammar[0, grammar_size)`: see `vorn_wasm::Engine::check`.
EMSCRIPTEN_KEEPALIVE const char* vorn_check(const char* grammar, std::size_t grammar_size) {
    return answer_with([&] { return engine().check(text_of(grammar, grammar_size)); });
}

/// Parses `input` from the rule `rule` of `grammar`: see `vorn_wasm::Engine::parse`.
/// `error_detail` is 0 or 1; `call_limit` a whole number of calls, 0 for none (larger than the
/// machine's sizes: none either); `path`, when not null, what the error's location line names;
/// `trace_limit` the most events of the trace the answer carries, 0 for no trace (see Note
/// [traces in JSON]); `coverage` is 0 or 1.
EMSCRIPTEN_KEEPALIVE const char* vorn_parse(const char* grammar, std::size_t grammar_size,
                                            const char* rule, std::size_t rule_size,
                                            const char* input, std::size_t input_size,
                                            int error_detail, double call_limit, const char* path,
                                            std::size_t path_size, double trace_limit,
                                            int coverage) {
    return answer_with([&] {
        vorn_wasm::ParseOptions options;
        options.error_detail = error_detail != 0;
        options.coverage = coverage != 0;
        constexpr double most = static_cast<double>(std::numeric_limits<std::size_t>::max());
        if (call_limit >= 1 && call_limit < most) {
            options.call_limit = static_cast<std::size_t>(call_limit);
        }
        if (path != nullptr) {
            options.path = std::string(path, path_size);
        }
        if (trace_limit >= 1 && trace_limit < most) {
            options.trace_limit = static_cast<std::size_t>(trace_limit);
        }
        return engine().parse(text_of(grammar, grammar_size), text_of(rule, rule_size),
                              text_of(input, input_size), options);
    });
}

/// The size in bytes of the last call's answer.
EMSCRIPTEN_KEEPALIVE std::size_t vorn_answer_size() {
    return answer().size();
}

/// Lets the last call's answer go, once JavaScript has read it: a large parse's answer is
/// many times its input.
EMSCRIPTEN_KEEPALIVE void vorn_release_answer() {
    std::string().swap(answer());
}

/// Aborts the module, as a fault inside it would: lets the tests see what the JavaScript side
/// does with a module that died.
EMSCRIPTEN_KEEPALIVE void vorn_abort_for_testing() {
    std::abort();
}

}  // extern "C"
