#!/usr/bin/env python3
"""Generates vorn's Unicode property predicates and tables from the Unicode Character Database.

    tools/generate_unicode_tables.py [UCD_DIR] [--output-dir DIR] [--check]

UCD_DIR holds the UCD text files (default /usr/share/unicode, where Debian's unicode-data
package puts them). The script writes three files under DIR (default: this repository):

    include/vorn/unicode.hpp                 the public names and predicates
    include/vorn/detail/unicode_tables.hpp   the table layout and the lookup behind them
    src/runtime/unicode_tables.cpp           the tables themselves

With --check it writes them into a temporary directory instead and compares them byte for
byte with the files under DIR, exiting with status 1 if any differs. The output depends on
nothing but the UCD files, so the committed files can always be checked this way.

The property names and their order are fixed here: grammars name properties by them, and the
predicates carry the same names. The script fails if the UCD lacks one of them, or if it
assigns a script that has no name here, rather than silently drop data.
"""

import argparse
import pathlib
import re
import sys
import tempfile

BINARY_PROPERTY_NAMES = (
    "ALPHABETIC", "BIDI_CONTROL", "CASE_IGNORABLE", "CASED", "CHANGES_WHEN_CASEFOLDED",
    "CHANGES_WHEN_CASEMAPPED", "CHANGES_WHEN_LOWERCASED", "CHANGES_WHEN_TITLECASED",
    "CHANGES_WHEN_UPPERCASED", "DASH", "DEFAULT_IGNORABLE_CODE_POINT", "DEPRECATED", "DIACRITIC",
    "EMOJI", "EMOJI_COMPONENT", "EMOJI_MODIFIER", "EMOJI_MODIFIER_BASE", "EMOJI_PRESENTATION",
    "EXTENDED_PICTOGRAPHIC", "EXTENDER", "GRAPHEME_BASE", "GRAPHEME_EXTEND", "GRAPHEME_LINK",
    "HEX_DIGIT", "HYPHEN", "IDS_BINARY_OPERATOR", "IDS_TRINARY_OPERATOR", "ID_CONTINUE",
    "ID_START", "IDEOGRAPHIC", "JOIN_CONTROL", "LOGICAL_ORDER_EXCEPTION", "LOWERCASE", "MATH",
    "NONCHARACTER_CODE_POINT", "OTHER_ALPHABETIC", "OTHER_DEFAULT_IGNORABLE_CODE_POINT",
    "OTHER_GRAPHEME_EXTEND", "OTHER_ID_CONTINUE", "OTHER_ID_START", "OTHER_LOWERCASE",
    "OTHER_MATH", "OTHER_UPPERCASE", "PATTERN_SYNTAX", "PATTERN_WHITE_SPACE",
    "PREPENDED_CONCATENATION_MARK", "QUOTATION_MARK", "RADICAL", "REGIONAL_INDICATOR",
    "SENTENCE_TERMINAL", "SOFT_DOTTED", "TERMINAL_PUNCTUATION", "UNIFIED_IDEOGRAPH", "UPPERCASE",
    "VARIATION_SELECTOR", "WHITE_SPACE", "XID_CONTINUE", "XID_START",
)

CATEGORY_PROPERTY_NAMES = (
    "CASED_LETTER", "CLOSE_PUNCTUATION", "CONNECTOR_PUNCTUATION", "CONTROL", "CURRENCY_SYMBOL",
    "DASH_PUNCTUATION", "DECIMAL_NUMBER", "ENCLOSING_MARK", "FINAL_PUNCTUATION", "FORMAT",
    "INITIAL_PUNCTUATION", "LETTER", "LETTER_NUMBER", "LINE_SEPARATOR", "LOWERCASE_LETTER",
    "MARK", "MATH_SYMBOL", "MODIFIER_LETTER", "MODIFIER_SYMBOL", "NONSPACING_MARK", "NUMBER",
    "OPEN_PUNCTUATION", "OTHER", "OTHER_LETTER", "OTHER_NUMBER", "OTHER_PUNCTUATION",
    "OTHER_SYMBOL", "PARAGRAPH_SEPARATOR", "PRIVATE_USE", "PUNCTUATION", "SEPARATOR",
    "SPACE_SEPARATOR", "SPACING_MARK", "SURROGATE", "SYMBOL", "TITLECASE_LETTER", "UNASSIGNED",
    "UPPERCASE_LETTER",
)

