#include "cli/file_error.hpp"

#include "vorn/detail/quoted_text.hpp"

namespace vorn_cli {

// Note [file errors]
// A file that cannot be read ends the run with "error opening "NAME": REASON", NAME the file's
// name alone, quoted, and REASON the system's words, and then, on a line of its own as a
// positioned error names its source, ` --> ` and the path as given: the grammar files of every
// command and the inputs of `parse` and `fmt` alike, so that a user sees which of several
// `x.vorn` it was. A grammar file that is not UTF-8 gets the place of its first bad byte there
// instead, with the line it is on, as the meta parser reports a grammar text that is not UTF-8.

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

namespace {

std::string opening(const std::filesystem::path& path, const std::string& reason) {
    return "error opening " + vorn::detail::quoted(file_name_of(path).value_or(path.string())) +
           ": " + reason;
}

}  // namespace

std::string file_error(const std::filesystem::path& path, std::string_view shown,
                       const std::string& reason) {
    return opening(path, reason) + "\n --> " + std::string(shown);
}

std::string file_error_at(const std::filesystem::path& path, const std::string& reason,
                          const std::string& excerpt) {
    return opening(path, reason) + "\n" + excerpt;
}

}  // namespace vorn_cli
