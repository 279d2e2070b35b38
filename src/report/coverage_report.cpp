/*
 * Turns the outcomes of a coverage run into a readable summary or an LCOV tracefile. Both forms
 * walk the items and the parallel list of outcomes once, in step, and ask one Locator for the
 * places of the items they report. The text form gathers its lists and per-kind tallies during the
 * walk and joins them afterwards; the LCOV form first groups lines and branches by source name,
 * then writes one record after another. Untracked items count in neither.
 */
#include "report/coverage_report.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "vm/interpreter.hpp"

namespace vorn_report {

namespace {

using vorn_meta::CoverageItem;
using vorn_meta::CoverageKind;

// How many characters of a part's text its line of the report shows.
constexpr std::size_t excerpt_length = 40;

// The source `offset` lies in, by index; 0 for a text without sources.
std::size_t source_of(const vorn_meta::SourceNames& sources, std::size_t offset) {
    // The last source starting at or before the offset wins, so the sources must be listed by
    // ascending offset. With starts 0, 10 and 10, offset 12 gives index 2: an empty source shares
    // its start with the next one, which holds the text.
    std::size_t index = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].offset <= offset) {
            index = i;
        }
    }
    return index;
}

bool continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The start of the part's text: its first line, spaces collapsed, cut to `excerpt_length`
// characters, control characters shown as spaces.
std::string excerpt(std::string_view text, vorn_meta::SourcePlace place) {
    std::string out;
    std::size_t characters = 0;
    bool space = false;
    for (std::size_t i = place.start; i < place.end && i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            out += " ...";
            break;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7F) {
            // A run of spaces is only remembered here and written as one space before the next
            // character, so leading and trailing ones are dropped.
            space = !out.empty();
            continue;
        }
        // The limit is tested only where a character starts; continuation bytes are copied
        // uncounted, so a cut does not split a multi-byte character.
        if (!continuation_byte(c)) {
            if (characters >= excerpt_length) {
                out += " ...";
                break;
            }
            if (space) {
                out += ' ';
                ++characters;
                space = false;
            }
            ++characters;
        }
        out += c;
    }
    return out;
}

// Finds the lines of offsets of one text: its line starts found once, each offset's by a
// binary search.
class Locator {
  public:
    // Keeps a view of the text and a reference to the sources, so both must outlive the locator.
    Locator(std::string_view text, const vorn_meta::SourceNames& sources)
        : text_(text), sources_(sources) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                line_starts_.push_back(i + 1);
            }
        }
    }

    CoveragePlace place(std::size_t offset) const {
        offset = std::min(offset, text_.size());
        const std::size_t source = source_of(sources_, offset);
        const std::size_t start = sources_.empty() ? 0 : std::min(sources_[source].offset, offset);
        const std::size_t line = line_of(offset);
        const std::size_t first_line = line_of(start);
        // A source may begin in the middle of a joined line; columns on its first line then count
        // from the source's start.
        const std::size_t line_start = std::max(start, line_starts_[line]);
        std::size_t column = 1;
        for (std::size_t i = line_start; i < offset; ++i) {
            column += continuation_byte(text_[i]) ? 0 : 1;
        }
        return CoveragePlace{sources_.empty() ? "<grammar>" : sources_[source].name,
                             line - first_line + 1, column};
    }

  private:
    // The index of the line `offset` is on.
    std::size_t line_of(std::size_t offset) const {
        // The list of starts holds 0 from the beginning, so at least one start is not above the
        // offset and the subtraction cannot wrap.
        return static_cast<std::size_t>(
                   std::upper_bound(line_starts_.begin(), line_starts_.end(), offset) -
                   line_starts_.begin()) -
               1;
    }

    std::string_view text_;
    const vorn_meta::SourceNames& sources_;
    std::vector<std::size_t> line_starts_{0};
};

std::string place_text(const CoveragePlace& place) {
    return place.source + ':' + std::to_string(place.line) + ':' + std::to_string(place.column);
}

std::string item_line(const CoverageFindings& findings, const Locator& locator,
                      const CoverageItem& item) {
    std::string line = "  " + place_text(locator.place(item.place.start)) + ": " +
                       std::string(vorn_meta::coverage_kind_names(item.kind).one);
    if (item.kind != CoverageKind::Rule) {
        line += " in " + item.rule;
    }
    return line + ": " + excerpt(findings.text, item.place) + '\n';
}

// Gives a dash when nothing was counted, since there is nothing to divide by; otherwise one
// decimal, so 2 of 3 gives 66.7%.
std::string percentage(std::size_t matched, std::size_t counted) {
    if (counted == 0) {
        return "-";
    }
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.1f%%",
                  100.0 * static_cast<double>(matched) / static_cast<double>(counted));
    return buffer.data();
}

// Text already as wide as the column is returned whole, so a long cell pushes the rest of its row
// to the right.
std::string padded(std::string text, std::size_t width, bool right) {
    if (text.size() >= width) {
        return text;
    }
    const std::string pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

}  // namespace