SCRIPT_PROPERTY_NAMES = (
    "ADLAM", "AHOM", "ANATOLIAN_HIEROGLYPHS", "ARABIC", "ARMENIAN", "AVESTAN", "BALINESE",
    "BAMUM", "BASSA_VAH", "BATAK", "BENGALI", "BHAIKSUKI", "BOPOMOFO", "BRAHMI", "BRAILLE",
    "BUGINESE", "BUHID", "CANADIAN_ABORIGINAL", "CARIAN", "CAUCASIAN_ALBANIAN", "CHAKMA", "CHAM",
    "CHEROKEE", "CHORASMIAN", "COMMON", "COPTIC", "CUNEIFORM", "CYPRIOT", "CYPRO_MINOAN",
    "CYRILLIC", "DESERET", "DEVANAGARI", "DIVES_AKURU", "DOGRA", "DUPLOYAN",
    "EGYPTIAN_HIEROGLYPHS", "ELBASAN", "ELYMAIC", "ETHIOPIC", "GEORGIAN", "GLAGOLITIC", "GOTHIC",
    "GRANTHA", "GREEK", "GUJARATI", "GUNJALA_GONDI", "GURMUKHI", "HAN", "HANGUL",
    "HANIFI_ROHINGYA", "HANUNOO", "HATRAN", "HEBREW", "HIRAGANA", "IMPERIAL_ARAMAIC", "INHERITED",
    "INSCRIPTIONAL_PAHLAVI", "INSCRIPTIONAL_PARTHIAN", "JAVANESE", "KAITHI", "KANNADA",
    "KATAKANA", "KAWI", "KAYAH_LI", "KHAROSHTHI", "KHITAN_SMALL_SCRIPT", "KHMER", "KHOJKI",
    "KHUDAWADI", "LAO", "LATIN", "LEPCHA", "LIMBU", "LINEAR_A", "LINEAR_B", "LISU", "LYCIAN",
    "LYDIAN", "MAHAJANI", "MAKASAR", "MALAYALAM", "MANDAIC", "MANICHAEAN", "MARCHEN",
    "MASARAM_GONDI", "MEDEFAIDRIN", "MEETEI_MAYEK", "MENDE_KIKAKUI", "MEROITIC_CURSIVE",
    "MEROITIC_HIEROGLYPHS", "MIAO", "MODI", "MONGOLIAN", "MRO", "MULTANI", "MYANMAR", "NABATAEAN",
    "NAG_MUNDARI", "NANDINAGARI", "NEW_TAI_LUE", "NEWA", "NKO", "NUSHU", "NYIAKENG_PUACHUE_HMONG",
    "OGHAM", "OL_CHIKI", "OLD_HUNGARIAN", "OLD_ITALIC", "OLD_NORTH_ARABIAN", "OLD_PERMIC",
    "OLD_PERSIAN", "OLD_SOGDIAN", "OLD_SOUTH_ARABIAN", "OLD_TURKIC", "OLD_UYGHUR", "ORIYA",
    "OSAGE", "OSMANYA", "PAHAWH_HMONG", "PALMYRENE", "PAU_CIN_HAU", "PHAGS_PA", "PHOENICIAN",
    "PSALTER_PAHLAVI", "REJANG", "RUNIC", "SAMARITAN", "SAURASHTRA", "SHARADA", "SHAVIAN",
    "SIDDHAM", "SIGNWRITING", "SINHALA", "SOGDIAN", "SORA_SOMPENG", "SOYOMBO", "SUNDANESE",
    "SYLOTI_NAGRI", "SYRIAC", "TAGALOG", "TAGBANWA", "TAI_LE", "TAI_THAM", "TAI_VIET", "TAKRI",
    "TAMIL", "TANGSA", "TANGUT", "TELUGU", "THAANA", "THAI", "TIBETAN", "TIFINAGH", "TIRHUTA",
    "TOTO", "UGARITIC", "VAI", "VITHKUQI", "WANCHO", "WARANG_CITI", "YEZIDI", "YI",
    "ZANABAZAR_SQUARE",
)

ALL_NAMES = BINARY_PROPERTY_NAMES + CATEGORY_PROPERTY_NAMES + SCRIPT_PROPERTY_NAMES

