// The map generator: reproducible to the byte, and the maps have what each kind promises.
#include "flight/gravity.h"
#include "planet/PlanetLook.h"
#include "planet/PlanetMaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ZelvarG;

namespace {

// Checks maps that PlanetMaps makes from small looks, first straight from generate() and then by
// way of the disk cache behind shared(). The generator tests compare pixel bytes between runs and
// count heights and colours over whole maps. The cache tests share a fixture that points the
// static PlanetMaps::cacheFolder at a temporary folder of its own, and use fresh() to drop the
// in-process maps so that the next shared() depends on the disk. In both halves generate() serves
// as the reference for the bytes.
PlanetLook smallLook(const std::string& name, float radius, float ocean, bool air) {
    gravity g;
    g.Radius = radius;
    g.OceanRadius = ocean;
    g.HasAtmosphere = air;
    PlanetLook l = PlanetLook::forBody(name, g);
    l.mapWidth = 256;
    l.mapHeight = 128;
    return l;
}

/// Elevation of a height-map byte relative to the radius [m].
float elevation(const PlanetMapSet& m, uint8_t b) { return (float(b) - float(m.padByte)) * m.step; }

} // namespace

TEST(PlanetMaps, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    for (const char* name : {"Earth", "Moon", "Mars"}) {
        SCOPED_TRACE(name);
        // Earth gets an ocean radius 50 m below the surface radius, Mars air without an ocean, and
        // the Moon neither, so three different sets of inputs are checked for repeatability.
        PlanetLook look = smallLook(name, 637100.0f, std::string(name) == "Earth" ? 637050.0f : 0.0f,
                                    std::string(name) != "Moon");
        const PlanetMapSet a = PlanetMaps::generate(look), b = PlanetMaps::generate(look);
        EXPECT_EQ(a.height.pixels(), b.height.pixels());
        EXPECT_EQ(a.colour.pixels(), b.colour.pixels());
        // The seed is the one field changed between the two looks, so differing heights can come
        // from nothing else.
        look.seed += 1;
        EXPECT_NE(PlanetMaps::generate(look).height.pixels(), a.height.pixels());
    }
}

TEST(PlanetMaps, EarthHasSeaLandMountainsAndIceAndItsPadAtTheRadius) {
    const PlanetLook look = smallLook("Earth", 637100.0f, 637050.0f, true);
    const PlanetMapSet m = PlanetMaps::generate(look);
    // The pad's byte is the radius exactly: planetSize × (1 + h × hScale).
    EXPECT_NEAR(double(m.planetSize) * (1.0 + m.padByte / 255.0 * double(m.hScale)), 637100.0, 0.05);
    // A pixel is either sea or land, so those two add up to n; mountain and ice are counted
    // independently of them. For a 256 × 128 map n is 32768, so the floors below are 9830 sea,
    // 6553 land, 163 mountain and 327 ice pixels.
    int sea = 0, land = 0, mountain = 0, ice = 0;
    const int n = m.height.width() * m.height.height();
    for (int y = 0; y < m.height.height(); ++y)
        for (int x = 0; x < m.height.width(); ++x) {
            const float e = elevation(m, m.height.pixel(x, y)[0]);
            // The limit is the sea level given above: 637050 − 637100 = −50 m.
            if (e < -50.0f) ++sea;
            else ++land;
            if (e > 2000.0f) ++mountain;
            const uint8_t* c = m.colour.pixel(x, y);
            if (c[0] > 220 && c[1] > 220 && c[2] > 220) ++ice;
        }
    EXPECT_GT(sea, n * 3 / 10);
    EXPECT_GT(land, n * 2 / 10);
    EXPECT_GT(mountain, n / 200);
    EXPECT_GT(ice, n / 100);
    // Sea is blue in the colour map, land is not.
    int blueSea = 0, seaSeen = 0;
    for (int y = 0; y < m.height.height(); y += 3)
        for (int x = 0; x < m.height.width(); x += 3) {
            // Starting 50 m below sea level keeps shore pixels, whose colour may be mixed, out of
            // the strict equality at the end.
            if (elevation(m, m.height.pixel(x, y)[0]) >= -100.0f) continue;
            const uint8_t* c = m.colour.pixel(x, y);
            ++seaSeen;
            // Near-white passes as well, because frozen sea is not blue: a pixel of 230, 235, 240
            // fails the first test by its difference of 10 but meets the second.
            if (c[2] > c[0] + 30 || (c[0] > 220 && c[2] > 220)) ++blueSea;
        }
    EXPECT_EQ(blueSea, seaSeen);
    // Both polar rows, which the north pole reads across the wrap, are the pad's plateau.
    for (int x = 0; x < m.height.width(); ++x) {
        EXPECT_EQ(m.height.pixel(x, 0)[0], m.padByte);
        EXPECT_EQ(m.height.pixel(x, m.height.height() - 1)[0], m.padByte);
    }
}

