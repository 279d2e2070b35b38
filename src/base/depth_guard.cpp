/*
 * Ends a walk that nests too deeply by throwing a `Failure`, before its level is counted.
 */
#include "base/depth_guard.hpp"

#include "base/failure.hpp"

namespace vorn_base {

void DepthGuard::fail() {
    throw Failure(too_deep_message);
}

}  // namespace vorn_base
