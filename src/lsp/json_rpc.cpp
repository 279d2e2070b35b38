/*
 * Measures, builds, writes and routes JSON-RPC messages. `dispatch` sorts a message by whether it
 * has a method and an id: a notification runs its handler and returns nothing, while a request
 * passes the gate, then the handler lookup, then the handler, whose exceptions become error
 * answers. It only reads the handler maps and the gate, so these must be set before the messages
 * that need them arrive.
 */
#include "lsp/json_rpc.hpp"

#include <exception>
#include <new>
#include <utility>

namespace vorn_lsp {

bool nested_deeper_than(std::string_view body, std::size_t depth) noexcept {
    std::size_t open = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character, which may be `"`
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Counts the bracket before comparing, so exactly `depth` levels pass: with depth 2,
            // `[[1]]` gives false, while `[[[` gives true at its third bracket, with the rest
            // unread.
            if (++open > depth) {
                return true;
            }
        } else if ((c == ']' || c == '}') && open > 0) {
            // The check for `open > 0` keeps a stray closer from wrapping the unsigned count.
            // Kinds are not matched: `[}` brings the count back to 0.
            --open;
        }
    }
    return false;
}

Json result_message(const Json& id, Json result) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json error_message(const Json& id, ErrorCode code, const std::string& message) {
    return Json{{"jsonrpc", "2.0"},
                {"id", id},
                {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}

std::string serialize(const Json& message) {
    // Indent -1 puts the message on one line; `false` keeps non-ASCII characters as UTF-8 instead
    // of escaping them.
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Dispatcher::on_request(const std::string& method, RequestHandler handler) {
    requests_[method] = std::move(handler);
}

void Dispatcher::on_notification(const std::string& method, NotificationHandler handler) {
    notifications_[method] = std::move(handler);
}

std::optional<Json> Dispatcher::dispatch(const Json& message) const {
    if (!message.is_object()) {
        return error_message(nullptr, ErrorCode::InvalidRequest, "a message must be an object");
    }
    const auto method = message.find("method");
    const auto id = message.find("id");
    // A null id counts as present, so such a message is a request and is answered; an id of 1.5 is
    // refused.
    const bool valid_id =
        id != message.end() && (id->is_string() || id->is_number_integer() || id->is_null());
    if (method == message.end() || !method->is_string()) {
        if (id != message.end() && method == message.end()) {
            return std::nullopt;  // an answer to a request of ours: there are none
        }
        // A method that is not a string ends here too: `{"id": 7, "method": 5}` is answered under
        // id 7.
        return error_message(valid_id ? *id : Json(nullptr), ErrorCode::InvalidRequest,
                             "a message must have a method");
    }
    if (id != message.end() && !valid_id) {
        return error_message(nullptr, ErrorCode::InvalidRequest,
                             "a request's id must be a string or an integer");
    }
    const std::string& name = method->get_ref<const std::string&>();
    const auto params_at = message.find("params");
    const Json params = params_at == message.end() ? Json(nullptr) : *params_at;
    // Notifications leave before the gate is asked, so it cannot hold them back.
    if (id == message.end()) {
        const auto handler = notifications_.find(name);
        if (handler != notifications_.end()) {
            try {
                handler->second(params);
            } catch (const std::exception&) {
                // A notification has no answer to carry its failure.
            }
        }
        return std::nullopt;
    }
    // Asked before the lookup, so a refused method gets the gate's error even if it has no
    // handler.
    if (gate_) {
        if (std::optional<RpcError> refusal = gate_(name)) {
            return error_message(*id, refusal->code(), refusal->what());
        }
    }
    const auto handler = requests_.find(name);
    if (handler == requests_.end()) {
        return error_message(*id, ErrorCode::MethodNotFound, "unknown method " + name);
    }
    // The catches go from specific to general: the first three types derive from `std::exception`,
    // so that clause must stay last or it would take their errors.
    try {
        return result_message(*id, handler->second(params));
    } catch (const RpcError& e) {
        return error_message(*id, e.code(), e.what());
    } catch (const nlohmann::json::exception&) {
        // The library's own message names its internals (`[json.exception.type_error.304]`),
        // nothing a client's user can act on.
        return error_message(*id, ErrorCode::InvalidParams,
                             "the params of " + name + " are missing or not of the right shape");
    } catch (const std::bad_alloc&) {
        return error_message(*id, ErrorCode::InternalError, "out of memory");
    } catch (const std::exception& e) {
        return error_message(*id, ErrorCode::InternalError, e.what());
    }
}

}  // namespace vorn_lsp
