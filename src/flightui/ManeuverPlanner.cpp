/*
 * Turns a list of timed burns into a drawn path and a text summary, and turns taps and drags on
 * the map back into burn times. Each update() in the map view reads the bodies and the craft's
 * state afresh, walks the nodes in order from burn to burn, and leaves the results in nodeStates_,
 * segments_ and patches_ for draw(), the readout and the accessors. The editing methods change
 * just the plan and the selection; their effect on the path appears at the next update(). Picking
 * and framing work from the bodies and node states of the latest update(), so they need one to
 * have run first.
 */
#include "flightui/ManeuverPlanner.h"

#include "engine/ui/RectTransform.h"

#include "engine/math/Quat.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "flightui/CameraControl.h"
#include "flightui/ManeuverHandle.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Text.h"
#include "flight/KeplerMath.h"
#include "flight/ManeuverPlan.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "flightui/LoadRocket.h"
#include "flightui/OrbitPick.h"
#include "partbehaviours/StageAnalysis.h"
#include "shell/TranslationManager.h"

#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::Vec3;

namespace {

// Rounds to whole seconds before splitting into fields, so a carry reaches the larger units:
// 3599.6 s becomes 3600 and prints as 1h 00m 00s, not 59m 60s. Infinite and NaN times give a dash,
// which also keeps them away from lround.
std::string duration(double s) {
    if (!std::isfinite(s)) return "—";
    const bool negative = s < 0;
    s = std::fabs(s);
    char buf[64];
    const long t = long(std::lround(s));
    if (t >= 3600) std::snprintf(buf, sizeof buf, "%ldh %02ldm %02lds", t / 3600, (t / 60) % 60, t % 60);
    else if (t >= 60) std::snprintf(buf, sizeof buf, "%ldm %02lds", t / 60, t % 60);
    else std::snprintf(buf, sizeof buf, "%lds", t);
    return (negative ? "-" : "") + std::string(buf);
}

std::string km(double m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f km", m / 1000.0);
    return buf;
}

DVec3 d(zelvar::Vec3 v) { return {v.x, v.y, v.z}; }

} // namespace

// Finds the focused craft's nearest planet in bodies_ by name and gives position and velocity
// relative to it in metres and m/s. It depends on sceneBodies() having filled bodies_. On false, r
// and v are left as they were, so callers must test the result before reading them.
bool ManeuverPlanner::craftState(int& body, DVec3& r, DVec3& v) const {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    const PartGravity* g = craft ? craft->getComponent<PartGravity>() : nullptr;
    zelvar::SceneObject* planet = g ? g->NearestPlanet.get() : nullptr;
    if (!planet) return false;
    body = -1;
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i].name == planet->name) body = int(i);
    if (body < 0) return false;
    r = d(craft->position()) - d(planet->position());
    v = d(g->totalVelocity);
    return true;
}

// Works from the orbital period: with 6000 s the first node lands 1500 s ahead, and a further one
// after a node at 2000 s lands at 3500 s. The period test also rejects infinite, NaN and zero
// values, which leave the 60 s default. The plan component is created on first use.
void ManeuverPlanner::addNode() {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    if (!craft) return;
    auto* plan = craft->getComponent<ManeuverPlan>();
    if (!plan) plan = craft->addComponent<ManeuverPlan>();
    float ahead = 60.0f;
    if (const PartGravity* g = craft->getComponent<PartGravity>(); g && std::isfinite(g->OE.OrbitalPeriod) && g->OE.OrbitalPeriod > 0)
        ahead = 0.25f * g->OE.OrbitalPeriod;
    // After the last node, so that nodes chain.
    if (!plan->nodes.empty()) ahead += plan->nodes.back().timeToNode;
    ManeuverNode n;
    n.timeToNode = ahead;
    selected = plan->add(n);
}