CODE_POINTS = 0x110000
ASCII = 0x80
# Record ids 0..127 are the ASCII characters themselves; this one is the record of no code
# point, used for every value past U+10FFFF.
NO_RECORD = ASCII

OUTPUT_HEADER = "include/vorn/unicode.hpp"
OUTPUT_DETAIL = "include/vorn/detail/unicode_tables.hpp"
OUTPUT_SOURCE = "src/runtime/unicode_tables.cpp"

# The files that hold the binary properties; each property is in exactly one of them.
BINARY_PROPERTY_FILES = ("PropList.txt", "DerivedCoreProperties.txt", "emoji/emoji-data.txt")

COLUMNS = 100


class UcdError(Exception):
    """The UCD files are missing, malformed, or disagree with the name tables above."""


# --- Reading the UCD ------------------------------------------------------------------------


def read_lines(ucd, name):
    path = ucd / name
    try:
        return path.read_text(encoding="utf-8").splitlines()
    except OSError as error:
        raise UcdError(f"cannot read {path}: {error.strerror}") from None


def data_fields(lines):
    """The semicolon-separated fields of each line that is not blank or a comment."""
    for line in lines:
        content = line.split("#", 1)[0].strip()
        if content:
            yield [field.strip() for field in content.split(";")]


def parse_range(text):
    first, _, last = text.partition("..")
    return int(first, 16), int(last or first, 16)


def ucd_version(ucd):
    """The UCD version (major.minor) that all the versioned files agree on."""
    versions = set()
    for name in ("PropList.txt", "DerivedCoreProperties.txt", "Scripts.txt",
                 "PropertyValueAliases.txt"):
        match = re.match(r"# \S+-(\d+)\.(\d+)\.\d+\.txt", read_lines(ucd, name)[0])
        if not match:
            raise UcdError(f"{name} does not start with a versioned file name")
        versions.add(f"{match[1]}.{match[2]}")
    emoji = re.search(r"^# Used with Emoji Version (\d+\.\d+)",
                      "\n".join(read_lines(ucd, "emoji/emoji-data.txt")), re.MULTILINE)
    if not emoji:
        raise UcdError("emoji/emoji-data.txt does not say which Emoji version it is")
    versions.add(emoji[1])
    if len(versions) != 1:
        raise UcdError(f"the UCD files are of different versions: {sorted(versions)}")
    return versions.pop()


def read_general_categories(ucd):
    """The General_Category abbreviation of every code point, from UnicodeData.txt."""
    categories = ["Cn"] * CODE_POINTS
    range_start = None
    for fields in data_fields(read_lines(ucd, "UnicodeData.txt")):
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            range_start = code
            continue
        first = code
        if name.endswith(", Last>"):
            if range_start is None:
                raise UcdError(f"UnicodeData.txt: range end {code:04X} without a start")
            first, range_start = range_start, None
        categories[first:code + 1] = [category] * (code + 1 - first)
    return categories


def read_scripts(ucd):
    """The Script value (long name) of every code point; Unknown where Scripts.txt is silent."""
    scripts = ["Unknown"] * CODE_POINTS
    for fields in data_fields(read_lines(ucd, "Scripts.txt")):
        first, last = parse_range(fields[0])
        scripts[first:last + 1] = [fields[1]] * (last + 1 - first)
    return scripts


def read_binary_properties(ucd):
    """Property name (upper case) -> (the UCD's spelling, list of (first, last) ranges), for
    every binary property."""
    properties = {}
    for file_name in BINARY_PROPERTY_FILES:
        seen_here = set()
        for fields in data_fields(read_lines(ucd, file_name)):
            if len(fields) != 2:
                raise UcdError(f"{file_name}: unexpected line {';'.join(fields)}")
            name = fields[1].upper()
            if name in properties and name not in seen_here:
                raise UcdError(f"{fields[1]} appears in more than one file")
            seen_here.add(name)
            properties.setdefault(name, (fields[1], []))[1].append(parse_range(fields[0]))
    return properties


def read_value_aliases(ucd, prop):
    """(abbreviation, long name, rest of the line) for each value of `prop`."""
    values = []
    for line in read_lines(ucd, "PropertyValueAliases.txt"):
        content, _, comment = line.partition("#")
        fields = [field.strip() for field in content.split(";")]
        if fields[0] == prop:
            values.append((fields[1], fields[2], comment.strip()))
    return values


