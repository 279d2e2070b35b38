#ifndef VORN_LSP_TRANSPORT_HPP
#define VORN_LSP_TRANSPORT_HPP

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vorn_lsp {

// Note [message framing]
// Each message is a header block and a body: header lines ending in "\r\n" (a bare "\n" is
// taken too), an empty line, then exactly as many bytes as `Content-Length` says. Other header
// fields (`Content-Type`) are ignored. A header block without a usable length (none, one that
// is no number, or one too large for `std::size_t`, which no body can have) cannot be framed: the
// reader reports it and starts over at the next line, and since a line holding `Content-Length:`
// anywhere counts as that header, it finds its footing again at the next well-framed message, even
// after a stray body. A body longer than the limit (`max_body_size`) is read and dropped without
// being kept, so a huge message costs no memory.

/// The largest body `read_message` keeps: 64 MiB.
inline constexpr std::size_t max_body_size = std::size_t{64} << 20;

/// What `read_message` found.
struct Incoming {
    /// What kind of read it was.
    enum class Kind {
        Message,    ///< a whole message; `body` is its body
        BadHeader,  ///< a header block without a usable length; `body` says what was wrong
        TooLarge,   ///< a body over the limit, dropped; `body` is empty
        End,        ///< the end of the input, perhaps in the middle of a message
    };
    Kind kind = Kind::End;  ///< what was read
    std::string body;       ///< see `Kind`
};

/// Reads the next message from `in`, dropping a body longer than `max_body`. See Note [message
/// framing].
[[nodiscard]] Incoming read_message(std::istream& in, std::size_t max_body = max_body_size);

/// Writes `body` to `out` as one message, with its `Content-Length` header, and flushes.
void write_message(std::ostream& out, std::string_view body);

}  // namespace vorn_lsp

#endif