void ManeuverPlanner::removeNode() {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    auto* plan = craft ? craft->getComponent<ManeuverPlan>() : nullptr;
    if (!plan || selected >= plan->nodes.size()) return;
    plan->nodes.erase(plan->nodes.begin() + long(selected));
    // After the erase the same index means the following node, so the selection moves only when
    // the last one went: with three nodes and index 2 removed, it becomes 1. At index 0 it stays,
    // even if the list is now empty, because the index is unsigned.
    if (selected > 0 && selected >= plan->nodes.size()) --selected;
    if (KeplerZelvarRenderer* orbits = orbitRenderer()) orbits->focusOnCraft();
}

// Amounts are added to what the node already holds. Time is held at zero or later but not between
// the neighbouring nodes; update() copes by burning a node set before its predecessor at the
// predecessor's time.
void ManeuverPlanner::nudge(int component, float amount) {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    auto* plan = craft ? craft->getComponent<ManeuverPlan>() : nullptr;
    if (!plan || selected >= plan->nodes.size()) return;
    ManeuverNode& n = plan->nodes[selected];
    switch (component) {
    case 0: n.prograde += amount; break;
    case 1: n.normal += amount; break;
    case 2: n.radial += amount; break;
    default: n.timeToNode = std::max(0.0f, n.timeToNode + amount); break;
    }
}

zelvar::Camera* ManeuverPlanner::mapCamera() const {
    const zelvar::Scene* s = scene();
    const zelvar::SceneObject* o = s ? s->find("Orbits_Renderer") : nullptr;
    const auto* k = o ? o->getComponent<KeplerZelvarRenderer>() : nullptr;
    return k ? k->MapCamera.get() : nullptr;
}

// NaN stands for a body without a map copy. It carries through the sums made with it, so callers
// need only test one coordinate of the final point.
DVec3 ManeuverPlanner::mapCopy(int body) const {
    const zelvar::Scene* s = scene();
    const zelvar::SceneObject* copy =
        s && body >= 0 && std::size_t(body) < bodies_.size() ? s->find(bodies_[std::size_t(body)].name + "_Map") : nullptr;
    return copy ? d(copy->position()) : DVec3(NAN, NAN, NAN);
}

// The craft's own body and a body without a parent are drawn at their map copies as they stand
// now. Another body is placed from its parent's copy plus its predicted offset at time t: at
// 0.0001 units per metre, an offset of 12,000,000 m is 1200 map units.
DVec3 ManeuverPlanner::mapOrigin(const TrajectoryPrediction& p, int craftBody, int body, double t) const {
    const int parent = body >= 0 && std::size_t(body) < bodies_.size() ? bodies_[std::size_t(body)].parent : -1;
    if (body == craftBody || parent < 0) return mapCopy(body);
    DVec3 at, vel;
    p.bodyState(body, t, at, vel);
    return mapCopy(parent) + at * double(scaleFactor);
}

bool ManeuverPlanner::selectedNode(zelvar::Vec3& at, zelvar::Vec3 axes[3]) const {
    if (selected >= nodeStates_.size()) return false;
    const NodeState& n = nodeStates_[selected];
    at = (n.origin + n.r * double(scaleFactor)).toVec3();
    // Catches the NaN origin of a body that has no map copy, so that no caller places a grip
    // there.
    if (!std::isfinite(at.x)) return false;
    // The comparisons pass 1 for one component and 0 for the other two, giving a burn of 1 m/s
    // along each axis in turn, which serves as its direction.
    for (int i = 0; i < 3; ++i) axes[i] = TrajectoryPrediction::burnVector(n.r, n.v, i == 0, i == 1, i == 2).toVec3();
    return true;
}

// The list can be shorter than the plan's, since update() stops at the first node it cannot place,
// and a point is NaN where its body has no map copy.
std::vector<zelvar::Vec3> ManeuverPlanner::nodePoints() const {
    std::vector<zelvar::Vec3> out;
    for (const NodeState& n : nodeStates_) out.push_back((n.origin + n.r * double(scaleFactor)).toVec3());
    return out;
}

