#include "wasm/engine.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "lower/pair_shape.hpp"
#include "lower/pair_shape_text.hpp"
#include "lower/tag_warnings.hpp"
#include "meta/docs.hpp"
#include "meta/front_end.hpp"
#include "meta/parser/parser.hpp"
#include "report/error_detail.hpp"
#include "report/visible_message.hpp"
#include "text/utf16.hpp"
#include "vm/interpreter.hpp"
#include "vorn/error.hpp"
#include "vorn/settings.hpp"
#include "wasm/json_text.hpp"

namespace vorn_wasm {

namespace {

namespace meta = vorn_meta;
using GrammarErrors = meta::parser::Errors;
using vorn_text::Utf16Offsets;

// `"line":L,"column":C` under the keys given.
void append_line_col(std::string& out, std::string_view line_key, std::string_view column_key,
                     vorn::error::LineCol at) {
    append_json_key(out, line_key);
    append_json_number(out, at.first);
    out += ',';
    append_json_key(out, column_key);
    append_json_number(out, at.second);
}

// `{"message":...,"line":...,...,"endOffset":...}` of a grammar error or warning.
void append_grammar_error(std::string& out, const GrammarErrors::value_type& error,
                          const Utf16Offsets& offsets) {
    out += '{';
    append_json_key(out, "message");
    append_json_string(out, vorn_report::visible_message(error.message()));
    out += ',';
    append_line_col(out, "line", "column", error.line_col().start);
    out += ',';
    append_line_col(out, "endLine", "endColumn", error.line_col().end);
    out += ',';
    append_json_key(out, "offset");
    append_json_number(out, offsets.at(error.location().start));
    out += ',';
    append_json_key(out, "endOffset");
    append_json_number(out, offsets.at(error.location().end));
    out += '}';
}

// The same for an error with no place.
void append_unplaced_error(std::string& out, std::string_view message) {
    out += '{';
    append_json_key(out, "message");
    append_json_string(out, vorn_report::visible_message(message));
    out +=
        ",\"line\":null,\"column\":null,\"endLine\":null,\"endColumn\":null,"
        "\"offset\":null,\"endOffset\":null}";
}

void append_grammar_errors(std::string& out, const GrammarErrors& errors,
                           const Utf16Offsets& offsets) {
    out += '[';
    for (std::size_t i = 0; i < errors.size(); ++i) {
        out += i == 0 ? "" : ",";
        append_grammar_error(out, errors[i], offsets);
    }
    out += ']';
}

// `lines` split at its line feeds.
std::vector<std::string_view> split_lines(std::string_view lines) {
    std::vector<std::string_view> out;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        out.push_back(lines.substr(0, end));
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    }
    return out;
}

// What `check` answers for a grammar that checks: its rules, each with the text of its shape
// (null for a rule without pairs of its own), the shapes as data, and the warnings, the tags'
// among them.
std::string checked_json(std::string_view text, const meta::FrontEndResult& checked,
                         const Utf16Offsets& offsets) {
    const vorn_lower::GrammarShape shape = vorn_lower::pair_shapes(checked.positioned_rules);
    const meta::docs::DocComment docs = meta::docs::consume(*checked.pairs);
    std::string out = "{\"ok\":true,\"rules\":[";
    for (std::size_t i = 0; i < checked.positioned_rules.size(); ++i) {
        const meta::parser::ParserRule& rule = checked.positioned_rules[i];
        out += i == 0 ? "{" : ",{";
        append_json_key(out, "name");
        append_json_string(out, rule.name);
        out += ',';
        append_json_key(out, "kind");
        append_json_string(out, meta::ast::rule_type_names(rule.ty).name);
        out += ",\"docs\":[";
        const auto doc = docs.line_docs.find(rule.name);
        if (doc != docs.line_docs.end()) {
            const std::vector<std::string_view> lines = split_lines(doc->second);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                out += k == 0 ? "" : ",";
                append_json_string(out, lines[k]);
            }
        }
        out += "],";
        append_json_key(out, "shape");
        const auto with_shape = std::find_if(
            shape.rules.begin(), shape.rules.end(),
            [&rule](const vorn_lower::PairShape& each) { return each.rule == rule.name; });
        if (with_shape == shape.rules.end()) {
            out += "null";
        } else {
            append_json_string(out, vorn_lower::shape_text(*with_shape));
        }
        out += ',';
        append_line_col(out, "line", "column", rule.span.start_pos().line_col());
        out += ',';
        append_json_key(out, "offset");
        append_json_number(out, offsets.at(rule.span.start()));
        out += '}';
    }
    out += "],\"shapes\":";
    out += vorn_lower::shape_json(shape);
    out += ",\"warnings\":";
    append_grammar_errors(out, vorn_lower::with_tag_warnings(checked.warnings, shape, text),
                          offsets);
    out += '}';
    return out;
}

