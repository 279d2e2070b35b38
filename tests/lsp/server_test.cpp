// `vorn lsp` as an editor sees it: each test starts the built command and speaks the protocol
// to it through pipes.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lsp_client.hpp"

namespace {

using lsp_test::Json;
using lsp_test::LspClient;

// `size()` counts bytes, as `Content-Length` must: a body of `{}` gets the length 2, and a
// character such as "é" adds two.
std::string frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// With the default null, the `params` member is left out of the message instead of being sent as
// null. `shutdown` and the row for a request without params rely on that.
std::string request_body(int id, const std::string& method, const Json& params = nullptr) {
    Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) {
        message["params"] = params;
    }
    return message.dump();
}

std::string notification_body(const std::string& method) {
    return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", Json::object()}}.dump();
}

// The ids 100 and 101 keep these two requests apart from the small ids the rows give their own.
// The strings are framed already, so a row joins them with `+` into one session.
const std::string initialize = frame(
    request_body(100, "initialize", {{"processId", nullptr}, {"capabilities", Json::object()}}));
const std::string shutdown = frame(request_body(101, "shutdown"));
const std::string exit_notification = frame(notification_body("exit"));

// A range written as [line, character, line, character].
Json range(int l1, int c1, int l2, int c2) {
    // Lines and characters count from 0 and the end is exclusive: `range(0, 6, 0, 7)` covers the
    // one character in column 6.
    return {{"start", {{"line", l1}, {"character", c1}}},
            {"end", {{"line", l2}, {"character", c2}}}};
}

// The answer's error code, or 0 for a result.
int code_of(const Json& answer) {
    return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
}

