// Every Unicode predicate against ICU, for every code point. ICU 72 implements Unicode 15.0,
// the version the tables are generated from, so any difference is a bug on one side.

#include "vorn/unicode.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uversion.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace u = vorn::unicode;
using Predicate = bool (*)(char32_t) noexcept;

constexpr UChar32 last_code_point = 0x10FFFF;

const auto& predicates = vorn::detail::unicode_tables::predicates;

std::string hex(UChar32 c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

/// True if the ICU we link implements Unicode 15.0.
bool icu_is_unicode_15_0() {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    return version[0] == 15 && version[1] == 0;
}

/// The general category mask (U_GC_*_MASK) of every code point, from ICU.
const std::vector<std::uint32_t>& icu_category_masks() {
    static const std::vector<std::uint32_t> masks = [] {
        std::vector<std::uint32_t> out(last_code_point + 1);
        for (UChar32 c = 0; c <= last_code_point; ++c) {
            out[static_cast<std::size_t>(c)] = U_GET_GC_MASK(c);
        }
        return out;
    }();
    return masks;
}

/// The Script value of every code point, from ICU.
const std::vector<UScriptCode>& icu_scripts() {
    static const std::vector<UScriptCode> scripts = [] {
        std::vector<UScriptCode> out(last_code_point + 1);
        for (UChar32 c = 0; c <= last_code_point; ++c) {
            UErrorCode error = U_ZERO_ERROR;
            out[static_cast<std::size_t>(c)] = uscript_getScript(c, &error);
        }
        return out;
    }();
    return scripts;
}

/// Compares `ours` with `icu` over every code point. On a difference, fails naming the property,
/// the number of code points that differ and the first few.
template <class Reference>
void expect_same(std::string_view name, Predicate ours, Reference icu) {
    std::size_t differences = 0;
    std::string first;
    for (UChar32 c = 0; c <= last_code_point; ++c) {
        if (ours(static_cast<char32_t>(c)) != icu(c) && ++differences <= 8) {
            first += " " + hex(c);
        }
    }
    EXPECT_EQ(differences, 0U) << name << " differs from ICU at" << first;
}

// ICU has no API for the contributory Other_* properties. Each is what the property it feeds
// has beyond the categories and properties that make up the rest of it; for Unicode 15.0 that
// gives each one's code points exactly.
struct Contributory {
    std::string_view name;
    UProperty fed;
    std::uint32_t other_categories;
    UProperty other_property;  // UCHAR_INVALID_CODE for none
};
const Contributory contributory[] = {
    {"OTHER_ALPHABETIC", UCHAR_ALPHABETIC, U_GC_L_MASK | U_GC_NL_MASK, UCHAR_INVALID_CODE},
    {"OTHER_DEFAULT_IGNORABLE_CODE_POINT", UCHAR_DEFAULT_IGNORABLE_CODE_POINT, U_GC_CF_MASK,
     UCHAR_VARIATION_SELECTOR},
    {"OTHER_GRAPHEME_EXTEND", UCHAR_GRAPHEME_EXTEND, U_GC_MN_MASK | U_GC_ME_MASK,
     UCHAR_INVALID_CODE},
    {"OTHER_ID_CONTINUE", UCHAR_ID_CONTINUE,
     U_GC_MN_MASK | U_GC_MC_MASK | U_GC_ND_MASK | U_GC_PC_MASK, UCHAR_ID_START},
    {"OTHER_ID_START", UCHAR_ID_START, U_GC_L_MASK | U_GC_NL_MASK, UCHAR_INVALID_CODE},
    {"OTHER_LOWERCASE", UCHAR_LOWERCASE, U_GC_LL_MASK, UCHAR_INVALID_CODE},
    {"OTHER_MATH", UCHAR_MATH, U_GC_SM_MASK, UCHAR_INVALID_CODE},
    {"OTHER_UPPERCASE", UCHAR_UPPERCASE, U_GC_LU_MASK, UCHAR_INVALID_CODE},
};

const Contributory* find_contributory(std::string_view name) {
    for (const Contributory& property : contributory) {
        if (property.name == name) {
            return &property;
        }
    }
    return nullptr;
}

class UnicodeIcu : public testing::Test {
  protected:
    void SetUp() override {
        if (!icu_is_unicode_15_0()) {
            GTEST_SKIP() << "this ICU implements another Unicode version than the tables";
        }
    }
};

TEST_F(UnicodeIcu, BinaryProperties) {
    const auto& masks = icu_category_masks();
    for (std::size_t i = 0; i < u::BINARY_PROPERTY_NAMES.size(); ++i) {
        const std::string name(u::BINARY_PROPERTY_NAMES[i]);
        if (const Contributory* property = find_contributory(name)) {
            expect_same(name, predicates[i], [&](UChar32 c) {
                return u_hasBinaryProperty(c, property->fed) &&
                       (masks[static_cast<std::size_t>(c)] & property->other_categories) == 0 &&
                       (property->other_property == UCHAR_INVALID_CODE ||
                        !u_hasBinaryProperty(c, property->other_property));
            });
            continue;
        }
        const UProperty property = u_getPropertyEnum(name.c_str());
        ASSERT_NE(property, UCHAR_INVALID_CODE) << "ICU does not know " << name;
        expect_same(name, predicates[i],
                    [&](UChar32 c) { return u_hasBinaryProperty(c, property) != 0; });
    }
}

TEST_F(UnicodeIcu, GeneralCategories) {
    const auto& masks = icu_category_masks();
    const std::size_t offset = u::BINARY_PROPERTY_NAMES.size();
    for (std::size_t i = 0; i < u::CATEGORY_PROPERTY_NAMES.size(); ++i) {
        const std::string name(u::CATEGORY_PROPERTY_NAMES[i]);
        const std::int32_t value =
            u_getPropertyValueEnum(UCHAR_GENERAL_CATEGORY_MASK, name.c_str());
        ASSERT_NE(value, UCHAR_INVALID_CODE) << "ICU does not know " << name;
        const auto group = static_cast<std::uint32_t>(value);
        expect_same(name, predicates[offset + i],
                    [&](UChar32 c) { return (masks[static_cast<std::size_t>(c)] & group) != 0; });
    }
}

TEST_F(UnicodeIcu, Scripts) {
    const auto& scripts = icu_scripts();
    const std::size_t offset = u::BINARY_PROPERTY_NAMES.size() + u::CATEGORY_PROPERTY_NAMES.size();
    for (std::size_t i = 0; i < u::SCRIPT_PROPERTY_NAMES.size(); ++i) {
        const std::string name(u::SCRIPT_PROPERTY_NAMES[i]);
        const std::int32_t value = u_getPropertyValueEnum(UCHAR_SCRIPT, name.c_str());
        ASSERT_NE(value, UCHAR_INVALID_CODE) << "ICU does not know " << name;
        const auto script = static_cast<UScriptCode>(value);
        expect_same(name, predicates[offset + i],
                    [&](UChar32 c) { return scripts[static_cast<std::size_t>(c)] == script; });
    }
}

}  // namespace
