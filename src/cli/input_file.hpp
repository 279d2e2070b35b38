#ifndef VORN_CLI_INPUT_FILE_HPP
#define VORN_CLI_INPUT_FILE_HPP

#include <string>

namespace vorn_cli {

/// The whole content of the file at `path`, byte for byte: its encoding is the parse's
/// business. Throws `vorn_base::Failure` (`file_error`) when it cannot be read.
[[nodiscard]] std::string read_input_file(const std::string& path);

/// Everything on the standard input up to its end, byte for byte. Throws `vorn_base::Failure`
/// ("cannot read the standard input: REASON") when it cannot be read.
[[nodiscard]] std::string read_standard_input();

}  // namespace vorn_cli

#endif
