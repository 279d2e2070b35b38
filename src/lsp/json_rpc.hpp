#ifndef VORN_LSP_JSON_RPC_HPP
#define VORN_LSP_JSON_RPC_HPP

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vorn_lsp {

/// The JSON value type of the protocol's messages.
using Json = nlohmann::json;

/// The error codes of JSON-RPC and of the language server protocol that the server answers.
enum class ErrorCode : int {
    ParseError = -32700,            ///< the message is no JSON
    InvalidRequest = -32600,        ///< JSON, but no request (or one after `shutdown`)
    MethodNotFound = -32601,        ///< a request of a method the server does not have
    InvalidParams = -32602,         ///< a request whose parameters are not of the right shape
    InternalError = -32603,         ///< the server failed
    ServerNotInitialized = -32002,  ///< a request before `initialize`
    RequestFailed = -32803,         ///< a well-formed request the server refuses (a bad rename)
};

/// What a request handler throws to answer with an error.
class RpcError : public std::runtime_error {
  public:
    /// An error answer of `code` and `message`.
    RpcError(ErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    /// The error's code.
    [[nodiscard]] ErrorCode code() const noexcept { return code_; }

  private:
    ErrorCode code_;
};

/// The deepest nesting of arrays and objects an incoming message may have. The protocol's
/// messages nest a handful of levels; a message nested far deeper would cost memory for every
/// level before its meaning could be looked at.
inline constexpr std::size_t max_message_depth = 512;

/// True if the JSON text `body` nests arrays and objects more than `depth` deep. Brackets
/// inside strings do not count; a text that is no JSON is measured all the same, so that this
/// can run before the parse. Linear in `body`'s size, and needs no memory.
[[nodiscard]] bool nested_deeper_than(std::string_view body, std::size_t depth) noexcept;

/// The answer to the request `id` with `result`.
[[nodiscard]] Json result_message(const Json& id, Json result);

/// The error answer to the request `id` (null when it is not known).
[[nodiscard]] Json error_message(const Json& id, ErrorCode code, const std::string& message);

/// A message as text for the wire: JSON with any text that is not UTF-8 replaced, so that
/// writing never fails.
[[nodiscard]] std::string serialize(const Json& message);

/// Routes JSON-RPC messages to the handlers of their methods.
///
/// A request (a message with `method` and `id`) gets the answer of its handler: what it returns
/// is the result, an `RpcError` it throws is the error, missing parameters or a parameter of the
/// wrong JSON type is `InvalidParams` (with a message of ours naming the method), anything else
/// `InternalError`. A request of a method without a handler gets `MethodNotFound`. A notification
/// (a `method` without `id`) runs its handler, whose failures and whose absence go unanswered, as
/// notifications are. Answers from the client (an `id` without `method`) are ignored. What is no
/// message object is `InvalidRequest` with a null id.
class Dispatcher {
  public:
    /// Handles a request's parameters (null when it has none) and returns the result.
    using RequestHandler = std::function<Json(const Json& params)>;
    /// Handles a notification's parameters (null when it has none).
    using NotificationHandler = std::function<void(const Json& params)>;
    /// Decides, before any handler runs, whether a request of `method` is answered by its
    /// handler: nothing lets it run; an error is answered instead.
    using Gate = std::function<std::optional<RpcError>(const std::string& method)>;

    /// Sets the handler of the requests of `method`.
    void on_request(const std::string& method, RequestHandler handler);
    /// Sets the handler of the notifications of `method`.
    void on_notification(const std::string& method, NotificationHandler handler);
    /// Sets the gate every request passes; without one, every request runs.
    void set_gate(Gate gate) { gate_ = std::move(gate); }

    /// The answer to `message`, or nothing for a notification or an answer.
    [[nodiscard]] std::optional<Json> dispatch(const Json& message) const;

  private:
    std::map<std::string, RequestHandler, std::less<>> requests_;
    std::map<std::string, NotificationHandler, std::less<>> notifications_;
    Gate gate_;
};

}  // namespace vorn_lsp

#endif