// Samples the conic, projects the samples to the screen, finds the nearest piece between two of
// them and turns the place on it into a time. The outputs hold good only when it returns true;
// anomaly and distance may already be written when it returns false.
bool ManeuverPlanner::pick(int body, DVec3 origin, DVec3 r, DVec3 v, zelvar::Vec2 screen, double& anomaly,
                           double& distance, double& timeFromState, double& period) const {
    const zelvar::Camera* cam = mapCamera();
    if (!cam || body < 0 || std::size_t(body) >= bodies_.size()) return false;
    const TrajectoryPrediction::Body& b = bodies_[std::size_t(body)];
    // A sphere of influence of zero or less counts as unlimited, so the conic is not cut off
    // there.
    const OrbitPick conic(b.mu, r, v, b.soi > 0 ? b.soi : INFINITY, pickPoints);
    const auto& pts = conic.points();
    if (pts.size() < 2) return false;
    std::vector<zelvar::Vec2> onScreen;
    std::vector<bool> visible;
    onScreen.reserve(pts.size());
    visible.reserve(pts.size());
    // Points behind the camera are kept and flagged rather than dropped, so that an index into
    // onScreen is still an index into pts when the segment is looked up below.
    for (const OrbitPick::Point& p : pts) {
        const zelvar::Vec3 s = cam->worldToScreenPoint((origin + p.r * double(scaleFactor)).toVec3());
        onScreen.emplace_back(s.x, s.y);
        visible.push_back(s.z > 0 && std::isfinite(s.x) && std::isfinite(s.y));
    }
    std::size_t seg = 0;
    double f = 0;
    if (!OrbitPick::nearestSegment(onScreen, visible, screen, seg, f, distance)) return false;
    // Interpolates in anomaly between the two samples: a quarter of the way from 1.0 to 1.2 gives
    // 1.05. The time is then worked out from that anomaly, not interpolated itself.
    anomaly = pts[seg].anomaly + f * (pts[seg + 1].anomaly - pts[seg].anomaly);
    timeFromState = conic.timeTo(anomaly);
    // A period of 0 tells the caller that the path is open and cannot be gone round again.
    period = conic.closed() ? conic.period() : 0.0;
    return std::isfinite(timeFromState);
}

bool ManeuverPlanner::addNodeAt(zelvar::Vec2 screen, float radius) {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    int body = -1;
    DVec3 r, v;
    // No line is drawn for a craft at rest on the ground.
    if (!craft || !craftState(body, r, v) || v.magnitude() < 10.0) return false;
    double anomaly, distance, t, period;
    // The state given to pick() is the craft's present one, so the time it returns is already the
    // node's time from now. The distance is compared only once pick() has succeeded and set it.
    if (!pick(body, mapCopy(body), r, v, screen, anomaly, distance, t, period) || distance > radius) return false;
    // A point the craft has left behind on an open path is never passed again.
    if (t < 0) return false;
    auto* plan = craft->getComponent<ManeuverPlan>();
    if (!plan) plan = craft->addComponent<ManeuverPlan>();
    ManeuverNode n;
    n.timeToNode = float(t);
    selected = plan->add(n);
    return true;
}

// Slides the node along the orbit as it is before the node's own burn, using the state stored by
// the last update(). Unlike addNodeAt() it sets no limit on the distance, so a drag keeps working
// with the pointer far from the line.
bool ManeuverPlanner::moveNodeTo(zelvar::Vec2 screen) {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    auto* plan = craft ? craft->getComponent<ManeuverPlan>() : nullptr;
    if (!plan || selected >= plan->nodes.size() || selected >= nodeStates_.size()) return false;
    const NodeState& at0 = nodeStates_[selected];
    double anomaly, distance, dt, period;
    if (!pick(at0.body, at0.origin, at0.r, at0.v, screen, anomaly, distance, dt, period)) return false;
    // Round an orbit the nearer way, so the node follows the pointer across the craft's place.
    if (period > 0 && dt > period / 2) dt -= period;
    ManeuverNode& n = plan->nodes[selected];
    // The offset counts from the node's place, not from now. With a period of 6000 s, a point 5800
    // s ahead has become -200 s above, so a node at 900 s moves to 700 s.
    double at = double(n.timeToNode) + dt;
    const double earliest = selected > 0 ? double(plan->nodes[selected - 1].timeToNode) : 0.0;
    // Keeps the list in time order, which the walk in update() relies on. The upper bound is
    // applied last, so it wins if the neighbours are themselves out of order.
    at = std::max(at, std::max(earliest, 0.0));
    if (selected + 1 < plan->nodes.size()) at = std::min(at, double(plan->nodes[selected + 1].timeToNode));
    n.timeToNode = float(at);
    return true;
}

