#ifndef VORN_INTERNAL_ERROR_HPP
#define VORN_INTERNAL_ERROR_HPP

#include <stdexcept>
#include <string>

namespace vorn {

/// Thrown when calling code breaks a documented contract of the runtime, for example a
/// span built from positions of two different inputs, or a Pratt parser fed pairs that do
/// not alternate as registered. Ordinary input text never causes it; `what()` holds the
/// fixed message of the violated contract.
class InternalError : public std::logic_error {
  public:
    /// Creates the error with its fixed message.
    explicit InternalError(const std::string& message) : std::logic_error(message) {}
    /// Creates the error with its fixed message.
    explicit InternalError(const char* message) : std::logic_error(message) {}
};

namespace detail {

/// The message of every "cannot happen" check in the runtime.
inline constexpr const char* unreachable_message = "internal error: entered unreachable code";

[[noreturn]] inline void throw_unreachable() {
    throw InternalError(unreachable_message);
}

}  // namespace detail
}  // namespace vorn

#endif
