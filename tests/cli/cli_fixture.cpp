// The command runner of the `Cli` fixture, and the builders of command lines and of expected
// output.

#include "cli_fixture.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#ifndef VORN_COMMAND
#error "VORN_COMMAND must name the vorn command under test"
#endif

extern char** environ;  // NOLINT: the POSIX process environment

namespace cli_test {

// Binary mode keeps the bytes as written; a file that cannot be opened reads as empty.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Outcome run_command(const fs::path& dir, const fs::path& capture, Args args, Args env,
                    const std::string& input) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // rfind at position 0 tests for a prefix. Only inherited entries are filtered, so a test
        // can still set the variable through env.
        if (std::string(*entry).rfind("VORN_MANIFEST_DIR=", 0) != 0) {
            env.emplace_back(*entry);
        }
    }
    // argv and envp point into these strings, so none may be changed or moved until execve has
    // run.
    std::string command = VORN_COMMAND;
    std::vector<char*> argv{command.data()};
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string in_path = (capture / "stdin").string();
    // The temporary stream closes at the end of this statement, so the input is completely written
    // before the child opens the file.
    std::ofstream(in_path, std::ios::binary) << input;
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();
    const std::string dir_path = dir.string();

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files are opened before chdir, so a relative capture path still resolves from the
        // test's own directory; execve comes after it, so a relative command path would resolve
        // from dir.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(dir_path.c_str()) != 0) {
            // _exit skips the exit handlers and stream buffers inherited from the test process.
            // 126 reports a failed setup, 127 below a command that could not be started.
            _exit(126);
        }
        close(in);
        close(out);
        close(err);
        execve(command.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return outcome;
    }
    int status = 0;
    // A signal can interrupt the wait before the child ends; the wait is then repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    return outcome;
}

Args generate(Args args) {
    args.insert(args.begin(), "generate");
    return args;
}

Args check(Args args) {
    args.insert(args.begin(), "check");
    return args;
}

Args fmt(Args args) {
    args.insert(args.begin(), "fmt");
    return args;
}

Args test(Args args) {
    args.insert(args.begin(), "test");
    return args;
}

Args parse(Args args) {
    args.insert(args.begin(), "parse");
    return args;
}

std::string place(int offset, int line, int column) {
    return "{\"offset\":" + std::to_string(offset) + ",\"line\":" + std::to_string(line) +
           ",\"column\":" + std::to_string(column) + "}";
}

std::string json_pair(const std::string& rule, const std::string& start, const std::string& end,
                      const std::string& rest) {
    // The object is left open here: rest has to bring the closing brace.
    return "{\"rule\":\"" + rule + "\",\"start\":" + start + ",\"end\":" + end + "," + rest;
}

std::string json_leaf(const std::string& rule, const std::string& start, const std::string& end,
                      const std::string& text) {
    // text goes in as given, so the caller passes it already quoted and escaped.
    return json_pair(rule, start, end, "\"text\":" + text + ",\"children\":[]}");
}

}  // namespace cli_test
