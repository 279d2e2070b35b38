// Grammar text through the formatter: a grammar the front end reads formats into one that reads
// as the same rules, optimized and not, with the same doc comments, and formats again into
// itself; text the front end cannot read is refused with a `vorn_base::Failure`.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format_checks.hpp"
#include "pair_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto fault = vorn_fuzz::format_fault(text)) {
        vorn_fuzz::finding(fault->c_str());
    }
    return 0;
}
