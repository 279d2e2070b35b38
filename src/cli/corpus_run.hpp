#ifndef VORN_CLI_CORPUS_RUN_HPP
#define VORN_CLI_CORPUS_RUN_HPP

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/corpus_file.hpp"
#include "cli/grammar_sources.hpp"
#include "cli/option_scanner.hpp"
#include "meta/front_end.hpp"
#include "vm/interpreter.hpp"

namespace vorn_cli {

/// The file extension of corpus files, which walking a directory looks for.
inline constexpr std::string_view corpus_extension = ".vorntest";

/// A corpus file to run, or why a path given names none.
struct CorpusPath {
    std::string path;                  ///< as given, or found under a directory given
    std::optional<std::string> error;  ///< why the path cannot be run
};

// Note [finding corpus files]
// A file given by path is a corpus file whatever its name. A directory is walked to every
// depth for files ending in `corpus_extension`, taken in the order of their paths' bytes, so
// that a run lists its results alike on every machine. Symbolic links to directories are not
// followed, which keeps a link back up the tree from making the walk endless; links to files
// are taken as the files, and a file found twice runs once. A path that does not exist, a
// directory that cannot be read and a directory holding no corpus file are errors of that
// path: a misspelt directory in a build script must not pass as an empty corpus.

/// The corpus files that `paths` name, in order (see Note [finding corpus files]).
[[nodiscard]] std::vector<CorpusPath> find_corpus_files(const std::vector<std::string>& paths);

/// A grammar that corpus files run on: its sources read and checked and its interpreter made,
/// or why it cannot run. Not movable: the checked grammar refers into the text.
struct CorpusGrammar {
    LoadedGrammar loaded;                             ///< the sources, joined
    vorn_meta::FrontEndResult checked;                ///< the front end's result
    std::optional<vorn_vm::Interpreter> interpreter;  ///< nothing when the grammar fails
    /// The grammar's message when it does not check (or its interpreter cannot be made).
    std::optional<std::string> failure;
    /// A source that cannot be read: an error of every corpus file naming the grammar.
    std::optional<std::string> unreadable;

    CorpusGrammar() = default;
    CorpusGrammar(const CorpusGrammar&) = delete;
    CorpusGrammar& operator=(const CorpusGrammar&) = delete;
};

/// What became of one case.
struct CaseResult {
    std::size_t index = 0;  ///< the case's index in its file
    bool passed = false;    ///< whether the parse gave what the case expects
    /// What the parse gave, fully spelled out (every leaf's text, the error's message);
    /// nothing when no parse ran.
    std::optional<Expectation> actual;
    /// Why no parse ran: the grammar has no such rule, or does not check.
    std::optional<std::string> problem;
};

/// What became of one corpus file.
struct FileResult {
    std::string path;  ///< as found
    std::string text;  ///< its bytes
    /// Why the file could not be run at all: it cannot be read, is no corpus file, names no
    /// grammar, or names one that cannot be read. Its cases are not counted then.
    std::optional<std::string> error;
    CorpusFile corpus;                       ///< the file, read
    const CorpusGrammar* grammar = nullptr;  ///< the grammar it ran on, owned by the runner
    std::vector<CaseResult> cases;           ///< the cases run, in file order
};

/// Runs one case's parse. The default runs the grammar's interpreter; a caller that watches
/// every parse (for what it covers, say) gives its own, which must give the same result.
using CaseParser = std::function<vorn_vm::ParseResult(const CorpusGrammar& grammar,
                                                      vorn_vm::Rule rule, std::string_view input)>;

/// How a run takes its cases.
struct CorpusRunOptions {
    /// The grammar of the corpus files that name none (see Note [corpus files]).
    GrammarOptions grammar;
    /// Run only the cases whose names hold this text.
    std::optional<std::string> filter;
};

/// Whether `actual`, what a parse gave, is what `expected` asks for: a missing expectation
/// never is.
[[nodiscard]] bool satisfies(const Expectation& expected, const Expectation& actual);

/// Runs corpus files one at a time, each grammar loaded and checked once for the whole run.
/// Parses with token-level errors on and no error detail, as `vorn parse` does by default, so
/// that the messages a corpus expects are those the command shows; these settings of the
/// runtime are process-wide.
class CorpusRunner {
  public:
    /// A runner taking cases as `options` say and parsing them with `parse` (the
    /// interpreter's own when empty).
    explicit CorpusRunner(CorpusRunOptions options, CaseParser parse = {});

    /// Reads the corpus file at `path` and runs its cases.
    [[nodiscard]] FileResult run_file(const std::string& path);

    /// Every grammar loaded so far, by the sources it was loaded from. They live as long as
    /// the runner.
    [[nodiscard]] const std::map<std::string, CorpusGrammar>& grammars() const noexcept {
        return grammars_;
    }

  private:
    const CorpusGrammar& grammar_of(const std::vector<GrammarSource>& sources,
                                    const std::filesystem::path& root);
    [[nodiscard]] CaseResult run_case(const FileResult& file, std::size_t index) const;

    CorpusRunOptions options_;
    CaseParser parse_;
    std::map<std::string, CorpusGrammar> grammars_;
};

}  // namespace vorn_cli

#endif
