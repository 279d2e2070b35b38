/*
 * Formats a copy of the text and compares it with the original to see whether an edit is needed.
 */
#include <string>

#include "base/failure.hpp"
#include "fmt/format.hpp"
#include "lsp/features.hpp"

namespace vorn_lsp {

Json formatting(const Document& document) {
    std::string formatted;
    try {
        formatted = vorn_fmt::format_grammar(document.text());
    } catch (const vorn_base::Failure&) {
        return Json::array();  // the diagnostics show why
    }
    if (formatted == document.text()) {
        return Json::array();
    }
    // Measured on the old text, since that is what the client's edit replaces.
    const ByteRange whole{0, document.text().size()};
    return Json::array({{{"range", document.range(whole)}, {"newText", std::move(formatted)}}});
}

}  // namespace vorn_lsp