// Empties the lines but keeps their objects, so that draw() can fill them again.
void ManeuverPlanner::clearLines() {
    for (auto& l : lines)
        if (l) l->setPositionCount(0);
}

// Each patch becomes one polyline, sampled relative to its body and hung on a single map origin
// taken at the patch's start. The body's motion during the patch is thus left out, and the curve
// shows the shape of the orbit around it.
void ManeuverPlanner::addSegments(const TrajectoryPrediction& p, int craftBody, std::size_t node,
                                  const std::vector<TrajectoryPrediction::Patch>& patches) {
    for (const TrajectoryPrediction::Patch& patch : patches) {
        // Written as a negation so that a NaN time is skipped along with empty and reversed
        // patches.
        if (!(patch.t1 > patch.t0)) continue;
        const TrajectoryPrediction::Body& b = p.bodies()[std::size_t(patch.body)];
        const DVec3 origin = mapOrigin(p, craftBody, patch.body, patch.t0);
        if (!std::isfinite(origin.x)) continue;
        std::vector<zelvar::Vec3> points;
        points.reserve(std::size_t(pointsPerPatch));
        for (int k = 0; k < pointsPerPatch; ++k) {
            // Dividing by one less than the count puts samples on both ends: with 96 points, k =
            // 95 gives the full duration. pointsPerPatch must therefore be at least 2.
            const double t = (patch.t1 - patch.t0) * k / (pointsPerPatch - 1);
            DVec3 r, v;
            TrajectoryPrediction::propagate(b.mu, patch.r0, patch.v0, t, r, v);
            points.push_back((origin + r * double(scaleFactor)).toVec3());
        }
        Segment seg;
        seg.node = node;
        seg.body = patch.body;
        seg.t0 = patch.t0;
        seg.t1 = patch.t1;
        seg.from = points.front();
        seg.to = points.back();
        // Both lists grow together, since draw() and the users of segments() match a line to its
        // segment by index.
        segments_.push_back(seg);
        segmentPoints_.push_back(std::move(points));
    }
}

void ManeuverPlanner::draw() {
    zelvar::Scene* s = scene();
    float width = 1.0f;
    if (const zelvar::SceneObject* o = s ? s->find("Orbits_Renderer") : nullptr)
        if (const auto* k = o->getComponent<KeplerZelvarRenderer>(); k && k->Renderer) width = k->Renderer->startWidth;
    // A longer chain needs more lines than the scene was built with: more of the same kind.
    const zelvar::LineRenderer* model = lines.empty() ? nullptr : lines.front().get();
    // The copies take layer, colours and material from the first line. The model pointer refers to
    // the component itself, not to the list entry, so it outlasts a reallocation of lines.
    while (s && model && lines.size() < segmentPoints_.size()) {
        zelvar::SceneObject* o = s->createObject("PlannedPath" + std::to_string(lines.size() + 1), object());
        o->setLayer(model->object()->layer());
        auto* line = o->addComponent<zelvar::LineRenderer>();
        line->startColor = model->startColor;
        line->endColor = model->endColor;
        line->material = model->material;
        lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        zelvar::LineRenderer* line = lines[i].get();
        if (!line) continue;
        // Lines left over from a longer plan are emptied, or their old path would stay on the map.
        if (i >= segmentPoints_.size()) {
            line->setPositionCount(0);
            continue;
        }
        line->useWorldSpace = true;
        line->setWidth(width);
        line->setPositions(segmentPoints_[i]);
    }
}

