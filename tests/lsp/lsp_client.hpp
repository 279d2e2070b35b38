// A language client for the tests: starts the built `vorn lsp` with pipes on its standard
// input and output, frames what it sends and reads what the server answers, every read bounded
// by a timeout so that a stuck server fails its test instead of hanging the run.

#ifndef VORN_TESTS_LSP_LSP_CLIENT_HPP
#define VORN_TESTS_LSP_LSP_CLIENT_HPP

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lsp_test {

/// The protocol's JSON values.
using Json = nlohmann::json;

/// A running `vorn lsp` and the client's end of its pipes.
class LspClient {
  public:
    /// Starts the server.
    LspClient();
    LspClient(const LspClient&) = delete;
    LspClient& operator=(const LspClient&) = delete;
    /// Closes the pipes and, if the server still runs, kills it.
    ~LspClient();

    /// Writes `bytes` to the server as they are.
    void send_raw(const std::string& bytes);
    /// Writes `body` framed with its `Content-Length` header.
    void send_body(const std::string& body);
    /// Sends the request `method` with `params` and returns the answer to it (the
    /// notifications read on the way are kept for `notification`); a null JSON if none comes.
    Json request(const std::string& method, const Json& params = Json::object());
    /// Sends the notification `method` with `params`.
    void notify(const std::string& method, const Json& params = Json::object());
    /// The next message, or nothing if none comes within the timeout or the output ends.
    std::optional<Json> read_message();
    /// The first kept (else the next arriving) notification of `method`; null if none comes.
    Json notification(const std::string& method);

    /// `initialize` and `initialized`; returns the answer to `initialize`.
    Json initialize();
    /// Opens `uri` with `text` (version 1) and returns the diagnostics published for it.
    Json open(const std::string& uri, const std::string& text);

    /// Closes the server's input (as a client that goes away does).
    void close_input();
    /// Waits for the server to end and returns its exit status, or -1 if it does not end
    /// within the timeout (it is then killed).
    int wait_exit();

  private:
    pid_t pid_ = -1;
    int to_server_ = -1;
    int from_server_ = -1;
    std::string buffer_;
    std::vector<Json> notifications_;
    int next_id_ = 1;
};

/// `text` as the bytes of a JSON string literal in which every non-ASCII character is a `\u`
/// escape (a surrogate pair beyond the Basic Multilingual Plane).
std::string escaped_json_string(const std::string& text);

}  // namespace lsp_test

#endif
