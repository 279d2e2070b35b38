/*
 * Runs a language server session as a loop that reads a message, checks and parses it, hands it to
 * the dispatcher and writes back the answer, if there is one. The constructor fills the dispatcher
 * with handlers, which share the open documents and the lifecycle flags. Document notifications
 * update the store and publish diagnostics straight away, while feature requests look their
 * document up in the store and return a result. The flags decide what is accepted, when the loop
 * stops and which status it returns.
 */
#include "lsp/server.hpp"

#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "lsp/features.hpp"
#include "lsp/transport.hpp"

namespace vorn_lsp {

namespace {

// The protocol's TextDocumentSyncKind for sending the whole text on every change.
constexpr int full_sync = 1;

// The reference points into `params` and lives no longer than it does. A missing field or a URI
// that is not a string throws.
const std::string& uri_of(const Json& params) {
    return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

// Keep this in step with the handlers registered below, since a client relies on it to decide
// which requests to send.
Json capabilities() {
    return Json{
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", full_sync}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"hoverProvider", true},
        {"completionProvider", Json::object()},
        {"renameProvider", {{"prepareProvider", true}}},
        {"documentSymbolProvider", true},
        {"documentFormattingProvider", true},
    };
}

}  // namespace

Server::Server(std::istream& in, std::ostream& out, std::string version)
    : in_(in), out_(out), version_(std::move(version)) {
    // The gate and the handlers capture `this`, so the server must stay at one address while they
    // are in use.
    dispatcher_.set_gate([this](const std::string& method) -> std::optional<RpcError> {
        // Shutdown is tested first, so even a second `initialize` gets the shutdown error after
        // it.
        if (shut_down_) {
            return RpcError(ErrorCode::InvalidRequest, "the server is shut down");
        }
        if (!initialized_ && method != "initialize") {
            return RpcError(ErrorCode::ServerNotInitialized, "the server is not initialized");
        }
        return std::nullopt;
    });
    register_lifecycle();
    register_documents();
    register_features();
}

void Server::send(const Json& message) {
    write_message(out_, serialize(message));
}

// A null `document` sends an empty list without a version, which clears what the client shows for
// a closed file.
void Server::publish(const std::string& uri, const Document* document) {
    Json params{{"uri", uri}, {"diagnostics", Json::array()}};
    if (document != nullptr) {
        params["diagnostics"] = diagnostics(*document);
        params["version"] = document->version();
    }
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", std::move(params)}});
}

void Server::register_lifecycle() {
    dispatcher_.on_request("initialize", [this](const Json&) -> Json {
        if (initialized_) {
            throw RpcError(ErrorCode::InvalidRequest, "the server is initialized already");
        }
        // Set by the request itself, so messages that follow are accepted without waiting for the
        // client's `initialized` notification.
        initialized_ = true;
        return {{"capabilities", capabilities()},
                {"serverInfo", {{"name", "vorn"}, {"version", version_}}}};
    });
    dispatcher_.on_request("shutdown", [this](const Json&) -> Json {
        // Only the flag changes here; the loop goes on reading until `exit` or the end of the
        // input.
        shut_down_ = true;
        return nullptr;
    });
    // There is no check of `initialized_`, so a client can leave before initializing; the status
    // is then 1.
    dispatcher_.on_notification("exit", [this](const Json&) { exit_ = true; });
}

void Server::register_documents() {
    dispatcher_.on_notification("textDocument/didOpen", [this](const Json& params) {
        if (!initialized_) {
            return;
        }
        const Json& item = params.at("textDocument");
        const std::string& uri = item.at("uri").get_ref<const std::string&>();
        publish(uri, &documents_.open(uri, item.at("text").get<std::string>(),
                                      item.value("version", std::int64_t{0})));
    });
    dispatcher_.on_notification("textDocument/didChange", [this](const Json& params) {
        if (!initialized_) {
            return;
        }
        const std::string& uri = uri_of(params);
        const Json& changes = params.at("contentChanges");
        if (!changes.is_array() || changes.empty()) {
            return;
        }
        // The server asks for whole texts, but takes ranged changes too.
        const Document* current = documents_.find(uri);
        // Changes to a URI that is not open apply to empty text, and the call to open below then
        // adds it. The new text is complete before the store is updated, and `current` is not used
        // after that.
        std::string text = apply_changes(current ? current->text() : std::string(), changes);
        const std::int64_t version = params.at("textDocument").value("version", std::int64_t{0});
        publish(uri, &documents_.open(uri, std::move(text), version));
    });
    dispatcher_.on_notification("textDocument/didClose", [this](const Json& params) {
        if (!initialized_) {
            return;
        }
        const std::string& uri = uri_of(params);
        documents_.close(uri);
        // `uri` refers to the message, not to the stored document, so it is still valid after the
        // close.
        publish(uri, nullptr);
    });
}

// Throws instead of returning null, so the feature functions can count on an open document.
const Document& Server::document_of(const Json& params) const {
    const Document* document = documents_.find(uri_of(params));
    if (document == nullptr) {
        throw RpcError(ErrorCode::InvalidParams, "the document is not open");
    }
    return *document;
}

void Server::register_features() {
    const auto add = [this](const char* method, Json (*feature)(const Document&, const Json&)) {
        // `feature` is captured by copy because the handler outlives this call of `add`.
        dispatcher_.on_request(method, [this, feature](const Json& params) {
            return feature(document_of(params), params);
        });
    };
    add("textDocument/definition", definition);
    add("textDocument/references", references);
    add("textDocument/hover", hover);
    add("textDocument/completion", completion);
    add("textDocument/prepareRename", prepare_rename);
    // Registered directly because rename also takes the URI, which does not fit the signature
    // `add` expects; the two below take no params.
    dispatcher_.on_request("textDocument/rename", [this](const Json& params) {
        return rename(document_of(params), uri_of(params), params);
    });
    dispatcher_.on_request("textDocument/documentSymbol", [this](const Json& params) {
        return document_symbols(document_of(params));
    });
    dispatcher_.on_request("textDocument/formatting",
                           [this](const Json& params) { return formatting(document_of(params)); });
}

int Server::run() {
    while (!exit_) {
        Incoming incoming = read_message(in_);
        switch (incoming.kind) {
            case Incoming::Kind::End:
                return shut_down_ ? 0 : 1;
            case Incoming::Kind::BadHeader:
                send(error_message(nullptr, ErrorCode::ParseError, incoming.body));
                continue;
            case Incoming::Kind::TooLarge:
                send(error_message(nullptr, ErrorCode::InvalidRequest, "the message is too large"));
                continue;
            case Incoming::Kind::Message:
                // Leaves only the switch. The other cases return or continue, so just whole
                // messages reach the checks below.
                break;
        }
        // Checked on the raw text before parsing, so a message nested too deeply is never built
        // into a tree.
        if (nested_deeper_than(incoming.body, max_message_depth)) {
            send(error_message(nullptr, ErrorCode::ParseError,
                               "the message nests arrays and objects more than " +
                                   std::to_string(max_message_depth) + " deep"));
            continue;
        }
        // The `false` turns parse exceptions off. This call is outside the try block, so a throw
        // here would end the session instead of giving a ParseError answer.
        const Json message = Json::parse(incoming.body, nullptr, false);
        if (message.is_discarded()) {
            send(error_message(nullptr, ErrorCode::ParseError, "the message is not JSON"));
            continue;
        }
        std::optional<Json> answer;
        try {
            answer = dispatcher_.dispatch(message);
        } catch (const std::exception& e) {
            // An exception that gets here is answered only if the message has both an id and a
            // method. For a notification, such as a didOpen without its text, it is dropped and
            // the loop goes on.
            const auto id = message.find("id");
            if (id != message.end() && message.contains("method")) {
                answer = error_message(*id, ErrorCode::InternalError, e.what());
            }
        }
        if (answer) {
            send(*answer);
        }
    }
    return shut_down_ ? 0 : 1;
}

}  // namespace vorn_lsp