# --- From UCD values to the names above -----------------------------------------------------


def category_model(ucd):
    """The leaf categories in PropertyValueAliases.txt order, and for each name in
    CATEGORY_PROPERTY_NAMES its long name and the leaf categories it stands for."""
    leaves = []
    by_name = {}
    for abbreviation, long_name, comment in read_value_aliases(ucd, "gc"):
        if comment:
            members = tuple(member.strip() for member in comment.split("|"))
        else:
            leaves.append(abbreviation)
            members = (abbreviation,)
        by_name[long_name.upper()] = (long_name, members)
    for _, members in by_name.values():
        unknown = set(members) - set(leaves)
        if unknown:
            raise UcdError(f"category groups list unknown categories {sorted(unknown)}")
    missing = [name for name in CATEGORY_PROPERTY_NAMES if name not in by_name]
    if missing:
        raise UcdError(f"PropertyValueAliases.txt has no categories {missing}")
    return leaves, {name: by_name[name] for name in CATEGORY_PROPERTY_NAMES}


def script_model(ucd, scripts):
    """Long name -> script id (1 + index in SCRIPT_PROPERTY_NAMES; Unknown is 0), and for
    each name in SCRIPT_PROPERTY_NAMES its long name and abbreviation."""
    by_name = {}
    for abbreviation, long_name, _ in read_value_aliases(ucd, "sc"):
        by_name[long_name.upper()] = (long_name, abbreviation)
    missing = [name for name in SCRIPT_PROPERTY_NAMES if name not in by_name]
    if missing:
        raise UcdError(f"PropertyValueAliases.txt has no scripts {missing}")
    ids = {"Unknown": 0}
    for index, name in enumerate(SCRIPT_PROPERTY_NAMES):
        ids[by_name[name][0]] = index + 1
    unnamed = sorted(set(scripts) - set(ids))
    if unnamed:
        raise UcdError(f"Scripts.txt assigns scripts that have no name here: {unnamed}")
    return ids, {name: by_name[name] for name in SCRIPT_PROPERTY_NAMES}


def binary_model(ucd):
    """The binary property mask of every code point (bit i: BINARY_PROPERTY_NAMES[i]), and
    the UCD's spelling of each name."""
    properties = read_binary_properties(ucd)
    missing = [name for name in BINARY_PROPERTY_NAMES if name not in properties]
    if missing:
        raise UcdError(f"the UCD has no binary properties {missing}")
    masks = [0] * CODE_POINTS
    for bit, name in enumerate(BINARY_PROPERTY_NAMES):
        for first, last in properties[name][1]:
            for code in range(first, last + 1):
                masks[code] |= 1 << bit
    return masks, {name: properties[name][0] for name in BINARY_PROPERTY_NAMES}


class Model:
    """Everything the output is made from."""

    def __init__(self, ucd):
        self.version = ucd_version(ucd)
        general_categories = read_general_categories(ucd)
        scripts = read_scripts(ucd)
        self.leaves, self.categories = category_model(ucd)
        script_ids, self.scripts = script_model(ucd, scripts)
        masks, self.binary_spellings = binary_model(ucd)

        # The C++ side keeps binary properties in 64 bits, category sets in 32 and script ids
        # in a byte.
        if len(BINARY_PROPERTY_NAMES) > 64 or len(self.leaves) >= 32 or len(script_ids) > 256:
            raise UcdError("too many binary properties, categories or scripts for the records")
        leaf_ids = {abbreviation: index for index, abbreviation in enumerate(self.leaves)}
        self.no_category = len(self.leaves)
        # Records: ASCII first, one each and in order, then the out-of-range record, then the
        # other code points' records in order of first use.
        self.records = []
        known = {}
        self.record_of = [0] * CODE_POINTS
        for code in range(ASCII):
            record = (masks[code], leaf_ids[general_categories[code]], script_ids[scripts[code]])
            known.setdefault(record, code)
            self.records.append(record)
            self.record_of[code] = code
        self.records.append((0, self.no_category, 0))
        for code in range(ASCII, CODE_POINTS):
            record = (masks[code], leaf_ids[general_categories[code]], script_ids[scripts[code]])
            index = known.get(record)
            if index is None:
                index = known[record] = len(self.records)
                self.records.append(record)
            self.record_of[code] = index
        self.layout = best_layout(self.record_of)


