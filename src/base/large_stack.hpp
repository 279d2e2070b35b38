#ifndef VORN_BASE_LARGE_STACK_HPP
#define VORN_BASE_LARGE_STACK_HPP

#include <functional>

namespace vorn_base {

/// Runs `work` on a thread of its own with a stack of 256 MiB and waits for it, passing on
/// whatever it throws; on the calling thread where no such thread can be made. See Note
/// [running on a large stack].
void run_on_large_stack(const std::function<void()>& work);

}  // namespace vorn_base

#endif
