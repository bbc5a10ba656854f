/*
 * Turns pointer input on the map into planner calls and lays out the node's grips on the screen.
 * The grips report through grab, dragTo and letGo, which keep the held grip and its pull; update
 * turns a steady pull into a continuing change of the burn. Dragging the node itself moves it
 * directly, and a tap on free map goes to the planner as a request for a new node. lateUpdate
 * projects the selected node and its axes and stores the screen directions that the next grab
 * reads. Pulls and distances are kept in canvas units and multiplied by the canvas scale where
 * pixels are needed.
 */
#include "flightui/ManeuverNodeEditor.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/PointerOverInterface.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flight/ManeuverPlan.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverHandle.h"
#include "flightui/ManeuverPlanner.h"
#include "shell/CallScene.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::Input;
using zelvar::SceneObject;
using zelvar::Vec2;
using zelvar::Vec3;

namespace {

void show(SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

/// Puts the element's pivot on the screen point `at` [px].
void placeAt(SceneObject* o, Vec2 at) {
    // The position is local to the parent's rectangle; without one, or when the conversion fails,
    // the element stays where it was.
    const SceneObject* parent = o ? o->parent() : nullptr;
    const auto* rect = parent ? parent->getComponent<zelvar::ui::RectTransform>() : nullptr;
    Vec2 local;
    if (rect && rect->screenPointToLocal(at, local)) o->setLocalPosition(Vec3(local.x, local.y, 0.0f));
}

const ManeuverPlan* planOfFocused() {
    const SceneObject* craft = RocketManagement::RocketFocused.get();
    return craft ? craft->getComponent<ManeuverPlan>() : nullptr;
}

} // namespace

void ManeuverNodeEditor::grab(int grip, int pointer, Vec2 at) {
    // The right and middle buttons turn and pan the camera, even over a grip.
    if (pointer < -1 || !planner) return;
    // Another node's marker only changes the selection and starts no drag. Grip 9 means node 2,
    // and the index is checked against the plan's present length.
    if (grip >= ManeuverHandle::kOtherNode) {
        const ManeuverPlan* plan = planOfFocused();
        const std::size_t i = std::size_t(grip - ManeuverHandle::kOtherNode);
        if (plan && i < plan->nodes.size()) planner->selected = i;
        return;
    }
    held_ = grip;
    pointer_ = pointer;
    pressAt_ = at;
    pull_ = 0.0f;
    nodeMoved_ = false;
    if (grip < ManeuverHandle::kNode) {
        // Grips come in pairs per axis: grip 3 is axis 1, negative side. The direction is copied
        // here, so the pull keeps its meaning while the layout moves during the drag.
        const Vec2 d = axisDir_[grip / 2];
        heldDir_ = grip % 2 ? -d : d;
    }
}

void ManeuverNodeEditor::dragTo(int pointer, Vec2 at) {
    // Only the pointer that took the grip may move it; a second finger is ignored.
    if (held_ < 0 || pointer != pointer_ || !planner) return;
    const float scale = zelvar::ui::Canvas::scaleFactor();
    if (held_ == ManeuverHandle::kNode) {
        // A slight wobble of a press is not a move.
        if (!nodeMoved_ && Vec2::distance(at, pressAt_) < 3.0f * scale) return;
        // Stays set until the next grab, so the node can also be dragged back close to where the
        // press began.
        nodeMoved_ = true;
        planner->moveNodeTo(at);
        return;
    }
    // Only movement along the handle counts: 60 px outward at scale 2 is a pull of 30, and pushing
    // inward is negative.
    pull_ = Vec2::dot(at - pressAt_, heldDir_) / scale;
}

void ManeuverNodeEditor::letGo(int pointer) {
    if (pointer != pointer_) return;
    held_ = -1;
    pull_ = 0.0f;
}

void ManeuverNodeEditor::tapOnMap(bool map) {
    const Vec2 at = Input::mousePosition();
    const float scale = zelvar::ui::Canvas::scaleFactor();
    // The first finger drives the left button, so this follows mouse and touch alike.
    if (Input::getMouseButtonDown(0)) {
        pressing_ = true;
        tapFrom_ = at;
        // A press that begins off the map or over the interface is still followed, but can no
        // longer become a tap.
        tapCancelled_ = !map || zelvar::PointerOverInterface::isOver(-1, at);
    }
    if (!pressing_) return;
    // Cancelling lasts for the whole press: returning to the starting point does not make it a tap
    // again.
    if (Input::touchCount() > 1 || Input::getMouseButton(1) || Input::getMouseButton(2) ||
        Vec2::distance(at, tapFrom_) > tapSlop * scale || !map)
        tapCancelled_ = true;
    // The second test also ends a press whose release frame was not seen.
    if (Input::getMouseButtonUp(0) || !Input::getMouseButton(0)) {
        pressing_ = false;
        if (!tapCancelled_ && planner) planner->addNodeAt(at, pickRadius * scale);
    }
}

void ManeuverNodeEditor::update() {
    const bool map = LoadRocket::ViewMode == LoadRocket::ViewModes::Map && !CallScene::GamePaused;
    // Runs even when the map is closed or the game is paused, so a press already under way is
    // cancelled instead of adding a node later.
    tapOnMap(map);
    // A release that never reached the grip (it was hidden meanwhile) still lets go.
    if (held_ >= 0 && !Input::getMouseButton(0) && Input::touchCount() == 0) letGo(pointer_);
    // The node grip is left out because dragTo moves it directly; only the six burn handles work
    // by rate.
    if (!map || !planner || held_ < 0 || held_ >= ManeuverHandle::kNode) return;
    const float beyond = std::fabs(pull_) - deadZone;
    if (beyond <= 0.0f) return;
    // The change grows with the square of the pull past the dead zone: one rateDistance beyond it
    // gives rate per second, two give four times that. Small pulls therefore allow fine settings.
    const float s = beyond / rateDistance;
    const float amount = std::copysign(rate * s * s * zelvar::Time::unscaledDeltaTime, pull_);
    // Odd grips are the negative side of their axis, so pulling one outward lowers the component,
    // and pushing it inward raises it.
    planner->nudge(held_ / 2, held_ % 2 ? -amount : amount);
}

void ManeuverNodeEditor::hideAll() {
    show(node.get(), false);
    for (auto& h : handles) show(h.get(), false);
    for (auto& h : stems) show(h.get(), false);
    for (auto& o : others) show(o.get(), false);
}

void ManeuverNodeEditor::lateUpdate() {
    const bool map = LoadRocket::ViewMode == LoadRocket::ViewModes::Map;
    ManeuverPlanner* p = planner.get();
    const zelvar::Camera* cam = p ? p->mapCamera() : nullptr;
    Vec3 at, axes[3];
    if (!map || !cam || !p->selectedNode(at, axes)) {
        hideAll();
        // Hidden handles cannot stay held; otherwise update would go on changing the burn.
        held_ = -1;
        return;
    }
    const std::vector<Vec3> points = p->nodePoints();
    for (std::size_t i = 0; i < others.size(); ++i) {
        SceneObject* o = others[i].get();
        // Marker i stands for node i. The selected node and markers beyond the list get a negative
        // depth, which hides them just like points behind the camera.
        const Vec3 s = i < points.size() && i != p->selected ? cam->worldToScreenPoint(points[i]) : Vec3(0, 0, -1);
        show(o, s.z > 0);
        if (s.z > 0) placeAt(o, {s.x, s.y});
    }
    const Vec3 c = cam->worldToScreenPoint(at);
    // Written as a negation so that a NaN depth is caught too. The other nodes' markers stay,
    // since they were placed above.
    if (!(c.z > 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) {
        show(node.get(), false);
        for (auto& h : handles) show(h.get(), false);
        for (auto& h : stems) show(h.get(), false);
        return;
    }
    const Vec2 centre(c.x, c.y);
    show(node.get(), true);
    placeAt(node.get(), centre);
    // A short step along each axis, measured against the same step across the view: an axis
    // pointing at the camera draws its handles close in, as the eye expects.
    const float step = 0.05f * c.z;
    const Vec3 across = cam->worldToScreenPoint(at + cam->object()->right() * step);
    // The lower bound keeps the divisions by this length valid.
    const float full = std::max(1e-3f, Vec2::distance(Vec2(across.x, across.y), centre));
    const float scale = zelvar::ui::Canvas::scaleFactor();
    for (int i = 0; i < 3; ++i) {
        const Vec3 s = cam->worldToScreenPoint(at + axes[i] * step);
        Vec2 d(s.x - c.x, s.y - c.y);
        const float len = d.magnitude();
        // Straight at the camera: the pair stands apart along the screen's vertical.
        const Vec2 u = len > 1e-3f * full && s.z > 0 ? d / len : Vec2(0.0f, 1.0f);
        // An axis that covers 20 px where the sideways step covers 80 has ratio 0.25, raised to
        // 0.4 so its handles do not collapse onto the node.
        const float f = std::clamp(len / full, 0.4f, 1.0f);
        axisDir_[i] = u;
        for (int side = 0; side < 2; ++side) {
            // The same numbering that grab takes apart with / 2 and % 2.
            const int grip = 2 * i + side;
            SceneObject* h = std::size_t(grip) < handles.size() ? handles[std::size_t(grip)].get() : nullptr;
            if (!h) continue;
            const Vec2 dir = side ? -u : u;
            float reach = handleDistance * f;
            // The pulled handle follows the pointer, as a throttle lever follows the hand.
            if (grip == held_) reach = std::clamp(reach + pull_, 0.3f * reach, reach + 3.0f * handleDistance);
            show(h, true);
            // The reach is scaled to pixels here, while the stem's width below takes it in canvas
            // units: a reach of 80 at scale 2 is 160 px.
            placeAt(h, centre + dir * (reach * scale));
            if (SceneObject* stem = std::size_t(grip) < stems.size() ? stems[std::size_t(grip)].get() : nullptr) {
                show(stem, true);
                placeAt(stem, centre);
                if (auto* r = stem->getComponent<zelvar::ui::RectTransform>()) r->sizeDelta.x = reach;
                // The stem starts at the node and is turned toward its handle; atan2 gives
                // radians, and the factor makes them degrees, so straight up is 90.
                stem->setLocalEulerAngles(Vec3(0.0f, 0.0f, std::atan2(dir.y, dir.x) * 57.2957795f));
            }
        }
    }
}

} // namespace ZelvarG