# --- Table layout ---------------------------------------------------------------------------


def element_size(largest):
    for size in (1, 2, 4):
        if largest < 1 << (8 * size):
            return size
    raise UcdError(f"table value {largest} does not fit in 32 bits")


def deduplicate(values, block_bits):
    """Splits `values` into blocks of 2^block_bits, storing equal blocks once: returns the
    block index of each block of `values`, and the distinct blocks laid end to end."""
    size = 1 << block_bits
    index_of = {}
    indices = []
    stored = []
    for start in range(0, len(values), size):
        block = tuple(values[start:start + size])
        index = index_of.get(block)
        if index is None:
            index = index_of[block] = len(index_of)
            stored.extend(block)
        indices.append(index)
    return indices, stored


class Layout:
    """A three-level table: top -> middle block -> leaf block -> record id."""

    def __init__(self, record_of, leaf_bits, middle_bits, leaf_split=None):
        self.leaf_bits = leaf_bits
        self.middle_bits = middle_bits
        leaf_blocks, self.leaf = leaf_split or deduplicate(record_of, leaf_bits)
        self.top, self.middle = deduplicate(leaf_blocks, middle_bits)
        self.top_size = element_size(max(self.top))
        self.middle_size = element_size(max(self.middle))
        self.leaf_size = element_size(max(self.leaf))

    def bytes(self):
        return (len(self.top) * self.top_size + len(self.middle) * self.middle_size +
                len(self.leaf) * self.leaf_size)


def best_layout(record_of):
    """The smallest three-level layout. Leaf and middle blocks together span at most a plane,
    so the top level covers U+0000..U+10FFFF exactly."""
    best = None
    for leaf_bits in range(2, 9):
        leaf_split = deduplicate(record_of, leaf_bits)
        for middle_bits in range(1, 17 - leaf_bits):
            layout = Layout(record_of, leaf_bits, middle_bits, leaf_split)
            if best is None or layout.bytes() < best.bytes():
                best = layout
    return best


# --- Output ---------------------------------------------------------------------------------

GENERATED_NOTICE = (
    "// Generated by vorn's tools/generate_unicode_tables.py from UCD {version}. Do not edit:\n"
    "// change the script and run it again.\n")

C_TYPES = {1: "std::uint8_t", 2: "std::uint16_t", 4: "std::uint32_t"}


def wrap(items, indent="    "):
    """`items` joined by ", " into lines of at most COLUMNS characters."""
    lines = []
    line = indent
    for item in items:
        piece = item + ","
        if line != indent and len(line) + 1 + len(piece) > COLUMNS:
            lines.append(line)
            line = indent
        line += piece if line == indent else " " + piece
    if line != indent:
        lines.append(line)
    return "\n".join(lines)


def join_names(names):
    """"A", "A or B", "A, B or C"."""
    if len(names) == 1:
        return names[0]
    return ", ".join(names[:-1]) + " or " + names[-1]


def name_table(variable, names, doc):
    entries = "\n".join(f'    "{name}",' for name in names)
    return (f"{doc}\n"
            f"inline constexpr std::array<std::string_view, {len(names)}> {variable} = {{\n"
            f"{entries}\n"
            f"}};\n")


def predicate(name, doc, body):
    return (f"{doc}\n"
            f"[[nodiscard]] inline bool {name}(char32_t c) noexcept {{\n"
            f"{body}\n"
            f"}}\n")