TEST(PlanetMaps, TheMoonIsCrateredAndMarsIsADesertNotAnotherEarth) {
    const PlanetMapSet moon = PlanetMaps::generate(smallLook("Moon", 173700.0f, 0.0f, false));
    const PlanetMapSet mars = PlanetMaps::generate(smallLook("Mars", 339000.0f, 0.0f, true));
    // Red and blue stay plain sums, since the callers look at their ratio and the pixel count
    // cancels out. The height is read at the colour map's coordinates, so both maps must have the
    // same size. Starting lo at 255 and hi at 0 lets the first pixel set both.
    auto stats = [](const PlanetMapSet& m, double& red, double& blue, int& lo, int& hi) {
        red = blue = 0;
        lo = 255;
        hi = 0;
        for (int y = 0; y < m.colour.height(); ++y)
            for (int x = 0; x < m.colour.width(); ++x) {
                red += m.colour.pixel(x, y)[0];
                blue += m.colour.pixel(x, y)[2];
                lo = std::min<int>(lo, m.height.pixel(x, y)[0]);
                hi = std::max<int>(hi, m.height.pixel(x, y)[0]);
            }
    };
    double r, b;
    int lo, hi;
    stats(mars, r, b, lo, hi);
    EXPECT_GT(r, b * 1.6) << "rust, not green and blue";
    EXPECT_GT(hi - lo, 120) << "canyons and volcanoes";
    stats(moon, r, b, lo, hi);
    EXPECT_NEAR(r / b, 1.0, 0.1) << "grey";
    // Craters: bowls well below their rims somewhere along a row.
    int bowls = 0;
    // A pixel counts when the pixels four to its left and right are both more than 12 steps
    // higher: at 100, both must be 113 or more. Neighbouring pixels of one crater may each count,
    // so this is a number of pixels, not craters. The margin of 4 keeps both reads inside the row,
    // and the 20 rows left out at either end exclude the poles.
    for (int y = 20; y < moon.height.height() - 20; y += 4)
        for (int x = 4; x < moon.height.width() - 4; ++x) {
            const int c = moon.height.pixel(x, y)[0];
            if (moon.height.pixel(x - 4, y)[0] > c + 12 && moon.height.pixel(x + 4, y)[0] > c + 12) ++bowls;
        }
    EXPECT_GT(bowls, 10);
}

namespace {

class PlanetMapsCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must precede the assignment of cacheFolder below, as it may clear that too;
        // fresh() saves the folder around the same call.
        PlanetMaps::resetStatics();
        folder = std::filesystem::temp_directory_path() /
                 ("zelvar-maps-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run, which shared() could otherwise read instead of
        // making maps. The folder then does not exist, and shared() has to create it.
        std::filesystem::remove_all(folder);
        PlanetMaps::cacheFolder = folder;
    }
    void TearDown() override {
        PlanetMaps::resetStatics();
        std::filesystem::remove_all(folder);
    }
    /// shared() after forgetting what this process made: what the disk gives.
    std::shared_ptr<const PlanetMapSet> fresh(const PlanetLook& look) {
        // The folder is carried across the reset so that shared() looks for the same file again.
        const auto keep = PlanetMaps::cacheFolder;
        PlanetMaps::resetStatics();
        PlanetMaps::cacheFolder = keep;
        return PlanetMaps::shared(look);
    }
    std::filesystem::path folder;
};

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Stream-buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
    // opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

} // namespace

TEST_F(PlanetMapsCache, MapsMadeOnceAreReadBackByteForByteAndDamagedFilesAreMadeAgain) {
    const PlanetLook look = smallLook("Earth", 637100.0f, 637050.0f, true);
    const PlanetMapSet made = PlanetMaps::generate(look);
    const auto file = PlanetMaps::cacheFile(look);
    // The first call finds an empty cache, so it makes the maps and writes the file whose bytes
    // are kept below as the sound example.
    EXPECT_EQ(PlanetMaps::shared(look)->height.pixels(), made.height.pixels());
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    const std::vector<uint8_t> good = readAll(file);

    // Read from the file: the same bytes and numbers as made.
    auto read = fresh(look);
    EXPECT_EQ(read->height.pixels(), made.height.pixels());
    EXPECT_EQ(read->colour.pixels(), made.colour.pixels());
    EXPECT_EQ(read->padByte, made.padByte);
    EXPECT_FLOAT_EQ(read->hScale, made.hScale);
    ASSERT_TRUE(read->heightTexture);

    struct Damage { const char* what; std::vector<uint8_t> bytes; };
    std::vector<uint8_t> flipped = good, older = good, cut(good.begin(), good.begin() + good.size() / 2);
    // Inverts a single bit a third of the way in; the length stays right, so a size check alone
    // would not notice.
    flipped[good.size() / 3] ^= 0x40;
    older[4] += 1; // another generator version
    for (const Damage& d : {Damage{"one byte flipped", flipped}, Damage{"cut short", cut}, Damage{"older generator", older},
                            Damage{"empty", {}}, Damage{"text", {'h', 'e', 'l', 'l', 'o'}}}) {
        // The damage has to be on disk before fresh() is called, because that call is what reads
        // it.
        writeAll(file, d.bytes);
        auto again = fresh(look);
        EXPECT_EQ(again->height.pixels(), made.height.pixels()) << d.what;
        EXPECT_EQ(again->colour.pixels(), made.colour.pixels()) << d.what;
        EXPECT_EQ(readAll(file), good) << d.what << ": replaced by a sound file";
    }
    // Another look never reads this look's file.
    PlanetLook other = look;
    other.seed += 1;
    EXPECT_NE(PlanetMaps::cacheFile(other), file);
    // The sound bytes are handed over directly, bypassing the file name: decode() must itself
    // notice that they belong to another seed.
    EXPECT_FALSE(PlanetMaps::decode(other, good).has_value());
}

TEST_F(PlanetMapsCache, AFolderThatCannotBeWrittenStillGivesTheMaps) {
    // The cache folder's place is taken by a file.
    writeAll(folder, {'x'});
    const PlanetLook look = smallLook("Moon", 173700.0f, 0.0f, false);
    // The folder cannot be created where a file stands, so neither reading nor writing can work.
    // shared() must still return a usable pointer, which is dereferenced here at once.
    EXPECT_EQ(PlanetMaps::shared(look)->height.pixels(), PlanetMaps::generate(look).height.pixels());
    std::filesystem::remove(folder);
}
