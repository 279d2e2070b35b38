/*
 * Runs the built command in a child process and speaks framed JSON-RPC to it over two pipes. What
 * is sent goes through `send_body` to `send_raw`; what arrives collects in `buffer_`, from which
 * `read_message` cuts one message at a time. `request` and `notification` both read through it and
 * put aside in `notifications_` whatever they were not waiting for, so a message read early is
 * still found later. For an orderly end, close the input or send `exit` before `wait_exit`; the
 * destructor kills a child not yet reaped.
 */
#include "lsp_client.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace lsp_test {

namespace {

// How long a read waits for the server: generous, for sanitizer builds on a loaded machine.
constexpr int timeout_ms = 60000;

}  // namespace

LspClient::LspClient() {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // Once duplicated, the pipe ends are closed: a copy of `in_pipe[1]` left in the child
        // would keep its standard input from ever ending.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // `execl` returns only on failure. `_exit` then leaves without running the parent's exit
        // handlers in the copy, and the test sees status 127.
        execl(VORN_COMMAND, VORN_COMMAND, "lsp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    // While the parent held this write end, reads would not report the end of output after the
    // server's exit.
    close(out_pipe[1]);
    to_server_ = in_pipe[1];
    from_server_ = out_pipe[0];
    // A server that ends early must fail the test, not kill it through SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

LspClient::~LspClient() {
    close_input();
    if (from_server_ >= 0) {
        close(from_server_);
    }
    // `pid_` is -1 once `wait_exit` has reaped the child. Otherwise the kill is followed by a
    // wait, so no zombie stays behind.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// A pipe may accept only part of the bytes, hence the loop. After `close_input` this sends
// nothing.
void LspClient::send_raw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && to_server_ >= 0) {
        const ssize_t n = write(to_server_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // the server has gone; the reads will tell
        }
        done += static_cast<std::size_t>(n);
    }
}

void LspClient::send_body(const std::string& body) {
    send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

Json LspClient::request(const std::string& method, const Json& params) {
    const int id = next_id_++;
    send_body(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
    while (std::optional<Json> message = read_message()) {
        // An answer carries our id and no `method`; a request from the server could reuse the same
        // number.
        if (message->contains("id") && (*message)["id"] == id && !message->contains("method")) {
            return *message;
        }
        notifications_.push_back(std::move(*message));
    }
    return nullptr;
}

void LspClient::notify(const std::string& method, const Json& params) {
    send_body(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
}

std::optional<Json> LspClient::read_message() {
    // Appends one chunk to `buffer_`. The timeout starts anew for each chunk; false means timeout,
    // end of output or an error.
    const auto fill = [this] {
        pollfd ready{from_server_, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t n = read(from_server_, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t header_end;
    while ((header_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!fill()) {
            return std::nullopt;
        }
    }
    const std::string header = buffer_.substr(0, header_end);
    const std::size_t colon = header.find(':');
    // Takes the number after the first colon, so the length must be the first header field.
    const std::size_t length = std::stoul(header.substr(colon + 1));
    // The 4 is the blank line's "\r\n\r\n": an 18-byte header with length 17 puts the body at 22
    // and its end at 39.
    while (buffer_.size() < header_end + 4 + length) {
        if (!fill()) {
            return std::nullopt;
        }
    }
    Json message = Json::parse(buffer_.substr(header_end + 4, length));
    // Only this message goes; a chunk may already hold the start of the next.
    buffer_.erase(0, header_end + 4 + length);
    return message;
}

Json LspClient::notification(const std::string& method) {
    for (auto it = notifications_.begin(); it != notifications_.end(); ++it) {
        if ((*it)["method"] == method) {
            Json found = std::move(*it);
            notifications_.erase(it);
            return found;
        }
    }
    while (std::optional<Json> message = read_message()) {
        if (message->value("method", "") == method) {
            return *message;
        }
        notifications_.push_back(std::move(*message));
    }
    return nullptr;
}

Json LspClient::initialize() {
    Json answer =
        request("initialize",
                {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", Json::object()}});
    notify("initialized");
    return answer;
}

Json LspClient::open(const std::string& uri, const std::string& text) {
    notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}});
    // Takes the oldest unread publication whatever its `uri`, so earlier ones must have been read
    // before.
    const Json published = notification("textDocument/publishDiagnostics");
    return published.is_null() ? published : published["params"]["diagnostics"];
}

void LspClient::close_input() {
    if (to_server_ >= 0) {
        close(to_server_);
        to_server_ = -1;
    }
}

// `waitpid` has no timeout, so this polls every 5 ms. A death by signal gives 128 plus its number,
// such as 137 for SIGKILL.
int LspClient::wait_exit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Keeps the destructor from signalling a process id that the system may have reused.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

std::string escaped_json_string(const std::string& text) {
    // The JSON library writes ASCII-only output when asked to.
    return Json(text).dump(-1, ' ', true);
}

}  // namespace lsp_test
