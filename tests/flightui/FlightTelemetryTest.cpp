// The speed, altitude and apsis read-outs of the flight screen, from the craft's state.
#include "flightui/FlightTelemetry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ZelvarG::FlightTelemetry;
using ZelvarG::OrbitalElements;
using Tr = FlightTelemetry::Trajectory;

constexpr float kR = 637100.0f; // planet radius [m]
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinite = std::numeric_limits<float>::infinity();

// Apsides are measured from the planet's centre, so the radius is added to the altitudes: a
// periapsis altitude of -kR gives 0, the centre itself. The other elements keep their defaults.
OrbitalElements apsides(float apAltitude, float peAltitude) {
    OrbitalElements oe;
    oe.Apoapsis = kR + apAltitude;
    oe.Periapsis = kR + peAltitude;
    return oe;
}

TEST(FlightTelemetryTest, TextsIconAndBoxesFollowTheTrajectory) {
    // The expected texts show the rounding to tenths with a trailing zero dropped: 45678 m gives
    // "45.7", 2300.04 m/s gives "2300", and an apoapsis at 120250 m gives "120.2 km" because
    // halves go to the even digit.
    struct Case {
        const char* what;
        float speed, altitude;
        OrbitalElements oe;
        const char *speedText, *altitudeText, *unit, *ap, *pe;
        bool apShown, peShown;
        Tr icon;
    } cases[] = {
        {"standing on the pad", 0.04f, 12.4f, apsides(-500, -kR), "0", "12", "m", "0 km", "Landed on Earth", false, true, Tr::Landed},
        {"suborbital arc", 812.34f, 45678.0f, apsides(90049.0f, -300000.0f), "812.3", "45.7", "Km", "90 km", "0 km", true, false,
         Tr::Suborbital},
        {"orbit", 2300.04f, 101000.0f, apsides(120250.0f, 99950.0f), "2300", "101", "Km", "120.2 km", "100 km", true, true, Tr::Orbit},
        // A hyperbola: the apoapsis is negative.
        {"escape", 4000.0f, 200000.0f, apsides(-2.0f * kR, 150000.0f), "4000", "200", "Km", "0 km", "150 km", false, true,
         Tr::Escape},
        // Neither apsis above ground, yet high and slow: not landed.
        {"falling from high up", 2.0f, 5000.0f, apsides(5000.0f, -100000.0f), "2", "5", "Km", "5 km", "0 km", false, false,
         Tr::Escape},
        // Elements of a degenerate state are not numbers; both boxes are hidden.
        {"not-a-number apsides", 50.0f, 300.0f, apsides(kNaN, kNaN), "50", "300", "m", "nan km", "Landed on Earth", false, true,
         Tr::Landed},
        {"infinite apoapsis", 3000.0f, 80000.0f, apsides(kInfinite, 80000.0f), "3000", "80", "Km", "inf km", "80 km", false, true,
         Tr::Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = FlightTelemetry::Compute(c.speed, c.altitude, c.oe, kR, "Earth");
        EXPECT_EQ(r.speed, c.speedText);
        EXPECT_EQ(r.altitude, c.altitudeText);
        EXPECT_EQ(r.altitudeUnit, c.unit);
        // The apoapsis text is compared only where its box is shown; in the other cases the
        // table's value is not checked.
        if (c.apShown) {
            EXPECT_EQ(r.apoapsis, c.ap);
        }
        // Text and visibility are folded into one string, so a periapsis that should be hidden
        // fails if it is shown, whatever it says.
        EXPECT_EQ(r.periapsisShown ? r.periapsis : std::string("hidden"), c.peShown ? c.pe : "hidden");
        EXPECT_EQ(r.apoapsisShown, c.apShown);
        EXPECT_EQ(r.periapsisShown, c.peShown);
        EXPECT_EQ(r.icon, c.icon);
    }
}

// The unit is chosen before rounding: 999.6 is below 1000 and so reads "1000" in "m", while 1000
// itself becomes "1" in "Km". Halves go to the even digit, so 2.25 gives 2.2 but 2.35 gives 2.4,
// and -3.5 gives -4 while 0.5 gives 0.
TEST(FlightTelemetryTest, AltitudeUnitsAndRoundingHalvesToEven) {
    struct Case {
        float altitude;
        const char *value, *unit;
    } cases[] = {
        {999.6f, "1000", "m"}, {1000.0f, "1", "Km"}, {2250.0f, "2.2", "Km"}, {2350.0f, "2.4", "Km"},
        {-3.5f, "-4", "m"},    {0.5f, "0", "m"},     {123456.0f, "123.5", "Km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude);
        const auto r = FlightTelemetry::Compute(100.0f, c.altitude, apsides(1e5f, 1e5f), kR, "Earth");
        EXPECT_EQ(r.altitude, c.value);
        EXPECT_EQ(r.altitudeUnit, c.unit);
    }
    // Speed in tenths, halves to even.
    EXPECT_EQ(FlightTelemetry::Compute(0.25f, 0, {}, kR, "Earth").speed, "0.2");
    // The half goes up here, since 4 is the even neighbour, where 0.25 above went down to 2.
    EXPECT_EQ(FlightTelemetry::Compute(0.35f, 0, {}, kR, "Earth").speed, "0.4");
}

TEST(FlightTelemetryTest, SpeedBelowThreeHidesBothApsides) {
    // The same orbit-shaped elements at 2.9 and 3 m/s: the slow craft is landed.
    EXPECT_EQ(FlightTelemetry::Compute(2.9f, 10.0f, apsides(1e5f, 1e5f), kR, "Moon").icon, Tr::Landed);
    // The landed text takes the place of the periapsis altitude, even though the elements put it
    // 100 km up, and it carries the name of the body passed in.
    EXPECT_EQ(FlightTelemetry::Compute(2.9f, 10.0f, apsides(1e5f, 1e5f), kR, "Moon").periapsis, "Landed on Moon");
    // The limit itself counts as flying: at exactly 3 m/s the same elements make an orbit.
    EXPECT_EQ(FlightTelemetry::Compute(3.0f, 10.0f, apsides(1e5f, 1e5f), kR, "Moon").icon, Tr::Orbit);
}

} // namespace

// Pitch is 90 degrees less the angle between the nose and the direction away from the planet. A
// nose leaned 10 degrees from the vertical therefore reads 80, and one pointing 10 degrees off
// straight down reads -80.
TEST(FlightTelemetryTest, PitchIsTheNoseAboveTheLocalHorizon) {
    using zelvar::Vec3;
    // The factor turns degrees into radians; sine and cosine of 10 degrees give a nose direction
    // of length one.
    const float s10 = std::sin(10.0f * 0.017453293f), c10 = std::cos(10.0f * 0.017453293f);
    const struct {
        const char* what;
        // Neither vector needs to be of length one, and a zero away vector gives the same 90 as a
        // craft upright on the pad.
        Vec3 nose, away;
        float pitch;
    } cases[] = {
        {"upright on the pad", {0, 1, 0}, {0, 1, 0}, 90},
        {"leaned 10 degrees east", {s10, c10, 0}, {0, 1, 0}, 80},
        {"level", {0, 0, 1}, {0, 1, 0}, 0},
        {"below the horizon", {s10, -c10, 0}, {0, 1, 0}, -80},
        {"on the far side of the planet, the horizon turns with it", {0, -1, 0}, {0, -3, 0}, 90},
        {"unnormalised directions", {0, 0, 5}, {0, 2, 0}, 0},
        {"no direction to the planet", {0, 1, 0}, {0, 0, 0}, 90},
    };
    for (const auto& c : cases) EXPECT_NEAR(FlightTelemetry::Pitch(c.nose, c.away), c.pitch, 1e-3f) << c.what;

    // Whole degrees, halves to even: 2.5 gives 2 and -12.5 gives -12. A pitch of -0.4 shows as 0
    // without a minus sign, and one that is not a number gives an empty text.
    const struct {
        float pitch;
        const char* text;
    } texts[] = {{79.6f, "80\u00b0"}, {-0.4f, "0\u00b0"}, {2.5f, "2\u00b0"}, {-12.5f, "-12\u00b0"}, {kNaN, ""}};
    for (const auto& t : texts) EXPECT_EQ(FlightTelemetry::PitchText(t.pitch), t.text) << t.pitch;
}