// Each row is a session of its own: its bytes go in at once, the input is closed, then the answers
// and the exit status are compared. The status is 0 in the rows whose input holds a `shutdown` and
// 1 in the others, whether the session ends with `exit`, at the end of the input or inside a
// message.
TEST(LspServer, LifecycleAndBadInput) {
    struct Answer {
        Answer(Json id_, int code_, std::string message_ = {})
            : id(std::move(id_)), code(code_), message(std::move(message_)) {}
        // Null where the server could take no id from the message. The body with a byte that is
        // not UTF-8 names id 5, yet its answer has a null id, since the body never became a JSON
        // value.
        Json id;
        int code;             // 0 for a result
        std::string message;  // the error's message, when it is checked
    };
    struct Row {
        const char* name;
        std::string input;            // written at once; then the input is closed
        std::vector<Answer> answers;  // every answer, in order (notifications left out)
        int status;
    };
    // A well-formed hover over a document that no row opens. It serves two rows: before
    // `initialize` it gets -32002, after it -32602.
    const std::string hover = frame(request_body(1, "textDocument/hover",
                                                 {{"textDocument", {{"uri", "file:///none.vorn"}}},
                                                  {"position", {{"line", 0}, {"character", 0}}}}));
    // `levels` nested arrays as the params of a request of `method`, whose object is one level
    // more.
    const auto nested_request = [](int id, const std::string& method, std::size_t levels) {
        // With 511 levels the request object makes 512, which is accepted and fails only for its
        // unknown method; 512 levels make 513 and are refused with -32700. The row also sends
        // 2,000,000 levels and expects the `shutdown` behind them to be answered, so such depth
        // must not bring the server down.
        return frame(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
                     R"(","params":)" + std::string(levels, '[') + std::string(levels, ']') + "}");
    };
    // A message that cannot be read costs one error answer and not the session: the `shutdown`
    // behind it is still answered. Unknown notifications get no answer, and neither does a message
    // cut off by the end of the input. In the row with brackets inside a string, 1,000 of them
    // follow an escaped backslash and an escaped quote, so a count of the nesting has to follow
    // the escapes to know that the string is still open.
    const std::vector<Row> rows = {
        {"shutdown then exit", initialize + shutdown + exit_notification, {{100, 0}, {101, 0}}, 0},
        {"exit without shutdown", initialize + exit_notification, {{100, 0}}, 1},
        {"end of input after shutdown", initialize + shutdown, {{100, 0}, {101, 0}}, 0},
        {"end of input without shutdown", initialize, {{100, 0}}, 1},
        {"exit before initialize", exit_notification, {}, 1},
        {"request before initialize", hover + initialize, {{1, -32002}, {100, 0}}, 1},
        {"initialize twice", initialize + initialize, {{100, 0}, {100, -32600}}, 1},
        {"unknown method",
         initialize + frame(request_body(2, "vorn/unknown")),
         {{100, 0}, {2, -32601}},
         1},
        {"unknown notification and cancellation ignored",
         initialize + frame(notification_body("vorn/unknown")) +
             frame(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":100}})") +
             frame(notification_body("$/setTrace")) + shutdown,
         {{100, 0}, {101, 0}},
         0},
        {"request after shutdown",
         initialize + shutdown + frame(request_body(3, "shutdown")),
         {{100, 0}, {101, 0}, {3, -32600}},
         0},
        {"invalid JSON",
         initialize + frame("{\"jsonrpc\": ") + shutdown,
         {{100, 0}, {nullptr, -32700}, {101, 0}},
         0},
        {"lone surrogate escape",
         initialize +
             frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                   R"({"uri":"file:///s.vorn","version":1,"text":"a = { \"\ud800\" }"}}})") +
             shutdown,
         {{100, 0}, {nullptr, -32700}, {101, 0}},
         0},
        {"bytes that are not UTF-8",
         initialize + frame("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"x\xff\"}") + shutdown,
         {{100, 0}, {nullptr, -32700}, {101, 0}},
         0},
        {"no message object",
         initialize + frame("[1, 2]") + frame("42") + shutdown,
         {{100, 0}, {nullptr, -32600}, {nullptr, -32600}, {101, 0}},
         0},
        {"header without a length",
         initialize + "Content-Type: text\r\n\r\n" + shutdown,
         {{100, 0}, {nullptr, -32700}, {101, 0}},
         0},
        {"stray bytes then a message",
         initialize + "{\"junk\": 1}" + shutdown,
         {{100, 0}, {101, 0}},
         0},
        {"bad parameters",
         initialize + frame(request_body(4, "textDocument/hover", {{"x", 1}})),
         {{100, 0}, {4, -32602}},
         1},
        {"request without params",
         initialize + frame(request_body(6, "textDocument/hover")),
         {{100, 0},
          {6, -32602, "the params of textDocument/hover are missing or not of the right shape"}},
         1},
        {"length past every size, then a message",
         initialize + "Content-Length: 99999999999999999999\r\n\r\n" + shutdown,
         {{100, 0}, {nullptr, -32700, "the Content-Length header is too large"}, {101, 0}},
         0},
        {"nesting up to the limit, and past it",
         initialize + nested_request(7, "vorn/unknown", 511) +
             nested_request(8, "vorn/unknown", 512) + nested_request(9, "vorn/unknown", 2000000) +
             shutdown,
         {{100, 0},
          {7, -32601},
          {nullptr, -32700, "the message nests arrays and objects more than 512 deep"},
          {nullptr, -32700},
          {101, 0}},
         0},
        {"brackets inside strings are no nesting",
         initialize +
             frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                   R"({"uri":"file:///b.vorn","version":1,"text":"a = { \"\\\")" +
                   std::string(1000, '[') + R"(\" }"}}})") +
             shutdown,
         {{100, 0}, {101, 0}},
         0},
        {"document not open", initialize + hover, {{100, 0}, {1, -32602}}, 1},
        {"disconnect inside a body",
         initialize + "Content-Length: 100\r\n\r\n{\"jsonrpc\"",
         {{100, 0}},
         1},
        {"disconnect inside a header", initialize + "Content-Len", {{100, 0}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LspClient client;
        client.send_raw(row.input);
        // The server sees the end of its input only once this end is closed. Without that, a row
        // that sends no `exit` would leave the server waiting, and the loop below would end by the
        // timeout.
        client.close_input();
        std::vector<Json> answers;
        while (const auto message = client.read_message()) {
            // A notification carries a `method` and an answer does not, so the diagnostics
            // published after a `didOpen` stay out of the comparison.
            if (!message->contains("method")) {
                answers.push_back(*message);
            }
        }
        // Fatal, since the loop indexes both lists by the same `i`. It leaves the whole test, so
        // the rows after a failed one do not run.
        ASSERT_EQ(answers.size(), row.answers.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i]["id"], row.answers[i].id) << answers[i].dump();
            EXPECT_EQ(code_of(answers[i]), row.answers[i].code) << answers[i].dump();
            if (!row.answers[i].message.empty()) {
                EXPECT_EQ(answers[i]["error"]["message"], row.answers[i].message);
            }
        }
        EXPECT_EQ(client.wait_exit(), row.status);
    }
}

TEST(LspServer, AnnouncesItsCapabilities) {
    LspClient client;
    const Json answer = client.initialize();
    const Json& capabilities = answer["result"]["capabilities"];
    // The columns in the other tests rest on this encoding: they count UTF-16 units, so an emoji
    // takes two.
    EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
    // 1 asks the client for the whole text with each change. Ranged changes have to work all the
    // same, which `ChangesAndClosesRepublish` checks.
    EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
    EXPECT_EQ(capabilities["renameProvider"]["prepareProvider"], true);
    for (const char* provider : {"definitionProvider", "referencesProvider", "hoverProvider",
                                 "documentSymbolProvider", "documentFormattingProvider"}) {
        EXPECT_EQ(capabilities[provider], true) << provider;
    }
    EXPECT_TRUE(capabilities.contains("completionProvider"));
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "vorn");
}

