// The twitter-like document: a search result of status objects, each with its user object,
// pretty-printed with two-space indentation the way twitter.json is. String-heavy: tweet texts
// and profiles mix ASCII with Japanese and emoji, written as raw UTF-8, as `\uXXXX` escapes
// (surrogate pairs for emoji) or both, plus `\n`, `\"`, `\\` and `\/` escapes.

#include <string>

#include "corpus.hpp"

namespace vorn_bench::json {

namespace {

const char* const ascii_words[] = {
    "the",   "RT",    "love",  "today", "Tokyo", "ramen", "game", "live", "music",  "photo",
    "new",   "great", "happy", "night", "train", "cat",   "with", "from", "thanks", "lol",
    "anime", "event", "ok",    "yes",   "more",  "time",  "2014", "3DS",  "iPhone", "via",
};

const char* const sources[] = {
    "<a href=\"http://twitter.com/download/iphone\" rel=\"nofollow\">Twitter for iPhone</a>",
    "<a href=\"http://twitter.com/download/android\" rel=\"nofollow\">Twitter for Android</a>",
    "<a href=\"http://twitter.com\" rel=\"nofollow\">Twitter Web Client</a>",
    "<a href=\"http://jigtwi.jp/?p=1\" rel=\"nofollow\">jigtwi</a>",
};

const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const languages[] = {"ja", "ja", "ja", "en", "es", "zh"};
const Escaping escapings[] = {Escaping::raw, Escaping::escaped, Escaping::mixed};

std::u32string from_ascii(std::string_view text) {
    return std::u32string(text.begin(), text.end());
}

// A run of Japanese: hiragana, katakana and kanji from the common block.
std::u32string japanese(Random& random, std::size_t length) {
    std::u32string out;
    for (std::size_t i = 0; i < length; ++i) {
        switch (random.below(4)) {
            case 0:
            case 1:
                out.push_back(static_cast<char32_t>(0x3041 + random.below(0x53)));
                break;
            case 2:
                out.push_back(static_cast<char32_t>(0x30A1 + random.below(0x53)));
                break;
            default:
                out.push_back(static_cast<char32_t>(0x4E00 + random.below(0x2000)));
                break;
        }
    }
    return out;
}

char32_t emoji(Random& random) {
    return random.chance(50) ? static_cast<char32_t>(0x1F600 + random.below(0x50))
                             : static_cast<char32_t>(0x1F300 + random.below(0x100));
}

std::u32string screen_name(Random& random) {
    std::u32string out;
    const std::size_t length = 4 + random.below(11);
    for (std::size_t i = 0; i < length; ++i) {
        const auto r = random.below(38);
        out.push_back(r < 26   ? static_cast<char32_t>(U'a' + r)
                      : r < 36 ? static_cast<char32_t>(U'0' + (r - 26))
                               : U'_');
    }
    return out;
}

// A tweet-like text: words, Japanese runs, emoji, mentions, hashtags, a link, line breaks and
// the odd quote or backslash.
std::u32string tweet_text(Random& random, const std::u32string& mention) {
    std::u32string out;
    if (random.chance(30)) {
        out += U"RT @" + mention + U": ";
    }
    const std::size_t tokens = 4 + random.below(14);
    for (std::size_t i = 0; i < tokens; ++i) {
        switch (random.below(12)) {
            case 0:
            case 1:
            case 2:
                out += japanese(random, 2 + random.below(12));
                break;
            case 3:
                out.push_back(emoji(random));
                break;
            case 4:
                out += U"#" + japanese(random, 2 + random.below(4));
                break;
            case 5:
                out += U"\n";
                break;
            case 6:
                out += U"\"" + from_ascii(random.pick(ascii_words)) + U"\"";
                break;
            case 7:
                out += random.chance(50) ? U"\u3010" + japanese(random, 3) + U"\u3011" : U"(\\o/)";
                break;
            default:
                out += from_ascii(random.pick(ascii_words));
                break;
        }
        out.push_back(random.chance(70) ? U' ' : U'\u3000');
    }
    if (random.chance(40)) {
        out += U"http://t.co/" + screen_name(random);
    }
    return out;
}

std::string escaped(std::u32string_view text, Escaping escaping, Random& random) {
    std::string out;
    append_escaped(out, text, escaping, true, random);
    return out;
}

std::string created_at(Random& random) {
    auto two = [](std::uint64_t v) {
        return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
    };
    // One statement per draw: the operands of + are evaluated in no fixed order, and the
    // same seed must give the same bytes with every compiler.
    std::string out = random.pick(days);
    out += std::string(" ") + random.pick(months);
    out += " " + two(1 + random.below(28));
    out += " " + two(random.below(24));
    out += ":" + two(random.below(60));
    out += ":" + two(random.below(60));
    out += " +0000 " + std::to_string(random.between(2008, 2014));
    return out;
}

void write_user(JsonWriter& out, Random& random, Escaping escaping) {
    const std::int64_t id = random.between(10000, 2800000000LL);
    const std::u32string name = screen_name(random);
    out.begin_object();
    out.key("id");
    out.integer(id);
    out.key("id_str");
    out.string(std::to_string(id));
    out.key("name");
    std::u32string display_name = japanese(random, 2 + random.below(8));
    if (random.chance(30)) {
        display_name.push_back(emoji(random));
    }
    out.string(escaped(display_name, escaping, random));
    out.key("screen_name");
    out.string(escaped(name, Escaping::raw, random));
    out.key("location");
    out.string(random.chance(40) ? escaped(japanese(random, 2 + random.below(5)), escaping, random)
                                 : "");
    out.key("description");
    out.string(escaped(tweet_text(random, name), escaping, random));
    out.key("url");
    if (random.chance(50)) {
        out.string(escaped(U"http://t.co/" + screen_name(random), Escaping::raw, random));
    } else {
        out.literal("null");
    }
    out.key("entities");
    out.begin_object();
    out.key("description");
    out.begin_object();
    out.key("urls");
    out.begin_array();
    out.end_array();
    out.end_object();
    out.end_object();
    out.key("protected");
    out.literal(random.chance(5) ? "true" : "false");
    out.key("followers_count");
    out.integer(random.between(0, 200000));
    out.key("friends_count");
    out.integer(random.between(0, 5000));
    out.key("listed_count");
    out.integer(random.between(0, 300));
    out.key("created_at");
    out.string(created_at(random));
    out.key("favourites_count");
    out.integer(random.between(0, 30000));
    out.key("utc_offset");
    if (random.chance(60)) {
        out.integer(32400);
    } else {
        out.literal("null");
    }
    out.key("time_zone");
    out.literal(random.chance(60) ? "\"Tokyo\"" : "null");
    out.key("geo_enabled");
    out.literal(random.chance(30) ? "true" : "false");
    out.key("verified");
    out.literal("false");
    out.key("statuses_count");
    out.integer(random.between(1, 100000));
    out.key("lang");
    out.string(random.pick(languages));
    out.key("profile_background_color");
    out.string("C0DEED");
    out.key("profile_image_url");
    out.string(
        escaped(U"http://pbs.twimg.com/profile_images/" + screen_name(random) + U"/normal.jpeg",
                Escaping::raw, random));
    out.key("profile_use_background_image");
    out.literal("true");
    out.key("default_profile");
    out.literal(random.chance(50) ? "true" : "false");
    out.key("following");
    out.literal("false");
    out.key("notifications");
    out.literal("false");
    out.end_object();
}

void write_status(JsonWriter& out, Random& random) {
    const Escaping escaping = random.pick(escapings);
    const std::int64_t id = random.between(500000000000000000LL, 505999999999999999LL);
    const std::u32string mention = screen_name(random);
    out.begin_object();
    out.key("metadata");
    out.begin_object();
    out.key("result_type");
    out.string("recent");
    out.key("iso_language_code");
    out.string(random.pick(languages));
    out.end_object();
    out.key("created_at");
    out.string(created_at(random));
    out.key("id");
    out.integer(id);
    out.key("id_str");
    out.string(std::to_string(id));
    out.key("text");
    out.string(escaped(tweet_text(random, mention), escaping, random));
    out.key("source");
    out.string(escaped(from_ascii(random.pick(sources)), Escaping::raw, random));
    out.key("truncated");
    out.literal("false");
    const bool reply = random.chance(25);
    out.key("in_reply_to_status_id");
    out.literal(reply ? std::to_string(id - random.between(1, 1000000)) : "null");
    out.key("in_reply_to_screen_name");
    out.literal(reply ? "\"" + escaped(mention, Escaping::raw, random) + "\"" : "null");
    out.key("user");
    write_user(out, random, escaping);
    out.key("geo");
    out.literal("null");
    out.key("coordinates");
    out.literal("null");
    out.key("place");
    out.literal("null");
    out.key("contributors");
    out.literal("null");
    out.key("retweet_count");
    out.integer(random.chance(70) ? 0 : random.between(1, 5000));
    out.key("favorite_count");
    out.integer(random.chance(70) ? 0 : random.between(1, 500));
    out.key("entities");
    out.begin_object();
    out.key("hashtags");
    out.begin_array();
    if (random.chance(20)) {
        out.begin_object();
        out.key("text");
        out.string(escaped(japanese(random, 3), escaping, random));
        out.key("indices");
        out.begin_array();
        out.integer(10);
        out.integer(14);
        out.end_array();
        out.end_object();
    }
    out.end_array();
    out.key("symbols");
    out.begin_array();
    out.end_array();
    out.key("urls");
    out.begin_array();
    out.end_array();
    out.key("user_mentions");
    out.begin_array();
    if (random.chance(30)) {
        out.begin_object();
        out.key("screen_name");
        out.string(escaped(mention, Escaping::raw, random));
        out.key("name");
        out.string(escaped(japanese(random, 4), escaping, random));
        const std::int64_t user = random.between(10000, 2800000000LL);
        out.key("id");
        out.integer(user);
        out.key("id_str");
        out.string(std::to_string(user));
        out.key("indices");
        out.begin_array();
        out.integer(3);
        out.integer(3 + static_cast<std::int64_t>(mention.size()) + 1);
        out.end_array();
        out.end_object();
    }
    out.end_array();
    out.end_object();
    out.key("favorited");
    out.literal("false");
    out.key("retweeted");
    out.literal("false");
    out.key("lang");
    out.string(random.pick(languages));
    out.end_object();
}

}  // namespace

std::string twitter_like(std::size_t size, std::uint64_t seed) {
    Random random(seed);
    JsonWriter out(2);
    out.begin_object();
    out.key("statuses");
    out.begin_array();
    std::size_t count = 0;
    while (out.text().size() < size) {
        write_status(out, random);
        ++count;
    }
    out.end_array();
    out.key("search_metadata");
    out.begin_object();
    out.key("completed_in");
    out.literal("0.087");
    out.key("max_id");
    out.integer(505874924095815681LL);
    out.key("query");
    out.string("%E4%B8%80");
    out.key("count");
    out.integer(static_cast<std::int64_t>(count));
    out.end_object();
    out.end_object();
    std::string text = out.take();
    text.push_back('\n');
    return text;
}

}  // namespace vorn_bench::json
