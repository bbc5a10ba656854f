#pragma once
#include "engine/core/FrameLoop.h"
#include "engine/math/Mat4.h"
#include "engine/render/UiBatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelvar {

class Camera;
class Image;
class RenderTarget;
class Scene;

/// What the last frame drew.
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    /// Of the camera passes (sky, meshes, lines, particles).
    int64_t triangles = 0;
    /// Of the sun's shadow map, counted apart from the camera passes.
    int64_t shadowTriangles = 0;
    int shadowCasters = 0;
    /// Opaque renderers and batch members left out of the camera passes as hidden behind others.
    int occluded = 0;
    /// Occluders drawn into the cameras' coarse depth buffers.
    int occluders = 0;
    /// CPU time spent drawing them [ms].
    double occlusionMs = 0.0;
    int uiQuads = 0;
    /// Of drawCalls, those of the interface.
    int uiDrawCalls = 0;
    /// The interface was drawn again into its cached layer this frame.
    bool uiLayerRedrawn = false;
    int glErrors = 0;
};

/// The forward renderer, run by the frame loop as its render hook. For every camera of the
/// active scene (target cameras first, then by depth): the sky, the opaque pass, the
/// transparent pass back to front, lines, particles and the lens flare; then the interface
/// overlay on top of the screen. It keeps every GL resource it makes. Opaque meshes wholly
/// hidden behind large convex ones are left out of perspective views (OcclusionCuller).
///
/// Without a GL context (`gl` false: the null renderer) it draws nothing but still runs the
/// overlay drawers, so interface code behaves the same in a run without graphics.
class Shader;

class Renderer : public FrameHook {
public:
    explicit Renderer(bool gl = true);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The most recently created renderer still alive, or nullptr.
    static Renderer* current();
    bool hasGl() const { return gl_; }

    /// One frame of the scene into the screen (Screen::width x Screen::height) and the targets
    /// of target cameras.
    void render(Scene& scene) override;
    /// Draws one camera of its scene now: into its targetTexture, or else into the screen.
    /// False without GL or when there is nothing to draw into.
    bool renderCamera(Camera& camera);
    /// Draws the camera into `target` now, whatever its own targetTexture.
    bool renderCamera(Camera& camera, RenderTarget& target);
    /// Reads the screen as it is now (after render: the finished frame), row 0 at the bottom.
    bool readScreen(Image& out);

    /// Interface quads for this frame; drawn over everything at the end of render() and then cleared.
    UiBatch& overlay() { return overlay_; }
    /// Called at the start of every render() to fill the overlay (the interface toolkit registers here).
    using OverlayDrawer = std::function<void(UiBatch&)>;
    int addOverlayDrawer(OverlayDrawer drawer);
    void removeOverlayDrawer(int id);

    /// Waits until the GPU has done everything submitted so far (timing, read-backs).
    void finish();

    /// On: render() draws nothing when the frame would show exactly what the last one showed
    /// (then frameSkipped() is true and the screen still holds that picture: do not swap).
    /// Off by default; the game's interactive loop turns it on.
    bool skipUnchangedFrames = false;
    /// On: the interface is drawn into a layer of its own only when it changes, and laid over
    /// the scene from there each frame (a software rasteriser spends most of a frame on it).
    bool cacheInterface = true;
    /// The last render() found nothing changed and drew nothing.
    bool frameSkipped() const { return skipped_; }
    /// The next render() draws whatever it finds.
    void invalidate() { lastScene_ = nullptr; }

    const RenderStats& stats() const { return stats_; }
    int64_t framesRendered() const { return frames_; }

private:
    struct Gpu;
    struct Pass;
    /// `floatDepth`: the framebuffer's depth is 32-bit float (a target's own format counts instead).
    bool drawCamera(Camera& camera, uint32_t framebuffer, int outWidth, int outHeight, RenderTarget* target,
                    bool floatDepth = false);
    void drawShadows(Scene& scene, Pass& pass, Camera& camera);
    void drawUi(UiBatch& batch, int outWidth, int outHeight, Shader* shader = nullptr);
    /// The overlay through its cached layer.
    void drawUiLayered(int width, int height);

    bool gl_;
    std::unique_ptr<Gpu> gpu_;
    UiBatch overlay_;
    std::vector<std::pair<int, OverlayDrawer>> drawers_;
    int nextDrawerId_ = 1;
    RenderStats stats_;
    int64_t frames_ = 0;
    bool skipped_ = false;
    uint64_t lastSignature_ = 0;
    std::vector<Mat4> poses_, lastPoses_; // camera poses of this frame and of the last one drawn
    uint64_t lastEpoch_ = 0;
    const Scene* lastScene_ = nullptr;
};

} // namespace zelvar