// Takes two passes: a body may be listed before the one it orbits, so parents can be resolved to
// indices only when the list is complete. Planets without a gravity component are left out, and
// comps keeps step with out by index.
void ManeuverPlanner::sceneBodies(const zelvar::Scene& s, std::vector<TrajectoryPrediction::Body>& out) {
    out.clear();
    std::vector<const gravity*> comps;
    for (zelvar::SceneObject* o : s.findAllWithTag("Planet")) {
        const gravity* g = o->getComponent<gravity>();
        if (!g) continue;
        TrajectoryPrediction::Body b;
        b.name = o->name;
        b.mu = double(g->M) * double(KeplerMath::G);
        b.radius = g->Radius;
        b.soi = g->GravityInfluenceDistance;
        b.semiMajorAxis = g->OE.SemiMajorAxis;
        b.eccentricity = g->OE.Eccentricity;
        b.inclination = g->OE.Inclination;
        b.longitudeOfAscendingNode = g->OE.LongitudeOfAscendingNode;
        b.argumentOfPeriapsis = g->OE.ArgumentOfPeriapsis;
        b.eccentricAnomaly = g->OE.EccentricAnomaly;
        out.push_back(b);
        comps.push_back(g);
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (const zelvar::SceneObject* orbited = comps[i]->OrbitingPlanet.get())
            for (std::size_t j = 0; j < out.size(); ++j)
                if (out[j].name == orbited->name) out[i].parent = int(j);
}

void ManeuverPlanner::compactPanel(bool compact) {
    zelvar::SceneObject* p = panel.get();
    if (!p) return;
    // An object whose active state equals compact is in the wrong state and gets switched; the
    // others are left alone, as this runs every frame in the map view. The height and the text
    // position below are likewise written only on a change.
    for (auto& c : stepControls)
        if (zelvar::SceneObject* o = c.get(); o && o->activeSelf() == compact) o->setActive(!compact);
    auto* box = p->getComponent<zelvar::ui::RectTransform>();
    const float height = compact ? kCompactHeight : kFullHeight;
    if (box && box->sizeDelta.y != height) box->sizeDelta.y = height;
    if (zelvar::ui::Text* t = readout.get())
        if (auto* at = t->getComponent<zelvar::ui::RectTransform>()) {
            // The two offsets differ by 144 units, exactly as the heights 240 and 96 do, so the
            // text shifts by as much as the panel shrinks.
            const zelvar::Vec2 place{8.0f, compact ? -46.0f : -190.0f};
            if (at->anchoredPosition().y != place.y) at->setAnchoredPosition(place);
        }
}

bool ManeuverPlanner::seenClear(zelvar::Vec3 at) const {
    const zelvar::Camera* cam = mapCamera();
    const zelvar::ui::EventSystem* events = scene() ? zelvar::ui::EventSystem::of(*scene()) : nullptr;
    if (!cam) return false;
    const zelvar::Vec3 s = cam->worldToScreenPoint(at);
    if (!(s.z > 0) || !std::isfinite(s.x) || !std::isfinite(s.y)) return false;
    // The margin is in canvas units and the projected point in pixels: 80 units at a canvas scale
    // of 1.5 keep 120 px free on each side.
    const float m = frameMargin * zelvar::ui::Canvas::scaleFactor();
    if (s.x < m || s.y < m || s.x > float(zelvar::Screen::width) - m || s.y > float(zelvar::Screen::height) - m) return false;
    if (!events) return true;
    // The node and eight points round it where its handles may stand.
    for (int i = 0; i <= 8; ++i) {
        // Step 0 tests the node itself with radius 0; steps 1 to 8 go round it by 45 degrees each
        // at the margin's distance.
        const float a = float(i) * 0.785398163f, r = i == 0 ? 0.0f : m;
        const zelvar::SceneObject* hit = events->raycast({s.x + r * std::cos(a), s.y + r * std::sin(a)});
        if (!hit) continue;
        // The raycast may hit a child of a grip, so the parent is checked too. Without this
        // exception the node's own handles would make each view count as covered.
        const bool grip = hit->getComponent<ManeuverHandle>() || (hit->parent() && hit->parent()->getComponent<ManeuverHandle>());
        if (!grip) return false;
    }
    return true;
}

float ManeuverPlanner::handleSpread(zelvar::Vec3 at, const zelvar::Vec3 axes[3]) const {
    const zelvar::Camera* cam = mapCamera();
    if (!cam) return 0.0f;
    const zelvar::Vec3 c = cam->worldToScreenPoint(at);
    // The trial step grows with depth, so that its length on the screen hardly depends on the
    // zoom: at a depth of 200 units it is 10 units long.
    const float step = 0.05f * c.z;
    const zelvar::Vec3 across = cam->worldToScreenPoint(at + cam->object()->right() * step);
    // A step along the camera's right is seen side on and gives the longest length to compare
    // with. If that is 40 px and an axis covers 10 px, its share is 0.25. The floor prevents a
    // division by zero.
    const float full = std::max(1e-3f, zelvar::Vec2(across.x - c.x, across.y - c.y).magnitude());
    zelvar::Vec2 dir[3];
    float spread = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const zelvar::Vec3 s = cam->worldToScreenPoint(at + axes[i] * step);
        const zelvar::Vec2 d(s.x - c.x, s.y - c.y);
        spread = std::min(spread, d.magnitude() / full);
        dir[i] = d.normalized();
    }
    // Two axes along one screen line put a handle on top of another.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            // For unit directions this is the sine of the angle between them: 30 degrees gives
            // 0.5. Opposite directions give 0 as well, which is right because each axis carries a
            // handle both ways.
            const float cross = std::fabs(dir[i].x * dir[j].y - dir[i].y * dir[j].x);
            spread = std::min(spread, cross);
        }
    return spread;
}