// All rows go to one server, each as a document with its own URI, and the diagnostics have to
// match in number, order, range, severity and text. An undefined rule and a left recursion are
// marked at the call, a duplicate at its second definition, and a syntax error at the end of the
// text by an empty range.
TEST(LspServer, PublishesEveryProblemAtItsPlace) {
    struct Expected {
        Json range;
        int severity;  // 1 error, 2 warning
        std::string message;
    };
    struct Row {
        const char* name;
        std::string text;
        std::vector<Expected> diagnostics;
    };
    // The row with non-ASCII text tells the ways of counting apart: in its last line the emoji
    // takes columns 7 and 8, which puts `f` at 13, while code points would give 12 and UTF-8 bytes
    // 15. In the row with two tags, `#t` names a group that calls `b` and draws no warning; `#u`
    // names a literal, which makes no pairs.
    const std::vector<Row> rows = {
        {"sound grammar", "a = { \"x\" }\n", {}},
        {"two undefined rules",
         "a = { b ~ c }\n",
         {{range(0, 6, 0, 7), 1, "rule b is undefined"},
          {range(0, 10, 0, 11), 1, "rule c is undefined"}}},
        {"syntax error", "a = { \"x\" ~ }\n", {{range(0, 12, 0, 13), 1, "expected term"}}},
        {"syntax error on the next line",
         "a = { \"x\"\nb = { \"y\" }\n",
         {{range(1, 0, 1, 1), 1, "expected `{`, `}`, `~`, `|`, `?`, `*`, or `+`"}}},
        {"syntax error at the end of the text",
         "a = {",
         {{range(0, 5, 0, 5), 1, "expected expression"}}},
        {"keyword and duplicate",
         "ANY = { \"x\" }\nb = { \"y\" }\nb = { \"z\" }\n",
         {{range(0, 0, 0, 3), 1, "ANY is a vorn keyword"},
          {range(2, 0, 2, 1), 1, "rule b already defined"}}},
        {"left recursion",
         "a = { a ~ \"x\" }\n",
         {{range(0, 6, 0, 7), 1,
           "rule a is left-recursive (a -> a); vorn::pratt_parser might be useful in this case"}}},
        {"warning",
         "a = { 'z'..'a' }\n",
         {{range(0, 6, 0, 14), 2,
           "range 'z'..'a' matches nothing: its first character comes after its last"}}},
        {"a count whose minimum comes after its maximum",
         "a = { \"x\"{3, 1} }\n",
         {{range(0, 9, 0, 15), 2,
           "repetition {3, 1} repeats exactly 1 time: its minimum comes after its maximum"}}},
        {"no rules", "// nothing\n", {{range(0, 0, 0, 1), 2, "the grammar has no rules"}}},
        {"a tag that names no position, among the other warnings",
         "a = { 'z'..'a' ~ #t = (b ~ b)* ~ #u = \"u\" }\nb = { \"b\" }\n",
         {{range(0, 6, 0, 14), 2,
           "range 'z'..'a' matches nothing: its first character comes after its last"},
          {range(0, 33, 0, 35), 2,
           "tag #u names no children: the expression it tags makes no pairs"}}},
        {"tags warn only once the grammar checks",
         "a = { #t = \"t\" ~ c }\n",
         {{range(0, 17, 0, 18), 1, "rule c is undefined"}}},
        {"columns after \xc3\xa9, \xe6\x97\xa5\xe6\x9c\xac and an emoji",
         "a = { \"\xc3\xa9\" ~ b }\nc = { \"\xe6\x97\xa5\xe6\x9c\xac\" ~ d }\n"
         "e = { \"\xf0\x9f\x98\x80\" ~ f }\n",
         {{range(0, 12, 0, 13), 1, "rule b is undefined"},
          {range(1, 13, 1, 14), 1, "rule d is undefined"},
          {range(2, 13, 2, 14), 1, "rule f is undefined"}}},
        {"a point on a non-ASCII character",
         "a = { \"x\" }\n\xe6\x97\xa5 = { \"y\" }\n",
         {{range(1, 0, 1, 1), 1, "expected EOI or rule"}}},
    };
    LspClient client;
    client.initialize();
    int document = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Json diagnostics =
            client.open("file:///d" + std::to_string(document++) + ".vorn", row.text);
        // A null JSON has size 0 and would pass for the empty list of the first row, so the type
        // is asserted before the size.
        ASSERT_TRUE(diagnostics.is_array());
        ASSERT_EQ(diagnostics.size(), row.diagnostics.size()) << diagnostics.dump();
        for (std::size_t i = 0; i < diagnostics.size(); ++i) {
            EXPECT_EQ(diagnostics[i]["range"], row.diagnostics[i].range) << diagnostics[i].dump();
            EXPECT_EQ(diagnostics[i]["severity"], row.diagnostics[i].severity);
            EXPECT_EQ(diagnostics[i]["message"], row.diagnostics[i].message);
            EXPECT_EQ(diagnostics[i]["source"], "vorn");
        }
    }
}

