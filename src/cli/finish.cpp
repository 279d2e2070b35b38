/*
 * Flushes standard output before testing it, as a buffered write can fail only then.
 */
#include "cli/finish.hpp"

#include <cstdlib>
#include <iostream>

namespace vorn_cli {

void finish(int status) {
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "error: cannot write the standard output\n";
        std::exit(1);
    }
    std::exit(status);
}

}  // namespace vorn_cli
