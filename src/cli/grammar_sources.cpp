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
#include "vorn/detail/quoted_text.hpp"
#include "vorn/detail/utf8.hpp"

namespace vorn_cli {

namespace {

// The last component of `path` that names something: trailing separators and `.` components
// are skipped, so `dir/` and `dir/.` name `dir`. Nothing when that component is `..` or the path
// is a root.
std::optional<std::string> file_name_of(const std::filesystem::path& path) {
    std::optional<std::string> name;
    for (const std::filesystem::path& component : path.relative_path()) {
        const std::string text = component.string();
        if (text.empty() || text == ".") {
            continue;
        }
        name = text;
    }
    if (name && *name == "..") {
        return std::nullopt;
    }
    return name;
}

[[noreturn]] void cannot_open(const std::filesystem::path& path, const std::string& reason) {
    throw vorn_base::Failure("error opening " +
                             vorn::detail::quoted(file_name_of(path).value_or(path.string())) +
                             ": " + reason);
}

// `text` without a UTF-8 byte order mark it starts with.
std::string without_byte_order_mark(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    return text;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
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

std::string read_file(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        cannot_open(path, std::strerror(EISDIR));
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        cannot_open(path, std::strerror(errno != 0 ? errno : ENOENT));
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        cannot_open(path, std::strerror(errno != 0 ? errno : EIO));
    }
    if (vorn::detail::first_invalid_utf8(text.data(), text.size()) != text.size()) {
        cannot_open(path, "stream did not contain valid UTF-8");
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
        std::string text = without_byte_order_mark(read_file(resolved));
        grammar.sources.push_back({source.value, grammar.text.size()});
        grammar.text += text;
        grammar.paths.push_back(resolved);
        grammar.names.push_back(source.value);
        grammar.file_texts.push_back(std::move(text));
    }
    return grammar;
}

}  // namespace vorn_cli
