#ifndef VORN_REPORT_OUTPUT_BUFFER_HPP
#define VORN_REPORT_OUTPUT_BUFFER_HPP

#include <cstddef>
#include <ostream>
#include <string>

namespace vorn_report {

/// Output gathered in memory and handed to a stream in large pieces, so that writing a large
/// tree costs a few stream calls rather than one per item. Items are appended to `text()`;
/// after each one, `item_done()` passes the text on once it has grown past the chunk size.
/// The destructor passes on what is left.
class OutputBuffer {
  public:
    /// Text is passed on in pieces of about this many bytes.
    static constexpr std::size_t chunk = std::size_t{1} << 16;

    /// A buffer writing to `out`, which must outlive it.
    explicit OutputBuffer(std::ostream& out) : out_(out) { text_.reserve(chunk + chunk / 4); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    /// Passes on what is left.
    ~OutputBuffer() { flush(); }

    /// The text not yet passed on, to append to.
    [[nodiscard]] std::string& text() noexcept { return text_; }

    /// Passes the text on if it has reached the chunk size.
    void item_done() {
        if (text_.size() >= chunk) {
            flush();
        }
    }

    /// Passes the text on.
    void flush() {
        if (!text_.empty()) {
            out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
            text_.clear();
        }
    }

  private:
    std::ostream& out_;
    std::string text_;
};

}  // namespace vorn_report

#endif