// Sets the process-wide parse settings as `vorn parse` does (see Note [the error of vorn
// parse]), and restores them when the parse is over, however it ends.
class ParseSettings {
  public:
    ParseSettings(bool error_detail, std::size_t call_limit) noexcept {
        vorn::set_token_errors(true);
        vorn::set_error_detail(error_detail);
        vorn::set_call_limit(call_limit);
    }
    ParseSettings(const ParseSettings&) = delete;
    ParseSettings& operator=(const ParseSettings&) = delete;
    ~ParseSettings() {
        vorn::set_token_errors(false);
        vorn::set_error_detail(false);
        vorn::set_call_limit(0);
    }
};

// Note [pairs in JSON]
// A parse's pairs go to JavaScript as numbers, which JSON.parse reads several times faster than
// objects: `"ruleNames":[...]` and `"pairs":[...]`, six numbers a pair in pre-order (the
// order of the pairs' start tokens): the rule's index in `ruleNames`, the UTF-16 start and
// end, the byte start and end, and how many pairs lie inside it. vorn_engine.js builds the
// tree of objects from them. Walking the token queue in order takes no recursion, however deep
// the tree.

// The rule names and the pairs of a parse, as Note [pairs in JSON] says.
void append_pairs(std::string& out, const vorn_vm::Interpreter& interpreter,
                  const vorn_vm::Pairs& pairs, const Utf16Offsets& offsets) {
    const std::vector<vorn_vm::Rule>& rules = interpreter.rules();
    append_json_key(out, "ruleNames");
    out += '[';
    for (std::size_t i = 0; i < rules.size(); ++i) {
        out += i == 0 ? "" : ",";
        append_json_string(out, vorn_vm::rule_name(rules[i]));
    }
    out += "],";
    // A grammar's rules take consecutive slots, in the order of `rules`.
    const std::size_t first = rules.empty() ? 0 : rules.front().id;
    const vorn::TokenQueue<vorn_vm::Rule>& queue = pairs.tokens();
    out.reserve(out.size() + queue.size() / 2 * 24);
    append_json_key(out, "pairs");
    out += '[';
    bool any = false;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const vorn::QueueableToken<vorn_vm::Rule>& token = queue[i];
        if (token.is_end()) {
            continue;
        }
        const std::size_t end = token.end_token_index();
        if (end <= i || end >= queue.size()) {
            throw std::logic_error("vorn: the token queue is not properly nested");
        }
        const std::size_t from = token.input_pos();
        const std::size_t to = queue[end].input_pos();
        const std::size_t numbers[] = {queue[end].rule().id - first,
                                       offsets.at(from),
                                       offsets.at(to),
                                       from,
                                       to,
                                       (end - i - 1) / 2};
        for (const std::size_t number : numbers) {
            out += any ? "," : "";
            any = true;
            append_json_number(out, number);
        }
    }
    out += ']';
}

