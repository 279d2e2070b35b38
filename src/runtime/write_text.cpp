/*
 * Streams text with `operator<<`, so the stream's width and fill apply.
 */
#include "vorn/write_text.hpp"

#include <ostream>

namespace vorn {

std::ostream& write_text(std::ostream& out, std::string_view text) {
    return out << text;
}

}  // namespace vorn
