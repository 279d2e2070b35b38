#ifndef VORN_WASM_JSON_TEXT_HPP
#define VORN_WASM_JSON_TEXT_HPP

#include "report/json_text.hpp"

namespace vorn_wasm {

// The engine writes its JSON with the report's pieces.
using vorn_report::append_json_key;
using vorn_report::append_json_number;
using vorn_report::append_json_string;

}  // namespace vorn_wasm

#endif
