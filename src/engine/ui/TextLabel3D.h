#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/render/Font.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvar {
class UiBatch;
}

namespace zelvar::ui {

/// A text drawn on the screen at its object's world position (plus an offset) as the main
/// camera sees it, under the canvases; hidden when the point is behind the camera.
class TextLabel3D : public Component {
public:
    std::string text;
    /// Em size [canvas units], so labels scale with the screen like the interface.
    float fontSize = 24.0f;
    Rgba color = Rgba::white();
    /// How the text sits around the projected point.
    TextAnchor alignment = TextAnchor::MiddleCenter;
    /// Added to the object's world position [m].
    Vec3 worldOffset;
    /// nullptr: Font::defaultFont().
    std::shared_ptr<Font> font;

    /// Where the label's point is on the screen [px]; false when it is behind the main camera
    /// (or there is none).
    bool screenPosition(Vec2& out) const;
    void draw(UiBatch& batch) const;

    /// Every enabled label, in the order they were enabled.
    static void drawAll(UiBatch& batch);
    static void resetStatics() { enabled_.clear(); }

    void onEnable() override;
    void onDisable() override;

private:
    static inline std::vector<Ref<TextLabel3D>> enabled_;
};

} // namespace zelvar::ui
