/*
 * Each update turns the first node of the focused craft's plan into a burn vector, a burn time, a
 * heading and the read-out text. Before the lock, the burn is computed from the node's components.
 * Once locked the flow reverses: the burn is the kept goal velocity minus the predicted one, and
 * the node's components are overwritten from it. A copy of the last written components separates
 * these writes from edits made elsewhere. Finishing erases the node, releases a maneuver hold in
 * LoadRocket and blanks the display; a following node is picked up by the next update.
 */
#include "flightui/ManeuverBurn.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "flight/KeplerMath.h"
#include "flight/ManeuverPlan.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/TrajectoryPrediction.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/StageAnalysis.h"
#include "shell/TranslationManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::SceneObject;

namespace {

// Lengths up to 1e-12 give the zero vector, so a spent burn or a degenerate orbit frame never
// divides by zero.
DVec3 unit(DVec3 v) {
    const double m = v.magnitude();
    return m > 1e-12 ? v / m : DVec3{};
}

// Counts only at a simulation speed of exactly 1, and looks only at engines that are direct
// children of the craft.
bool enginesPush(const SceneObject& craft) {
    if (RocketManagement::SimulationTime != 1.0f) return false;
    for (const SceneObject* part : craft.children())
        if (const auto* e = part->getComponent<RocketEngine>(); e && e->totalPower > 0.0f) return true;
    return false;
}

// Exact comparison works because one side is a plain copy of the other. The node's time is left
// out, so a change of time alone keeps the lock.
bool sameComponents(const ManeuverNode& a, const ManeuverNode& b) {
    return a.prograde == b.prograde && a.normal == b.normal && a.radial == b.radial;
}

void setActive(SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

// Rounds before splitting, so 59.7 reads "1m 00s" and not "60s". The sign is dropped; Countdown
// shows it.
std::string seconds(double s) {
    if (!std::isfinite(s)) return "—";
    const long t = long(std::lround(std::fabs(s)));
    char buf[48];
    if (t >= 3600) std::snprintf(buf, sizeof buf, "%ldh %02ldm %02lds", t / 3600, (t / 60) % 60, t % 60);
    else if (t >= 60) std::snprintf(buf, sizeof buf, "%ldm %02lds", t / 60, t % 60);
    else std::snprintf(buf, sizeof buf, "%lds", t);
    return buf;
}

} // namespace

DVec3 ManeuverBurn::NodeBurn(double mu, DVec3 r, DVec3 v, const ManeuverNode& node, DVec3& rAt, DVec3& vAt) {
    TrajectoryPrediction::propagate(mu, r, v, double(node.timeToNode), rAt, vAt);
    return TrajectoryPrediction::burnVector(rAt, vAt, node.prograde, node.normal, node.radial);
}

// With r = (1,0,0) and v = (0,1,0), n is (0,0,1) and out is (1,0,0), away from the body; b =
// (3,4,0) then gives prograde 4, normal 0, radial 3. On a straight radial path n is zero, so
// normal and radial become 0.
void ManeuverBurn::Components(DVec3 r, DVec3 v, DVec3 b, ManeuverNode& node) {
    const DVec3 p = unit(v);
    const DVec3 n = unit(DVec3::cross(r, v));
    const DVec3 out = DVec3::cross(p, n);
    node.prograde = float(DVec3::dot(b, p));
    node.normal = float(DVec3::dot(b, n));
    node.radial = float(DVec3::dot(b, out));
}

std::string ManeuverBurn::Countdown(double secondsToNode) {
    return (secondsToNode < 0 ? "T+" : "T-") + seconds(secondsToNode);
}

// The heading is left as it was.
void ManeuverBurn::clear() {
    hasNode = false;
    locked = false;
    burn = DVec3{};
    remaining = burnTime = timeToNode = 0;
}

void ManeuverBurn::show() {
    // Comes before the early return, so the controls are hidden even when there is no node or no
    // read-out.
    setActive(Panel.get(), hasNode);
    setActive(WarpButton.get(), hasNode);
    if (!hasNode || !Readout) return;
    char dv[32];
    std::snprintf(dv, sizeof dv, "%.1f m/s", remaining);
    Readout->text = TranslationManager::Translate("Node Δv: ") + dv + "   " + TranslationManager::Translate("Burn: ") +
                    seconds(burnTime) + "   " + Countdown(timeToNode);
}

void ManeuverBurn::update() {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    PartGravity* g = craft ? craft->getComponent<PartGravity>() : nullptr;
    const gravity* body = g ? g->nearestBody() : nullptr;
    auto* plan = craft ? craft->getComponent<ManeuverPlan>() : nullptr;
    // The kept goal belongs to the former craft's orbit, so it must not carry over.
    if (!(craft_ == craft)) {
        craft_ = craft;
        locked = false;
    }
    if (!body || !plan || plan->nodes.empty()) {
        clear();
        show();
        return;
    }
    ManeuverNode& node = plan->nodes.front();
    // An edit from outside drops the goal; the unlocked branch below then recomputes the burn from
    // the new components and may lock again at once.
    if (locked && !sameComponents(node, written_)) locked = false;

    const double mu = double(body->M) * double(KeplerMath::G);
    const Universe* universe = Universe::find(*scene());
    const DVec3 centre = universe ? universe->worldPosition(*body) : DVec3(g->NearestPlanet->position());
    const DVec3 r = DVec3(craft->position()) - centre;
    const DVec3 v(g->totalVelocity);
    const bool pushing = enginesPush(*craft);
    const auto propulsion = StageAnalysis::CurrentPropulsion(StageAnalysis::FromCraft(*craft));

    hasNode = true;
    timeToNode = node.timeToNode;
    DVec3 rAt, vAt;
    if (!locked) {
        burn = NodeBurn(mu, r, v, node, rAt, vAt);
        remaining = burn.magnitude();
        burnTime = StageAnalysis::BurnTime(float(remaining), g->totalMass, propulsion);
        // The burn is centred on the node: 100 s before it, a 40 s burn starts in 80 s, which is
        // inside the default 90 s window. An infinite burn time counts as zero length here.
        const double start = timeToNode - (std::isfinite(burnTime) ? burnTime / 2 : 0.0);
        if (pushing && remaining > doneBelow && start < lockBefore) {
            locked = true;
            goal_ = vAt + burn;
            lockedAt_ = least_ = remaining;
            written_ = node;
        }
    } else {
        TrajectoryPrediction::propagate(mu, r, v, timeToNode, rAt, vAt);
        const DVec3 before = burn;
        burn = goal_ - vAt;
        remaining = burn.magnitude();
        burnTime = StageAnalysis::BurnTime(float(remaining), g->totalMass, propulsion);
        least_ = std::min(least_, remaining);
        // The remaining burn turned by more than 90 degrees within one update, so the goal was
        // crossed between two frames.
        const bool passed = DVec3::dot(burn, before) < 0.0;
        // For a burn locked at 100 m/s, growth counts only after the least fell below 10, and then
        // needs a rise of over 0.03 m/s. The margin keeps small numeric jitter from ending the
        // burn.
        const bool growing = pushing && least_ < 0.1 * lockedAt_ && remaining > least_ + 0.02 + 1e-4 * lockedAt_;
        if (remaining <= doneBelow || passed || growing) {
            // After the erase the node reference no longer names this node, so the branch returns
            // without using it again.
            plan->nodes.erase(plan->nodes.begin());
            ++nodesDone;
            if (SceneObject* crafts = scene()->find("Spacecrafts"))
                if (auto* lr = crafts->getComponent<LoadRocket>(); lr && lr->PointingManeuver) {
                    // Both flags go off; clearing only this one would leave the craft holding
                    // along its velocity.
                    lr->PointingManeuver = false;
                    lr->PointingRocket = false;
                }
            clear();
            show();
            return;
        }
        Components(rAt, vAt, burn, node);
        // Must follow the write-back, or the next update would take these new components for an
        // edit and drop the lock.
        written_ = node;
        // A burn centred on a node may end well after it.
        plan->keepAfter = std::max(plan->keepAfter, (std::isfinite(burnTime) ? burnTime : 0.0) + 60.0);
    }
    // Too small a remainder points anywhere; the hold keeps the last good heading.
    if (remaining > 0.5 || direction == zelvar::Vec3()) direction = unit(burn).toVec3();
    show();
}

} // namespace ZelvarG
