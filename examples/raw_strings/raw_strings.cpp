// Raw strings on a parser generated from raw_strings.vorn, a use of the PUSH/POP stack: the
// closing delimiter must repeat the hashes of the opening one. Each input below is parsed and
// its strings' contents are printed, or the rendered error.
//
// Usage: raw_strings_example [INPUT...]   (without arguments: a few built-in inputs)

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "RawStrings.hpp"

namespace {

bool run(std::string_view input, std::ostream& out) {
    out << "input: " << input << "\n";
    const auto parsed = raw_strings::RawStrings::parse(raw_strings::Rule::raw_strings, input);
    if (!parsed) {
        out << parsed.error() << "\n";
        return false;
    }
    for (const auto& pair : *parsed) {
        if (pair.as_rule() != raw_strings::Rule::raw_string) {
            continue;
        }
        std::string_view hashes;
        std::string_view contents;
        for (const auto& part : pair.into_inner()) {
            if (part.as_rule() == raw_strings::Rule::hashes) {
                hashes = part.as_str();
            } else if (part.as_rule() == raw_strings::Rule::contents) {
                contents = part.as_str();
            }
        }
        out << "  " << hashes.size() << " hash(es), contents [" << contents << "]\n";
    }
    return true;
}

}  // namespace

namespace {

int run(int argc, char** argv) {
    std::vector<std::string_view> inputs;
    for (int i = 1; i < argc; ++i) {
        inputs.emplace_back(argv[i]);
    }
    if (inputs.empty()) {
        inputs = {
            R"(r"plain")",
            R"(r#"say "hi""#)",
            R"(r##"a "# inside"##  r"second")",
            R"(r##"closed too early"#)",
        };
    }
    bool ok = true;
    for (const std::string_view input : inputs) {
        ok = run(input, std::cout) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Only allocation can throw in `run`: a failure is reported rather than left to abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return 1;
    }
}