// The names of the rules and the descriptions of the tokens of one side of a mismatch.
template <class Tokens, class Rules>
void append_expected(std::string& out, const Tokens* tokens, const Rules& rules) {
    out += '[';
    bool first = true;
    if (tokens != nullptr) {
        for (const vorn::ParsingToken& token : *tokens) {
            out += first ? "" : ",";
            first = false;
            append_json_string(out, vorn::error::describe_token(token));
        }
    }
    for (const vorn_vm::Rule rule : rules) {
        out += first ? "" : ",";
        first = false;
        append_json_string(out, vorn_vm::rule_name(rule));
    }
    out += ']';
}

void append_mismatch(std::string& out, const vorn::error::ErrorVariant<vorn_vm::Rule>& variant) {
    static const std::vector<vorn_vm::Rule> none;
    static const std::vector<vorn::ParsingToken>* const no_tokens = nullptr;
    if (const auto* rules = variant.if_rule_mismatch()) {
        out += "\"positives\":";
        append_expected(out, no_tokens, rules->expected_rules);
        out += ",\"negatives\":";
        append_expected(out, no_tokens, rules->unexpected_rules);
    } else if (const auto* attempts = variant.if_attempts_mismatch()) {
        out += "\"positives\":";
        append_expected(out, &attempts->expected_tokens, attempts->expected_rules);
        out += ",\"negatives\":";
        append_expected(out, &attempts->unexpected_tokens, attempts->unexpected_rules);
    } else {
        out += "\"positives\":[],\"negatives\":[]";
    }
}

// How many rule names the message for an unknown rule lists, as `vorn parse` does.
constexpr std::size_t listed_rules = 20;

// What `vorn parse` says of a rule the grammar does not have.
std::string no_rule_message(const vorn_vm::Interpreter& interpreter, std::string_view name) {
    const std::vector<vorn_vm::Rule>& rules = interpreter.rules();
    std::string message = "no rule " + std::string(name) + " in the grammar (rules: ";
    for (std::size_t i = 0; i < rules.size() && i < listed_rules; ++i) {
        message += i == 0 ? "" : ", ";
        message += vorn_vm::rule_name(rules[i]);
    }
    if (rules.size() > listed_rules) {
        message += ", and " + std::to_string(rules.size() - listed_rules) + " more";
    }
    return message + ")";
}

}  // namespace

// The grammar of the last call, checked, or its errors.
struct Engine::Loaded {
    // The grammar text, which the checked grammar refers into; a `Loaded` never moves.
    std::string text;
    // What `check` answers.
    std::string check_json;
    // For a grammar that does not check: `"grammarErrors":[...],"text":...`.
    std::string rejection_json;
    meta::FrontEndResult grammar;
    std::optional<vorn_vm::Interpreter> interpreter;
};

// Note [the engine's stacks]
// In WebAssembly the frames live on the JavaScript engine's stack, which wasm cannot see and
// which overflows with a RangeError that leaves the module unusable. Only what has its address
// taken lives on the stack in linear memory, so the depth limits are set to trigger well
// before the JavaScript stack runs out: about 1 MB in Node.js and in a Chromium page, less in a
// Chromium worker, whose frames are also larger before its code is optimized. The front end's
// walks count their levels (see `DepthGuard`), and every parse, the meta parser's and the
// interpreter's, has a budget of VORN_WASM_PARSE_STACK_BUDGET (48 KiB) of the linear stack,
// each counted call taking a frame there (see `current_frame_address`). Measured over
// grammars of every kind of nesting, the parses end with "nesting depth limit reached" at less
// than half the depth where Node.js's stack would overflow, and before a fresh Chromium
// worker's does: arrays nest some 390 levels deep in a JSON grammar, parentheses some 290 in
// an expression grammar of three rules. The linear stack itself (VORN_WASM_STACK_SIZE) only has to
// hold what the frames put there.

Engine::Engine() {
    vorn::set_stack_budget(VORN_WASM_PARSE_STACK_BUDGET);
}
Engine::~Engine() = default;

