/*
 * Prints a symbol set in one increasing pass, joining neighbouring members into ranges.
 */
#include "lower/symbol_set.hpp"

#include <ostream>

namespace vorn_lower {

namespace {

void write_symbol(std::ostream& out, int symbol) {
    if (symbol == end_symbol) {
        out << "end";
    } else if (symbol > ' ' && symbol < 0x7F && symbol != '\'') {
        out << '\'' << static_cast<char>(symbol) << '\'';
    } else {
        // The end was handled above, so the symbol is at most 255 and two digits suffice: 128
        // gives 8 and 0, written 0x80.
        constexpr const char* digits = "0123456789abcdef";
        out << "0x" << digits[symbol / 16] << digits[symbol % 16];
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SymbolSet& set) {
    out << '{';
    bool first = true;
    int symbol = 0;
    while (symbol < symbol_count) {
        if (!set.contains(symbol)) {
            ++symbol;
            continue;
        }
        // `last` grows to the end of the run. With 254, 255 and the end as members it stops at
        // 255, and the end is written as its own item.
        int last = symbol;
        // The end stands alone: it follows 0xff in order but is no byte.
        while (last + 1 < end_symbol && set.contains(last + 1)) {
            ++last;
        }
        out << (first ? "" : ", ");
        first = false;
        write_symbol(out, symbol);
        if (last != symbol) {
            out << '-';
            write_symbol(out, last);
        }
        symbol = last + 1;
    }
    return out << '}';
}

}  // namespace vorn_lower
