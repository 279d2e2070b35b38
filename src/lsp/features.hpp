#ifndef VORN_LSP_FEATURES_HPP
#define VORN_LSP_FEATURES_HPP

#include "lsp/document.hpp"
#include "lsp/json_rpc.hpp"

/// The language features of the grammar server, one per file: each takes the document a request
/// is about and the request's parameters, and returns the result the protocol defines for it.
/// Positions in parameters are read with `Document::offset`; a parameter of the wrong shape
/// throws (`RpcError` or a JSON type error, both answered as errors).
namespace vorn_lsp {

/// `textDocument/publishDiagnostics`'s `diagnostics`: every problem of the analysis, errors as
/// Error and warnings as Warning, with source "vorn".
[[nodiscard]] Json diagnostics(const Document& document);

/// `textDocument/definition`: the definition of the rule named at the position (its name's
/// location), or null for a built-in, an unknown name or no name.
[[nodiscard]] Json definition(const Document& document, const Json& params);

/// `textDocument/references`: every call of the rule named at the position, and its
/// definitions when `context.includeDeclaration` is true, in text order; null for no name.
[[nodiscard]] Json references(const Document& document, const Json& params);

/// `textDocument/hover`: for a rule named at the position, its kind, `///` docs and, once the
/// grammar checks, the shape of its pairs (as `vorn check --shape` prints it, in a code block);
/// for a built-in, what it matches; for `PUSH`, what it does; else null.
[[nodiscard]] Json hover(const Document& document, const Json& params);

/// `textDocument/completion`: the grammar's rules (with their kinds and docs), the built-ins
/// (with what they match) and `PUSH` whose names start with the word typed before the position,
/// at most a fixed number of them, `isIncomplete` when there were more. See Note [completion
/// prefix].
[[nodiscard]] Json completion(const Document& document, const Json& params);

/// `textDocument/prepareRename`: the range and name of the rule named at the position. Throws
/// `RpcError` (`RequestFailed`) for a built-in, an unknown name, no name, or a grammar that
/// does not parse.
[[nodiscard]] Json prepare_rename(const Document& document, const Json& params);

/// `textDocument/rename`: a `WorkspaceEdit` renaming the rule named at the position, in its
/// definitions and every call, to `newName`. Throws `RpcError` (`RequestFailed`) where
/// `prepare_rename` does, and for a new name that is no valid rule name or is taken by another
/// rule or a built-in.
[[nodiscard]] Json rename(const Document& document, const std::string& uri, const Json& params);

/// `textDocument/documentSymbol`: a `DocumentSymbol` per rule definition, in text order, with
/// its kind as detail.
[[nodiscard]] Json document_symbols(const Document& document);

/// `textDocument/formatting`: one edit replacing the whole text with the formatted grammar, no
/// edits when it is formatted already or does not parse (never a partly formatted text).
[[nodiscard]] Json formatting(const Document& document);

/// How a rule of `type` is described: "rule", "silent rule", "atomic rule", ...
[[nodiscard]] const char* rule_kind_name(vorn_meta::ast::RuleType type) noexcept;

}  // namespace vorn_lsp

#endif
