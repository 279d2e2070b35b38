// The JSON example again, through the typed views that the parser's header declares beside the
// pairs: it prints a valid file back in compact form (no whitespace between the tokens), then
// the key of every member in document order, or the error with the file name attached.
//
// Usage: json_views_example FILE

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "JsonParser.hpp"

namespace {

namespace views = json::views;

// Writes one value, whatever its rule: `visit_view` and `vorn::visit_children` call it with the
// view of each pair.
class Printer {
  public:
    explicit Printer(std::ostream& out) : out_(out) {}

    void operator()(const views::object& object) {
        out_ << '{';
        const char* separator = "";
        for (const views::member& member : object.member()) {
            out_ << separator;
            separator = ",";
            (*this)(member);
        }
        out_ << '}';
    }

    void operator()(const views::member& member) {
        // `#key = string` in the grammar names the key; the value is the member's other child,
        // of whichever rule, so the two are visited in order.
        keys_.emplace_back(member.key().contents().text());
        const char* separator = "";
        vorn::visit_children(member, [this, &separator](const auto& child) {
            out_ << separator;
            separator = ":";
            (*this)(child);
        });
    }

    void operator()(const views::array& array) {
        out_ << '[';
        const char* separator = "";
        vorn::visit_children(array, [this, &separator](const auto& child) {
            out_ << separator;
            separator = ",";
            (*this)(child);
        });
        out_ << ']';
    }

    // A string's one `contents` child holds the text between the quotes, escapes as written.
    void operator()(const views::string& string) { out_ << '"' << string.contents().text() << '"'; }

    // Numbers and the three literals: their text.
    template <class Leaf>
    void operator()(const Leaf& leaf) {
        out_ << leaf.text();
    }

    [[nodiscard]] const std::vector<std::string>& keys() const noexcept { return keys_; }

  private:
    std::ostream& out_;
    std::vector<std::string> keys_;
};

int run(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: json_views_example FILE\n";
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

    // `json` is silent (`SOI ~ value ~ EOI`), so it has no view of its own: its pairs are the
    // value's and `EOI`'s. A rule that makes pairs would parse straight to its view with
    // `JsonParser::parse_view<json::Rule::object>(input)`.
    const auto parsed = json::JsonParser::parse(json::Rule::json, input);
    if (!parsed) {
        std::cout << parsed.error().with_path(path) << "\n";
        return 1;
    }
    Printer printer(std::cout);
    json::visit_view(*parsed->peek(), printer);
    std::cout << "\nkeys:";
    for (const std::string& key : printer.keys()) {
        std::cout << ' ' << key;
    }
    std::cout << '\n';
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
