/*
 * Turns a tree of scene objects into a flat list of graphics with screen transforms and clips,
 * then draws and hit-tests from that list. layout() rebuilds entries_ through the recursive
 * visit(); draw() walks them forwards and raycast() backwards, so both use the positions of the
 * last layout and not later moves. The static enabled_ list, kept by onEnable() and onDisable(),
 * feeds rootCanvases(), which picks and orders the canvases to lay out.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace zelvar::ui {

// The max keeps the factor above zero for a screen height of 0, since canvasSize() and layout()
// divide by it. A height of 1080 gives 1.5.
float Canvas::scaleFactor() { return std::max(1, Screen::height) / kReferenceHeight; }

Vec2 Canvas::canvasSize() { return Device::safeArea().size() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

void Canvas::layout() {
    entries_.clear();
    SceneObject& root = *object();
    const float s = scaleFactor();
    const Rect safe = Device::safeArea();
    auto* rt = root.getComponent<RectTransform>();
    const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    const Vec2 size = safe.size() / s;
    // Scales first, then moves the origin to the pivot's point in the safe area. On a 1920 x 1080
    // screen that is all safe area, a centre pivot puts local 0, 0 at pixel 960, 540, and the
    // rectangle runs from -640, -360 to 640, 360.
    const Affine2 toScreen = Affine2::translation(safe.min() + Vec2::scale(pivot, safe.size())) * Affine2::scale(s);
    const Vec2 lo = -Vec2::scale(pivot, size);
    visit(root, rt, toScreen, {lo.x, lo.y, size.x, size.y}, Rect::infinite());
}

void Canvas::visit(SceneObject& o, RectTransform* rt, const Affine2& toScreen, const Rect& rect, Rect clip) {
    // One walk over the components finds the mask and the graphics.
    const size_t first = entries_.size();
    bool masked = false;
    for (const auto& c : o.components()) {
        Component* comp = c.get();
        if (comp->isKind(Component::kKindGraphic)) {
            auto* g = static_cast<Graphic*>(comp);
            if (!g->isActiveAndEnabled()) continue;
            Entry e;
            e.graphic = g;
            e.toScreen = toScreen;
            // An element scaled to zero keeps its entry, but raycast() skips it because a screen
            // point cannot be mapped back.
            e.invertible = toScreen.inverse(e.fromScreen);
            e.rect = rect;
            entries_.push_back(e);
        } else if (comp->isKind(Component::kKindRectMask)) {
            masked = masked || comp->enabled();
        }
    }
    if (masked) clip = Rect::intersection(clip, toScreen.bounds(rect));
    // Set only after the component loop, since a mask may follow the graphics it has to clip on
    // the same object.
    for (size_t i = first; i < entries_.size(); ++i) entries_[i].clip = clip;
    if (rt) {
        rt->rect_ = rect;
        rt->toScreen_ = toScreen;
        rt->laidOut_ = true;
    }

    for (SceneObject* child : o.children()) {
        if (!child->activeInHierarchy() || child->destroyPending()) continue;
        auto* crt = RectTransform::of(*child);
        // Without a RectTransform a child fills its parent.
        const Vec2 aMin = crt ? crt->anchorMin : Vec2{0, 0};
        const Vec2 aMax = crt ? crt->anchorMax : Vec2{1, 1};
        const Vec2 pivot = crt ? crt->pivot : Vec2{0.5f, 0.5f};
        const Vec2 delta = crt ? crt->sizeDelta : Vec2{0, 0};
        const Vec2 psize = rect.size();
        // Anchors take a share of the parent and sizeDelta adds to it: in a 300-wide parent,
        // anchors 0 to 1 with a delta of -30 give 270.
        const Vec2 size = Vec2::scale(psize, aMax - aMin) + delta;
        const Vec2 anchorRef = rect.min() + Vec2::scale(psize, aMin + Vec2::scale(aMax - aMin, pivot));
        const Vec3& lp = child->localPosition();
        const Vec2 at = anchorRef + Vec2{lp.x, lp.y};
        // Rotation and scale of the object, seen from the front (the interface is flat).
        const Quat& q = child->localRotation();
        const Vec3& ls = child->localScale();
        const Vec3 ax = q * Vec3{ls.x, 0, 0};
        const Vec3 ay = q * Vec3{0, ls.y, 0};
        // Dropping z flattens the rotation: a 60 degree turn about y halves the width.
        const Affine2 local{{ax.x, ax.y}, {ay.x, ay.y}, at};
        const Vec2 lo = -Vec2::scale(pivot, size);
        visit(*child, crt, toScreen * local, {lo.x, lo.y, size.x, size.y}, clip);
    }
}

void Canvas::draw(UiBatch& batch) const {
    for (const Entry& e : entries_) {
        Graphic* g = e.graphic.get();
        if (!g || !g->isActiveAndEnabled() || e.clip.empty()) continue;
        g->draw(batch, e.toScreen, e.rect, e.clip);
    }
}

SceneObject* Canvas::raycast(Vec2 screen) const {
    // The last entry drawn is in front, so the search runs from the back.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        Graphic* g = it->graphic.get();
        // An element destroyed this frame is still there until the frame ends: a window closed by
        // its own button keeps the press that closed it from reaching the scene behind.
        if (!g || !g->raycastTarget || !g->enabled() || !g->object()->activeInHierarchy() || !it->invertible) continue;
        if (!it->clip.contains(screen)) continue;
        if (it->rect.contains(it->fromScreen.apply(screen))) return g->object();
    }
    return nullptr;
}

std::vector<Canvas*> Canvas::rootCanvases(const Scene* scene) {
    // Drops dead references first, as the loop below dereferences each one unchecked.
    std::erase_if(enabled_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& r : enabled_) {
        Canvas* c = r.get();
        if (c->isActiveAndEnabled() && (!scene || c->scene() == scene) && c->isRootCanvas()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::forceUpdateCanvases(const Scene* scene) {
    for (Canvas* c : rootCanvases(scene)) c->layout();
}

void Canvas::onEnable() {
    enabled_.push_back(this);
    UiSystem::attach();
}

void Canvas::onDisable() {
    std::erase_if(enabled_, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
    entries_.clear();
}

} // namespace zelvar::ui
