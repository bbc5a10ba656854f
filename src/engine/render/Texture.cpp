/*
 * Keeps a CPU image and its GL texture in step lazily: edits raise dirty flags and take a new
 * version number, and gpuHandle() does the uploading when the GL name is asked for. Full uploads,
 * a pending rectangle and sampler settings are tracked separately, so a small change stays cheap.
 * A handle counts only together with the epoch of its context, so after a context change the
 * picture goes up again from image_. A texture with an owner_ borrows the render target's GL
 * texture instead.
 */
#include "engine/render/Texture.h"

#include "engine/render/RenderTarget.h"
#include "engine/render/gl/GlContext.h"

#include <algorithm>

namespace zelvar {

namespace {
std::shared_ptr<Texture>& whiteSlot() {
    static std::shared_ptr<Texture> t;
    return t;
}
} // namespace

// image_ is declared before width_ and height_, so it is initialised first and they read the
// stored image, not the moved-from parameter.
Texture::Texture(Image image, bool mipmaps)
    : image_(std::move(image)), width_(image_.width()), height_(image_.height()), mipmaps_(mipmaps) {
    if (mipmaps_) filter_ = FilterMode::Trilinear;
    changed();
}

Texture::Texture(int width, int height, Rgba fill, bool mipmaps) : Texture(Image(width, height, fill), mipmaps) {}

Texture::Texture(ForTarget, RenderTarget* owner, int width, int height)
    : width_(width), height_(height), wrap_(WrapMode::Clamp), owner_(owner) {
    changed();
}

Texture::~Texture() { release(); }

void Texture::release() {
    if (owner_) return; // the render target owns the GL texture
    // In a newer context the same number may name another object, so a handle from an older epoch
    // is dropped without deleting.
    if (handle_ && GlContext::alive(epoch_)) {
        GLuint h = handle_;
        glDeleteTextures(1, &h);
    }
    handle_ = 0;
    epoch_ = 0;
}

void Texture::changed() {
    static uint64_t counter = 0;
    version_ = ++counter;
}

void Texture::apply() {
    changed();
    fullDirty_ = true;
    width_ = image_.width();
    height_ = image_.height();
}

// Keeps one bounding box, right and bottom edges exclusive: (0,0,2,2) then (10,10,2,2) leaves
// 0..12 on both axes. Clipping to the picture waits until gpuHandle().
void Texture::applyRegion(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    changed();
    // An empty box is overwritten, since merging with its zeros would stretch the region to the
    // origin.
    if (dirtyX1_ <= dirtyX0_) {
        dirtyX0_ = x;
        dirtyY0_ = y;
        dirtyX1_ = x + w;
        dirtyY1_ = y + h;
    } else {
        dirtyX0_ = std::min(dirtyX0_, x);
        dirtyY0_ = std::min(dirtyY0_, y);
        dirtyX1_ = std::max(dirtyX1_, x + w);
        dirtyY1_ = std::max(dirtyY1_, y + h);
    }
}

void Texture::setImage(Image image) {
    image_ = std::move(image);
    apply();
}

void Texture::setFilterMode(FilterMode f) {
    if (f != filter_) samplerDirty_ = true, changed();
    filter_ = f;
}

void Texture::setWrapMode(WrapMode w) {
    if (w != wrap_) samplerDirty_ = true, changed();
    wrap_ = w;
}

// The reference is to the shared slot itself, so after resetStatics() it reads null until the next
// call here.
const std::shared_ptr<Texture>& Texture::white() {
    auto& t = whiteSlot();
    if (!t) {
        t = std::make_shared<Texture>(1, 1, Rgba::white());
        t->name = "white";
    }
    return t;
}

void Texture::resetStatics() { whiteSlot().reset(); }

// Acts on whatever is bound to GL_TEXTURE_2D, so the caller binds first.
void Texture::applySampler() {
    bool mips = mipmaps_ && !owner_;
    GLint minF = GL_LINEAR, magF = GL_LINEAR;
    switch (filter_) {
    case FilterMode::Point:
        minF = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magF = GL_NEAREST;
        break;
    case FilterMode::Bilinear:
        minF = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        break;
    case FilterMode::Trilinear:
        minF = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        break;
    }
    GLint wrap = wrap_ == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    samplerDirty_ = false;
}

uint32_t Texture::gpuHandle() {
    if (!GlContext::current()) return 0;
    if (owner_) {
        handle_ = owner_->gpuColorTexture();
        if (handle_ && samplerDirty_) {
            glBindTexture(GL_TEXTURE_2D, handle_);
            applySampler();
        }
        return handle_;
    }
    // Also taken by a new texture, because epoch 0 never matches a live context.
    if (!GlContext::alive(epoch_)) {
        handle_ = 0; // made by a context that is gone
        fullDirty_ = true;
    }
    if (handle_ && !fullDirty_ && dirtyX1_ <= dirtyX0_ && !samplerDirty_) return handle_;
    if (!handle_) {
        GLuint h = 0;
        glGenTextures(1, &h);
        handle_ = h;
        epoch_ = GlContext::epoch();
        fullDirty_ = samplerDirty_ = true;
    }
    glBindTexture(GL_TEXTURE_2D, handle_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    bool uploaded = false;
    if (fullDirty_) {
        width_ = image_.width();
        height_ = image_.height();
        if (image_.empty()) {
            const uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, image_.data());
        }
        uploaded = true;
    } else if (dirtyX1_ > dirtyX0_) {
        // With width 64, a region from -5 to 10 becomes 0..10, and one from 70 to 80 collapses to
        // 64..64 and uploads nothing.
        int x0 = std::clamp(dirtyX0_, 0, width_), y0 = std::clamp(dirtyY0_, 0, height_);
        int x1 = std::clamp(dirtyX1_, 0, width_), y1 = std::clamp(dirtyY1_, 0, height_);
        if (x1 > x0 && y1 > y0) {
            // Lets GL pick the rectangle out of the full image: width 64, x0 8 and y0 2 start
            // reading at pixel 2 * 64 + 8 = 136. These settings belong to the context, so they are
            // zeroed afterwards or later uploads would read from the wrong place.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, image_.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            uploaded = true;
        }
    }
    // A partial upload changes level 0 alone, so the smaller levels are rebuilt too.
    if (uploaded && mipmaps_ && !image_.empty()) glGenerateMipmap(GL_TEXTURE_2D);
    fullDirty_ = false;
    dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0;
    if (samplerDirty_) applySampler();
    return handle_;
}

} // namespace zelvar