const Engine::Loaded& Engine::load(std::string_view grammar) {
    if (loaded_ && loaded_->text == grammar) {
        return *loaded_;
    }
    loaded_.reset();  // its rule names go back to the table before the new grammar takes any
    auto loaded = std::make_unique<Loaded>();
    loaded->text = std::string(grammar);
    const std::string_view text = loaded->text;
    const Utf16Offsets offsets(text);
    loaded->grammar = meta::run_front_end(text);
    const meta::FrontEndResult& checked = loaded->grammar;
    std::optional<meta::Rejection> rejection = checked.rejection;
    if (!rejection) {
        try {
            loaded->interpreter.emplace(checked.rules, checked.used_builtins);
            loaded->check_json = checked_json(text, checked, offsets);
            loaded_ = std::move(loaded);
            return *loaded_;
        } catch (const vorn_base::Failure& failure) {
            rejection = meta::failure_rejection(failure, text, checked);
        }
    }
    std::string errors;
    if (rejection->errors.empty()) {
        errors = "[";
        append_unplaced_error(errors, rejection->message);
        errors += ']';
    } else {
        append_grammar_errors(errors, rejection->errors, offsets);
    }
    const std::string message = rejection->message;
    loaded->interpreter.reset();
    loaded->grammar = meta::FrontEndResult();
    std::string& rejection_json = loaded->rejection_json;
    append_json_key(rejection_json, "grammarErrors");
    rejection_json += errors;
    rejection_json += ',';
    append_json_key(rejection_json, "text");
    append_json_string(rejection_json, "error: " + vorn_report::visible_message(message));
    loaded->check_json = "{\"ok\":false,\"errors\":" + errors + ",";
    append_json_key(loaded->check_json, "text");
    append_json_string(loaded->check_json, "error: " + vorn_report::visible_message(message));
    loaded->check_json += '}';
    loaded_ = std::move(loaded);
    return *loaded_;
}

std::string Engine::check(std::string_view grammar) {
    return load(grammar).check_json;
}

std::string Engine::parse(std::string_view grammar, std::string_view rule_name,
                          std::string_view input, const ParseOptions& options) {
    const Loaded& loaded = load(grammar);
    if (!loaded.interpreter) {
        return "{\"ok\":false," + loaded.rejection_json + '}';
    }
    const vorn_vm::Interpreter& interpreter = *loaded.interpreter;
    const std::optional<vorn_vm::Rule> rule = interpreter.find_rule(rule_name);
    std::string out = "{\"ok\":false,\"error\":{";
    if (!rule) {
        append_json_key(out, "message");
        append_json_string(out,
                           vorn_report::visible_message(no_rule_message(interpreter, rule_name)));
        out +=
            ",\"line\":null,\"column\":null,\"offset\":null,\"positives\":[],"
            "\"negatives\":[]}}";
        return out;
    }
    const Utf16Offsets offsets(input);
    const ParseSettings settings(options.error_detail, options.call_limit);
    const vorn_vm::ParseResult result = interpreter.parse(*rule, input);
    if (result) {
        out = "{\"ok\":true,";
        append_pairs(out, interpreter, *result, offsets);
        out += '}';
        return out;
    }
    // The token-level error, as `vorn parse` reports it: see Note [the error of vorn parse].
    const vorn_vm::Error& error = result.error();
    append_json_key(out, "message");
    append_json_string(
        out, vorn_report::visible_message(options.path ? error.with_path(*options.path).format()
                                                       : error.format()));
    out += ',';
    append_line_col(out, "line", "column", error.line_col().start);
    out += ',';
    append_json_key(out, "offset");
    append_json_number(out, offsets.at(error.location().start));
    out += ',';
    append_mismatch(out, error.variant());
    if (options.error_detail) {
        out += ',';
        append_json_key(out, "detail");
        append_json_string(out, vorn_report::describe_attempts(error.parse_attempts(), input));
    }
    out += "}}";
    return out;
}

}  // namespace vorn_wasm
