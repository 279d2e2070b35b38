#include "lsp/document.hpp"

#include <utility>

namespace vorn_lsp {

namespace {

// A non-negative integer member of a position.
std::size_t position_field(const Json& position, const char* name) {
    const auto field = position.find(name);
    if (field == position.end() || !field->is_number_integer() || *field < 0) {
        throw RpcError(ErrorCode::InvalidParams,
                       std::string("a position needs a non-negative integer ") + name);
    }
    return field->get<std::size_t>();
}

Json position_json(const TextPosition& position) {
    return Json{{"line", position.line}, {"character", position.character}};
}

}  // namespace

Document::Document(std::string text, std::int64_t version)
    : text_(std::move(text)), version_(version), lines_(text_), analysis_(analyze_grammar(text_)) {}

Json Document::range(const ByteRange& range) const {
    return Json{{"start", position_json(lines_.position(range.start))},
                {"end", position_json(lines_.position(range.end))}};
}

std::size_t Document::offset(const Json& position) const {
    if (!position.is_object()) {
        throw RpcError(ErrorCode::InvalidParams, "a position must be an object");
    }
    return lines_.offset({position_field(position, "line"), position_field(position, "character")});
}

const Document& DocumentStore::open(const std::string& uri, std::string text,
                                    std::int64_t version) {
    auto document = std::make_unique<Document>(std::move(text), version);
    std::unique_ptr<Document>& slot = documents_[uri];
    slot = std::move(document);
    return *slot;
}

void DocumentStore::close(const std::string& uri) {
    documents_.erase(uri);
}

const Document* DocumentStore::find(const std::string& uri) const {
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : found->second.get();
}

}  // namespace vorn_lsp
