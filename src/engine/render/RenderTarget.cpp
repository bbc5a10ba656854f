/*
 * Owns the GL objects behind an offscreen picture and makes them only when they are first needed.
 * The gpu calls and readPixels() go through ensure(), which builds for the current context;
 * resizing or changing the samples just releases, so the next use rebuilds. With multisampling,
 * drawing goes to a second framebuffer, and markDrawn() must follow it so that the next read
 * resolves the colour into the texture. The Texture object stays the same across rebuilds.
 */
#include "engine/render/RenderTarget.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"

#include <algorithm>
#include <cmath>

namespace zelvar {

namespace {
GLenum depthInternal(DepthFormat f) {
    switch (f) {
    case DepthFormat::Depth16: return GL_DEPTH_COMPONENT16;
    case DepthFormat::Depth24: return GL_DEPTH_COMPONENT24;
    case DepthFormat::Depth32F: return GL_DEPTH_COMPONENT32F;
    case DepthFormat::None: break;
    }
    return GL_NONE;
}
} // namespace

RenderTarget::RenderTarget(int width, int height, ColorFormat color, DepthFormat depth, int samples)
    : width_(std::max(0, width)), height_(std::max(0, height)), colorFormat_(color), depthFormat_(depth),
      samples_(std::max(0, samples)) {
    colorTexture_ = std::shared_ptr<Texture>(new Texture(Texture::ForTarget{}, this, width_, height_));
    colorTexture_->name = "render target";
}

RenderTarget::~RenderTarget() {
    release();
    // A material may still hold the texture; it then draws white.
    colorTexture_->owner_ = nullptr;
    colorTexture_->handle_ = 0;
}

// Names from a context that is gone are only forgotten, since in a new context the same numbers
// may belong to other objects. GL ignores zeros in the delete calls, so a partly built target
// needs no special case. Clearing failed_ lets a new size or sample count try again.
void RenderTarget::release() {
    if (GlContext::alive(epoch_)) {
        GLuint fb[2] = {fbo_, msFbo_};
        glDeleteFramebuffers(2, fb);
        GLuint rb[3] = {depthRb_, msColorRb_, msDepthRb_};
        glDeleteRenderbuffers(3, rb);
        GLuint t = colorTex_;
        glDeleteTextures(1, &t);
    }
    fbo_ = colorTex_ = depthRb_ = msFbo_ = msColorRb_ = msDepthRb_ = 0;
    epoch_ = 0;
    failed_ = false;
}

void RenderTarget::resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    colorTexture_->width_ = width;
    colorTexture_->height_ = height;
}

void RenderTarget::setSamples(int samples) {
    samples = std::max(0, samples);
    if (samples == samples_) return;
    release();
    samples_ = samples;
}

// Relies on GlContext::alive(0) being false, as epoch_ is 0 while nothing is built. A failure is
// remembered for the life of the context, so a target that cannot be made is logged once and not
// on each use.
bool RenderTarget::ensure() {
    if (!GlContext::current() || width_ <= 0 || height_ <= 0) return false;
    if (GlContext::alive(epoch_)) return !failed_;
    fbo_ = colorTex_ = depthRb_ = msFbo_ = msColorRb_ = msDepthRb_ = 0;
    epoch_ = GlContext::epoch();
    failed_ = false;

    GLint prevFb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFb);
    const bool half = colorFormat_ == ColorFormat::RGBA16F;
    const GLenum colorInternal = half ? GL_RGBA16F : GL_RGBA8;
    const GLenum depthFmt = depthInternal(depthFormat_);
    // samples_ keeps the request and only this copy is limited: 8 asked with a maximum of 4 builds
    // 4. A maximum of 0 takes the single-sample path, depth buffer included.
    int samples = std::min(samples_, GlContext::maxSamples());

    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(colorInternal), width_, height_, 0, GL_RGBA, half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, without which the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    colorTex_ = tex;
    // The new GL texture has none of the sampler state set on an earlier one, so it has to be
    // applied again.
    colorTexture_->samplerDirty_ = true;

    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    fbo_ = fb;
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // With multisampling this framebuffer only receives resolved colour; the depth buffer then
    // belongs to the multisampled one, where the drawing happens.
    if (depthFmt != GL_NONE && samples == 0) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFmt, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
        depthRb_ = rb;
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (ok && samples > 0) {
        GLuint mfb = 0, crb = 0;
        glGenFramebuffers(1, &mfb);
        glBindFramebuffer(GL_FRAMEBUFFER, mfb);
        glGenRenderbuffers(1, &crb);
        glBindRenderbuffer(GL_RENDERBUFFER, crb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorInternal, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, crb);
        msFbo_ = mfb;
        msColorRb_ = crb;
        if (depthFmt != GL_NONE) {
            GLuint drb = 0;
            glGenRenderbuffers(1, &drb);
            glBindRenderbuffer(GL_RENDERBUFFER, drb);
            // Depth takes the same sample count as colour, as a framebuffer with mixed counts is
            // incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFmt, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drb);
            msDepthRb_ = drb;
        }
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFb));
    if (!ok) {
        Log::error("render target ", width_, "x", height_, " cannot be made on this GPU");
        // The objects made so far keep their names, so release() can still delete them.
        failed_ = true;
    }
    GlContext::checkErrors("render target set-up");
    return ok;
}

// 0 is also GL's name for the default framebuffer, so callers must test for it before binding.
uint32_t RenderTarget::gpuDrawFramebuffer() {
    if (!ensure()) return 0;
    return msFbo_ ? msFbo_ : fbo_;
}

// Needs ensure() to have run. The flag drops at once, so further reads without a new draw skip the
// blit. Only colour is copied; multisampled depth cannot be read through fbo_.
void RenderTarget::resolve() {
    if (!needsResolve_ || !msFbo_) return;
    needsResolve_ = false;
    GLint prevRead = 0, prevDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Source and destination rectangles match, as a multisample resolve cannot scale.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prevRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(prevDraw));
}

uint32_t RenderTarget::gpuColorTexture() {
    if (!ensure()) return 0;
    resolve();
    return colorTex_;
}

bool RenderTarget::readPixels(Image& out) {
    if (!ensure()) return false;
    resolve();
    GLint prevRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    out.resize(width_, height_);
    // RGBA8 rows are always a multiple of 4 bytes (3 pixels take 12), so no padding gets between
    // them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (colorFormat_ == ColorFormat::RGBA8) {
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    } else {
        // Half-float targets are read as floats, four per pixel, and turned into bytes one channel
        // at a time: 2 x 2 pixels make 16 values.
        std::vector<float> f(size_t(width_) * size_t(height_) * 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, f.data());
        for (size_t i = 0; i < f.size(); ++i) out.pixels()[i] = Image::toByte(f[i]);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prevRead));
    return GlContext::checkErrors("render target read-back") == 0;
}

void RenderTarget::markDrawn() {
    // samples_ is the request, so this may be set on a target built without multisampling;
    // resolve() then returns early because msFbo_ is 0.
    needsResolve_ = samples_ > 0;
    if (colorTexture_) colorTexture_->changed();
}

} // namespace zelvar
