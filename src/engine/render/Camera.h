#pragma once
#include "engine/core/Component.h"
#include "engine/math/Mat4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/render/RenderWorld.h"

#include <cstdint>
#include <memory>

namespace zelvar {

class Material;
class RenderTarget;

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

/// A view of the scene from its object (looking along the object's +z, y up). Screen points
/// are in pixels of the camera's output (the screen, or its target texture) with the origin at
/// the bottom left; their z is the depth in front of the camera [m].
class Camera : public Component {
public:
    /// Vertical field of view [deg].
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f; ///< [m]
    float farClipPlane = 1000.0f; ///< [m]
    bool orthographic = false;
    /// Half the height of the orthographic view [m].
    float orthographicSize = 5.0f;
    /// The part of the output it draws to, in fractions of the output (0..1).
    Rect rect{0, 0, 1, 1};
    CameraClear clearFlags = CameraClear::Skybox;
    Rgba backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Cameras draw in ascending depth; those with a target texture first.
    float depth = 0.0f;
    /// Layers it sees, one bit per layer.
    uint32_t cullingMask = 0xffffffffu;
    /// Draw into this instead of the screen.
    std::shared_ptr<RenderTarget> targetTexture;
    /// Overrides RenderSettings::skybox for this camera.
    std::shared_ptr<Material> skybox;
    /// Flare sprites from the sun when it is in view; the game switches it off when a planet covers the sun.
    bool lensFlare = false;
    float lensFlareBrightness = 1.0f;
    /// Perspective views write logarithmic depth so near parts and far planets share one buffer.
    bool logarithmicDepth = true;

    /// The enabled camera tagged "MainCamera" (or, failing that, named "Main Camera") of the
    /// active scene; nullptr when there is none.
    static Camera* main();

    /// The output area in pixels.
    Rect pixelRect() const;
    float aspect() const;
    Mat4 projectionMatrix() const;
    /// World to view space (left-handed, +z forward), ignoring the object's scale.
    Mat4 worldToCameraMatrix() const;
    Mat4 cameraToWorldMatrix() const;

    Vec3 worldToScreenPoint(Vec3 world) const;
    /// The world point at screen (x, y) and depth z [m] in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    /// From the near plane through the screen point.
    Ray screenPointToRay(Vec2 screen) const;
    /// Viewport points are screen points divided by the output size (0..1).
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Ray viewportPointToRay(Vec2 viewport) const;

    /// Draws the scene now through the running renderer (into targetTexture when set).
    /// False without a renderer or GL context.
    bool render();
    /// How many times it has been drawn.
    uint64_t renderCount() const { return renderCount_; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    friend class Renderer;
    Vec3 viewportToView(Vec3 viewport) const;
    Rect pixelRectIn(float outWidth, float outHeight) const;
    Mat4 projectionFor(float aspect) const;
    RenderSlot slot_;
    uint64_t renderCount_ = 0;
};

} // namespace zelvar