TEST(LspServer, ChangesAndClosesRepublish) {
    LspClient client;
    client.initialize();
    const std::string uri = "file:///c.vorn";
    ASSERT_EQ(client.open(uri, "a = { b }\n").size(), 1U);
    // Two whole texts in one notification, to be applied in order: the first still lacks `b`, the
    // second defines it. The empty list published for version 2 shows that the last one counts.
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", uri}, {"version", 2}}},
                   {"contentChanges",
                    {{{"text", "a = { b }\n"}}, {{"text", "a = { b }\nb = { \"x\" }\n"}}}}});
    Json published = client.notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["version"], 2);
    EXPECT_EQ(published["params"]["diagnostics"], Json::array());
    // The new text is the one requests see.
    const Json definition = client.request(
        "textDocument/definition",
        {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 6}}}});
    // `b` is defined only in the new text, so the text the document was opened with could not give
    // this range.
    EXPECT_EQ(definition["result"]["range"], range(1, 0, 1, 1));
    // A ranged change, though the server asks for whole texts: `b` renamed to `bb` in its call.
    const Json change{{"range", range(0, 6, 0, 7)}, {"text", "bb"}};
    // The first line becomes `a = { bb }` while `b` stays defined, hence one problem, about `bb`.
    // Taken as a whole text, the change would leave nothing but `bb`. `Json::array` spells out the
    // list because braces around a single value may be read as that value.
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 3}}},
                                             {"contentChanges", Json::array({change})}});
    published = client.notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["version"], 3);
    ASSERT_EQ(published["params"]["diagnostics"].size(), 1U);
    EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "rule bb is undefined");
    // Closing publishes an empty list, so the problem about `bb` does not stay on display for a
    // closed document.
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    published = client.notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["uri"], uri);
    EXPECT_EQ(published["params"]["diagnostics"], Json::array());
}

// A hover asked for and the markdown it answers.
struct HoverRow {
    const char* name;
    Json position;         // the request's `textDocument` and `position`
    std::string contents;  // the markdown, empty for no hover
};

// The fatal checks in here leave only this function, not the test that called it, so that test
// goes on with its next step after a failure.
void expect_hovers(LspClient& client, const std::vector<HoverRow>& rows) {
    for (const HoverRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Json answer = client.request("textDocument/hover", row.position);
        // A refused request and a hover over nothing are different answers: the first has an
        // `error`, the second a null `result`, which a row writes as empty `contents`.
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
        const Json& hover = answer["result"];
        if (row.contents.empty()) {
            EXPECT_TRUE(hover.is_null()) << hover.dump();
        } else {
            EXPECT_EQ(hover["contents"]["value"], row.contents);
        }
    }
}

// A grammar with a doc comment and non-ASCII text before the names, in UTF-16 columns:
// line 1 is `greeting = _{ "😀" ~ name ~ "日本" ~ name }`, its calls of `name` at columns
// 21 and 35 (the emoji counts two, each of 日本 one).
const std::string features_grammar =
    "/// Says hello, \xc3\xa9.\n"
    "greeting = _{ \"\xf0\x9f\x98\x80\" ~ name ~ \"\xe6\x97\xa5\xe6\x9c\xac\" ~ name }\n"
    "name = @{ ASCII_ALPHA+ }\n";
const std::string features_uri = "file:///features.vorn";

// Builds a new value with each call, so a test can add members such as `context` or `newName` to
// it without changing the params of another request.
Json at(int line, int character) {
    return {{"textDocument", {{"uri", features_uri}}},
            {"position", {{"line", line}, {"character", character}}}};
}

// GoogleTest makes a new fixture for each test, so each one has a server of its own with the
// grammar already open, and what one test does to its server cannot reach another.
class LspFeatures : public ::testing::Test {
  protected:
    void SetUp() override {
        client.initialize();
        // An empty list means that the grammar checks, which the pair shapes in the hovers need. A
        // fatal failure here keeps the test's body from running.
        ASSERT_EQ(client.open(features_uri, features_grammar), Json::array());
    }

    Json result(const std::string& method, const Json& params) {
        const Json answer = client.request(method, params);
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        return answer["result"];
    }

    LspClient client;
};

TEST_F(LspFeatures, DefinitionAndReferences) {
    struct Row {
        const char* name;
        Json position;
        Json definition;  // the range, or null
    };
    const std::vector<Row> rows = {
        {"first call", at(1, 21), range(2, 0, 2, 4)},
        {"just after the second call", at(1, 39), range(2, 0, 2, 4)},
        {"the definition itself", at(2, 2), range(2, 0, 2, 4)},
        {"a built-in", at(2, 12), nullptr},
        {"inside a string", at(1, 16), nullptr},
        {"a comment", at(0, 5), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Json location = result("textDocument/definition", row.position);
        if (row.definition.is_null()) {
            EXPECT_TRUE(location.is_null()) << location.dump();
        } else {
            EXPECT_EQ(location["uri"], features_uri);
            EXPECT_EQ(location["range"], row.definition);
        }
    }
    // Asked at the definition, the references are the calls in text order; with
    // `includeDeclaration` the definition follows them, which makes three ranges instead of two.
    Json params = at(2, 0);
    params["context"] = {{"includeDeclaration", true}};
    const Json with_declaration = result("textDocument/references", params);
    params["context"] = {{"includeDeclaration", false}};
    const Json calls = result("textDocument/references", params);
    const std::vector<Json> expected_calls = {range(1, 21, 1, 25), range(1, 35, 1, 39)};
    ASSERT_EQ(calls.size(), 2U);
    ASSERT_EQ(with_declaration.size(), 3U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i]["range"], expected_calls[i]);
        EXPECT_EQ(with_declaration[i]["range"], expected_calls[i]);
    }
    EXPECT_EQ(with_declaration[2]["range"], range(2, 0, 2, 4));
}

