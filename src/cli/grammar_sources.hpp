#ifndef VORN_CLI_GRAMMAR_SOURCES_HPP
#define VORN_CLI_GRAMMAR_SOURCES_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/source_names.hpp"

/// Where a grammar comes from, and how its sources become one text.
namespace vorn_cli {

/// One `--grammar PATH` or `--grammar-inline TEXT` option, a grammar file argument, or `-`.
struct GrammarSource {
    /// A file, text given on the command line, or the standard input.
    enum class Kind : unsigned char { File, Inline, StandardInput };

    Kind kind;          ///< which of the three
    std::string value;  ///< the path as given, or the grammar text; empty for standard input
};

/// Every source joined into one grammar text, with the files that were read.
struct LoadedGrammar {
    /// All sources' texts in order, each that does not end with `\n` followed by one (a lone
    /// `\r` at its end so becomes a `\r\n` line break), the last as it is: no source's last line
    /// runs on into the next source's first. This is the text the meta parser reads.
    std::string text;
    /// Each source's name and where its text starts in `text`, in order: a file by its path as
    /// given, an inline text as `<inline N>` (N counting inline sources from 1), the standard
    /// input as `<stdin>`. Grammar errors
    /// are shown in the source they lie in, under this name.
    vorn_meta::SourceNames sources;
    /// The resolved path of each file source, in order (for the dependency file).
    std::vector<std::filesystem::path> paths;
    /// Each file source's path as given on the command line, in order (for the generated
    /// header's comment, which must not depend on where the build happens).
    std::vector<std::string> names;
    /// Each file source's text, in order, without a byte order mark it starts with and without
    /// the line break joining may add after it (for the include constant).
    std::vector<std::string> file_texts;
};

/// The directory grammar paths resolve against: `manifest_dir` when given, else the environment
/// variable `VORN_MANIFEST_DIR` when set and not empty, else ".".
std::filesystem::path manifest_root(const std::optional<std::string>& manifest_dir);

/// The whole content of the file at `path`, which must be valid UTF-8. Throws
/// `vorn_base::Failure` with `file_error` when it cannot be read, and for text that is not
/// UTF-8 with the place of its first bad byte in place of the path line.
std::string read_file(const std::filesystem::path& path, std::string_view shown);

/// Reads and joins `sources` in order; the standard input, read to its end, may be one of them
/// (once). A file path resolves as root/path if that exists, else as
/// root/src/path (an absolute path stays as it is). A UTF-8 byte order mark at the start of a
/// file is dropped, so lines and columns in that file count from after it. Throws
/// `vorn_base::Failure` for a path without a file name ("grammar option should point to a file") or
/// a file that cannot be read.
LoadedGrammar load_grammar(const std::vector<GrammarSource>& sources,
                           const std::filesystem::path& root);

}  // namespace vorn_cli

#endif
