#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/ui/Affine2.h"

#include <cstdint>

namespace zelvar::ui {

class Canvas;

/// Where an interface element sits in its parent's rectangle. Sizes and positions are in canvas
/// units (a 1280 x 720 reference screen scaled by the screen height).
///
/// The anchors pick a region of the parent's rectangle (fractions 0..1); the element's size is
/// that region's size plus sizeDelta. Its pivot sits at the anchor reference point (the pivot's
/// spot within the anchor region) moved by the object's local position (x, y), which is why
/// anchoredPosition is the local position and code that moves an element moves its object.
/// The object's local rotation and scale turn and scale the element about its pivot.
/// An element's object with no RectTransform fills its parent.
class RectTransform : public Component {
public:
    RectTransform() { markKind(kKindRectTransform); }
    RectTransform(const RectTransform&) = default;
    /// The object's RectTransform, as getComponent finds it, by a bit test per component.
    static RectTransform* of(const SceneObject& o);
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point the element is placed and turned by, as a fraction of its own size.
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    /// The object's local position (x, y) [canvas units].
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    /// Lower-left and upper-right corners relative to the anchors' corners [canvas units].
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    /// Sets sizeDelta and the position so the corners sit at these offsets from the anchors.
    void setOffsets(Vec2 lower, Vec2 upper);
    /// Anchors at both corners of the parent with the given insets (left, bottom, right, top).
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    /// A fixed-size element at `position` from the anchor point `anchor` (also its pivot).
    void place(Vec2 anchor, Vec2 position, Vec2 size);

    // --- results of the latest layout of its canvas --------------------------------------------
    /// The element's rectangle in its own space, relative to the pivot [canvas units].
    const Rect& rect() const { return rect_; }
    /// Maps the element's own space to screen pixels (origin bottom left).
    const Affine2& localToScreen() const { return toScreen_; }
    /// The screen-aligned box around the element [px].
    Rect screenRect() const { return toScreen_.bounds(rect_); }
    /// A screen point [px] in the element's own space; false when the element is squashed flat.
    bool screenPointToLocal(Vec2 screen, Vec2& local) const;
    /// The element's rectangle contains the screen point (ignoring masks and raycast targets).
    bool containsScreenPoint(Vec2 screen) const;
    /// Laid out by a canvas at least once.
    bool laidOut() const { return laidOut_; }

private:
    friend class Canvas;
    Rect rect_;
    Affine2 toScreen_;
    bool laidOut_ = false;
};

} // namespace zelvar::ui