// Scans the whole text for line starts on every call; the reports below build one locator and
// reuse it for all their items.
CoveragePlace coverage_place(std::string_view text, const vorn_meta::SourceNames& sources,
                             std::size_t offset) {
    return Locator(text, sources).place(offset);
}

std::string coverage_text(const CoverageFindings& findings) {
    const Locator locator(findings.text, findings.sources);
    std::string never;
    std::string untracked;
    // Both tallies are indexed by the kind's enum value, so the table needs an entry for each
    // kind, in the enum's order.
    std::array<std::size_t, std::size(vorn_meta::coverage_kind_table)> matched{};
    std::array<std::size_t, std::size(vorn_meta::coverage_kind_table)> counted{};
    for (std::size_t i = 0; i < findings.items.size(); ++i) {
        const CoverageItem& item = findings.items[i];
        const auto kind = static_cast<std::size_t>(item.kind);
        if (findings.found[i] == vorn_vm::coverage_untracked) {
            untracked += item_line(findings, locator, item);
            continue;
        }
        ++counted[kind];
        if (findings.found[i] == vorn_vm::coverage_matched) {
            ++matched[kind];
        } else {
            never += item_line(findings, locator, item);
        }
    }
    std::string out;
    if (!never.empty()) {
        out += "never matched:\n" + never;
    }
    if (!untracked.empty()) {
        out += "not tracked (folded into other parts by the optimizer):\n" + untracked;
    }
    out += "coverage:\n";
    std::size_t all_matched = 0;
    std::size_t all_counted = 0;
    const auto row = [&out](std::string_view name, std::size_t hit, std::size_t of) {
        out += "  " + padded(std::string(name), 13, false) +
               padded(std::to_string(hit) + '/' + std::to_string(of), 10, true) +
               padded(percentage(hit, of), 8, true) + '\n';
    };
    for (std::size_t kind = 0; kind < counted.size(); ++kind) {
        row(vorn_meta::coverage_kind_table[kind].many, matched[kind], counted[kind]);
        all_matched += matched[kind];
        all_counted += counted[kind];
    }
    row("total", all_matched, all_counted);
    return out;
}

std::string coverage_lcov(const CoverageFindings& findings) {
    struct Line {
        bool all_matched = true;
    };
    struct Branch {
        std::size_t line;
        std::size_t block;
        std::size_t branch;
        bool taken;
    };
    struct Record {
        std::map<std::size_t, Line> lines;
        std::vector<Branch> branches;
    };
    std::map<std::string, Record> records;
    const Locator locator(findings.text, findings.sources);
    std::vector<std::string> order;  // sources in the order of their first part
    std::size_t rule = 0;
    std::size_t alternative = 0;
    for (std::size_t i = 0; i < findings.items.size(); ++i) {
        const CoverageItem& item = findings.items[i];
        if (item.kind == CoverageKind::Rule) {
            // Counted before untracked items are skipped, so a rule's block number does not depend
            // on what was tracked. The items must list a rule ahead of its alternatives for the
            // numbers to belong to it.
            ++rule;
            alternative = 0;
        }
        if (findings.found[i] == vorn_vm::coverage_untracked) {
            continue;
        }
        const CoveragePlace place = locator.place(item.place.start);
        const auto [record, fresh] = records.try_emplace(place.source);
        if (fresh) {
            order.push_back(place.source);
        }
        const bool hit = findings.found[i] == vorn_vm::coverage_matched;
        Line& line = record->second.lines[place.line];
        // One miss is enough: parts that came out hit, miss, hit leave the line not hit.
        line.all_matched = line.all_matched && hit;
        if (item.kind == CoverageKind::Alternative) {
            record->second.branches.push_back(Branch{place.line, rule, alternative++, hit});
        }
    }
    std::string out;
    // The map iterates by name, so this separate list is what keeps the records in grammar order.
    // Sources with the same name share one record.
    for (const std::string& source : order) {
        const Record& record = records.at(source);
        out += "TN:\nSF:" + source + '\n';
        std::size_t taken = 0;
        for (const Branch& branch : record.branches) {
            out += "BRDA:" + std::to_string(branch.line) + ',' + std::to_string(branch.block) +
                   ',' + std::to_string(branch.branch) + ',' + (branch.taken ? "1" : "0") + '\n';
            taken += branch.taken ? 1 : 0;
        }
        out += "BRF:" + std::to_string(record.branches.size()) + "\nBRH:" + std::to_string(taken) +
               '\n';
        std::size_t hit = 0;
        for (const auto& [number, line] : record.lines) {
            // The last number is a flag, not a count of executions; the ordered map gives the
            // lines in ascending order.
            out += "DA:" + std::to_string(number) + ',' + (line.all_matched ? "1" : "0") + '\n';
            hit += line.all_matched ? 1 : 0;
        }
        out += "LF:" + std::to_string(record.lines.size()) + "\nLH:" + std::to_string(hit) +
               "\nend_of_record\n";
    }
    return out;
}

}  // namespace vorn_report
