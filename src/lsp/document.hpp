#ifndef VORN_LSP_DOCUMENT_HPP
#define VORN_LSP_DOCUMENT_HPP

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "lsp/grammar_analysis.hpp"
#include "lsp/json_rpc.hpp"
#include "lsp/line_index.hpp"

namespace vorn_lsp {

/// A protocol `Position` as a `TextPosition`. Throws `RpcError` (`InvalidParams`) for what is
/// no position.
[[nodiscard]] TextPosition text_position(const Json& position);

/// `text` after the protocol's `contentChanges` `changes`, applied in order: a change with a
/// `range` replaces that range (positions as `LineIndex::offset` reads them, a reversed range
/// taken in text order), one without replaces the whole text. Throws for a change of the wrong
/// shape.
[[nodiscard]] std::string apply_changes(std::string text, const Json& changes);

/// One open grammar file: its text, version, lines and analysis, made once per version. Stays
/// where it was made (its index and analysis refer to its text).
class Document {
  public:
    /// The document of `text` at `version`, analysed.
    Document(std::string text, std::int64_t version);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// The text.
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    /// The version the client gave it.
    [[nodiscard]] std::int64_t version() const noexcept { return version_; }
    /// Its lines, for positions.
    [[nodiscard]] const LineIndex& lines() const noexcept { return lines_; }
    /// Its analysis.
    [[nodiscard]] const GrammarAnalysis& analysis() const noexcept { return analysis_; }

    /// `range` as a protocol `Range`.
    [[nodiscard]] Json range(const ByteRange& range) const;
    /// The byte offset of a protocol `Position` (see `LineIndex::offset`). Throws `RpcError`
    /// (`InvalidParams`) for what is no position.
    [[nodiscard]] std::size_t offset(const Json& position) const;

  private:
    std::string text_;
    std::int64_t version_;
    LineIndex lines_;
    GrammarAnalysis analysis_;
};

/// The open documents, by URI.
class DocumentStore {
  public:
    /// Opens (or replaces) the document `uri` with `text` at `version` and returns it.
    const Document& open(const std::string& uri, std::string text, std::int64_t version);
    /// Closes the document `uri`, if it is open.
    void close(const std::string& uri);
    /// The open document `uri`, or nullptr.
    [[nodiscard]] const Document* find(const std::string& uri) const;

  private:
    std::map<std::string, std::unique_ptr<Document>, std::less<>> documents_;
};

}  // namespace vorn_lsp

#endif
