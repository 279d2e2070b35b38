#ifndef VORN_WASM_ENGINE_HPP
#define VORN_WASM_ENGINE_HPP

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn_wasm {

/// How `Engine::parse` parses. Its error is always the one `vorn parse` reports by default,
/// rebuilt from what the parse tried where it stopped (see Note [the error of vorn parse]).
struct ParseOptions {
    /// Error detail on: the record of what the parse tried at the farthest position it reached
    /// comes with the error, as `vorn parse --detail` prints it after the error.
    bool error_detail = false;
    /// The call limit of the parse; 0 for none.
    std::size_t call_limit = 0;
    /// The path the error's location line names, as `vorn parse` names its input file; none
    /// for a location line of the line and column alone.
    std::optional<std::string> path;
};

// Note [the engine's JSON]
// The engine answers in JSON text, which the JavaScript side parses. Every offset in it is
// given twice over: in UTF-16 code units of the text as a JavaScript string (`offset`,
// `start`, `end`, which the editors use) and, for pairs, in UTF-8 bytes as well (`byteStart`,
// `byteEnd`). Lines and columns count from 1 in characters, as the rendered messages show
// them. An error with no place in the grammar (a grammar nested too deeply to process) has
// `null` for its place. See docs/playground.md for the shape of each answer.

/// The grammar front end and the interpreter behind the playground: checks grammars and parses
/// with them, answering in JSON (see Note [the engine's JSON]). The grammar last checked is
/// kept, with its interpreter, until a call brings another grammar text, so that parsing input
/// after input with one grammar checks it once.
class Engine {
  public:
    /// An engine with no grammar checked yet.
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    /// Checks `grammar`: `{"ok":true,"rules":[...],"shapes":{...},"warnings":[...]}` with every
    /// rule's name, kind, doc lines, the shape of its pairs as `vorn check --shape` prints it
    /// and place, the shapes as `vorn check --shape=json` prints them and the warnings (a tag's
    /// among them), or
    /// `{"ok":false,"errors":[...],"text":...}` with every error and the message as `vorn check`
    /// prints it.
    [[nodiscard]] std::string check(std::string_view grammar);

    /// Parses `input` from the rule `rule` of `grammar`: `{"ok":true,"pairs":[...]}`, or
    /// `{"ok":false,"error":{...}}` with the error as `vorn parse` prints it (with the record
    /// of `vorn parse --detail` under error detail), or
    /// `{"ok":false,"grammarErrors":[...],"text":...}` for a grammar that does not check.
    [[nodiscard]] std::string parse(std::string_view grammar, std::string_view rule,
                                    std::string_view input, const ParseOptions& options);

  private:
    struct Loaded;
    const Loaded& load(std::string_view grammar);

    std::unique_ptr<Loaded> loaded_;
};

}  // namespace vorn_wasm

#endif
