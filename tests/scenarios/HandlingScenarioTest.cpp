// New players on the keys fly the example rocket to orbit the way the README tells them, each
// leaning the rocket a little differently at the start of the turn: some hold D for a set time,
// some watch the pitch read-out and let go at a lean, all with a human's reaction time. Each
// must end on an orbit with its periapsis above the air.
#include "HumanPilot.h"

namespace {

class HumanPilots : public FlightPlan {
protected:
    void flyToOrbit(const Pilot& p) {
        const bool flown = fly(p);
        const float ap = craft() ? apoapsis() : 0.0f, pe = craft() ? periapsis() : 0.0f;
        std::printf("[pilot] %-12s lean %5.1f at the hold, apoapsis %6.0f at the cut; end: apoapsis %7.0f periapsis %8.0f %s\n",
                    p.name, leanAtHold, burnoutApoapsis, ap, pe, flown ? "" : failure.c_str());
        ASSERT_TRUE(flown) << failure;
        EXPECT_GT(pe, 70000.0f) << "periapsis";
        EXPECT_LT(craft()->OE.Eccentricity, 1.0f);
    }
};

// One test per pilot, so they run side by side: name, lean altitude [m], D held [s] or until the
// read-out shows a lean [deg], cut-off apoapsis [m].
#define PILOT(Name, kick, press, lean, cut) \
    TEST_P(HumanPilots, Name) { flyToOrbit({#Name, kick, press, lean, cut}); }
PILOT(LeansTo5At2Km, 2000, 0, 5, 90000)
PILOT(LeansTo10At1Km, 1000, 0, 10, 90000)
PILOT(LeansTo20At3Km, 3000, 0, 20, 90000)
PILOT(HoldsDFor08sAt1500M, 1500, 0.8f, 0, 90000)
PILOT(HoldsDFor12sAt1500M, 1500, 1.2f, 0, 90000)
#undef PILOT

INSTANTIATE_TEST_SUITE_P(Keys, HumanPilots, ::testing::Values(PointerKind::Finger), pointerName);

} // namespace
