// The map generator: reproducible to the byte, and the maps have what each kind promises.
#include "flight/gravity.h"
#include "planet/PlanetLook.h"
#include "planet/PlanetMaps.h"

#include <gtest/gtest.h>

using namespace ZelvarG;

namespace {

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
        PlanetLook look = smallLook(name, 637100.0f, std::string(name) == "Earth" ? 637050.0f : 0.0f,
                                    std::string(name) != "Moon");
        const PlanetMapSet a = PlanetMaps::generate(look), b = PlanetMaps::generate(look);
        EXPECT_EQ(a.height.pixels(), b.height.pixels());
        EXPECT_EQ(a.colour.pixels(), b.colour.pixels());
        look.seed += 1;
        EXPECT_NE(PlanetMaps::generate(look).height.pixels(), a.height.pixels());
    }
}

TEST(PlanetMaps, EarthHasSeaLandMountainsAndIceAndItsPadAtTheRadius) {
    const PlanetLook look = smallLook("Earth", 637100.0f, 637050.0f, true);
    const PlanetMapSet m = PlanetMaps::generate(look);
    // The pad's byte is the radius exactly: planetSize × (1 + h × hScale).
    EXPECT_NEAR(double(m.planetSize) * (1.0 + m.padByte / 255.0 * double(m.hScale)), 637100.0, 0.05);
    int sea = 0, land = 0, mountain = 0, ice = 0;
    const int n = m.height.width() * m.height.height();
    for (int y = 0; y < m.height.height(); ++y)
        for (int x = 0; x < m.height.width(); ++x) {
            const float e = elevation(m, m.height.pixel(x, y)[0]);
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
            if (elevation(m, m.height.pixel(x, y)[0]) >= -100.0f) continue;
            const uint8_t* c = m.colour.pixel(x, y);
            ++seaSeen;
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
    for (int y = 20; y < moon.height.height() - 20; y += 4)
        for (int x = 4; x < moon.height.width() - 4; ++x) {
            const int c = moon.height.pixel(x, y)[0];
            if (moon.height.pixel(x - 4, y)[0] > c + 12 && moon.height.pixel(x + 4, y)[0] > c + 12) ++bowls;
        }
    EXPECT_GT(bowls, 10);
}
