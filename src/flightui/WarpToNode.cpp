/*
 * Steers the clock on the same object toward a stop point ahead of the node. Toggle() arms it,
 * then update() measures the time left, picks a step with StepFor() and hands it to the clock.
 */
#include "flightui/WarpToNode.h"

#include "engine/core/Time.h"
#include "flight/RocketManagement.h"
#include "flightui/ManeuverBurn.h"
#include "shell/CallScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

int WarpToNode::StepFor(double secondsLeft, double frameTime, double marginFrames) {
    // Tries fast steps first: at 0.02 s per frame and 3 frames, a 100x step needs 6 s left. NaN
    // fits none and yields 0.
    for (int i = 5; i > 0; --i)
        if (double(RocketManagement::kWarpSteps[i]) * frameTime * marginFrames <= secondsLeft) return i;
    return 0;
}

double WarpToNode::SecondsToStop() const {
    const ManeuverBurn* burn = getComponent<ManeuverBurn>();
    if (!burn || !burn->hasNode) return std::numeric_limits<double>::quiet_NaN();
    const double half = std::isfinite(burn->burnTime) ? burn->burnTime / 2 : 0.0;
    // A node 200 s away with a 40 s burn and a Lead of 30 leaves 150 s.
    return burn->timeToNode - (double(Lead) + half);
}

void WarpToNode::stop() {
    active = false;
    if (auto* clock = getComponent<RocketManagement>()) clock->SetWarpStep(0);
    set_ = 0;
}

void WarpToNode::Toggle() {
    if (active) {
        stop();
        return;
    }
    auto* clock = getComponent<RocketManagement>();
    const double left = SecondsToStop();
    if (!clock || !(left > 0) || !clock->AllowChangeInSimulationTime()) return;
    active = true;
    // Adopts the current step so the first update() does not mistake it for a player's change.
    set_ = clock->WarpStep();
}

void WarpToNode::update() {
    if (!active || CallScene::GamePaused) return;
    auto* clock = getComponent<RocketManagement>();
    if (!clock) {
        active = false;
        return;
    }
    const double left = SecondsToStop();
    // The negated test also catches the NaN of a vanished node. After a takeover the clock keeps
    // the player's step.
    if (clock->WarpStep() != set_ || !(left > 0)) {
        const bool tookOver = clock->WarpStep() != set_;
        active = false;
        if (!tookOver) stop();
        return;
    }
    // Both the frame and the physics step carry the craft on; the longer one bounds a frame.
    const double frame = std::max(double(zelvar::Time::deltaTime), double(zelvar::Time::fixedDeltaTime));
    const int step = StepFor(left, frame, marginFrames);
    if (step == set_) return;
    if (clock->SetWarpStep(step)) set_ = step;
    else stop();
}

} // namespace ZelvarG
