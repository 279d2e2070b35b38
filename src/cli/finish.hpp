#ifndef VORN_CLI_FINISH_HPP
#define VORN_CLI_FINISH_HPP

namespace vorn_cli {

// Note [leaving the trees to the system]
// A large grammar's rule trees are hundreds of thousands of small allocations, and freeing
// them one by one takes about as long as optimizing them did. Once a command has written its
// output it has nothing left to do, so every command ends the process right there, through
// `finish`: `std::exit` flushes the standard streams and runs the destructors of static
// objects but destroys no local object, so the trees (kept to the end by `derive_parser`, and
// by `check` and `parse` in their own frames) go back to the operating system with the rest of
// the process, at once. Every file is closed by then; nothing else owns a resource the system
// does not reclaim by itself.

/// Ends the process with `status` once the standard output is flushed (see Note [leaving the
/// trees to the system]). When the standard output could not be written (a full disk, a
/// closed pipe), says so on the standard error and ends with status 1 instead.
[[noreturn]] void finish(int status);

}  // namespace vorn_cli

#endif
