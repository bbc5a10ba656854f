#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>

namespace zelvar {
class Camera;
class RenderTarget;
} // namespace zelvar

namespace ZelvarG {

/// Renders the thumbnail of a saved design: an orthographic camera (set in the scene to look
/// along +z) placed on the -z side of the vehicle draws into a 256 x 256 target, and after its
/// next render the picture is written to "/Rockets/Thumbs/" + RocketSave::CurrentCraftName +
/// ".png". Its object stays inactive between captures.
class ThumbTaker : public zelvar::Component {
public:
    static constexpr int kThumbSize = 256;

    /// The scene's one ThumbTaker, set at its creation.
    static inline zelvar::Ref<ThumbTaker> instance;
    /// The camera on the same object, taken at creation.
    zelvar::Ref<zelvar::Camera> myCamera;
    bool takeScreenshotOnNextFrame = false;

    /// Prepares a capture of the region around `center` (world) whose top is at `height` [m]:
    /// the object is activated and placed at height + 2 in front of it along -z.
    void RequestThumb(zelvar::Vec3 center, float height);
    /// The whole of a 256 x 256 target as a picture; empty when it cannot be read.
    static zelvar::Image toTexture2D(zelvar::RenderTarget& target);

    /// Where the thumbnail is centred: the mass-weighted world centre of the parts directly
    /// under `construction` (their plain centre when they weigh nothing).
    static zelvar::Vec3 CenterOfMassOf(const zelvar::SceneObject& construction);

    /// The target the camera draws into during a capture.
    const std::shared_ptr<zelvar::RenderTarget>& target() const { return target_; }

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

    static void resetStatics() { instance.reset(); }

private:
    bool capture();
    std::shared_ptr<zelvar::RenderTarget> target_;
    uint64_t rendersAtRequest_ = 0;
    int64_t requestFrame_ = 0;
};

} // namespace ZelvarG
