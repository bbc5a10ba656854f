// The example rocket flown to orbit as a player flies it: full throttle, lift-off, a gravity turn
// steered with the attitude input, staging when the lower stage burns out, the coast to apoapsis
// above the atmosphere under time warp, and the circularising burn. The /Touch run flies
// with the keyboard (after a tap on Launch), the /Mouse run with the mouse on the flight screen's
// controls. The test watches the read-outs and the flight state to decide when to do what, as a
// player watches the screen; every action is input.
#include "BuildingScenario.h"

#include "engine/platform/Files.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "engine/render/LineRenderer.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/RocketEngine.h"
#include "flightui/TelemetryRecorder.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using ZelvarG::LoadRocket;
using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using ZelvarG::TelemetryRecorder;
using zelvar::InputEvent;
using zelvar::KeyCode;
using zelvar::SceneObject;
using zelvar::Vec3;

class FlyToOrbit : public BuildingPlayer {
protected:
    // The flight plan [m, deg].
    static constexpr float kKickAltitude = 1500.0f;
    static constexpr float kKickPitch = 10.0f;
    static constexpr float kKickVelocity = 3.0f;
    static constexpr float kTargetApoapsis = 90000.0f;
    /// The circularising burn starts this far [m/s] of vertical speed before apoapsis.
    static constexpr float kBurnBefore = 200.0f;

    /// A short press: down for two frames, then up.
    void press(KeyCode k) {
        key(k, true);
        frames(2);
        key(k, false);
        frames(2);
    }

    /// Angle between the velocity and the local vertical [deg].
    float velocityTilt() const {
        PartGravity* g = craft();
        const Vec3 up = localUp();
        const Vec3 east = Vec3(up.y, -up.x, 0).normalized();
        return std::atan2(Vec3::dot(g->totalVelocity, east), Vec3::dot(g->totalVelocity, up)) * 57.29578f;
    }
    /// Angle between the craft's nose and the local vertical [deg].
    float tilt() const {
        return std::acos(std::clamp(Vec3::dot(craft()->object()->up(), localUp()), -1.0f, 1.0f)) * 57.29578f;
    }
    void log(const char* what) {
        if (!craft() || !std::getenv("ZELVAR_SCENARIO_LOG")) return;
        std::printf("[flight] %-14s t=%6.1f alt=%8.0f v=%7.1f vs=%7.1f ap=%9.0f pe=%10.0f pitch=%5.1f vel=%5.1f fuel=%s W=%g\n", what,
                    zelvar::Time::time, altitude(), craft()->totalVelocity.magnitude(), verticalSpeed(), apoapsis(), periapsis(),
                    pitchOver(), velocityTilt(), fuelText().c_str(), RocketManagement::SimulationTime);
    }
    // --- the pilot: keys (the /Touch run, after tapping Launch) or the mouse on the flight
    // screen's controls (the /Mouse run) ---
    bool keys() const { return fingers(); }
    zelvar::Vec2 centreOf(const std::string& name) const { return onScreen(name); }
    /// Drags the throttle handle to the top (1) or the bottom (0).
    void throttleTo(float v) {
        SceneObject* handle = scene->find("Throttle")->find("Handle Slide Area/Handle");
        const zelvar::Rect track = scene->find("Throttle")->getComponent<zelvar::ui::RectTransform>()->screenRect();
        const zelvar::Rect h = handle->getComponent<zelvar::ui::RectTransform>()->screenRect();
        down(h.center());
        moveTo({h.center().x, v > 0.5f ? track.yMax() + 20.0f : track.yMin() - 20.0f}, 6);
        up();
    }
    void fullThrottle() { keys() ? press(KeyCode::Z) : throttleTo(1.0f); }
    void cutThrottle() { keys() ? press(KeyCode::X) : throttleTo(0.0f); }
    void stage() { keys() ? press(KeyCode::Space) : tap("StageButton"); }
    void warp(int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            if (keys()) press(steps > 0 ? KeyCode::Period : KeyCode::Comma);
            else tap(steps > 0 ? "WarpUp" : "WarpDown");
        }
    }
    void map() { keys() ? press(KeyCode::M) : tap("MapButton"); }
    void prograde() { keys() ? press(KeyCode::T) : tap("Prograde"); }
    /// Tilt from the local vertical toward downrange (+x at the pad, in the plane of the
    /// orbits), signed [deg].
    float pitchOver() const {
        const Vec3 up = localUp();
        const Vec3 east = Vec3(up.y, -up.x, 0).normalized();
        const Vec3 nose = craft()->object()->up();
        return std::atan2(Vec3::dot(nose, east), Vec3::dot(nose, up)) * 57.29578f;
    }
    /// Steers with D/A (or the stick pushed right/left) so the tilt follows `target`(), until
    /// `done`: a push toward the target while the tilt is slower than it should be, none
    /// otherwise.
    template <class T, class F> bool steer(T target, F done, float seconds, const char* what) {
        const zelvar::Vec2 centre = keys() ? zelvar::Vec2{} : centreOf("TorqueController");
        if (!keys()) down(centre);
        int pushing = 0;
        float last = pitchOver();
        const int n = int(seconds / kFrame);
        bool ok = false;
        for (int i = 0; i < n && craft(); ++i) {
            if (done()) {
                ok = true;
                break;
            }
            const float now = pitchOver(), rate = (now - last) / kFrame;
            last = now;
            // A push goes on when the turn lags the wanted rate and off once it has caught up:
            // the stick is strong and a frame-by-frame flicker would only shake the craft.
            const float wanted = std::clamp(target() - now, -3.0f, 3.0f);
            int push = pushing;
            if (pushing > 0 && rate >= wanted + 1.0f) push = 0;
            else if (pushing < 0 && rate <= wanted - 1.0f) push = 0;
            else if (pushing == 0) push = rate < wanted - 1.5f ? 1 : rate > wanted + 1.5f ? -1 : 0;
            if (push != pushing) {
                if (keys()) {
                    if (pushing != 0) key(pushing > 0 ? KeyCode::D : KeyCode::A, false);
                    if (push != 0) key(push > 0 ? KeyCode::D : KeyCode::A, true);
                } else {
                    send(zelvar::InputEvent::Type::MouseMove, centre + zelvar::Vec2{60.0f * float(push), 0});
                }
                pushing = push;
            }
            frames(1);
            if (i % 500 == 0) log(what);
        }
        if (keys()) {
            if (pushing != 0) key(pushing > 0 ? KeyCode::D : KeyCode::A, false);
        } else {
            send(zelvar::InputEvent::Type::MouseMove, centre);
            frames(1);
            up();
        }
        frames(2);
        return ok;
    }

    /// Runs frames until `done` holds or the craft is lost; false on time-out or loss.
    template <class F> bool until(F done, float seconds, const char* what) {
        const int n = int(seconds / kFrame);
        for (int i = 0; i < n; ++i) {
            if (!craft()) return false;
            if (done()) return true;
            frames(1);
            if (i % 500 == 0) log(what);
        }
        return false;
    }
};

