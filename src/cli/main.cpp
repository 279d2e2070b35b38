// The vorn command: argument handling only. `vorn generate` turns grammar sources into a C++
// parser; see `vorn --help`.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "generator/derive_parser.hpp"
#include "generator/parse_derive.hpp"
#include "meta/failure.hpp"

#ifndef VORN_VERSION
#define VORN_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view overview =
    "vorn: a PEG parser generator for C++\n"
    "\n"
    "usage: vorn generate --name NAME [options]   generate a parser from a grammar\n"
    "       vorn --help                           show this text\n"
    "       vorn --version                        show the version\n"
    "\n";

constexpr std::string_view generate_details =
    "\n"
    "  --name NAME            the parser type (a C++ identifier)\n"
    "  --namespace NS         put everything in namespace NS (e.g. acme::json)\n"
    "  --grammar PATH         a grammar file, resolved against the manifest directory and then\n"
    "                         its src/ subdirectory; may be repeated\n"
    "  --grammar-inline TEXT  grammar text; may be repeated, mixed with --grammar in order\n"
    "  --manifest-dir DIR     where grammar paths resolve (default: $VORN_MANIFEST_DIR, else .)\n"
    "  --out PREFIX           write PREFIX.hpp and PREFIX.cpp\n"
    "  --header FILE          write the header to FILE (with --source, or --header-only)\n"
    "  --source FILE          write the source to FILE\n"
    "  --header-only          write one header holding everything\n"
    "  --no-include-grammar   do not embed the grammar texts in the header\n"
    "  --depfile FILE         write a Make/Ninja dependency file listing the grammar files\n";

// Note [writing a file in one piece]
// A file is written with one `write` of its whole text (a loop only for a partial write),
// with the blocks for it allocated first. Renaming a file over an existing one makes ext4
// allocate the new file's blocks there and then, before the rename returns, so that a crash
// cannot leave an empty file behind; blocks allocated up front leave it nothing to do. Where
// the file system cannot allocate ahead, the write goes on as usual.

// A file written next to its destination and renamed into place once everything succeeded,
// so that a failed run leaves no partial output.
class PendingFile {
  public:
    PendingFile(fs::path target, const std::string& text) : target_(std::move(target)) {
        temporary_ = target_;
        temporary_ += ".vorn-tmp";
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            temporary_.clear();
            fail(std::strerror(error));
        }
        // See Note [writing a file in one piece].
#if defined(__linux__)
        if (!text.empty()) {
            static_cast<void>(::fallocate(fd, 0, 0, static_cast<off_t>(text.size())));
        }
#endif
        const char* next = text.data();
        std::size_t left = text.size();
        int error = 0;
        while (left > 0 && error == 0) {
            const ssize_t written = ::write(fd, next, left);
            if (written < 0) {
                error = errno == EINTR ? 0 : errno;
            } else {
                next += written;
                left -= static_cast<std::size_t>(written);
            }
        }
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            discard();
            fail(std::strerror(error));
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept
        : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
        other.temporary_.clear();
    }
    ~PendingFile() {
        discard();
    }

    void commit() {
        std::error_code error;
        fs::rename(temporary_, target_, error);
        if (error) {
            fail(error.message());
        }
        temporary_.clear();
    }

    // Removes the committed file again.
    void remove_target() noexcept {
        std::error_code ignored;
        fs::remove(target_, ignored);
    }

  private:
    [[noreturn]] void fail(const std::string& reason) const {
        throw vorn_meta::Failure("cannot write " + target_.string() + ": " + reason);
    }
    void discard() noexcept {
        if (!temporary_.empty()) {
            std::error_code ignored;
            fs::remove(temporary_, ignored);
        }
    }

    fs::path target_;
    fs::path temporary_;
};

// A path in Make/Ninja dependency syntax, quoted as compilers write their dependency files: a
// space gets a backslash and the backslashes just before it are doubled (2N+1 backslashes and a
// space read as N backslashes and a space), `#` gets a backslash, `$` is doubled. Any other
// backslash stands for itself in both tools, so it is written as it is.
std::string depfile_path(const fs::path& path) {
    std::string out;
    std::size_t backslashes = 0;
    for (const char c : path.string()) {
        if (c == ' ') {
            out.append(backslashes + 1, '\\');
        } else if (c == '#') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
    }
    return out;
}

// Note [leaving the trees to the system]
// A large grammar's rule trees are hundreds of thousands of small allocations, and freeing
// them one by one takes about as long as optimizing them did. Once the files are in place the
// command has nothing left to do, so `generate` ends the process right there: `std::exit`
// flushes the standard streams and runs the destructors of static objects but destroys no
// local object, so the trees (kept to the end by `derive_parser`) go back to the operating
// system with the rest of the process, at once. Every file is closed by then; nothing else
// owns a resource the system does not reclaim by itself.
[[noreturn]] void generate(const std::vector<std::string_view>& arguments) {
    const vorn_generator::GenerateCommand command = vorn_generator::parse_derive(arguments);
    const vorn_generator::DerivedParser parser = vorn_generator::derive_parser(command);

    std::vector<PendingFile> files;
    files.emplace_back(command.header, parser.code.header);
    if (command.source) {
        files.emplace_back(*command.source, parser.code.source);
    }
    if (command.depfile) {
        std::string rule = depfile_path(command.header);
        if (command.source) {
            rule += " " + depfile_path(*command.source);
        }
        rule += ":";
        for (const fs::path& dependency : parser.grammar_paths) {
            rule += " " + depfile_path(fs::absolute(dependency).lexically_normal());
        }
        files.emplace_back(*command.depfile, rule + "\n");
    }
    // A rename can still fail (a directory in the way): then the files already renamed into
    // place are removed again, so that a failed run leaves no output at all.
    std::size_t committed = 0;
    try {
        for (; committed < files.size(); ++committed) {
            files[committed].commit();
        }
    } catch (...) {
        for (std::size_t i = 0; i < committed; ++i) {
            files[i].remove_target();
        }
        throw;
    }
    // See Note [leaving the trees to the system].
    std::cout.flush();
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        if (arguments.empty()) {
            throw vorn_generator::UsageError("a command is required");
        }
        if (arguments[0] == "--help" || arguments[0] == "-h") {
            std::cout << overview << vorn_generator::generate_usage() << '\n' << generate_details;
            return 0;
        }
        if (arguments[0] == "--version") {
            std::cout << "vorn " << VORN_VERSION << '\n';
            return 0;
        }
        if (arguments[0] != "generate") {
            throw vorn_generator::UsageError("unknown command " + std::string(arguments[0]));
        }
        if (arguments.size() == 2 && (arguments[1] == "--help" || arguments[1] == "-h")) {
            std::cout << vorn_generator::generate_usage() << '\n' << generate_details;
            return 0;
        }
        generate({arguments.begin() + 1, arguments.end()});
    } catch (const vorn_generator::UsageError& e) {
        std::cerr << "error: " << e.what() << "\n\n" << vorn_generator::generate_usage() << '\n';
        return 2;
    } catch (const vorn_meta::Failure& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "error: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        // A contract violation inside vorn: a bug, reported as such rather than as a crash.
        std::cerr << "error: internal error: " << e.what() << '\n';
        return 1;
    }
}
