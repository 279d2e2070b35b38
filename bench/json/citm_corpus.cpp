// The citm-like document: a ticketing catalogue shaped like citm_catalog.json, pretty-printed
// with four-space indentation. Maps from numeric ids (as keys) to names, events keyed by id,
// and a long list of performances made of many small objects with integer fields and short
// keys; names carry a few accented Latin letters as raw UTF-8.

#include <string>
#include <vector>

#include "corpus.hpp"

namespace vorn_bench::json {

namespace {

// Accented letters as UTF-8 bytes, in octal escapes (which, unlike hex ones, end by
// themselves after three digits).
const char* const name_words[] = {
    "Orchestre",
    "Philharmonique",
    "Salle",
    "Pleyel",
    "Concert",
    "Balcon",
    "Parterre",
    "Tour",
    "Symphonie",
    "Quatuor",
    "R\303\251cital",
    "Arri\303\250re-sc\303\250ne",
    "Premi\303\250re",
    "Loge",
    "Cat\303\251gorie",
    "Op\303\251ra",
    "Ballet",
    "Jeunesse",
    "Anniversaire",
    "Musique",
    "Ch\305\223ur",
    "\303\211t\303\251",
    "Piano",
    "Violon",
};

// Each count is also the bound for drawing ids of that kind, so each has to stay above 0:
// Random::below takes its result modulo the bound.
struct Sizes {
    std::size_t areas, seat_categories, sub_topics, topics, events, performances;
};

// citm_catalog.json's counts times numerator / denominator, each at least `minimum`.
Sizes scaled(std::size_t numerator, std::size_t denominator) {
    // Multiplies before dividing, because the ratio alone would truncate. With 1/2, a base of 243
    // gives 243 * 1 / 2 = 121, whereas 1 / 2 taken first is 0 and would drop every count to its
    // minimum.
    auto count = [=](std::size_t base, std::size_t minimum) {
        const std::size_t n = base * numerator / denominator;
        return n < minimum ? minimum : n;
    };
    // Positional, so the order has to match the fields of Sizes. The minimums also keep the draws
    // in document() valid when the requested size is tiny.
    return {count(17, 4), count(64, 4), count(19, 4), count(4, 2), count(184, 1), count(243, 1)};
}

// Joins one to four words, drawn independently, so a word can occur twice in a name. The result
// goes to JsonWriter::string unescaped, so entries of name_words must hold no quote, backslash or
// control character.
std::string name(Random& random) {
    std::string out;
    const std::size_t words = 1 + random.below(4);
    for (std::size_t i = 0; i < words; ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        out += random.pick(name_words);
    }
    return out;
}

// The same base and index give the same id wherever it is computed, so references match their
// targets without a table of issued ids. Index 2 from 205705993 gives 205706019.
std::int64_t id(std::int64_t base, std::size_t index) {
    return base + static_cast<std::int64_t>(index) * 13;
}

// Ids rise with the index, so the keys of one map are distinct.
void write_name_map(JsonWriter& out, Random& random, const char* key, std::int64_t base,
                    std::size_t count) {
    out.key(key);
    out.begin_object();
    for (std::size_t i = 0; i < count; ++i) {
        out.key(std::to_string(id(base, i)));
        out.string(name(random));
    }
    out.end_object();
}

// Draws with replacement, so an id may appear twice in one array. `pool` has to be above 0 and no
// larger than the count written for the same base, or an id would have no entry to refer to.
void write_ids(JsonWriter& out, Random& random, std::int64_t base, std::size_t pool,
               std::size_t count) {
    out.begin_array();
    for (std::size_t i = 0; i < count; ++i) {
        out.integer(id(base, random.below(pool)));
    }
    out.end_array();
}

constexpr std::int64_t area_base = 205705993;
constexpr std::int64_t audience_base = 337100890;
constexpr std::int64_t seat_category_base = 338937235;
constexpr std::int64_t sub_topic_base = 337184262;
constexpr std::int64_t topic_base = 107888604;
constexpr std::int64_t event_base = 138586341;
constexpr std::int64_t performance_base = 339887544;

// One Random feeds the whole document in writing order, so adding, removing or moving a draw
// changes everything random that follows it, and with it the bytes a given seed produces.
std::string document(const Sizes& sizes, std::uint64_t seed) {
    Random random(seed);
    JsonWriter out(4);
    out.begin_object();
    write_name_map(out, random, "areaNames", area_base, sizes.areas);
    write_name_map(out, random, "audienceSubCategoryNames", audience_base, 1);
    out.key("blockNames");
    out.begin_object();
    out.end_object();

    out.key("events");
    out.begin_object();
    for (std::size_t e = 0; e < sizes.events; ++e) {
        out.key(std::to_string(id(event_base, e)));
        out.begin_object();
        out.key("description");
        out.literal("null");
        out.key("id");
        out.integer(id(event_base, e));
        out.key("logo");
        if (random.chance(40)) {
            out.string("/images/UE0AAAAACEKo6QAAAAZDSVRN");
        } else {
            out.literal("null");
        }
        out.key("name");
        out.string(name(random));
        out.key("subTopicIds");
        // The length, 1 to 4, is an argument and so is drawn before the ids themselves.
        write_ids(out, random, sub_topic_base, sizes.sub_topics, 1 + random.below(4));
        out.key("subjectCode");
        out.literal("null");
        out.key("subtitle");
        out.literal("null");
        out.key("topicIds");
        write_ids(out, random, topic_base, sizes.topics, 1 + random.below(3));
        out.end_object();
    }
    out.end_object();

    out.key("performances");
    out.begin_array();
    for (std::size_t p = 0; p < sizes.performances; ++p) {
        out.begin_object();
        out.key("eventId");
        // Picks any of the events written above, so one event may have several performances and
        // another none.
        out.integer(id(event_base, random.below(sizes.events)));
        out.key("id");
        out.integer(id(performance_base, p));
        out.key("logo");
        out.literal("null");
        out.key("name");
        out.literal("null");
        out.key("prices");
        out.begin_array();
        const std::size_t prices = 1 + random.below(8);
        // Remembers the category drawn for each price, so that the seatCategories array below
        // lists the same ids in the same order, repeats included.
        std::vector<std::int64_t> categories;
        for (std::size_t i = 0; i < prices; ++i) {
            categories.push_back(id(seat_category_base, random.below(sizes.seat_categories)));
            out.begin_object();
            out.key("amount");
            // Multiples of 250, from 2500 to 100000.
            out.integer(random.between(10, 400) * 250);
            out.key("audienceSubCategoryId");
            // The audience map has a single entry, at index 0, whose id is the base itself.
            out.integer(audience_base);
            out.key("seatCategoryId");
            out.integer(categories.back());
            out.end_object();
        }
        out.end_array();
        out.key("seatCategories");
        out.begin_array();
        for (const std::int64_t category : categories) {
            out.begin_object();
            out.key("areas");
            out.begin_array();
            const std::size_t areas = 1 + random.below(10);
            for (std::size_t a = 0; a < areas; ++a) {
                out.begin_object();
                out.key("areaId");
                out.integer(id(area_base, random.below(sizes.areas)));
                out.key("blockIds");
                out.begin_array();
                out.end_array();
                out.end_object();
            }
            out.end_array();
            out.key("seatCategoryId");
            out.integer(category);
            out.end_object();
        }
        out.end_array();
        out.key("seatMapImage");
        out.literal("null");
        out.key("start");
        // Whole steps of 86400000 from the base value, giving 1372701600000 to 1407261600000.
        out.integer(1372701600000LL + random.between(0, 400) * 86400000LL);
        out.key("venueCode");
        out.string("PLEYEL_PLEYEL");
        out.end_object();
    }
    out.end_array();

    // The base and count here must be those used for the draws above, so that each seatCategoryId
    // has a name.
    write_name_map(out, random, "seatCategoryNames", seat_category_base, sizes.seat_categories);
    write_name_map(out, random, "subTopicNames", sub_topic_base, sizes.sub_topics);
    out.key("subjectNames");
    out.begin_object();
    out.end_object();
    write_name_map(out, random, "topicNames", topic_base, sizes.topics);
    out.key("topicSubTopics");
    out.begin_object();
    for (std::size_t t = 0; t < sizes.topics; ++t) {
        out.key(std::to_string(id(topic_base, t)));
        // Two to seven sub-topics per topic, possibly with repeats.
        write_ids(out, random, sub_topic_base, sizes.sub_topics, 2 + random.below(6));
    }
    out.end_object();
    out.key("venueNames");
    out.begin_object();
    out.key("PLEYEL_PLEYEL");
    out.string("Salle Pleyel");
    out.end_object();
    out.end_object();
    // Moves the buffer out of the writer, so the final newline is added to the string and `out` is
    // not used again.
    std::string text = out.take();
    text.push_back('\n');
    return text;
}

}  // namespace

std::string citm_like(std::size_t size, std::uint64_t seed) {
    // The document grows linearly with its counts: measure it at the original's counts, then
    // scale every count to reach `size`.
    const std::size_t unit_size = document(scaled(1, 1), seed).size();
    // At half of unit_size this asks for 92 events and 121 performances, while topics stay at 2.
    // Different counts also change the random draws, so the length lands near `size` rather than
    // on it, and a very small `size` still yields the minimum document.
    return document(scaled(size, unit_size), seed);
}

}  // namespace vorn_bench::json
