/*
 * Keeps a handle image over its pipe point each frame and turns pointer events into the ends of a
 * pipe being drawn. Pressing an outlet handle cuts the outlet's old link and puts the handle in
 * RAUCore::selectedPipe, which update() of the other handles reads to decide whether to show. An
 * inlet handle enters itself in RAUCore::endPipe while the pointer is on it.
 */
#include "assembly/pipingCircle.h"

#include "assembly/RAUCore.h"
#include "craft/Utility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "partbehaviours/pipeManager.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::Camera;
using zelvar::Input;
using zelvar::SceneObject;
using zelvar::Vec2;
using zelvar::Vec3;
namespace ui = zelvar::ui;

namespace {

// A first touch counts until it ends or is cancelled; after that, mouse button 0 decides.
bool pointerHeld() {
    if (Input::touchCount() > 0) {
        const auto phase = Input::getTouch(0).phase;
        if (phase != zelvar::TouchPhase::Ended && phase != zelvar::TouchPhase::Canceled) return true;
    }
    return Input::getMouseButton(0);
}

// The sign is tested first because a negative index converted to size_t would become a huge
// number.
bool validIndex(const std::vector<Vec3>& points, int i) { return i >= 0 && size_t(i) < points.size(); }

// Where a handle anchored at its parent's lower-left corner must sit to show at a screen point.
Vec2 canvasPosition(const SceneObject& handle, Vec2 screen) {
    const SceneObject* parent = handle.parent();
    const auto* prt = parent ? parent->getComponent<ui::RectTransform>() : nullptr;
    Vec2 local;
    if (prt && prt->laidOut() && prt->screenPointToLocal(screen, local)) return local - prt->rect().min();
    // Without a laid-out parent the place is worked out from the safe area: with its corner at (0,
    // 40) and scale 2, screen point (200, 240) gives (100, 100).
    return (screen - zelvar::Device::safeArea().min()) / ui::Canvas::scaleFactor();
}

} // namespace

bool pipingCircle::worldPoint(Vec3& out) const {
    const pipeManager* pm = targetPipe.get();
    if (!pm) return false;
    const auto& points = isOriginPipeCircle ? pm->originPipe : pm->endPipe;
    if (!validIndex(points, pipeIndex)) return false;
    out = pm->object()->transformPoint(points[size_t(pipeIndex)]);
    return true;
}

void pipingCircle::awake() {
    // Hidden until its first step has placed it, so it never takes the pointer where it is not.
    if (auto* image = getComponent<ui::Image>()) image->setEnabled(false);
}

void pipingCircle::start() {
    if (auto* image = getComponent<ui::Image>())
        image->color = isOriginPipeCircle ? kOutletTint : (pipeIndex == 0 ? kFirstInletTint : kInletTint);
}

void pipingCircle::update() {
    auto* image = getComponent<ui::Image>();
    if (!image) return;
    const pipingCircle* drawing = RAUCore::selectedPipe.get();
    // Outlet handles show while no pipe is being drawn. While one is, inlet handles show, except
    // those of the container it starts from, so a pipe cannot end where it began.
    bool shown = isOriginPipeCircle ? !drawing : drawing && drawing->targetPipe.get() != targetPipe.get();
    Vec3 w;
    Camera* cam = Camera::main();
    // Also guards the code below, which uses `w` and `cam` unchecked.
    if (!worldPoint(w) || !cam) shown = false;
    image->setEnabled(shown);
    if (!shown) return;

    const Vec3 s = cam->worldToScreenPoint(w);
    const Vec2 at = canvasPosition(*object(), {s.x, s.y});
    object()->setLocalPosition({at.x, at.y, 0});
    const float d = Vec3::distance(cam->object()->position(), w);
    // The angle the ball fills, times 40: at 2 m asin(0.05) gives a scale of about 2. From 0.1 m
    // inward the ratio is held at 1, since asin is undefined above that.
    const float size = 40.0f * std::asin(std::min(1.0f, kApparentRadius / std::max(d, 1e-6f)));
    object()->setLocalScale({size, size, 0});
    // A point behind the camera still yields screen coordinates, so its handle is made
    // transparent.
    image->color.a = s.z < 0.0f ? 0.0f : 1.0f;
}

void pipingCircle::onPointerDown(zelvar::PointerEvent& e) {
    if (!isOriginPipeCircle || !ui::Selectable::isPrimary(e)) return;
    pipeManager* pm = targetPipe.get();
    if (!pm || !validIndex(pm->originPipe, pipeIndex)) return;
    const size_t i = size_t(pipeIndex);
    // A link is stored at both ends, and id 0 means none. The fed container's inlet is cleared
    // before this outlet, whose entries are needed to find it.
    if (i < pm->originPipeEnd_id.size() && pm->originPipeEnd_id[i] != 0) {
        if (SceneObject* fed = Utility::Utility::idFind(pm->originPipeEnd_id[i], *scene())) {
            auto* q = fed->getComponent<pipeManager>();
            // A missing index becomes -1, which fails the k >= 0 test below and leaves the far end
            // untouched.
            const int k = i < pm->originPipeEnd_pipemanager_id.size() ? pm->originPipeEnd_pipemanager_id[i] : -1;
            if (q && k >= 0 && size_t(k) < q->endPipeOrigin_id.size()) {
                q->endPipeOrigin_id[size_t(k)] = 0;
                if (size_t(k) < q->endPipeOrigin_pipemanager_id.size()) q->endPipeOrigin_pipemanager_id[size_t(k)] = 0;
            }
        }
        pm->originPipeEnd_id[i] = 0;
        if (i < pm->originPipeEnd_pipemanager_id.size()) pm->originPipeEnd_pipemanager_id[i] = 0;
    }
    RAUCore::selectedPipe = this;
    // The loose end follows the pointer at the outlet's depth; the part's turn is left out.
    if (Camera* cam = Camera::main())
        RAUCore::oSInitPos = Vec3::distance(cam->object()->position(), pm->object()->position() + pm->originPipe[i]);
}

void pipingCircle::onPointerEnter(zelvar::PointerEvent&) {
    if (!isOriginPipeCircle) RAUCore::endPipe = this;
}

void pipingCircle::onPointerExit(zelvar::PointerEvent& e) {
    // A finger leaves what it touched as it lifts; that must not undo the pipe it drops. The
    // mouse only leaves by moving away.
    const bool mouse = e.pointerId < 0;
    // Clears only its own entry: if the pointer has already entered another inlet handle, that
    // handle's entry stays.
    if (RAUCore::endPipe.get() == this && (pointerHeld() || mouse)) RAUCore::endPipe.reset();
}

} // namespace ZelvarG