def public_header(model):
    parts = [GENERATED_NOTICE.format(version=model.version), PUBLIC_HEADER_PROLOGUE]
    parts.append(name_table(
        "BINARY_PROPERTY_NAMES", BINARY_PROPERTY_NAMES,
        "/// The binary properties, by their UCD names in upper case, in the order grammars and\n"
        "/// generated code rely on."))
    parts.append(name_table(
        "CATEGORY_PROPERTY_NAMES", CATEGORY_PROPERTY_NAMES,
        "/// The general categories, single values and the usual groups (LETTER is Lu, Ll, Lt,\n"
        "/// Lm and Lo), by their UCD long names in upper case."))
    parts.append(name_table(
        "SCRIPT_PROPERTY_NAMES", SCRIPT_PROPERTY_NAMES,
        "/// The scripts (values of the Script property, Unknown excepted), by their UCD long\n"
        "/// names in upper case."))
    parts.append(ALL_NAMES_FUNCTION.replace("@N@", str(len(ALL_NAMES))))

    parts.append("// --- Binary properties ---\n")
    for bit, name in enumerate(BINARY_PROPERTY_NAMES):
        parts.append(predicate(
            name, f"/// True if `c` has the binary property {model.binary_spellings[name]}.",
            f"    return detail::unicode_tables::has_binary_property(c, {bit});"))

    parts.append("// --- General categories ---\n")
    for name in CATEGORY_PROPERTY_NAMES:
        long_name, members = model.categories[name]
        doc = f"/// True if the general category of `c` is {join_names(members)} ({long_name})."
        arguments = ", ".join(f"t::{member}" for member in members)
        parts.append(predicate(
            name, doc,
            "    namespace t = detail::unicode_tables;\n"
            f"    return t::in_categories(c, t::category_set({arguments}));"))

    parts.append("// --- Scripts ---\n")
    for index, name in enumerate(SCRIPT_PROPERTY_NAMES):
        parts.append(predicate(
            name,
            f"/// True if the Script property of `c` is {model.scripts[name][0]} "
            f"({model.scripts[name][1]}).",
            f"    return detail::unicode_tables::has_script(c, {index + 1});"))

    parts.append("}  // namespace vorn::unicode\n\nnamespace vorn::detail::unicode_tables {\n")
    entries = "\n".join(f"    &unicode::{name}," for name in ALL_NAMES)
    parts.append(
        "/// Every predicate above, in the order of `unicode::unicode_property_names()`: for\n"
        "/// tests and tools that go from a name to its predicate.\n"
        f"inline constexpr std::array<bool (*)(char32_t) noexcept, {len(ALL_NAMES)}> "
        "predicates = {\n"
        f"{entries}\n"
        "};\n")
    parts.append("}  // namespace vorn::detail::unicode_tables\n\n#endif  // VORN_UNICODE_HPP\n")
    return "\n".join(parts)


PUBLIC_HEADER_PROLOGUE = """\
#ifndef VORN_UNICODE_HPP
#define VORN_UNICODE_HPP

// The Unicode properties that grammars can use as built-in rules: binary properties, general
// categories and scripts (the Script property, not Script_Extensions). Each name has a
// predicate of the same name, true exactly when the character has the property; values past
// U+10FFFF have none. Generated parsers pass them to `match_char_by`, for instance
// `state.match_char_by(::vorn::unicode::XID_START)`.

#include <array>
#include <string_view>

#include "vorn/detail/unicode_tables.hpp"

namespace vorn::unicode {
"""

# "@N@" stands for the number of names.
ALL_NAMES_FUNCTION = """\
/// All @N@ names: BINARY_PROPERTY_NAMES, then CATEGORY_PROPERTY_NAMES, then
/// SCRIPT_PROPERTY_NAMES, each in its own order.
[[nodiscard]] inline const std::array<std::string_view, @N@>& unicode_property_names() noexcept {
    static constexpr std::array<std::string_view, @N@> names = detail::unicode_tables::concatenate(
        BINARY_PROPERTY_NAMES, CATEGORY_PROPERTY_NAMES, SCRIPT_PROPERTY_NAMES);
    return names;
}
"""


def detail_header(model):
    layout = model.layout
    categories = "\n".join(f"    {leaf}," for leaf in model.leaves)
    return GENERATED_NOTICE.format(version=model.version) + DETAIL_HEADER.format(
        leaf_bits=layout.leaf_bits,
        middle_bits=layout.middle_bits,
        top_count=len(layout.top),
        middle_count=len(layout.middle),
        leaf_count=len(layout.leaf),
        top_type=C_TYPES[layout.top_size],
        middle_type=C_TYPES[layout.middle_size],
        leaf_type=C_TYPES[layout.leaf_size],
        record_count=len(model.records),
        no_record=NO_RECORD,
        categories=categories,
    )


