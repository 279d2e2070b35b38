// The canada-like document: a GeoJSON FeatureCollection of polygons, compact, made almost
// entirely of coordinate pairs written with 15 to 17 significant digits (as canada.json's
// doubles printed at full precision are: -65.613616999999977). Each ring is a random walk that
// closes on its first point, the way a border does.

#include <string>

#include "corpus.hpp"

namespace vorn_bench::json {

namespace {

// Coordinates are walked in units of 10^-9 degrees.
constexpr std::int64_t unit = 1000000000;

// A coordinate with 15 to 17 significant digits: the walked value's integer part and first
// nine decimals, then the noise digits that binary doubles leave when printed in full.
std::string coordinate(std::int64_t value, Random& random) {
    std::string out;
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    const std::string integer = std::to_string(value / unit);
    out += integer;
    out.push_back('.');
    const std::string fraction = std::to_string(unit + value % unit).substr(1);
    out += fraction;
    const std::size_t significant = 15 + random.below(3);
    const std::size_t noise = significant - integer.size() - fraction.size();
    // Mostly the long runs of 0s or 9s that rounding leaves, sometimes any digits.
    const char run = random.chance(50) ? '0' : '9';
    for (std::size_t i = 0; i < noise; ++i) {
        out.push_back(
            i + 2 < noise && random.chance(85) ? run : static_cast<char>('0' + random.below(10)));
    }
    return out;
}

void write_ring(JsonWriter& out, Random& random, std::size_t points) {
    std::int64_t lon = random.between(-140 * unit, -53 * unit);
    std::int64_t lat = random.between(42 * unit, 82 * unit);
    std::string first;
    out.begin_array();
    for (std::size_t i = 0; i < points; ++i) {
        // One statement per draw: the operands of + are evaluated in no fixed order.
        const std::string x = coordinate(lon, random);
        const std::string y = coordinate(lat, random);
        std::string pair = "[" + x + "," + y + "]";
        if (i == 0) {
            first = pair;
        }
        out.literal(pair);
        lon += random.between(-unit / 50, unit / 50);
        lat += random.between(-unit / 80, unit / 80);
    }
    out.literal(first);
    out.end_array();
}

}  // namespace

std::string canada_like(std::size_t size, std::uint64_t seed) {
    Random random(seed);
    JsonWriter out(0);
    out.begin_object();
    out.key("type");
    out.string("FeatureCollection");
    out.key("features");
    out.begin_array();
    std::size_t feature = 0;
    while (out.text().size() < size) {
        out.begin_object();
        out.key("type");
        out.string("Feature");
        out.key("properties");
        out.begin_object();
        out.key("name");
        out.string(feature == 0 ? "Canada" : "Canada " + std::to_string(feature));
        out.end_object();
        out.key("geometry");
        out.begin_object();
        out.key("type");
        out.string("Polygon");
        out.key("coordinates");
        out.begin_array();
        // One long outer border, then islands and lakes of every size.
        const std::size_t rings = 20 + random.below(100);
        for (std::size_t ring = 0; ring < rings && out.text().size() < size; ++ring) {
            const std::size_t points = ring == 0 ? 2000 + random.below(4000)
                                                 : 4 + random.below(random.chance(20) ? 2000 : 80);
            write_ring(out, random, points);
        }
        out.end_array();
        out.end_object();
        out.end_object();
        ++feature;
    }
    out.end_array();
    out.end_object();
    return out.take();
}

}  // namespace vorn_bench::json
