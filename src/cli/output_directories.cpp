/*
 * Creates the directories missing above output files and takes them away again unless the run is
 * declared a success. `make_parents` records each directory as soon as it is made, so the
 * destructor can undo even a call that failed halfway. `keep` empties that record, which leaves
 * the destructor nothing to do. Files written there must be gone before the destructor runs, since
 * a directory that is not empty stays.
 */
#include "cli/output_directories.hpp"

#include <system_error>

#include "base/failure.hpp"

namespace vorn_cli {

namespace fs = std::filesystem;

OutputDirectories::~OutputDirectories() {
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
        std::error_code ignored;
        fs::remove(*made, ignored);  // only an empty directory goes
    }
}

void OutputDirectories::make_parents(const fs::path& file) {
    // The missing ancestors, innermost first.
    std::vector<fs::path> missing;
    // For `out/a/b/x.cpp` with only `out` present, this collects `out/a/b`, then `out/a`, and
    // stops at `out`.
    for (fs::path directory = file.parent_path(); !directory.empty();
         directory = directory.parent_path()) {
        std::error_code error;
        // Does not follow links, so a dangling link counts as present and is not replaced.
        if (fs::symlink_status(directory, error).type() != fs::file_type::not_found) {
            break;
        }
        missing.push_back(directory);
        // A root directory is its own parent; without this check the walk could go on forever.
        if (directory == directory.parent_path()) {
            break;
        }
    }
    for (auto directory = missing.rbegin(); directory != missing.rend(); ++directory) {
        std::error_code error;
        if (!fs::create_directory(*directory, error)) {
            if (!error) {
                continue;  // made meanwhile by someone else: not ours to remove
            }
            throw vorn_base::Failure("cannot write " + file.string() + ": " + error.message());
        }
        made_.push_back(*directory);
    }
}

void OutputDirectories::keep() noexcept {
    made_.clear();
}

}  // namespace vorn_cli
