#ifndef VORN_BASE_FAILURE_HPP
#define VORN_BASE_FAILURE_HPP

#include <stdexcept>
#include <string>

namespace vorn_base {

/// Ends a run of the grammar pipeline: `message()` is the run's one message, exactly as the
/// user sees it (for example "grammar error\n\n" and the rendered errors, or "incorrect string
/// literal"). The front end and the generator throw only this type for bad grammars.
class Failure : public std::runtime_error {
  public:
    /// A failure whose message is `message`.
    explicit Failure(const std::string& message) : std::runtime_error(message), message_(message) {}

    /// The whole message. `what()` holds the same text but, as a C string, ends at its first NUL
    /// byte, which a rendered error may show from the grammar or input it excerpts.
    [[nodiscard]] const std::string& message() const noexcept { return message_; }

  private:
    std::string message_;
};

}  // namespace vorn_base

#endif
