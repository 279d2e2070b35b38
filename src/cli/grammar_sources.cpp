#include "cli/grammar_sources.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "base/failure.hpp"
#include "cli/file_error.hpp"
#include "cli/input_file.hpp"
#include "meta/parser/parser.hpp"
#include "vorn/detail/quoted_text.hpp"
#include "vorn/detail/utf8.hpp"
#include "vorn/error.hpp"
#include "vorn/position.hpp"

namespace vorn_cli {

namespace {

[[noreturn]] void cannot_open(const std::filesystem::path& path, std::string_view shown,
                              const std::string& reason) {
    throw vorn_base::Failure(file_error(path, shown, reason));
}

// The message for `text`, read from `path`, that is not UTF-8 from byte `bad` on.
[[noreturn]] void not_utf8(const std::filesystem::path& path, std::string_view shown,
                           std::string_view text, std::size_t bad) {
    using Error = vorn::error::Error<vorn_meta::parser::grammar::Rule>;
    using Variant = vorn::error::ErrorVariant<vorn_meta::parser::grammar::Rule>;
    const Error error = Error::new_from_pos(Variant::custom("input is not valid UTF-8"),
                                            vorn::Position::new_internal(text, bad))
                            .with_path(std::string(shown));
    throw vorn_base::Failure(
        file_error_at(path, "stream did not contain valid UTF-8", error.format()));
}

// `text` without a UTF-8 byte order mark it starts with.
std::string without_byte_order_mark(std::string text) {
    // With position 0, `rfind` compares at the start only and does not search the rest of the
    // text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    return text;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
    // An error while looking, such as a directory that may not be searched, counts as "does not
    // exist".
    return std::filesystem::exists(path, error) && !error;
}

}  // namespace

std::filesystem::path manifest_root(const std::optional<std::string>& manifest_dir) {
    if (manifest_dir) {
        return *manifest_dir;
    }
    const char* variable = std::getenv("VORN_MANIFEST_DIR");
    if (variable != nullptr && *variable != '\0') {
        return variable;
    }
    return ".";
}

std::string read_file(const std::filesystem::path& path, std::string_view shown) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        cannot_open(path, shown, std::strerror(EISDIR));
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        cannot_open(path, shown, std::strerror(errno != 0 ? errno : ENOENT));
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        cannot_open(path, shown, std::strerror(errno != 0 ? errno : EIO));
    }
    if (const std::size_t bad = vorn::detail::first_invalid_utf8(text.data(), text.size());
        bad != text.size()) {
        not_utf8(path, shown, text, bad);
    }
    return text;
}

LoadedGrammar load_grammar(const std::vector<GrammarSource>& sources,
                           const std::filesystem::path& root) {
    LoadedGrammar grammar;
    std::size_t inline_count = 0;
    for (const GrammarSource& source : sources) {
        // A source's last line must not run on into the next source's first: a `//` comment
        // there would swallow it.
        if (!grammar.text.empty() && grammar.text.back() != '\n') {
            grammar.text += '\n';
        }
        if (source.kind == GrammarSource::Kind::StandardInput) {
            // Not checked for UTF-8 here: the meta parser reports where the text stops being
            // UTF-8, with the line it is on.
            grammar.sources.push_back({"<stdin>", grammar.text.size()});
            grammar.text += read_standard_input();
            continue;
        }
        if (source.kind == GrammarSource::Kind::Inline) {
            ++inline_count;
            grammar.sources.push_back(
                {"<inline " + std::to_string(inline_count) + ">", grammar.text.size()});
            grammar.text += source.value;
            continue;
        }
        std::filesystem::path resolved = root / source.value;
        if (!path_exists(resolved)) {
            resolved = root / "src" / source.value;
        }
        if (!file_name_of(resolved)) {
            throw vorn_base::Failure("grammar option should point to a file");
        }
        // See Note [file errors]: the path as given, unless it resolved against a manifest
        // directory, where the path read says more.
        std::string text = without_byte_order_mark(read_file(
            resolved, root == std::filesystem::path(".") ? source.value : resolved.string()));
        grammar.sources.push_back({source.value, grammar.text.size()});
        grammar.text += text;
        grammar.paths.push_back(resolved);
        grammar.names.push_back(source.value);
        grammar.file_texts.push_back(std::move(text));
    }
    return grammar;
}

}  // namespace vorn_cli
