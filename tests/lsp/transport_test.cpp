// Reading and writing framed messages.

#include "lsp/transport.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using vorn_lsp::Incoming;
using Kind = vorn_lsp::Incoming::Kind;

// Each row feeds one stream to repeated reads, so a read has to leave the stream where the next
// message starts. Rows that go on after a BadHeader show that a bad header costs one read and not
// the rest of the stream. Input cut off in a header or a body gives End, the same as empty input,
// and no partial message.
TEST(Transport, ReadsFramedMessages) {
    struct Expected {
        Kind kind;
        std::string body;
    };
    struct Row {
        const char* name;
        std::string input;
        std::vector<Expected> reads;  // in order; the last read of every row is End
    };
    const std::vector<Row> rows = {
        {"one message", "Content-Length: 2\r\n\r\n{}", {{Kind::Message, "{}"}}},
        {"two messages, other headers and any case",
         "content-length: 3\r\nContent-Type: x\r\n\r\n[1]Content-Length:1\r\n\r\n7",
         {{Kind::Message, "[1]"}, {Kind::Message, "7"}}},
        {"bare line feeds", "Content-Length: 2\n\n{}", {{Kind::Message, "{}"}}},
        {"no length, then a good message",
         "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1",
         {{Kind::BadHeader, "the header has no Content-Length"}, {Kind::Message, "1"}}},
        {"length no number",
         "Content-Length: x1\r\n\r\n",
         {{Kind::BadHeader, "the Content-Length header is not a number"}}},
        {"stray bytes before a header line",
         "garbageContent-Length: 2\r\n\r\nok",
         {{Kind::Message, "ok"}}},
        {"cut off in the body", "Content-Length: 10\r\n\r\nabc", {}},
        {"cut off in the header", "Content-Len", {}},
        {"empty input", "", {}},
        {"a length past every size",
         "Content-Length: 99999999999999999999999\r\n\r\n",
         {{Kind::BadHeader, "the Content-Length header is too large"}}},
        {"a length past every size, then a good message",
         "Content-Length: 99999999999999999999\r\n\r\nContent-Length: 1\r\n\r\n1",
         {{Kind::BadHeader, "the Content-Length header is too large"}, {Kind::Message, "1"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream in(row.input);
        // A row without expected reads skips this loop, so its very first read has to be End.
        for (const Expected& expected : row.reads) {
            const Incoming incoming = vorn_lsp::read_message(in);
            EXPECT_EQ(incoming.kind, expected.kind);
            // For a BadHeader the body carries the error text, so this line pins the wording of
            // errors as well as the payload of messages.
            EXPECT_EQ(incoming.body, expected.body);
        }
        EXPECT_EQ(vorn_lsp::read_message(in).kind, Kind::End);
    }
}

// The first body has 11 bytes against a limit of 10, so it is refused by a single byte. The second
// read uses the same stream and limit and has to return the message behind it.
TEST(Transport, DropsBodiesOverTheLimit) {
    const std::size_t limit = 10;
    std::istringstream in("Content-Length: 11\r\n\r\n" + std::string(11, '{') +
                          "Content-Length: 1\r\n\r\n1");
    EXPECT_EQ(vorn_lsp::read_message(in, limit).kind, Kind::TooLarge);
    const Incoming next = vorn_lsp::read_message(in, limit);
    EXPECT_EQ(next.kind, Kind::Message);
    EXPECT_EQ(next.body, "1");
}

// The text is a quote, one accented letter of two UTF-8 bytes and a quote: three characters but
// four bytes. A length counted in characters would give 3 and make a reader stop before the
// closing quote.
TEST(Transport, WritesTheLengthInBytes) {
    std::ostringstream out;
    vorn_lsp::write_message(out, "\"\xc3\xa9\"");
    EXPECT_EQ(out.str(), "Content-Length: 4\r\n\r\n\"\xc3\xa9\"");
}

}  // namespace
