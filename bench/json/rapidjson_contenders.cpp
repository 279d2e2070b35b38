// RapidJSON: the SAX reader with a handler that accepts every event, and the DOM.
//
// Both parse with kParseValidateEncodingFlag on top of the default flags, so that they check
// UTF-8 as every other contender does (vorn checks the whole input first, PEGTL's grammar
// matches UTF-8 sequences, simdjson always validates). Numbers are converted to doubles with
// RapidJSON's default (fast, not full-precision) conversion.

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include "contenders.hpp"

namespace vorn_bench::json {

namespace {

constexpr unsigned flags = rapidjson::kParseDefaultFlags | rapidjson::kParseValidateEncodingFlag;

struct IgnoreEverything : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, IgnoreEverything> {};

}  // namespace

std::vector<Contender> rapidjson_contenders() {
    return {
        {"rapidjson_sax",
         [](const std::string& text) -> Parse {
             return [&text] {
                 rapidjson::Reader reader;
                 rapidjson::StringStream in(text.c_str());
                 IgnoreEverything handler;
                 return !reader.Parse<flags>(in, handler).IsError();
             };
         },
         true},
        {"rapidjson_dom",
         [](const std::string& text) -> Parse {
             return [&text] {
                 rapidjson::Document document;
                 document.Parse<flags>(text.c_str());
                 return !document.HasParseError();
             };
         },
         true},
    };
}

}  // namespace vorn_bench::json
