/*
 * Reads a named file or the standard input whole into a string, through one shared loop over
 * `read`. The loop returns an error number instead of throwing, so the file reader can close its
 * descriptor before it throws.
 */
#include "cli/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "base/failure.hpp"
#include "cli/file_error.hpp"

namespace vorn_cli {

namespace {

// Reads `fd` to its end, growing the text from `size_hint` bytes on; returns 0, or the error
// number of the failed read.
int read_all(int fd, std::size_t size_hint, std::string& text) {
    std::size_t used = 0;
    // The extra byte leaves room for the read that finds the end: a 100-byte file fills 100 of 101
    // bytes, and the next read returns 0 without the buffer doubling.
    text.resize(size_hint > 0 ? size_hint + 1 : std::size_t{1} << 16);
    for (;;) {
        // A read into no space would return 0 and pass for the end of the input.
        if (used == text.size()) {
            text.resize(text.size() * 2);
        }
        const ssize_t got = ::read(fd, &text[used], text.size() - used);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            text.resize(used);
            return 0;
        }
        used += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string read_input_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw vorn_base::Failure(file_error(path, path, std::strerror(errno)));
    }
    struct stat info {};
    // Only a regular file's size is used; anything else starts from the default buffer.
    const std::size_t size_hint = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                                      ? static_cast<std::size_t>(info.st_size)
                                      : 0;
    std::string text;
    const int error = read_all(fd, size_hint, text);
    ::close(fd);
    if (error != 0) {
        throw vorn_base::Failure(file_error(path, path, std::strerror(error)));
    }
    return text;
}

std::string read_standard_input() {
    std::string text;
    const int error = read_all(STDIN_FILENO, 0, text);
    if (error != 0) {
        throw vorn_base::Failure(std::string("cannot read the standard input: ") +
                                 std::strerror(error));
    }
    return text;
}

}  // namespace vorn_cli
