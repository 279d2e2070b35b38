#ifndef VORN_CLI_USAGE_ERROR_HPP
#define VORN_CLI_USAGE_ERROR_HPP

#include <stdexcept>
#include <string>

namespace vorn_cli {

/// A malformed command line: `what()` names the bad option. The command prints it with the
/// usage text and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    /// A usage error with `message`.
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vorn_cli

#endif