DETAIL_HEADER = """\
#ifndef VORN_DETAIL_UNICODE_TABLES_HPP
#define VORN_DETAIL_UNICODE_TABLES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn::detail::unicode_tables {{

// Note [unicode records]
// Each code point has a record: its general category, its script, and a mask of its binary
// properties. Code points with equal records share one, so about a thousand records cover all
// of Unicode; `binary`, `category` and `script` hold one entry per record.
//
// A code point finds its record id through three levels of blocks. Its top bits index `top`,
// which names a block of `middle`; its next MIDDLE_BITS bits pick the entry of that block,
// which names a block of `leaf`; its low LEAF_BITS bits pick the record id in that block.
// Equal blocks are stored once, which is what keeps the tables small (all of planes 4 to 13
// share a handful of blocks). The generator picks the block sizes that give the smallest total.
//
// Records 0 to 127 are the ASCII characters, in order, so ASCII skips the three levels.
// Record NO_RECORD belongs to no code point and has no property; every value past U+10FFFF
// gets it, so no lookup ever leaves the tables.

/// Bits of a code point that pick an entry within a leaf block.
inline constexpr unsigned LEAF_BITS = {leaf_bits};
/// Bits of a code point that pick an entry within a middle block.
inline constexpr unsigned MIDDLE_BITS = {middle_bits};
/// Number of records.
inline constexpr std::size_t RECORD_COUNT = {record_count};
/// The record of every value past U+10FFFF.
inline constexpr std::size_t NO_RECORD = {no_record};

/// General categories as stored in `category`, in the order of PropertyValueAliases.txt.
/// NO_CATEGORY is NO_RECORD's.
enum Category : std::uint8_t {{
{categories}
    NO_CATEGORY
}};

/// Level one, indexed by `c >> (LEAF_BITS + MIDDLE_BITS)`: a block number in `middle`.
extern const {top_type} top[{top_count}];
/// Level two: a block number in `leaf`.
extern const {middle_type} middle[{middle_count}];
/// Level three: a record id.
extern const {leaf_type} leaf[{leaf_count}];
/// Per record: bit i is set if the record has the binary property at index i of
/// `unicode::BINARY_PROPERTY_NAMES`.
extern const std::uint64_t binary[RECORD_COUNT];
/// Per record: its `Category`.
extern const std::uint8_t category[RECORD_COUNT];
/// Per record: 1 + the index of its script in `unicode::SCRIPT_PROPERTY_NAMES`, or 0 for
/// Unknown (unassigned code points, surrogates, private use).
extern const std::uint8_t script[RECORD_COUNT];

/// The record id of `c`, for any value of `c`. See Note [unicode records].
[[nodiscard]] inline std::size_t record_of(char32_t c) noexcept {{
    if (c < 0x80) {{
        return c;
    }}
    if (c > 0x10FFFF) {{
        return NO_RECORD;
    }}
    constexpr char32_t middle_mask = (char32_t{{1}} << MIDDLE_BITS) - 1;
    constexpr char32_t leaf_mask = (char32_t{{1}} << LEAF_BITS) - 1;
    const std::size_t middle_block = top[c >> (LEAF_BITS + MIDDLE_BITS)];
    const std::size_t leaf_block =
        middle[(middle_block << MIDDLE_BITS) | ((c >> LEAF_BITS) & middle_mask)];
    return leaf[(leaf_block << LEAF_BITS) | (c & leaf_mask)];
}}

/// True if `c` has the binary property at index `bit` of `unicode::BINARY_PROPERTY_NAMES`.
[[nodiscard]] inline bool has_binary_property(char32_t c, unsigned bit) noexcept {{
    return ((binary[record_of(c)] >> bit) & 1U) != 0;
}}

/// The set of `categories`, as a mask for `in_categories`.
template <class... Categories>
[[nodiscard]] constexpr std::uint32_t category_set(Categories... categories) noexcept {{
    return ((std::uint32_t{{1}} << categories) | ...);
}}

/// True if the general category of `c` is in `categories`, a mask made by `category_set`.
[[nodiscard]] inline bool in_categories(char32_t c, std::uint32_t categories) noexcept {{
    return ((categories >> category[record_of(c)]) & 1U) != 0;
}}

/// True if the script of `c` has id `script_id` (see `script`); never for Unknown.
[[nodiscard]] inline bool has_script(char32_t c, std::uint8_t script_id) noexcept {{
    return script[record_of(c)] == script_id;
}}

/// `first`, `second` and `third`, one after the other.
template <std::size_t A, std::size_t B, std::size_t C>
[[nodiscard]] constexpr std::array<std::string_view, A + B + C> concatenate(
    const std::array<std::string_view, A>& first, const std::array<std::string_view, B>& second,
    const std::array<std::string_view, C>& third) noexcept {{
    std::array<std::string_view, A + B + C> out{{}};
    std::size_t i = 0;
    for (const std::string_view name : first) {{
        out[i++] = name;
    }}
    for (const std::string_view name : second) {{
        out[i++] = name;
    }}
    for (const std::string_view name : third) {{
        out[i++] = name;
    }}
    return out;
}}

}}  // namespace vorn::detail::unicode_tables

#endif  // VORN_DETAIL_UNICODE_TABLES_HPP
"""


