#ifndef VORN_LSP_SERVER_HPP
#define VORN_LSP_SERVER_HPP

#include <iosfwd>
#include <string>

#include "lsp/document.hpp"
#include "lsp/json_rpc.hpp"

namespace vorn_lsp {

/// The grammar language server: reads messages from one stream and writes to another until the
/// client says `exit` or the input ends.
///
/// Lifecycle: requests before `initialize` are answered `ServerNotInitialized` and
/// notifications before it are dropped (but `exit`); after `shutdown` every request is
/// answered `InvalidRequest`. The run's status is 0 when `shutdown` came before the end (an
/// `exit` or the end of the input), 1 otherwise. Text that is no JSON is answered `ParseError`
/// with a null id, as is a header block without a usable length; a message over
/// `max_body_size` is dropped and answered `InvalidRequest` with a null id. Open documents are
/// analysed as they open and change, and their diagnostics published then (and emptied when
/// they close). `$/cancelRequest` is accepted: every request is answered before the next is
/// read, so there is never one to cancel.
class Server {
  public:
    /// A server reading `in` and writing `out`, naming itself with `version`.
    Server(std::istream& in, std::ostream& out, std::string version);

    /// Serves until `exit` or the end of the input; returns the run's status.
    [[nodiscard]] int run();

  private:
    void send(const Json& message);
    void publish(const std::string& uri, const Document* document);
    void register_lifecycle();
    void register_documents();
    void register_features();
    [[nodiscard]] const Document& document_of(const Json& params) const;

    std::istream& in_;
    std::ostream& out_;
    std::string version_;
    Dispatcher dispatcher_;
    DocumentStore documents_;
    bool initialized_ = false;
    bool shut_down_ = false;
    bool exit_ = false;
};

}  // namespace vorn_lsp

#endif