TEST_F(LspFeatures, Hover) {
    const std::vector<HoverRow> rows = {
        {"a rule's kind and docs", at(1, 3), "`greeting`: silent rule\n\nSays hello, \xc3\xa9."},
        {"a call", at(1, 36), "`name`: atomic rule\n\n```\nname\n  (no children)\n```"},
        {"a class built-in", at(2, 15),
         "`ASCII_ALPHA`: built-in rule; matches one character in 'a'..'z' | 'A'..'Z'"},
        {"nothing", at(1, 10), ""},
    };
    expect_hovers(client, rows);
    // The stack's keyword and built-ins.
    const std::string uri = "file:///stack.vorn";
    // A second document, as the fixture's grammar uses no stack. `PUSH` covers columns 6 to 9 here
    // and `POP` 18 to 20.
    client.open(uri, "s = { PUSH(\"a\") ~ POP }\n");
    const auto stack_hover = [&](int character) {
        return result("textDocument/hover",
                      {{"textDocument", {{"uri", uri}}},
                       {"position", {{"line", 0}, {"character", character}}}})["contents"]["value"];
    };
    EXPECT_EQ(stack_hover(7),
              "`PUSH`: PUSH(e): matches e and pushes the text it matched on the stack");
    EXPECT_EQ(stack_hover(20),
              "`POP`: built-in rule; matches the text on top of the stack, and pops it");
}

TEST(LspServer, HoverShowsTheShapeOfARulesPairs) {
    // `value` is silent, so its alternatives count as children of `pair`: the input `a=b` gives
    // two `word` pairs, `a=1` a `word` and a `number`. Hence `word` is one or more, `number` is
    // optional, and `#key` names the 1st `word`.
    const std::string grammar =
        "/// A key and its value.\n"
        "pair = { #key = word ~ \"=\" ~ value }\n"
        "value = _{ word | number }\n"
        "word = @{ ASCII_ALPHA+ }\n"
        "number = ${ ASCII_DIGIT ~ digits? }\n"
        "digits = @{ ASCII_DIGIT+ }\n";
    LspClient client;
    client.initialize();
    const std::string uri = "file:///shape.vorn";
    client.open(uri, grammar);
    const auto at_in = [](const std::string& document, int line, int character) {
        return Json{{"textDocument", {{"uri", document}}},
                    {"position", {{"line", line}, {"character", character}}}};
    };
    const std::string pair_shape =
        "`pair`: rule\n\nA key and its value.\n\n"
        "```\n"
        "pair\n"
        "  word         one or more\n"
        "  #key = word  one, the 1st word\n"
        "  number       optional\n"
        "```";
    const std::vector<HoverRow> rows = {
        {"the definition, with its docs", at_in(uri, 1, 1), pair_shape},
        {"a rule looked through has no shape of its own", at_in(uri, 1, 31),
         "`value`: silent rule"},
        {"a call", at_in(uri, 2, 20),
         "`number`: compound-atomic rule\n\n```\nnumber\n"
         "  digits  optional\n```"},
    };
    expect_hovers(client, rows);
    // A grammar that does not check has no shapes yet.
    const std::string broken = "file:///broken.vorn";
    // `b` itself is sound, but the undefined `c` fails the check of the whole grammar, so the
    // hover of `b` keeps its kind and has no shape.
    client.open(broken, "a = { b ~ c }\nb = { \"b\" }\n");
    expect_hovers(client, {{"no shape while a check fails", at_in(broken, 1, 0), "`b`: rule"}});
}

TEST_F(LspFeatures, CompletionOffersRulesBuiltinsAndKeywords) {
    // The cursor stands just before `ASCII_ALPHA`, so no part of a word lies before it and nothing
    // is filtered out. That is why rules, built-ins and `PUSH` can all be expected in one list.
    const Json list = result("textDocument/completion", at(2, 10));
    std::map<std::string, Json> items;
    for (const Json& item : list["items"]) {
        items[item["label"].get<std::string>()] = item;
    }
    for (const char* label :
         {"greeting", "name", "ASCII_DIGIT", "NEWLINE", "PUSH", "PEEK", "PEEK_ALL", "POP",
          "POP_ALL", "DROP", "SOI", "EOI", "ANY", "XID_START", "GREEK"}) {
        EXPECT_EQ(items.count(label), 1U) << label;
    }
    EXPECT_EQ(items["name"]["detail"], "atomic rule");
    EXPECT_EQ(items["ASCII_DIGIT"]["detail"], "built-in: one character in '0'..'9'");
    EXPECT_EQ(items["greeting"]["documentation"]["value"], "Says hello, \xc3\xa9.");
}

