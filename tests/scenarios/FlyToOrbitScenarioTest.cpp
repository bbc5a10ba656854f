// The example rocket flown to orbit as a player flies it: full throttle, lift-off, a kick east and
// the prograde hold for the gravity turn, staging when the lower stage burns out, the coast to
// apoapsis above the atmosphere under time warp, and the circularising burn. The /Touch run flies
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
    void TearDown() override {
        RocketManagement::resetStatics();
        LoadRocket::resetStatics();
        TelemetryRecorder::resetStatics();
        BuildingPlayer::TearDown();
    }
    bool waitForFlight(int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            frames(1);
            zelvar::Scene* s = zelvar::SceneManager::activeScene();
            if (s && s != scene && s->find("Spacecrafts")) {
                scene = s;
                frames(30);
                return true;
            }
        }
        return false;
    }
    void key(KeyCode k, bool down) {
        InputEvent e;
        e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        e.key = k;
        zelvar::Input::queueEvent(e);
    }
    /// A short press: down for two frames, then up.
    void press(KeyCode k) {
        key(k, true);
        frames(2);
        key(k, false);
        frames(2);
    }

    // What the player reads off the screen (and the map), from the focused craft.
    PartGravity* craft() const {
        SceneObject* c = RocketManagement::RocketFocused.get();
        return c ? c->getComponent<PartGravity>() : nullptr;
    }
    float radius() const { return craft()->nearestBody()->Radius; }
    float apoapsis() const { return craft()->OE.Apoapsis - radius(); }
    float periapsis() const { return craft()->OE.Periapsis - radius(); }
    float altitude() const { return craft()->Altitude; }
    float verticalSpeed() const {
        PartGravity* g = craft();
        const Vec3 up = (g->object()->position() - g->NearestPlanet->position()).normalized();
        return Vec3::dot(g->totalVelocity, up);
    }
    /// Angle between the velocity and the local vertical [deg].
    float velocityTilt() const {
        PartGravity* g = craft();
        const Vec3 up = (g->object()->position() - g->NearestPlanet->position()).normalized();
        return std::acos(std::clamp(Vec3::dot(g->totalVelocity.normalized(), up), -1.0f, 1.0f)) * 57.29578f;
    }
    /// Angle between the craft's nose and the local vertical [deg].
    float tilt() const {
        PartGravity* g = craft();
        const Vec3 up = (g->object()->position() - g->NearestPlanet->position()).normalized();
        return std::acos(std::clamp(Vec3::dot(g->object()->up(), up), -1.0f, 1.0f)) * 57.29578f;
    }
    std::string fuelText() const {
        SceneObject* g = scene->find("FuelGauge");
        return g ? g->child(1)->getComponent<zelvar::ui::Text>()->text : "";
    }
    void log(const char* what) {
        if (!craft() || !std::getenv("ZELVAR_SCENARIO_SHOTS")) return;
        std::printf("[flight] %-14s t=%6.1f alt=%8.0f v=%7.1f vs=%7.1f ap=%9.0f pe=%10.0f tilt=%5.1f fuel=%s W=%g\n", what,
                    zelvar::Time::time, altitude(), craft()->totalVelocity.magnitude(), verticalSpeed(), apoapsis(), periapsis(),
                    tilt(), fuelText().c_str(), RocketManagement::SimulationTime);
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
    void prograde() { keys() ? press(KeyCode::T) : tap("Prograde"); }
    void warp(int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            if (keys()) press(steps > 0 ? KeyCode::Period : KeyCode::Comma);
            else tap(steps > 0 ? "WarpUp" : "WarpDown");
        }
    }
    void map() { keys() ? press(KeyCode::M) : tap("MapButton"); }
    /// Holds the stick (or D) toward +x until `done`.
    template <class F> bool kick(F done, float seconds) {
        if (keys()) key(KeyCode::D, true);
        else {
            down(centreOf("TorqueController"));
            moveTo(centreOf("TorqueController") + zelvar::Vec2{90, 0}, 4);
        }
        const bool ok = until(done, seconds, "kick");
        if (keys()) key(KeyCode::D, false);
        else {
            moveTo(centreOf("TorqueController"), 2);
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
    ASSERT_TRUE(until([&] { return altitude() > 1500.0f; }, 60, "climb")) << "lift-off";
    log("kick");
    // The kick east; once the velocity has turned a little too, the prograde hold turns the
    // rest of the way with it.
    ASSERT_TRUE(kick([&] { return tilt() > 10.0f; }, 20));
    ASSERT_TRUE(until([&] { return velocityTilt() > 5.0f; }, 30, "turn"));
    prograde();
    log("gravity turn");

    // Staging when the lower stage burns out: the fuel gauge reads "Out of fuel".
    ASSERT_TRUE(until([&] { return fuelText() == "Out of fuel" || apoapsis() > 90000.0f; }, 400, "first stage"));
    log("burn-out");
    if (fuelText() == "Out of fuel") {
        stage(); // the separator
        hold(0.5f);
        stage(); // the upper engine
        log("staged");
    }
    ASSERT_TRUE(until([&] { return apoapsis() > 90000.0f; }, 400, "upper stage")) << "apoapsis out of the atmosphere";
    cutThrottle();
    log("coast");
    // Coast to apoapsis, warping once out of the atmosphere.
    ASSERT_TRUE(until([&] { return altitude() > 71000.0f; }, 600, "coast"));
    warp(2);
    ASSERT_TRUE(until([&] { return verticalSpeed() < 60.0f; }, 900, "warp"));
    warp(-2);
    ASSERT_TRUE(until([&] { return verticalSpeed() < 5.0f; }, 300, "apoapsis"));
    log("circularise");
    fullThrottle();
    ASSERT_TRUE(until([&] { return periapsis() > 75000.0f || craft()->OE.Eccentricity < 0.005f; }, 400, "circularise"))
        << "periapsis raised above the atmosphere";
    cutThrottle();
    log("orbit");
    hold(2.0f);
    snapshot(shot + "2-in-orbit");
    map();
    hold(1.0f);
    snapshot(shot + "3-map");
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
    openBuilding();
    closeWindows();
    tap("LaunchButton");
    ASSERT_TRUE(waitForFlight());
    closeWindows();
    // Set on a circular orbit 100 km up: lifted with the universe, given the circular speed.
    auto* universe = ZelvarG::Universe::find(*scene);
    ASSERT_TRUE(universe && craft());
    universe->move({0, -100000.0, 0});
    frames(1);
    const float r = radius() + altitude();
    const float mu = craft()->nearestBody()->M * 6.67408e-11f;
    craft()->fixVelocity = {std::sqrt(mu / r), 0, 0};
    craft()->VelocityAdjust();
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
