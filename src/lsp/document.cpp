/*
 * Translates between protocol positions and byte offsets, applies a client's edits to a text, and
 * keeps the open documents. A changed text becomes a new Document, which builds its line index and
 * analysis once in its constructor. The store owns the documents and replaces them whole.
 */
#include "lsp/document.hpp"

#include <algorithm>
#include <utility>

namespace vorn_lsp {

namespace {

// A non-negative integer member of a position.
std::size_t position_field(const Json& position, const char* name) {
    const auto field = position.find(name);
    // The end test must come first, as the iterator may not be dereferenced there. A number such
    // as 1.0 is refused too, being no integer in JSON terms.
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

TextPosition text_position(const Json& position) {
    if (!position.is_object()) {
        throw RpcError(ErrorCode::InvalidParams, "a position must be an object");
    }
    return {position_field(position, "line"), position_field(position, "character")};
}

std::string apply_changes(std::string text, const Json& changes) {
    for (const Json& change : changes) {
        const std::string& replacement = change.at("text").get_ref<const std::string&>();
        const auto range = change.find("range");
        if (range == change.end()) {
            text = replacement;
            continue;
        }
        // Built anew for each ranged change, because its positions count in the text the earlier
        // changes left.
        const LineIndex lines(text);
        std::size_t start = lines.offset(text_position(range->at("start")));
        std::size_t end = lines.offset(text_position(range->at("end")));
        // The offsets are unsigned, so without the swap end - start would wrap to a huge length.
        if (end < start) {
            std::swap(start, end);
        }
        text.replace(start, end - start, replacement);
    }
    return text;
}

// Members are initialised in the order the class declares them, so text_ must stay declared before
// lines_ and analysis_, which are built from it.
Document::Document(std::string text, std::int64_t version)
    : text_(std::move(text)), version_(version), lines_(text_), analysis_(analyze_grammar(text_)) {}

Json Document::range(const ByteRange& range) const {
    return Json{{"start", position_json(lines_.position(range.start))},
                {"end", position_json(lines_.position(range.end))}};
}

std::size_t Document::offset(const Json& position) const {
    return lines_.offset(text_position(position));
}

const Document& DocumentStore::open(const std::string& uri, std::string text,
                                    std::int64_t version) {
    // Built before the map is touched: if this throws, the document already open under the URI
    // stays in place.
    auto document = std::make_unique<Document>(std::move(text), version);
    std::unique_ptr<Document>& slot = documents_[uri];
    // Destroys the document held before, so pointers and references to it must not be kept across
    // a reopening.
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