TEST(LspServer, CompletionKeepsWhatStartsWithTheTypedWord) {
    // 3,000 rules, then a line whose words the completions are asked at: `z = { rule_1 ~ oth }`.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "rule_" + std::to_string(i) + " = { \"x\" }\n";
    }
    text += "other = { \"y\" }\nz = { rule_1 ~ oth }\n";
    const int line = 3001;
    struct Row {
        const char* name;
        int character;
        std::string prefix;                // every label starts with it, ignoring case
        std::vector<std::string> present;  // labels that must be there
        bool incomplete;
    };
    // `rule_1` covers columns 6 to 11 and `oth` 15 to 17, so column 12 is after a whole word, 16
    // after one letter and 6 before any. The prefix `rule_1` fits 1 + 10 + 100 + 1000 = 1111
    // rules, from `rule_1` to `rule_1999`, which is more than the 1000 items allowed below.
    const std::vector<Row> rows = {
        {"more matches than the list holds", 12, "rule_1", {"rule_1", "rule_10"}, true},
        {"a word of its own", 18, "oth", {"other"}, false},
        {"ignoring case", 16, "o", {"other"}, false},
        {"inside a word: the part before the cursor", 8, "ru", {"rule_0"}, true},
        {"no word: everything, cut short", 6, "", {"rule_0"}, true},
    };
    LspClient client;
    client.initialize();
    const std::string uri = "file:///many.vorn";
    client.open(uri, text);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Json answer =
            client.request("textDocument/completion",
                           {{"textDocument", {{"uri", uri}}},
                            {"position", {{"line", line}, {"character", row.character}}}});
        const Json& list = answer["result"];
        // `isIncomplete` tells the editor to ask again as the word grows instead of filtering the
        // list it has. A shortened list without it would hide the rules that were cut off.
        EXPECT_EQ(list["isIncomplete"], row.incomplete);
        EXPECT_LE(list["items"].size(), 1000U);
        std::set<std::string> labels;
        for (const Json& item : list["items"]) {
            const std::string label = item["label"].get<std::string>();
            std::string start = label.substr(0, row.prefix.size());
            // The prefixes in the rows are in lower case and built-in names are in capitals, so
            // the label is lowered before the comparison. `tolower` needs a value that fits an
            // `unsigned char`, hence the inner cast.
            for (char& c : start) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(start, row.prefix) << label;
            labels.insert(label);
        }
        for (const std::string& label : row.present) {
            EXPECT_EQ(labels.count(label), 1U) << label;
        }
    }
}

TEST_F(LspFeatures, Rename) {
    const Json prepared = result("textDocument/prepareRename", at(1, 22));
    EXPECT_EQ(prepared["range"], range(1, 21, 1, 25));
    EXPECT_EQ(prepared["placeholder"], "name");

    Json params = at(1, 22);
    params["newName"] = "word";
    const Json edits = result("textDocument/rename", params)["changes"][features_uri];
    // The definition comes first, then the calls in text order; the references of the same rule
    // have the definition last. Edits are compared by position in the list, so a change of this
    // order fails the test.
    const std::vector<Json> expected = {range(2, 0, 2, 4), range(1, 21, 1, 25),
                                        range(1, 35, 1, 39)};
    ASSERT_EQ(edits.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(edits[i]["range"], expected[i]);
        EXPECT_EQ(edits[i]["newText"], "word");
    }
}

TEST_F(LspFeatures, RenameRefusals) {
    struct Row {
        const char* name;
        Json position;
        std::string new_name;
    };
    const std::vector<Row> rows = {
        {"a built-in", at(2, 12), "letter"},
        {"no name", at(1, 10), "x"},
        {"starts with a digit", at(2, 0), "1name"},
        {"starts with PUSH", at(2, 0), "PUSHED"},
        {"not an identifier", at(2, 0), "na-me"},
        {"empty", at(2, 0), ""},
        {"a keyword", at(2, 0), "ANY"},
        {"a built-in's name", at(2, 0), "ASCII_DIGIT"},
        {"another rule's name", at(2, 0), "greeting"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Json params = row.position;
        params["newName"] = row.new_name;
        // -32803 is the protocol's code for a valid request that could not be carried out. It
        // differs from -32602, which the server gives for bad params or a document that is not
        // open.
        EXPECT_EQ(code_of(client.request("textDocument/rename", params)), -32803);
    }
    EXPECT_EQ(code_of(client.request("textDocument/prepareRename", at(2, 12))), -32803);
}

TEST_F(LspFeatures, DocumentSymbols) {
    const Json symbols =
        result("textDocument/documentSymbol", {{"textDocument", {{"uri", features_uri}}}});
    ASSERT_EQ(symbols.size(), 2U);
    EXPECT_EQ(symbols[0]["name"], "greeting");
    EXPECT_EQ(symbols[0]["detail"], "silent rule");
    EXPECT_EQ(symbols[0]["range"], range(1, 0, 1, 41));
    EXPECT_EQ(symbols[0]["selectionRange"], range(1, 0, 1, 8));
    EXPECT_EQ(symbols[1]["name"], "name");
    EXPECT_EQ(symbols[1]["detail"], "atomic rule");
}

TEST(LspServer, FormatsTheWholeDocument) {
    struct Row {
        const char* name;
        std::string text;
        std::string formatted;  // the one edit's text, empty for no edit
        Json end;               // where the edit ends: the end of the text
    };
    const std::vector<Row> rows = {
        {"unformatted, over \\r\\n lines",
         "a={\"x\"~b}\r\n\r\nb  =  @{ \"\xc3\xa9\" }",
         "a = { \"x\" ~ b }\n\nb = @{ \"\xc3\xa9\" }\n",
         {{"line", 2}, {"character", 14}}},
        {"failing the checks, formatted all the same",
         "a={b}\n",
         "a = { b }\n",
         {{"line", 1}, {"character", 0}}},
        {"formatted already", "a = { \"x\" }\n", "", nullptr},
        {"syntax error", "a = { \"x\" ~ }\n", "", nullptr},
    };
    LspClient client;
    client.initialize();
    int document = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string uri = "file:///f" + std::to_string(document++) + ".vorn";
        client.open(uri, row.text);
        const Json edits =
            client.request("textDocument/formatting",
                           {{"textDocument", {{"uri", uri}}},
                            {"options", {{"tabSize", 4}, {"insertSpaces", true}}}})["result"];
        if (row.formatted.empty()) {
            // No edit means an empty list and not null, both for a text that is formatted already
            // and for one with a syntax error.
            EXPECT_EQ(edits, Json::array());
            continue;
        }
        ASSERT_EQ(edits.size(), 1U);
        EXPECT_EQ(edits[0]["newText"], row.formatted);
        EXPECT_EQ(edits[0]["range"]["start"], (Json{{"line", 0}, {"character", 0}}));
        EXPECT_EQ(edits[0]["range"]["end"], row.end);
    }
}

