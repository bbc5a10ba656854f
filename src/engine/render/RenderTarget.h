#pragma once
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>

namespace zelvar {

class Texture;

enum class ColorFormat { RGBA8, RGBA16F };
enum class DepthFormat { None, Depth16, Depth24, Depth32F };

/// An offscreen picture a camera draws into: a colour texture and an optional depth buffer,
/// optionally multisampled (resolved when read or sampled).
class RenderTarget {
public:
    RenderTarget(int width, int height, ColorFormat color = ColorFormat::RGBA8,
                 DepthFormat depth = DepthFormat::Depth24, int samples = 0);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    ColorFormat colorFormat() const { return colorFormat_; }
    DepthFormat depthFormat() const { return depthFormat_; }
    /// MSAA samples; 0 for none (clamped to what the GPU offers).
    int samples() const { return samples_; }
    void resize(int width, int height);
    void setSamples(int samples);

    /// What the target holds, for drawing it (in a material or the interface).
    const std::shared_ptr<Texture>& colorTexture() { return colorTexture_; }

    /// The whole target as RGBA8, row 0 at the bottom; false without a GL context.
    bool readPixels(Image& out);

    // --- engine-internal ---------------------------------------------------------------
    /// The framebuffer to draw into (multisampled when samples > 0); 0 when it cannot be made.
    uint32_t gpuDrawFramebuffer();
    /// Resolved colour texture name (resolving a multisampled target first when it was drawn).
    uint32_t gpuColorTexture();
    /// The single-sample framebuffer holding the resolved colour.
    uint32_t gpuResolvedFramebuffer() {
        gpuColorTexture();
        return fbo_;
    }
    /// Multisampled draws land in the resolved texture on next read.
    void markDrawn();

private:
    bool ensure();
    void release();
    void resolve();

    int width_, height_;
    ColorFormat colorFormat_;
    DepthFormat depthFormat_;
    int samples_;
    std::shared_ptr<Texture> colorTexture_;

    uint64_t epoch_ = 0;
    uint32_t fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
    uint32_t msFbo_ = 0, msColorRb_ = 0, msDepthRb_ = 0;
    bool needsResolve_ = false;
    bool failed_ = false;
};

} // namespace zelvar
