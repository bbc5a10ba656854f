#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/ui/Affine2.h"

#include <vector>

namespace zelvar {
class UiBatch;
}

namespace zelvar::ui {

class Graphic;
class RectTransform;

/// The root of an interface tree: lays out the RectTransforms below its object in canvas units
/// (a 1280 x 720 reference scaled by the screen height) inside the device's safe area, and
/// draws their graphics in hierarchy order (parents before children, earlier siblings first).
/// Inactive objects and disabled graphics neither draw nor take hits. A Canvas below another
/// Canvas is an ordinary element of the outer one.
class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    /// Canvases draw in ascending order (ties: the order they were enabled), so higher ones
    /// are in front and take hits first.
    int sortingOrder = 0;

    /// Screen pixels per canvas unit: the screen height over 720.
    static float scaleFactor();
    /// The canvas's rectangle in canvas units (the safe area, scaled).
    static Vec2 canvasSize();

    /// Lays the tree out now (the frame loop does it before interface events and before drawing).
    void layout();
    /// Adds the graphics of the latest layout to the batch.
    void draw(UiBatch& batch) const;
    /// The object of the frontmost raycast-target graphic under the screen point, or nullptr.
    SceneObject* raycast(Vec2 screen) const;

    /// One drawn graphic of the latest layout.
    struct Entry {
        Ref<Graphic> graphic;
        Affine2 toScreen;
        Affine2 fromScreen;
        bool invertible = false;
        Rect rect;  ///< the element's own rectangle [canvas units]
        Rect clip;  ///< masks above it [px]
    };
    const std::vector<Entry>& entries() const { return entries_; }

    /// Not below another canvas.
    bool isRootCanvas() const;
    /// Enabled root canvases in draw order; of one scene, or of every running scene.
    static std::vector<Canvas*> rootCanvases(const Scene* scene = nullptr);
    /// Lays out those canvases now.
    static void forceUpdateCanvases(const Scene* scene = nullptr);
    static void resetStatics() { enabled_.clear(); }

    void onEnable() override;
    void onDisable() override;

private:
    void visit(SceneObject& o, RectTransform* rt, const Affine2& toScreen, const Rect& rect, Rect clip);
    std::vector<Entry> entries_;
    static inline std::vector<Ref<Canvas>> enabled_;
};

} // namespace zelvar::ui
