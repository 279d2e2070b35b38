/*
 * Writes a text to a temporary file beside its target and then renames it over the target, so that
 * a reader finds the old content or the new, never a part. A non-empty `temporary_` means this
 * object still has a file to clean up: the constructor sets it, `commit` and a move clear it, and
 * the destructor removes whatever it still names. `replace_file` does the whole sequence for one
 * existing path, keeping its links and permissions.
 */
#include "cli/pending_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/failure.hpp"

namespace vorn_cli {

namespace fs = std::filesystem;

PendingFile::PendingFile(fs::path target, const std::string& text) : target_(std::move(target)) {
    // The same directory means the same file system, which a rename needs: `a.hpp` is written as
    // `a.hpp.vorn-tmp`.
    temporary_ = target_;
    temporary_ += ".vorn-tmp";
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved first, because later calls may overwrite `errno`.
        const int error = errno;
        temporary_.clear();
        fail(std::strerror(error));
    }
    // See Note [writing a file in one piece].
#if defined(__linux__)
    if (!text.empty()) {
        // Only a reservation: its result is ignored, since the writes below report a real lack of
        // space.
        static_cast<void>(::fallocate(fd, 0, 0, static_cast<off_t>(text.size())));
    }
#endif
    const char* next = text.data();
    std::size_t left = text.size();
    int error = 0;
    while (left > 0 && error == 0) {
        // May write less than asked: if 4 of 10 bytes go out, the next round starts 4 further on
        // with 6 left. An interrupted call leaves `error` at 0 and is simply repeated.
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            error = errno == EINTR ? 0 : errno;
        } else {
            next += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    // Closing can reveal a write error that was delayed; an earlier error takes precedence.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        // The destructor does not run when a constructor throws, so the temporary file has to be
        // removed here.
        discard();
        fail(std::strerror(error));
    }
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
    // A moved-from path has no guaranteed value; without this, `other` could delete the file now
    // owned here.
    other.temporary_.clear();
}

PendingFile::~PendingFile() {
    discard();
}

void PendingFile::commit() {
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) {
        // `temporary_` is still set, so the destructor removes the file after a failed rename.
        fail(error.message());
    }
    temporary_.clear();
}

void PendingFile::remove_target() noexcept {
    std::error_code ignored;
    fs::remove(target_, ignored);
}

void PendingFile::fail(const std::string& reason) const {
    throw vorn_base::Failure("cannot write " + target_.string() + ": " + reason);
}

void PendingFile::discard() noexcept {
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

void replace_file(const std::string& path, const std::string& text) {
    std::error_code error;
    fs::path target = path;
    // Renaming over a link would replace the link itself, so the file it leads to becomes the
    // target. A link that cannot be resolved is replaced.
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (!error) {
            target = resolved;
        }
    }
    // Read before the rename puts a new file, with its own permissions, in the old one's place.
    const fs::perms permissions = fs::status(target, error).permissions();
    PendingFile file(target, text);
    if (!error) {
        // The temporary file is named after the target.
        fs::permissions(target.string() + ".vorn-tmp", permissions, error);
    }
    file.commit();
}

}  // namespace vorn_cli