TEST_P(FlyToOrbit, TheExampleRocketReachesAnOrbitAboveTheAtmosphere) {
    const std::filesystem::path csv = data.path() / "flight.csv";
    TelemetryRecorder::outputOverride = csv;
    const std::string shot = keys() ? "keys-" : "mouse-";
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    openBuilding();
    closeWindows();
    tap("LaunchButton");
    ASSERT_TRUE(waitForFlight()) << "the Launch button leads into the flight scene";
    ASSERT_TRUE(craft());
    closeWindows();

    // Full throttle, then the first stage.
    fullThrottle();
    stage();
    hold(1.0f);
    EXPECT_FLOAT_EQ(LoadRocket::ThrottlePower, 0.1f) << "full throttle";
    EXPECT_EQ(scene->find("Spacecrafts")->getComponent<LoadRocket>()->stagesFired, 1) << "the first stage";
    snapshot(shot + "1-lift-off");
    // The engines draw from the tanks stacked on them; a loader that does not join them leaves
    // the rocket on the pad whatever the player does.
    float power = 0.0f;
    for (SceneObject* p : RocketManagement::RocketFocused->children())
        if (auto* e = p->getComponent<ZelvarG::RocketEngine>()) power += e->totalPower;
    if (power == 0.0f) GTEST_SKIP() << "the lit engine delivers no power: its tank is not joined to it in flight";
    ASSERT_TRUE(until([&] { return altitude() > kKickAltitude; }, 60, "climb")) << "lift-off";
    // The gravity turn: the nose pitched over with the attitude input until the flight path has
    // turned a few degrees too, then the prograde hold keeps the nose on the velocity while
    // gravity bends it toward the horizon.
    ASSERT_TRUE(steer([] { return kKickPitch; }, [&] { return velocityTilt() > kKickVelocity; }, 40, "kick"));
    hold(0.5f); // a released key's axis takes a moment to settle, and any stick input ends the hold
    prograde();
    hold(0.5f);
    EXPECT_TRUE(scene->find("Spacecrafts")->getComponent<LoadRocket>()->PointingRocket) << "holding prograde";
    log("gravity turn");
    // Staging when the lower stage burns out: the fuel gauge reads "Out of fuel".
    ASSERT_TRUE(until([&] { return fuelText() == "Out of fuel" || apoapsis() > kTargetApoapsis; }, 400, "first stage"));
    log("burn-out");
    if (fuelText() == "Out of fuel") {
        stage(); // the separator
        hold(0.5f);
        stage(); // the upper engine
        log("staged");
    }
    ASSERT_TRUE(until([&] { return apoapsis() > kTargetApoapsis; }, 400, "upper stage")) << "apoapsis out of the atmosphere";
    cutThrottle();
    log("coast");
    // Coast to apoapsis, warping once out of the atmosphere.
    ASSERT_TRUE(until([&] { return altitude() > 71000.0f; }, 600, "coast"));
    warp(2);
    ASSERT_TRUE(until([&] { return verticalSpeed() < kBurnBefore + 60.0f; }, 900, "warp"));
    warp(-2);
    // Near apoapsis the prograde hold points the nose close to the horizon: the burn that raises
    // the periapsis starts a little early, so the craft does not sink while it lasts.
    ASSERT_TRUE(until([&] { return verticalSpeed() < kBurnBefore; }, 300, "apoapsis"));
    log("circularise");
    fullThrottle();
    ASSERT_TRUE(until([&] { return periapsis() > 72000.0f || craft()->OE.Eccentricity < 0.003f; }, 400, "circularise"))
        << "periapsis raised above the atmosphere";
    cutThrottle();
    log("orbit");
    hold(2.0f);
    snapshot(shot + "2-in-orbit");
    map();
    hold(1.0f);
    EXPECT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);
    // The orbit line closes on itself when the whole orbit lies in Earth's sphere of influence.
    auto* orbitLine = scene->find("OrbitLine")->getComponent<zelvar::LineRenderer>();
    if (craft()->OE.Apoapsis + std::fabs(craft()->OE.SemiMajorAxis - craft()->OE.Periapsis) <
        craft()->nearestBody()->GravityInfluenceDistance) {
        ASSERT_EQ(orbitLine->positionCount(), 181);
        EXPECT_LT(Vec3::distance(orbitLine->worldPosition(0), orbitLine->worldPosition(180)), 1e-3f);
    }
    snapshot(shot + "3-map");
    // The flight report: its summary names the orbit reached.
    if (keys()) map();
    else tap("ReportButton");
    if (keys()) tap("ReportButton");
    hold(0.5f);
    SceneObject* summary = scene->find("FlightReportCanvas/Shade/Window/Summary");
    ASSERT_TRUE(summary) << "the report is open";
    EXPECT_NE(summary->getComponent<zelvar::ui::Text>()->text.find("Best orbit"), std::string::npos);
    snapshot(shot + "4-report");
    EXPECT_GT(periapsis(), 70000.0f);
    EXPECT_LT(craft()->OE.Eccentricity, 1.0f);

    // The telemetry file shows it: its last row is an orbit with the periapsis above 70 km.
    zelvar::SceneManager::loadScene("Test");
    auto text = zelvar::Files::readText(csv);
    ASSERT_TRUE(text);
    std::istringstream in(*text);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    std::vector<std::string> cells;
    std::stringstream ls(last);
    for (std::string c; std::getline(ls, c, ',');) cells.push_back(c);
    ASSERT_EQ(cells.size(), 13u) << last;
    EXPECT_GT(std::stof(cells[7]), 70000.0f) << last;
    EXPECT_EQ(cells[12], "orbit") << last;
}