KeplerZelvarRenderer* ManeuverPlanner::orbitRenderer() const {
    const zelvar::Scene* s = scene();
    const zelvar::SceneObject* o = s ? s->find("Orbits_Renderer") : nullptr;
    return o ? o->getComponent<KeplerZelvarRenderer>() : nullptr;
}

// Tries out views by really moving the camera arm and dolly, scoring each one, then puts the arm
// back and leaves the turn to the camera control. Whatever is added here must not return between
// the first move and the restoring lines at the end.
void ManeuverPlanner::frame(Vec3 at, const Vec3 axes[3]) {
    zelvar::Camera* cam = mapCamera();
    zelvar::SceneObject* arm = cam ? cam->object()->parent() : nullptr;
    auto* control = arm ? arm->getComponent<CameraControl>() : nullptr;
    KeplerZelvarRenderer* orbits = orbitRenderer();
    if (!control || !orbits) return;
    // The camera looks at its pivot, so a node there is in front of it, mid-screen and above
    // the panel; held to the body, it stays put while the craft flies on.
    const DVec3 copy = mapCopy(craftBody_);
    if (!std::isfinite(copy.x)) return;
    orbits->focusOn(bodies_[std::size_t(craftBody_)].name, (d(at) - copy).toVec3());

    // Seen from where the pivot will be: the player's view stays unless another shows the
    // handles much further apart; drawn back only if no view is clear at the player's zoom.
    const zelvar::Quat was = arm->localRotation();
    const Vec3 wasAt = arm->position();
    zelvar::SceneObject* dolly = cam->object();
    const Vec3 wasDolly = dolly->localPosition();
    arm->setPosition(at);
    const zelvar::Vec2 now = control->rotInput;
    // The present view comes first, followed by six pitches with 18 yaws each, 109 candidates in
    // all. Yaws are offsets from the present one.
    std::vector<zelvar::Vec2> views{now};
    for (float pitch : {30.0f, 50.0f, 10.0f, 70.0f, -10.0f, -30.0f})
        for (float yaw = 0.0f; yaw < 360.0f; yaw += 20.0f) views.emplace_back(pitch, now.y + yaw);
    // Turns the arm as a side effect. A view that is not clear scores -1, below the 0 that a clear
    // view with overlapping handles can get.
    auto score = [&](zelvar::Vec2 v) {
        arm->setLocalRotation(zelvar::Quat::euler(v.x, v.y, 0.0f));
        return seenClear(at) ? handleSpread(at, axes) : -1.0f;
    };
    bool found = false;
    for (int k = 0; k < 4 && !found; ++k) {
        // The distances tried are 1, 1.6, 2.56 and 4.096 times the player's own, each from the
        // saved position so that the factors do not pile up.
        dolly->setLocalPosition(Vec3(wasDolly.x, wasDolly.y, wasDolly.z * std::pow(1.6f, float(k))));
        const float current = score(now);
        float best = -1.0f;
        zelvar::Vec2 chosen = now;
        for (const zelvar::Vec2& v : views) {
            const float q = score(v);
            // The margin lets an earlier candidate win near ties. Starting from -1, it also
            // rejects covered views while accepting a clear one that scores 0.
            if (q > best + 0.02f) {
                best = q;
                chosen = v;
            }
        }
        if (best < 0.0f) continue;
        found = true;
        // With a best score of 0.5, a present score of 0.4 is enough to keep the player's view.
        // For a change, the remainder below turns a yaw offset of 340 degrees into -20.
        if (current >= 0.8f * best) chosen = now;
        // The camera turns there smoothly, the shorter way round; the dolly keeps its new
        // distance, as a zoom would.
        control->rotInput = {chosen.x, now.y + std::remainder(chosen.y - now.y, 360.0f)};
    }
    // The dolly goes back only when nothing was found; the arm is restored in either case, so the
    // control starts its turn from the pose the player sees.
    if (!found) dolly->setLocalPosition(wasDolly);
    arm->setLocalRotation(was);
    arm->setPosition(wasAt);
}