def array(c_type, name, size_text, values, formatter=str):
    return (f"const {c_type} {name}[{size_text}] = {{\n"
            f"{wrap(formatter(value) for value in values)}\n"
            f"}};\n")


def source_file(model):
    layout = model.layout
    records = model.records
    parts = [
        GENERATED_NOTICE.format(version=model.version),
        '#include "vorn/detail/unicode_tables.hpp"\n',
        "// The tables behind vorn/unicode.hpp; see Note [unicode records] in\n"
        f"// vorn/detail/unicode_tables.hpp. {layout.bytes() + len(records) * 10} bytes in "
        f"all.\n",
        "namespace vorn::detail::unicode_tables {\n",
        "// clang-format off\n",
        array(C_TYPES[layout.top_size], "top", str(len(layout.top)), layout.top),
        array(C_TYPES[layout.middle_size], "middle", str(len(layout.middle)), layout.middle),
        array(C_TYPES[layout.leaf_size], "leaf", str(len(layout.leaf)), layout.leaf),
        array("std::uint64_t", "binary", "RECORD_COUNT", (record[0] for record in records),
              lambda mask: f"0x{mask:016X}"),
        array("std::uint8_t", "category", "RECORD_COUNT", (record[1] for record in records)),
        array("std::uint8_t", "script", "RECORD_COUNT", (record[2] for record in records)),
        "// clang-format on\n",
        "}  // namespace vorn::detail::unicode_tables\n",
    ]
    return "\n".join(parts)


def generate(ucd):
    """Output path (relative to the repository) -> file contents."""
    model = Model(ucd)
    return {
        OUTPUT_HEADER: public_header(model),
        OUTPUT_DETAIL: detail_header(model),
        OUTPUT_SOURCE: source_file(model),
    }


def write(outputs, root):
    for relative, text in outputs.items():
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as file:
            file.write(text)


def check(outputs, root):
    """Writes `outputs` into a temporary directory and compares each with its file under
    `root`, byte for byte. Returns the relative paths that differ."""
    stale = []
    with tempfile.TemporaryDirectory() as scratch:
        write(outputs, pathlib.Path(scratch))
        for relative in outputs:
            fresh = (pathlib.Path(scratch) / relative).read_bytes()
            try:
                committed = (root / relative).read_bytes()
            except OSError:
                committed = None
            if fresh != committed:
                stale.append(relative)
    return stale


def main(argv):
    parser = argparse.ArgumentParser(
        description="Generate vorn's Unicode property tables from the UCD.")
    parser.add_argument("ucd_dir", nargs="?", default="/usr/share/unicode",
                        help="directory of the UCD text files (default: %(default)s)")
    parser.add_argument("--output-dir", default=str(pathlib.Path(__file__).resolve().parents[1]),
                        help="root the outputs are written under (default: this repository)")
    parser.add_argument("--check", action="store_true",
                        help="compare with the files under the output root instead of writing")
    args = parser.parse_args(argv)
    root = pathlib.Path(args.output_dir)
    try:
        outputs = generate(pathlib.Path(args.ucd_dir))
    except UcdError as error:
        print(f"generate_unicode_tables.py: {error}", file=sys.stderr)
        return 2
    if args.check:
        stale = check(outputs, root)
        for relative in stale:
            print(f"{relative} differs from what tools/generate_unicode_tables.py generates; "
                  "run the script to update it", file=sys.stderr)
        if not stale:
            print(f"all {len(outputs)} generated Unicode files are up to date")
        return 1 if stale else 0
    write(outputs, root)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
