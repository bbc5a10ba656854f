/*
 * Converts between two ways of placing an element, position with size and corner offsets from the
 * anchors, and maps screen points into its space. The setters change only the inputs to layout.
 * The point tests read what the canvas stored at its latest layout, so they don't see a change
 * until the next one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"

namespace zelvar::ui {

RectTransform* RectTransform::of(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isKind(kKindRectTransform) && !c->destroyPending()) return static_cast<RectTransform*>(c.get());
    return nullptr;
}

Vec2 RectTransform::anchoredPosition() const {
    const Vec3& p = object()->localPosition();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    const Vec3& old = object()->localPosition();
    object()->setLocalPosition({p.x, p.y, old.z});
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vec2::scale(sizeDelta, pivot);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vec2::scale(sizeDelta, Vec2::one() - pivot);
}

void RectTransform::setOffsets(Vec2 lower, Vec2 upper) {
    // The size comes first because the position is worked out from it.
    sizeDelta = upper - lower;
    setAnchoredPosition(lower + Vec2::scale(sizeDelta, pivot));
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Insets of 10 left and 30 right become offsets 10 and -30, so sizeDelta.x is -40: 40 narrower
    // than the parent.
    setOffsets({left, bottom}, {-right, -top});
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = size;
    setAnchoredPosition(position);
}

bool RectTransform::screenPointToLocal(Vec2 screen, Vec2& local) const {
    Affine2 inv;
    if (!toScreen_.inverse(inv)) return false;
    local = inv.apply(screen);
    return true;
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return screenPointToLocal(screen, local) && rect_.contains(local);
}

} // namespace zelvar::ui
