#ifndef VORN_CLI_PENDING_FILE_HPP
#define VORN_CLI_PENDING_FILE_HPP

#include <filesystem>
#include <string>

namespace vorn_cli {

// Note [writing a file in one piece]
// A file is written with one `write` of its whole text (a loop only for a partial write),
// with the blocks for it allocated first. Renaming a file over an existing one makes ext4
// allocate the new file's blocks there and then, before the rename returns, so that a crash
// cannot leave an empty file behind; blocks allocated up front leave it nothing to do. Where
// the file system cannot allocate ahead, the write goes on as usual.

/// A file written next to its destination and renamed into place once everything succeeded,
/// so that a failed run leaves no partial output. Every failure throws `vorn_base::Failure`
/// ("cannot write PATH: REASON"). Movable, not copyable; the temporary file is removed when
/// the object is destroyed uncommitted.
class PendingFile {
  public:
    /// Writes `text` to `target` followed by ".vorn-tmp" (see Note [writing a file in one
    /// piece]).
    PendingFile(std::filesystem::path target, const std::string& text);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    /// Takes over `other`'s temporary file.
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    /// Removes the temporary file unless it was committed.
    ~PendingFile();

    /// Renames the temporary file to the target.
    void commit();

    /// Removes the committed file again.
    void remove_target() noexcept;

  private:
    [[noreturn]] void fail(const std::string& reason) const;
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
};

/// Writes `text` over the file at `path` (through a symbolic link, to the file it names) in one
/// step, as a `PendingFile` committed at once, with the permissions the file had. Throws
/// `vorn_base::Failure` as `PendingFile` does.
void replace_file(const std::string& path, const std::string& text);

}  // namespace vorn_cli

#endif