TEST(LspServer, WorksWhileTheGrammarDoesNotParse) {
    LspClient client;
    client.initialize();
    const std::string uri = "file:///broken.vorn";
    const Json diagnostics = client.open(uri, "value = { number ~ }\nnumber = @{ ASCII_DIGIT+ }\n");
    ASSERT_EQ(diagnostics.size(), 1U);
    const Json document{{"uri", uri}};
    // The rules the lines define are still offered and found.
    const Json completion = client.request(
        "textDocument/completion",
        {{"textDocument", document}, {"position", {{"line", 0}, {"character", 10}}}});
    bool offered = false;
    for (const Json& item : completion["result"]["items"]) {
        offered = offered || item["label"] == "number";
    }
    EXPECT_TRUE(offered);
    const Json symbols =
        client.request("textDocument/documentSymbol", {{"textDocument", document}});
    EXPECT_EQ(symbols["result"].size(), 2U);
    // Never a half-formatted text, and no rename over a text it cannot read.
    const Json formatted = client.request(
        "textDocument/formatting",
        {{"textDocument", document}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    EXPECT_EQ(formatted["result"], Json::array());
    // The position is on `number` and `n` is a usable name, so the refusal comes from the state of
    // the text alone.
    EXPECT_EQ(code_of(client.request("textDocument/rename",
                                     {{"textDocument", document},
                                      {"position", {{"line", 1}, {"character", 0}}},
                                      {"newName", "n"}})),
              -32803);
}

// A grammar whose last line has a syntax error, read from its `name = {` lines: rule names
// also stand where they are no call (a comment, a string, a tag, a block comment).
TEST(LspServer, FindsRulesWhileTheGrammarDoesNotParse) {
    const std::string text =
        "/// Items in brackets.\n"
        "list = { \"[\" ~ item ~ (\",\" ~ #more = item)* ~ \"]\" }\n"
        "// item, in a comment\n"
        "item = @{ \"item\" | ASCII_ALPHA+ | PEEK[..] }\n"
        "/* A rule put aside:\n"
        "old = { item } */\n"
        "broken = { item ~ }\n";
    LspClient client;
    client.initialize();
    const std::string uri = "file:///unparsed.vorn";
    ASSERT_EQ(client.open(uri, text).size(), 1U);
    const auto at = [&](int line, int character) {
        return Json{{"textDocument", {{"uri", uri}}},
                    {"position", {{"line", line}, {"character", character}}}};
    };
    const auto result = [&](const std::string& method, const Json& params) {
        const Json answer = client.request(method, params);
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        return answer["result"];
    };
    const std::vector<Json> item = {range(1, 15, 1, 19), range(1, 37, 1, 41), range(3, 0, 3, 4),
                                    range(6, 11, 6, 15)};
    struct Row {
        const char* name;
        Json position;
        Json definition;               // the range, or null
        std::vector<Json> references;  // with the definitions; none for a null answer
    };
    // A rule that nothing calls still has its definition as a reference, and a built-in has its
    // calls but no definition to go to. In strings, comments, tags and the slice `PEEK[..]` both
    // answers are null. That holds for `old` too, whose line looks like a definition but lies in a
    // block comment.
    const std::vector<Row> rows = {
        {"a call", at(1, 16), range(3, 0, 3, 4), item},
        {"a call after a tag", at(1, 38), range(3, 0, 3, 4), item},
        {"a call on the line of the error", at(6, 12), range(3, 0, 3, 4), item},
        {"the definition itself", at(3, 2), range(3, 0, 3, 4), item},
        {"a rule nothing calls", at(1, 2), range(1, 0, 1, 4), {range(1, 0, 1, 4)}},
        {"the rule with the error", at(6, 3), range(6, 0, 6, 6), {range(6, 0, 6, 6)}},
        {"a built-in", at(3, 20), nullptr, {range(3, 19, 3, 30)}},
        {"inside a string", at(3, 12), nullptr, {}},
        {"a comment", at(2, 4), nullptr, {}},
        {"a tag", at(1, 31), nullptr, {}},
        {"a stack slice", at(3, 35), nullptr, {}},
        {"a definition inside a block comment", at(5, 1), nullptr, {}},
    };
    const auto location = [&](const Json& range) { return Json{{"uri", uri}, {"range", range}}; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(result("textDocument/definition", row.position),
                  row.definition.is_null() ? Json(nullptr) : location(row.definition));
        // Null where no references are expected and an empty list to fill otherwise, so that the
        // comparison tells the two answers apart.
        Json references = row.references.empty() ? Json(nullptr) : Json::array();
        for (const Json& range : row.references) {
            references.push_back(location(range));
        }
        Json params = row.position;
        params["context"] = {{"includeDeclaration", true}};
        EXPECT_EQ(result("textDocument/references", params), references);
    }

    // Kinds and docs are still found, but there is no shape: the hover over `item` stops after its
    // kind, where a grammar that checks would add the block with its children.
    const std::vector<HoverRow> hovers = {
        {"a rule's docs", at(1, 2), "`list`: rule\n\nItems in brackets."},
        {"a call: its rule's kind", at(6, 12), "`item`: atomic rule"},
        {"the rule with the error", at(6, 3), "`broken`: rule"},
        {"a built-in", at(3, 20),
         "`ASCII_ALPHA`: built-in rule; matches one character in 'a'..'z' | 'A'..'Z'"},
        {"a definition inside a block comment", at(5, 1), ""},
    };
    expect_hovers(client, hovers);

    // The symbols are the same definitions, with their kinds.
    std::vector<std::pair<std::string, std::string>> symbols;
    for (const Json& symbol :
         result("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})) {
        symbols.emplace_back(symbol["name"], symbol["detail"]);
    }
    // `old` is left out because of the block comment around it, and `broken` is listed in spite of
    // its error.
    const std::vector<std::pair<std::string, std::string>> expected_symbols = {
        {"list", "rule"}, {"item", "atomic rule"}, {"broken", "rule"}};
    EXPECT_EQ(symbols, expected_symbols);
}

TEST(LspServer, LargeAndDeepDocuments) {
    struct Row {
        const char* name;
        std::string text;
        bool has_problems;
    };
    std::string many_rules;
    while (many_rules.size() < (1U << 20)) {
        // The size so far serves as the number in the name. It grows with each rule, so no name
        // comes twice and the grammar has no problems: the first line is 31 bytes long, so
        // `rule_0` is followed by `rule_31`.
        many_rules += "rule_" + std::to_string(many_rules.size()) + " = { \"x\" ~ ASCII_DIGIT }\n";
    }
    const std::size_t depth = 200000;
    // The parentheses in the last row are balanced, yet 200,000 levels must be reported as a
    // problem. Recursion that followed them all could exhaust the stack, so the point of the row
    // is that an answer comes at all.
    const std::vector<Row> rows = {
        {"1 MiB of rules", many_rules, false},
        {"1 MiB of one character", std::string(1U << 20, '('), true},
        {"deeply nested parentheses",
         "a = { " + std::string(depth, '(') + "\"x\"" + std::string(depth, ')') + " }\n", true},
    };
    LspClient client;
    client.initialize();
    int document = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string uri = "file:///large" + std::to_string(document++) + ".vorn";
        const Json diagnostics = client.open(uri, row.text);
        ASSERT_TRUE(diagnostics.is_array());
        EXPECT_EQ(!diagnostics.empty(), row.has_problems) << diagnostics.dump().substr(0, 300);
        // The server still answers.
        const Json symbols =
            client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
        EXPECT_TRUE(symbols.contains("result"));
    }
    // All rows ran in one process, so an orderly `shutdown` and `exit` with status 0 show that
    // none of them brought it down.
    EXPECT_EQ(code_of(client.request("shutdown")), 0);
    client.notify("exit");
    EXPECT_EQ(client.wait_exit(), 0);
}

TEST(LspServer, DecodesEscapedNonAsciiText) {
    // The same grammar text sent with every non-ASCII character as a `\u` escape (the emoji as
    // a surrogate pair) gives the same UTF-16 columns.
    LspClient client;
    client.initialize();
    const std::string text = "a = { \"\xf0\x9f\x98\x80\xc3\xa9\" ~ b }\n";
    client.send_body(
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///e.vorn","version":1,"text":)" +
        lsp_test::escaped_json_string(text) + "}}}");
    const Json published = client.notification("textDocument/publishDiagnostics");
    ASSERT_EQ(published["params"]["diagnostics"].size(), 1U);
    // The opening quote is in column 6, the emoji takes 7 and 8 and "é" takes 9, which puts `b` at
    // 14. Counting the escapes as they were sent would give a much larger column.
    EXPECT_EQ(published["params"]["diagnostics"][0]["range"], range(0, 14, 0, 15));
}

}  // namespace
