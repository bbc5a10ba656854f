#pragma once
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zelvar {

class RenderTarget;

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

/// A picture for drawing. Keeps its pixels on the CPU (image()) and uploads them on first use
/// after a change; share it with std::shared_ptr.
class Texture {
public:
    std::string name;

    /// Takes the picture; with mipmaps a chain is generated on upload.
    explicit Texture(Image image, bool mipmaps = false);
    /// A generated width x height texture of one colour.
    Texture(int width, int height, Rgba fill = Rgba::white(), bool mipmaps = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool mipmaps() const { return mipmaps_; }
    /// The CPU pixels; call apply() after changing them.
    Image& image() { return image_; }
    const Image& image() const { return image_; }
    void setPixel(int x, int y, Rgba c) { image_.setPixel(x, y, c); }
    Rgba getPixel(int x, int y) const { return image_.getPixel(x, y); }
    /// Uploads the whole picture again before the next draw.
    void apply();
    /// Uploads only this pixel region before the next draw (regions accumulate).
    void applyRegion(int x, int y, int w, int h);
    /// Replaces the picture (any size).
    void setImage(Image image);

    FilterMode filterMode() const { return filter_; }
    WrapMode wrapMode() const { return wrap_; }
    void setFilterMode(FilterMode f);
    void setWrapMode(WrapMode w);

    /// Changes with every change of the pixels or the sampling (a render target's: each draw
    /// into it); unique across textures.
    uint64_t version() const { return version_; }

    /// The texture of a render target draws what the target holds; it has no CPU pixels.
    bool isRenderTarget() const { return owner_ != nullptr; }

    /// Opaque white 1 x 1, what a material without a texture samples.
    static const std::shared_ptr<Texture>& white();
    /// Drops the shared defaults (tests).
    static void resetStatics();

    /// Engine-internal: the GL texture name, uploading first if needed; 0 without a context.
    uint32_t gpuHandle();

private:
    friend class RenderTarget;
    struct ForTarget {};
    Texture(ForTarget, RenderTarget* owner, int width, int height);
    void release();
    void applySampler();

    Image image_;
    int width_ = 0, height_ = 0;
    bool mipmaps_ = false;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Repeat;
    RenderTarget* owner_ = nullptr;

    void changed();

    uint32_t handle_ = 0;
    uint64_t epoch_ = 0;
    uint64_t version_ = 0;
    bool fullDirty_ = true;
    bool samplerDirty_ = true;
    int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0; // region pending upload, empty when x1 <= x0
};

} // namespace zelvar
