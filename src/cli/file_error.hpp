#ifndef VORN_CLI_FILE_ERROR_HPP
#define VORN_CLI_FILE_ERROR_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn_cli {

/// The last component of `path` that names something: trailing separators and `.` components
/// are skipped, so `dir/` and `dir/.` name `dir`. Nothing when that component is `..` or the path
/// is a root.
[[nodiscard]] std::optional<std::string> file_name_of(const std::filesystem::path& path);

/// The message for the file at `path`, `shown` (the path as given) on the command line, that
/// cannot be read for `reason`: "error opening \"NAME\": REASON", NAME being the file name
/// alone, quoted, and ` --> SHOWN` on a line of its own (see Note [file errors]).
[[nodiscard]] std::string file_error(const std::filesystem::path& path, std::string_view shown,
                                     const std::string& reason);

/// As `file_error`, with `excerpt` (a rendered error naming the file, at the place the reason
/// lies) in place of the path line.
[[nodiscard]] std::string file_error_at(const std::filesystem::path& path,
                                        const std::string& reason, const std::string& excerpt);

}  // namespace vorn_cli

#endif
