#ifndef VORN_CLI_OUTPUT_DIRECTORIES_HPP
#define VORN_CLI_OUTPUT_DIRECTORIES_HPP

#include <filesystem>
#include <vector>

namespace vorn_cli {

/// The directories a run makes for its output files: those missing above each file are made
/// before the file is written, and removed again, deepest first, when the object is destroyed
/// without `keep()`, so that a failed run leaves no output at all. Directories that existed
/// are never touched, nor a made one that something else has filled meanwhile.
class OutputDirectories {
  public:
    OutputDirectories() = default;
    OutputDirectories(const OutputDirectories&) = delete;
    OutputDirectories& operator=(const OutputDirectories&) = delete;
    /// Removes the directories made, unless kept.
    ~OutputDirectories();

    /// Makes every missing directory above `file`. Throws `vorn_base::Failure` ("cannot write
    /// FILE: REASON") when one cannot be made, for example under a file.
    void make_parents(const std::filesystem::path& file);

    /// Keeps the directories made: the run succeeded.
    void keep() noexcept;

  private:
    std::vector<std::filesystem::path> made_;  // in the order made, outermost first
};

}  // namespace vorn_cli

#endif
