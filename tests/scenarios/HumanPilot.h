#pragma once
// A pilot on the keys who flies the example rocket as a new player does: full throttle, stage,
// hold D for a moment (by feel, or until the pitch read-out shows a lean), let go, press T,
// stage at burn-out, cut once the apoapsis read-out is high enough, coast, and burn prograde at
// the apoapsis. Every action waits a human's reaction time after what prompts it.
#include "BuildingScenario.h"

#include "engine/ui/Text.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

class HumanPilot : public BuildingPlayer {
protected:
    static constexpr float kReaction = 0.3f; ///< [s]

    void press(zelvar::KeyCode k) {
        key(k, true);
        frames(2);
        key(k, false);
        frames(2);
    }
    void react() { hold(kReaction); }

    // --- what the player reads off the flight screen ----------------------------------------
    std::string text(const std::string& path) const {
        zelvar::SceneObject* o = scene->find(path);
        auto* t = o ? o->getComponent<zelvar::ui::Text>() : nullptr;
        return t ? t->text : "";
    }
    /// The nose's angle above the local horizon [deg].
    float noseElevation() const {
        const float c = std::clamp(zelvar::Vec3::dot(craft()->object()->up(), localUp()), -1.0f, 1.0f);
        return 90.0f - std::acos(c) * 57.29578f;
    }
    /// The flight path's angle above the local horizon [deg].
    float pathElevation() const {
        const zelvar::Vec3 v = craft()->totalVelocity.normalized();
        return 90.0f - std::acos(std::clamp(zelvar::Vec3::dot(v, localUp()), -1.0f, 1.0f)) * 57.29578f;
    }

    void log(const char* what) {
        if (!craft() || !std::getenv("ZELVAR_SCENARIO_LOG")) return;
        std::printf("[pilot] %-12s D=%7.0f t=%6.1f alt=%8.0f v=%7.1f vs=%7.1f ap=%8.0f pe=%9.0f nose=%5.1f path=%5.1f m=%6.0f fuel=%s W=%g\n",
                    what, craft()->Drag.magnitude(), zelvar::Time::time, altitude(), craft()->totalVelocity.magnitude(), verticalSpeed(), apoapsis(),
                    periapsis(), noseElevation(), pathElevation(), craft()->totalMass, fuelText().c_str(),
                    ZelvarG::RocketManagement::SimulationTime);
    }
    /// Runs frames until `done` holds; false on time-out or when the craft is lost.
    template <class F> bool until(F done, float seconds, const char* what) {
        const int n = int(seconds / kFrame);
        for (int i = 0; i < n; ++i) {
            if (!craft()) return false;
            if (done()) return true;
            frames(1);
            if (i % 250 == 0) log(what);
        }
        return false;
    }

    /// From the building to the pad, engines at full throttle and the first stage lit.
    bool launch() {
        openBuilding();
        closeWindows();
        tap("LaunchButton");
        if (!waitForFlight()) return false;
        closeWindows();
        if (!craft()) return false;
        press(zelvar::KeyCode::Z);
        press(zelvar::KeyCode::Space);
        return true;
    }
};

struct Pilot {
    const char* name;
    float kickAltitude; ///< where the lean starts [m]
    float pressSeconds; ///< D held this long; 0: held until the read-out shows `lean`
    float lean;         ///< [deg below vertical]
    float cutApoapsis;  ///< the engines are cut once the apoapsis passes this [m]
};

class FlightPlan : public HumanPilot {
protected:
    ZelvarG::LoadRocket* controller() const { return scene->find("Spacecrafts")->getComponent<ZelvarG::LoadRocket>(); }
    bool stagesLeft() const { return !controller()->stageParts.empty(); }
    /// At burn-out: the separator, then the next engine.
    void stageWhenDry() {
        if (fuelText() != "Out of fuel" || !stagesLeft()) return;
        log("burn-out");
        react();
        press(zelvar::KeyCode::Space);
        react();
        press(zelvar::KeyCode::Space);
        log("staged");
    }
    template <class F> bool flyUntil(F done, float seconds, const char* what) {
        return until(
            [&] {
                stageWhenDry();
                return craft() && done();
            },
            seconds, what);
    }
    /// The lean from vertical as the flight screen's pitch read-out gives it [deg].
    float lean() const {
        zelvar::SceneObject* box = scene->find("PitchBox");
        zelvar::SceneObject* value = box ? box->find("Pitch") : nullptr;
        auto* label = value ? value->getComponent<zelvar::ui::Text>() : nullptr;
        const std::string t = label ? label->text : "";
        // A screen without the read-out is judged by eye.
        return t.empty() ? 90.0f - noseElevation() : 90.0f - std::stof(t);
    }

    /// Flies the pilot's plan; false (with the reason in `failure`) where it went wrong.
    bool fly(const Pilot& p) {
        if (!launch()) return fail("no flight");
        if (!until([&] { return altitude() > p.kickAltitude; }, 120, "climb")) return fail("no lift-off");
        log("lean");
        key(zelvar::KeyCode::D, true);
        if (p.pressSeconds > 0.0f) {
            hold(p.pressSeconds);
        } else {
            if (!until([&] { return lean() >= p.lean; }, 10, "leaning")) return fail("never leaned");
            react();
        }
        key(zelvar::KeyCode::D, false);
        react();
        press(zelvar::KeyCode::T);
        log("prograde");
        leanAtHold = lean();
        return toOrbit(p);
    }
    /// From the prograde hold on: staging, the cut, the coast and the circularising burn.
    bool toOrbit(const Pilot& p) {
        if (!flyUntil([&] { return apoapsis() > p.cutApoapsis || (!stagesLeft() && fuelText() == "Out of fuel"); }, 400,
                      "ascent"))
            return fail("lost on the ascent");
        if (apoapsis() <= p.cutApoapsis) return fail("out of fuel before the apoapsis was high enough");
        react();
        press(zelvar::KeyCode::X);
        burnoutApoapsis = apoapsis();
        log("cut");
        if (!until([&] { return altitude() > 70500.0f || verticalSpeed() < 0.0f; }, 600, "coast"))
            return fail("lost on the coast");
        if (altitude() < 70500.0f) return fail("the apoapsis sank into the air");
        press(zelvar::KeyCode::Period);
        press(zelvar::KeyCode::Period);
        if (!until([&] { return apoapsis() - altitude() < 3000.0f; }, 1200, "warp")) return fail("lost in warp");
        press(zelvar::KeyCode::Comma);
        press(zelvar::KeyCode::Comma);
        if (!until([&] { return apoapsis() - altitude() < 1000.0f; }, 300, "apoapsis")) return fail("missed the apoapsis");
        log("burn");
        press(zelvar::KeyCode::Z);
        if (!flyUntil([&] { return periapsis() > 70000.0f || altitude() < 30000.0f || craft()->OE.Eccentricity >= 1.0f ||
                                   (!stagesLeft() && fuelText() == "Out of fuel"); },
                      600, "circularise"))
            return fail("lost on the circularising burn");
        react();
        press(zelvar::KeyCode::X);
        hold(1.0f);
        log("end");
        return true;
    }
    bool fail(const char* why) {
        failure = why;
        return false;
    }
    std::string failure;
    float leanAtHold = 0.0f, burnoutApoapsis = 0.0f;
};