void ManeuverPlanner::update() {
    const bool map = LoadRocket::ViewMode == LoadRocket::ViewModes::Map;
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    if (panel) panel->setActive(map && craft);
    // A framing asked for is done at once or not at all: a later turn would surprise the player.
    const bool frameNow = framePending_ == 1;
    // frameSelected() sets 2, so the first update after it only counts down to 1 and the next one
    // does the framing.
    framePending_ = std::max(0, framePending_ - 1);
    // Cleared before the early returns below, so that accessors give empty results rather than an
    // old path when there is nothing to show.
    patches_.clear();
    segments_.clear();
    segmentPoints_.clear();
    nodeStates_.clear();
    if (!map || !craft) {
        clearLines();
        framePending_ = 0;
        return;
    }
    // The bodies where they are now: the prediction's time 0 is this frame.
    sceneBodies(*scene(), bodies_);
    const TrajectoryPrediction prediction(bodies_);

    auto* plan = craft->getComponent<ManeuverPlan>();
    compactPanel(!plan || plan->nodes.empty());
    int body = -1;
    DVec3 r, v;
    const bool known = craftState(body, r, v);
    craftBody_ = known ? body : -1;
    if (!plan || plan->nodes.empty() || !known) {
        clearLines();
        // With the last node gone the map is about the craft again.
        if (KeplerZelvarRenderer* orbits = orbitRenderer(); orbits && orbits->focusedOnPoint()) orbits->focusOnCraft();
        // The map draws an orbit line (to tap) for a craft on the move.
        if (readout) readout->text = known && v.magnitude() >= 10.0 ? TranslationManager::Translate("Tap your orbit to add a node") : "";
        return;
    }
    // The return above guarantees at least one node here, so the subtraction cannot wrap round.
    if (selected >= plan->nodes.size()) selected = plan->nodes.size() - 1;
    const ManeuverNode& n = plan->nodes[selected];
    // The nodes burn in turn: the path from each burn runs to the next node, through whatever
    // spheres it crosses, and the path after the last one runs to the horizon.
    int at = body;
    // The running state: the body, position and velocity just after the latest burn, and its time
    // t. Every leg starts from it.
    DVec3 rn = r, vn = v, burn;
    double t = 0;
    // Runs one round more than there are nodes, for the path after the last burn. Leg k ends at
    // node k and belongs to node k - 1; leg 0 is the craft's present orbit, which is followed but
    // not added to the planned path.
    for (std::size_t k = 0; k <= plan->nodes.size(); ++k) {
        const bool last = k == plan->nodes.size();
        const double until = last ? t + horizon : std::max(t, double(plan->nodes[k].timeToNode));
        if (until > t) {
            std::vector<TrajectoryPrediction::Patch> leg = prediction.predict(at, rn, vn, t, until - t, last ? 3 : 4);
            if (k > 0) addSegments(prediction, body, k - 1, leg);
            if (k > 0 && k - 1 == selected) patches_ = leg;
            if (last) break;
            // Nodes after a crash or beyond what the patches reach cannot be placed.
            if (leg.empty() || leg.back().end != TrajectoryPrediction::End::None) break;
            // The last patch may have begun well after the leg did, around another body, so the
            // state at the node is propagated from that patch's own start.
            const TrajectoryPrediction::Patch& end = leg.back();
            at = end.body;
            TrajectoryPrediction::propagate(bodies_[std::size_t(at)].mu, end.r0, end.v0, until - end.t0, rn, vn);
        } else if (last) {
            // With a horizon of zero the extra round has no leg, and must stop before it reads a
            // node past the end.
            break;
        }
        const ManeuverNode& m = plan->nodes[k];
        // Stored before the burn is added: moveNodeTo() slides along the incoming orbit, and the
        // burn directions come from the incoming velocity.
        nodeStates_.push_back({at, rn, vn, mapOrigin(prediction, body, at, until)});
        const DVec3 b = TrajectoryPrediction::burnVector(rn, vn, m.prograde, m.normal, m.radial);
        if (k == selected) burn = b;
        vn += b;
        t = until;
    }
    draw();
    // Has to follow the walk, which works out the node's place. If the selected node could not be
    // placed, the request lapses.
    if (frameNow) {
        zelvar::Vec3 at, axes[3];
        if (selectedNode(at, axes)) frame(at, axes);
    }

    if (!readout) return;
    const double dv = burn.magnitude();
    const PartGravity* g = craft->getComponent<PartGravity>();
    const auto propulsion = StageAnalysis::CurrentPropulsion(StageAnalysis::FromCraft(*craft));
    const double burnTime = StageAnalysis::BurnTime(float(dv), g ? g->totalMass : 0.0f, propulsion);
    char head[96];
    std::snprintf(head, sizeof head, "%zu/%zu  Δv %.0f m/s  (%+.0f, %+.0f, %+.0f)", selected + 1, plan->nodes.size(), dv,
                  double(n.prograde), double(n.normal), double(n.radial));
    std::string text = head;
    text += "\n" + TranslationManager::Translate("Node in: ") + duration(n.timeToNode) + "   " +
            TranslationManager::Translate("Burn: ") + duration(burnTime);
    // Starts at 1 because an encounter shows in how the patch before it ended. Only the first one
    // is reported, with the periapsis as a height above the surface.
    for (std::size_t i = 1; i < patches_.size(); ++i) {
        const auto& pt = patches_[i];
        if (patches_[i - 1].end != TrajectoryPrediction::End::Enter) continue;
        text += "\n" + TranslationManager::Translate("Encounter: ") + bodies_[std::size_t(pt.body)].name + ", " +
                TranslationManager::Translate("Periapsis") + " " +
                km(pt.periapsis - bodies_[std::size_t(pt.body)].radius);
        break;
    }
    // Shown only if the first patch after the burn runs to its end without an event; an apoapsis
    // that is not positive also hides the line. Both figures are heights, so a distance of 7000 km
    // from the centre of a body of 6000 km radius reads 1000 km.
    if (!patches_.empty() && patches_.front().end == TrajectoryPrediction::End::None && patches_.front().apoapsis > 0) {
        // The burn's own body: a node after an encounter burns around the body met.
        const double radius = bodies_[std::size_t(patches_.front().body)].radius;
        text += "\n" + TranslationManager::Translate("Apoapsis") + " " + km(patches_.front().apoapsis - radius) + "   " +
                TranslationManager::Translate("Periapsis") + " " + km(patches_.front().periapsis - radius);
    }
    readout->text = text;
}

} // namespace ZelvarG