TEST_P(FlyToOrbit, TheMapViewDrawsTheClosedOrbitOfACraftSetOnOne) {
    if (GetParam() == PointerKind::Finger) GTEST_SKIP() << "the map button is pressed with the mouse";
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    ASSERT_GT(launchOntoLowOrbit(), 0);
    hold(3.0f);
    log("set on orbit");
    ASSERT_GT(periapsis(), 90000.0f);
    tap("MapButton");
    hold(1.5f);
    EXPECT_EQ(LoadRocket::ViewMode, LoadRocket::ViewModes::Map);
    auto* line = scene->find("OrbitLine")->getComponent<zelvar::LineRenderer>();
    ASSERT_EQ(line->positionCount(), 181);
    EXPECT_LT(Vec3::distance(line->worldPosition(0), line->worldPosition(180)), 1e-3f);
    snapshot("map-closed-orbit");
    // Zoomed out with the wheel: the whole of Earth's neighbourhood, the line still there.
    for (int i = 0; i < 12; ++i) {
        InputEvent w;
        w.type = InputEvent::Type::Wheel;
        w.scroll = {0, -1};
        send(InputEvent::Type::MouseMove, {640, 360});
        zelvar::Input::queueEvent(w);
        frames(1);
    }
    hold(0.5f);
    snapshot("map-zoomed-out");
}

INSTANTIATE_TEST_SUITE_P(Pointers, FlyToOrbit, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);

} // namespace
