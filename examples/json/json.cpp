// A JSON validator on a parser generated from json.vorn: it prints the pair tree of a valid
// file, one pair per line, indented by depth (leaves also show their text), or the error with
// the file name attached.
//
// Usage: json_example FILE

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "JsonParser.hpp"

namespace {

using Pairs = vorn::iterators::Pairs<json::Rule>;

void print_tree(const Pairs& pairs, std::size_t depth, std::ostream& out) {
    for (const auto& pair : pairs) {
        const Pairs inner = pair.into_inner();
        out << std::string(depth * 2, ' ') << pair.as_rule();
        if (inner.is_empty()) {
            if (!pair.as_str().empty()) {
                out << ": " << pair.as_str();
            }
            out << "\n";
        } else {
            out << "\n";
            print_tree(inner, depth + 1, out);
        }
    }
}

}  // namespace

namespace {

int run(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: json_example FILE\n";
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << path << "\n";
        return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::string input = text.str();

    const auto parsed = json::JsonParser::parse(json::Rule::json, input);
    if (!parsed) {
        std::cout << parsed.error().with_path(path) << "\n";
        return 1;
    }
    print_tree(*parsed, 0, std::cout);
    return 0;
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
