#ifndef VORN_CLI_LARGE_STACK_HPP
#define VORN_CLI_LARGE_STACK_HPP

#include <functional>

namespace vorn_cli {

/// Runs `work` on a thread of its own with a stack of 256 MiB and waits for it, passing on
/// whatever it throws; on the calling thread where no such thread can be made. See Note
/// [running on a large stack].
void run_on_large_stack(const std::function<void()>& work);

}  // namespace vorn_cli

#endif
